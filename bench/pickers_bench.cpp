// SPDX-License-Identifier: GPL-3.0-or-later
// The photo and people pickers with a large album and address book, made here: 100,000 photos (hard links
// to a few small PNGs, so that the album costs no disk) and 200,000 vCards. Each figure beside what the
// pickers did before (everything read on the main thread at each opening, done here by a platform whose
// host drains no main queue) or beside the same figure at 1,000 entries. Drawn at 2x as the window does.
//
//   bench_pickers                the album and book made in a temporary folder, every figure at full speed
//   bench_pickers --make DIR     only the album and the book, made in DIR (at full speed, before a phone run)
//   bench_pickers --phone DIR    the openings again with DIR's album and book, beside their targets: run under
//                                phone_duty, so that only the openings themselves run on the phone's CPU
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Figures.h"
#include "platform/core/Clock.h"
#include "platform/core/Observer.h"
#include "platform/media/ImageCodec.h"
#include "platform/people/AddressBook.h"
#include "platform/people/PeopleBook.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PeoplePicker.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/SheetLayout.h"
#include "platform/toolkit/URLOpener.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"
#include "platform/toolkit/TopLayer.h"
#include "render/ThumbnailLoader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long sizeFromEnvironment(const char* name, long fallback) {
  const char* value = std::getenv(name);
  const long n = value ? std::atol(value) : 0;
  return n > 0 ? n : fallback;
}

// Resident memory, after the heap has given back what it can (or, with `trim` false, as the app left it).
double residentMiB(bool trim = true) {
  if (trim) malloc_trim(0);
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A platform as the window host has it: what its threads send is drained when they wake it (`drained`),
// or, as before, no queue at all and everything read on the spot.
class BenchPlatform {
 public:
  BenchPlatform(const fs::path& dir, bool drained, const fs::path& album, const fs::path& contacts)
      : m_platform(config(dir, album, contacts), m_clock, m_observer, m_audio, m_urls) {
    m_platform.setRootViewController(m_root);
    if (drained)
      m_platform.mainQueue().setWake([this] {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_wake.notify_all();
      });
  }
  ~BenchPlatform() { m_platform.mainQueue().setWake({}); }
  kit::Platform& operator*() { return m_platform; }
  kit::Platform* operator->() { return &m_platform; }
  std::shared_ptr<kit::ViewControllerBase>& root() { return m_root; }
  // One turn of the loop: waits to be woken (or 50 ms), then runs what was sent; how long that took.
  double turn() {
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_woken; });
      m_woken = false;
    }
    const auto t0 = Clock::now();
    m_platform.mainQueue().drain();
    return msSince(t0);
  }

 private:
  static kit::PlatformConfig config(const fs::path& dir, const fs::path& album, const fs::path& contacts) {
    return {dir, dir / "defaults.sqlite3", contacts, album, dir / "cache"};
  }
  kit::VirtualClock m_clock;
  kit::Observer m_observer;
  kit::SilentAudioOutput m_audio;
  kit::RecordingURLOpener m_urls;
  kit::Platform m_platform;
  std::shared_ptr<kit::ViewControllerBase> m_root = std::make_shared<kit::ViewControllerBase>();
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_woken = false;
};

class Frame {
 public:
  Frame() : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960)), m_cr(cairo_create(m_surface)) {
    m_scene.root = kit::View::make(kit::makeRect(0, 0, 320, 480));
    m_scene.cache = &m_cache;
    // Thumbnails made apart, as in the window: a frame never waits for them (each turn draws one).
    m_cache.setThumbnailLoader(std::make_unique<render::ThumbnailLoader>([] {}));
  }
  ~Frame() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  // The most CPU time one frame took on the main thread (its wall time also holds what it waited for
  // the machine's other work), since the last call.
  double takeLongestCpuMs() { return std::exchange(m_longestCpuMs, 0.0); }
  // Waits until the thumbnail workers are done, what they give back included.
  void settleThumbnails() { m_cache.thumbnailLoader()->waitUntilIdle(); }
  double draw(const std::shared_ptr<kit::ViewControllerBase>& modal, float scroll = 0) {
    m_top.show(nullptr, modal, m_scene.screen);
    m_top.sheet().scrollTo(scroll);
    m_scene.topLayer = m_top.view();
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    render::draw(m_cr, m_scene, 2);
    const double ms = msSince(t0);
    m_longestCpuMs = std::max(m_longestCpuMs, threadCpuMs() - cpu0);
    m_top.show(nullptr, nullptr, m_scene.screen);  // a closed picker must be let go of
    return ms;
  }

 private:
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }
  render::RenderCache m_cache;
  render::Scene m_scene;
  kit::TopLayer m_top;
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
  double m_longestCpuMs = 0;
};

struct Opening {
  double firstFrameMs = 0;  // tap to the first frame of the sheet
  double completeMs = 0;    // until everything is listed
  double longestTurnMs = 0; // the main thread's longest turn meanwhile (what was sent, and a frame)
  double longestDrainMs = 0, longestFrameMs = 0;  // its two parts
};

// Opens a picker as the window does and draws a frame each turn until it lists everything.
template <class Make, class Loading>
Opening open(BenchPlatform& platform, Frame& frame, Make make, Loading loading) {
  Opening o;
  const auto t0 = Clock::now();
  auto picker = make();
  platform.root()->presentModalViewController(picker, false);
  frame.draw(picker);
  o.firstFrameMs = msSince(t0);
  o.longestTurnMs = o.firstFrameMs;
  while (loading(*picker) && msSince(t0) < 120'000) {
    const double drained = platform.turn(), drawn = frame.draw(picker);
    o.longestTurnMs = std::max(o.longestTurnMs, drained + drawn);
    o.longestDrainMs = std::max(o.longestDrainMs, drained);
    o.longestFrameMs = std::max(o.longestFrameMs, drawn);
  }
  o.completeMs = msSince(t0);
  return o;
}

double medianOf(std::vector<double> v) {
  std::ranges::sort(v);
  return v.empty() ? 0 : v[v.size() / 2];
}

// A scroll frame: the sheet drawn at scrolls through the middle of the list, each drawn once before
// (thumbnails and text layouts made), so that the frame is the list's own work; the median.
double scrollFrame(Frame& frame, const std::shared_ptr<kit::ViewControllerBase>& picker, float contentHeight) {
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const float scroll = std::max(0.0f, contentHeight / 2 - 3000 + float(i) * 400);
    frame.draw(picker, scroll);
    times.push_back(frame.draw(picker, scroll));
  }
  return medianOf(times);
}

// ---- the album ---------------------------------------------------------------------------------------

void makeAlbum(const fs::path& album, long count) {
  fs::create_directories(album);
  kit::PixelData pixels{8, 6, std::vector<std::uint32_t>(48, 0xff3366ccu)};
  const auto jpeg = kit::codec::encodeJPEG(pixels, 0.8);
  // A file may have only so many links (65,000 on ext4): a source for every 50,000.
  fs::path source;
  for (long i = 0; i < count; ++i) {
    const fs::path file = album / ("IMG_" + std::to_string(100000 + i) + ".jpg");
    std::error_code ec;
    if (i % 50000 == 0) {
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
      source = file;
      continue;
    }
    fs::create_hard_link(source, file, ec);
    if (ec) fs::copy_file(source, file, ec);
  }
}

// The two pickers as the app opens them, and whether each is still reading.
std::shared_ptr<kit::ImagePickerController> photoPicker() {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  return picker;
}
bool photosLoading(const kit::ImagePickerController& p) { return p.loading(); }
std::shared_ptr<kit::PeoplePickerNavigationController> peoplePicker() {
  return std::make_shared<kit::PeoplePickerNavigationController>();
}
bool peopleLoading(const kit::PeoplePickerNavigationController& p) { return p.loading(); }

void photos(const fs::path& dir, long count) {
  const fs::path album = dir / "album", small = dir / "small-album";
  const auto t0 = Clock::now();
  makeAlbum(album, count);
  makeAlbum(small, 1000);
  std::printf("an album of %ld photos made in %.0f ms\n", count, msSince(t0));
  Frame frame;

  // Before: the folder listed and every header read on the main thread, at every opening.
  Opening before;
  {
    BenchPlatform platform(dir, false, album, dir / "none.vcf");
    before = open(platform, frame, photoPicker, photosLoading);
  }
  const double idle = residentMiB();
  Opening fresh, stale;
  double held = 0, afterClose = 0, left = 0, full = 0;
  std::size_t listed = 0;
  {
    BenchPlatform platform(dir, true, album, dir / "none.vcf");
    (void)frame.takeLongestCpuMs();
    fresh = open(platform, frame, photoPicker, photosLoading);  // no index yet
    platform.root()->dismissModalViewControllerAnimated(false);
    frame.draw(nullptr);
    platform->photoLibrary().settle();
    // Opened again with the index of the opening before: four times, the median first frame (the
    // machine is shared) and the longest turn of all.
    std::vector<double> firsts;
    for (int i = 0; i < 4; ++i) {
      const Opening o = open(platform, frame, photoPicker, photosLoading);
      firsts.push_back(o.firstFrameMs);
      stale.longestTurnMs = std::max(stale.longestTurnMs, o.longestTurnMs);
      stale.completeMs = o.completeMs;
      platform.root()->dismissModalViewControllerAnimated(false);
      frame.draw(nullptr);
      platform->photoLibrary().settle();
    }
    stale.firstFrameMs = medianOf(firsts);
    std::printf("photos: longest turns, no index: %.1f ms (taking what was sent %.1f, a frame %.1f); with it: %.1f ms; "
                "the most CPU a frame took: %.1f ms\n",
                fresh.longestTurnMs, fresh.longestDrainMs, fresh.longestFrameMs, stale.longestTurnMs, frame.takeLongestCpuMs());
    const double beforeOpen = residentMiB();
    open(platform, frame, photoPicker, photosLoading);
    auto picker = std::static_pointer_cast<kit::ImagePickerController>(platform->presentedController());
    listed = picker->photos().size();
    held = residentMiB() - beforeOpen;
    full = scrollFrame(frame, picker, kit::sheet::photoContentHeight(listed));
    picker.reset();
    platform.root()->dismissModalViewControllerAnimated(false);
    frame.draw(nullptr);  // the screen under it, as the window draws it next
    platform->photoLibrary().settle();
    frame.settleThumbnails();
    left = residentMiB(false);
    afterClose = residentMiB();
    std::printf("photos: %zu listed; resident %.1f MiB before opening, %.1f MiB more while open, %.1f MiB after "
                "closing (%.1f MiB as the app left it)\n", listed, beforeOpen, held, afterClose, left);
    bench::figure("photo picker, " + std::to_string(count) + " photos, no index yet: tap to first frame, 2x "
                  "(reference: the whole album read first, as before)", fresh.firstFrameMs, before.firstFrameMs, "ms");
    bench::figure("photo picker, " + std::to_string(count) + " photos, index of the last opening: tap to first frame, "
                  "median of 4 (reference: as before)", stale.firstFrameMs, before.firstFrameMs, "ms");
    bench::figure("photo picker, " + std::to_string(count) + " photos: until up to date, no index / with the index "
                  "(background)", fresh.completeMs, stale.completeMs, "ms", 0);
    bench::figure("photo picker, " + std::to_string(count) + " photos: the main thread's longest turn while the "
                  "album is read (reference: the whole opening before)",
                  std::max(fresh.longestTurnMs, stale.longestTurnMs), before.firstFrameMs, "ms");
    bench::figureRow("photo picker: memory held while open, a photo listed (target 200 B)",
                     bench::amount(held * 1048576.0 / double(std::max<std::size_t>(listed, 1)), "B", 0), "200 B",
                     bench::ratio(held * 1048576.0 / double(std::max<std::size_t>(listed, 1)), 200));
    bench::figure("photo picker: resident memory after it closed (reference: before it opened)", afterClose, beforeOpen, "MiB");
    bench::figure("photo picker: resident memory after it closed, as the app gave it back, without the benchmark's "
                  "malloc_trim (reference: before it opened)", left, beforeOpen, "MiB");
    (void)idle;
  }
  // The same frame with 1,000 photos.
  BenchPlatform smallPlatform(dir, true, small, dir / "none.vcf");
  open(smallPlatform, frame, photoPicker, photosLoading);
  auto smallPicker = smallPlatform->presentedController();
  const double few = scrollFrame(frame, smallPicker, kit::sheet::photoContentHeight(1000));
  bench::figure("photo grid: a scroll frame at " + std::to_string(count) + " photos (reference: at 1,000)", full, few, "ms", 2);
  smallPicker.reset();
  smallPlatform.root()->dismissModalViewControllerAnimated(false);
}

// At a phone's speed (run under phone_duty): the openings only, with the album made before at full speed.
// Their reference is the target: the making of the album, the opening as it was before (tens of seconds
// here) and the memory and scroll figures are the full-speed run's.
void photosAtPhoneSpeed(const fs::path& dir) {
  const fs::path album = dir / "album";
  Frame frame;
  {
    // Warm: the codec module loaded and the fonts found, as after the screen under the picker was drawn.
    BenchPlatform platform(dir, false, dir / "small-album", dir / "none.vcf");
    open(platform, frame, photoPicker, photosLoading);
  }
  std::error_code ec;
  fs::remove_all(dir / "cache", ec);  // no index yet
  BenchPlatform platform(dir, true, album, dir / "none.vcf");
  (void)frame.takeLongestCpuMs();
  const Opening fresh = open(platform, frame, photoPicker, photosLoading);
  const double freshCpu = frame.takeLongestCpuMs();
  const std::size_t listed = platform->photoLibrary().photos()->size();
  platform.root()->dismissModalViewControllerAnimated(false);
  frame.draw(nullptr);
  platform->photoLibrary().settle();
  std::vector<double> firsts;
  Opening stale;
  for (int i = 0; i < 4; ++i) {
    const Opening o = open(platform, frame, photoPicker, photosLoading);
    firsts.push_back(o.firstFrameMs);
    stale.longestTurnMs = std::max(stale.longestTurnMs, o.longestTurnMs);
    stale.longestDrainMs = std::max(stale.longestDrainMs, o.longestDrainMs);
    stale.completeMs = o.completeMs;
    platform.root()->dismissModalViewControllerAnimated(false);
    frame.draw(nullptr);
    platform->photoLibrary().settle();
  }
  const double staleCpu = frame.takeLongestCpuMs();
  stale.firstFrameMs = medianOf(firsts);
  std::printf("photos: %zu listed; up to date after %.0f ms (no index) / %.0f ms (with it); longest turns %.1f / %.1f ms "
              "(taking what was sent %.1f / %.1f ms); the most CPU a frame took %.1f / %.1f ms\n",
              listed, fresh.completeMs, stale.completeMs, fresh.longestTurnMs, stale.longestTurnMs, fresh.longestDrainMs,
              stale.longestDrainMs, freshCpu, staleCpu);
  const std::string photos = "photo picker, " + std::to_string(listed) + " photos";
  bench::figure(photos + ", no index yet: tap to first frame, 2x (reference: the target)", fresh.firstFrameMs, 150, "ms");
  bench::figure(photos + ", index of the last opening: tap to first frame, median of 4 (reference: the target)",
                stale.firstFrameMs, 150, "ms");
  bench::figure(photos + ": the main thread's longest turn taking what the album's thread sent, while it reads "
                "(reference: the target)", std::max(fresh.longestDrainMs, stale.longestDrainMs), 8, "ms");
  bench::figure(photos + ": the main thread's longest turn while the album is read, a frame included (reference: "
                "the target)", std::max(fresh.longestTurnMs, stale.longestTurnMs), 8, "ms");
  platform.root()->dismissModalViewControllerAnimated(false);
}

// ---- the address book --------------------------------------------------------------------------------

std::size_t makeBook(const fs::path& file, long count) {
  static const char* const kGiven[] = {"Anna", "Bernd", "Chloé", "Dmitri", "Émile", "Fatima", "Göran", "Hiro", "Ines", "Jonas"};
  static const char* const kFamily[] = {"Adams", "Berg", "Çelik", "Dubois", "Eriksson", "Fischer", "García", "Horvath",
                                        "Ivanova", "Jensen", "Kowalski", "López", "Müller", "Nakamura", "O'Brien",
                                        "Petrov", "Quinn", "Rossi", "Schmidt", "Tanaka", "Uysal", "Virtanen", "Weber",
                                        "Xu", "Young", "Zhang"};
  std::ofstream out(file, std::ios::binary);
  std::size_t bytes = 0;
  std::uint32_t seed = 7;
  for (long i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const std::string given = kGiven[(seed >> 8) % 10], family = std::string(kFamily[(seed >> 16) % 26]) + std::to_string(i % 977);
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\nFN:" + given + " " + family +
                             "\r\nTEL;TYPE=CELL:+49 170 " + std::to_string(1000000 + i) + "\r\nEMAIL:" + given + "." +
                             family + "@example.org\r\nEND:VCARD\r\n";
    out << card;
    bytes += card.size();
  }
  return bytes;
}

void people(const fs::path& dir, long count) {
  const fs::path file = dir / "contacts.vcf", small = dir / "small.vcf";
  const auto t0 = Clock::now();
  const std::size_t bytes = makeBook(file, count);
  makeBook(small, 1000);
  std::printf("an address book of %ld cards (%.1f MiB) made in %.0f ms\n", count, double(bytes) / 1048576.0, msSince(t0));
  Frame frame;
  // Warm: the contacts module loaded and the fonts found, as after a first opening.
  {
    BenchPlatform platform(dir, false, dir / "none", small);
    open(platform, frame, peoplePicker, peopleLoading);
  }
  Opening before;
  {
    BenchPlatform platform(dir, false, dir / "none", file);
    before = open(platform, frame, peoplePicker, peopleLoading);
  }
  double full = 0;
  std::size_t listedFull = 0;
  {
  BenchPlatform platform(dir, true, dir / "none", file);
  const double beforeOpen = residentMiB();
  const Opening first = open(platform, frame, peoplePicker, peopleLoading);
  platform.root()->dismissModalViewControllerAnimated(false);
  const Opening again = open(platform, frame, peoplePicker, peopleLoading);
  auto picker = std::static_pointer_cast<kit::PeoplePickerNavigationController>(platform->presentedController());
  const double held = residentMiB() - beforeOpen;
  const std::size_t listed = picker->people().size();
  listedFull = listed;
  const double packed = double(picker->people().bytesUsed()) / double(std::max<std::size_t>(listed, 1));
  full = scrollFrame(frame, picker, kit::sheet::peopleContentHeight(picker->people()));
  std::printf("people: %zu listed; %.1f MiB held while open (%.0f B a card, the file's text %.0f B a card), the "
              "book %.0f B a card\n", listed, held, held * 1048576.0 / double(listed), double(bytes) / double(count), packed);
  // The reader lists at most so many cards of a file: the rows say how many it listed.
  const std::string book = "people picker, a file of " + std::to_string(count) + " cards (" + std::to_string(listed) + " listed)";
  bench::figure(book + ", first opening: tap to first frame, 2x "
                "(reference: the whole book read first, as before)", first.firstFrameMs, before.firstFrameMs, "ms");
  bench::figure(book + ", opened again: tap to first frame "
                "(reference: as before)", again.firstFrameMs, before.firstFrameMs, "ms");
  bench::figure(book + ": until all are listed, in the background "
                "(reference: the opening before)", first.completeMs, before.firstFrameMs, "ms", 0);
  bench::figure(book + ": the main thread's longest turn while the book "
                "is read (reference: the whole opening before)", first.longestTurnMs, before.firstFrameMs, "ms");
  // What the book holds beyond the names and numbers themselves (which are the file's text).
  const double texts = double(picker->people().textBytes()) / double(std::max<std::size_t>(listed, 1));
  bench::figureRow("people picker: the book's memory a card beyond the card's names and numbers (target 120 B)",
                   bench::amount(packed - texts, "B", 0), "120 B", bench::ratio(packed - texts, 120));
  bench::figureRow("people picker: resident memory while open, a card (reference: the card's text in the file)",
                   bench::amount(held * 1048576.0 / double(listed), "B", 0),
                   bench::amount(double(bytes) / double(count), "B", 0),
                   bench::ratio(held * 1048576.0 / double(listed), double(bytes) / double(count)));
  picker.reset();
  platform.root()->dismissModalViewControllerAnimated(false);
  }
  BenchPlatform smallPlatform(dir, true, dir / "none", small);
  open(smallPlatform, frame, peoplePicker, peopleLoading);
  auto smallPicker = std::static_pointer_cast<kit::PeoplePickerNavigationController>(smallPlatform->presentedController());
  const double few = scrollFrame(frame, smallPicker, kit::sheet::peopleContentHeight(smallPicker->people()));
  bench::figure("people list: a scroll frame at " + std::to_string(listedFull) + " cards (reference: at 1,000)", full, few, "ms", 2);
}

// At a phone's speed, as photosAtPhoneSpeed: the openings of the book made before.
void peopleAtPhoneSpeed(const fs::path& dir) {
  Frame frame;
  {
    BenchPlatform platform(dir, false, dir / "none", dir / "small.vcf");
    open(platform, frame, peoplePicker, peopleLoading);
  }
  BenchPlatform platform(dir, true, dir / "none", dir / "contacts.vcf");
  const Opening first = open(platform, frame, peoplePicker, peopleLoading);
  platform.root()->dismissModalViewControllerAnimated(false);
  frame.draw(nullptr);
  const Opening again = open(platform, frame, peoplePicker, peopleLoading);
  auto picker = std::static_pointer_cast<kit::PeoplePickerNavigationController>(platform->presentedController());
  const std::size_t listed = picker->people().size();
  picker.reset();
  platform.root()->dismissModalViewControllerAnimated(false);
  std::printf("people: %zu listed after %.0f ms; longest turn %.1f ms (taking what was sent %.1f ms, a frame %.1f ms)\n",
              listed, first.completeMs, first.longestTurnMs, first.longestDrainMs, first.longestFrameMs);
  const std::string book = "people picker, " + std::to_string(listed) + " cards listed";
  bench::figure(book + ", first opening: tap to first frame, 2x (reference: the target)", first.firstFrameMs, 150, "ms");
  bench::figure(book + ", opened again: tap to first frame (reference: the target)", again.firstFrameMs, 150, "ms");
  bench::figure(book + ": the main thread's longest turn taking what the reader sent, while it reads (reference: "
                "the target)", first.longestDrainMs, 8, "ms");
  bench::figure(book + ": the main thread's longest turn while the book is read, a frame included (reference: "
                "the target)", first.longestTurnMs, 8, "ms");
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("LC_ALL", "en_US.UTF-8", 0);
  const long photoCount = sizeFromEnvironment("PELLIMORE_BENCH_PHOTOS", 100000);
  const long cardCount = sizeFromEnvironment("PELLIMORE_BENCH_CARDS", 200000);
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "--make") {
    const fs::path dir = argv[2];
    const auto t0 = Clock::now();
    makeAlbum(dir / "album", photoCount);
    makeAlbum(dir / "small-album", 1000);
    makeBook(dir / "contacts.vcf", cardCount);
    makeBook(dir / "small.vcf", 1000);
    std::printf("an album of %ld photos and a book of %ld cards made in %.0f ms\n", photoCount, cardCount, msSince(t0));
    return 0;
  }
  if (mode == "--phone") {
    photosAtPhoneSpeed(argv[2]);
    peopleAtPhoneSpeed(argv[2]);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: bench_pickers [--make DIR | --phone DIR]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "pellimore-bench-pickers-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  photos(dir, photoCount);
  people(dir, cardCount);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

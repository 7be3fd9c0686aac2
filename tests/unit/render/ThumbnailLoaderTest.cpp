// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails made apart, as the window makes them: the grid is drawn at once with blank cells, the
// thumbnails come in the order of the cells and then look exactly as a frame that waited for them; what
// is no longer wanted (rows scrolled away, a closed picker) is dropped, and the loader goes cleanly with
// photos in its workers' hands. A gated decoder holds the workers where a test needs them, so nothing
// here depends on how fast a machine decodes.
#include "render/ThumbnailLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/toolkit/ImagePicker.h"
#include "render/AlertLayout.h"
#include "tests/support/Files.h"

namespace {

namespace fs = std::filesystem;
namespace sheet = render::sheet;
using namespace rendertest;

void writePhoto(const fs::path& file, std::uint32_t rgb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 90);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
  cairo_paint(cr);
  // A mark in one corner, so that a photo scaled or cut wrongly does not match.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, 30, 20);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// Decodes only as far as a test lets it: each decode waits at the gate until it is open (or the loader
// stops), and the test can wait for a number of decodes to have begun.
class Gate {
 public:
  render::ThumbnailLoader::Decode decoder() {
    return [this](const render::ThumbnailRequest& r, std::stop_token stop) -> render::Surface {
      std::unique_lock lock(m_mutex);
      m_begun.push_back(r.file.filename().string());
      m_changed.notify_all();
      if (!m_changed.wait(lock, stop, [this] { return m_open; })) return nullptr;  // the loader goes
      lock.unlock();
      if (r.file.filename() == "throws.png") throw std::runtime_error("out of memory");
      return render::decodeThumbnail(r.file, r.pixels);
    };
  }
  void open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void waitForBegun(std::size_t n) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_begun.size() >= n; });
  }
  std::vector<std::string> begun() {
    std::lock_guard lock(m_mutex);
    return m_begun;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable_any m_changed;
  bool m_open = false;
  std::vector<std::string> m_begun;
};

class ThumbnailLoaderTest : public ::testing::Test {
 protected:
  // The request for a photo of the folder, written the first time it is named.
  render::ThumbnailRequest photo(const std::string& name) {
    const fs::path file = folder / name;
    if (!fs::exists(file)) writePhoto(file, 0x3366cc);
    return {file, fs::last_write_time(file), 16};
  }
  std::vector<render::ThumbnailRequest> photos(const std::vector<std::string>& names) {
    std::vector<render::ThumbnailRequest> out;
    for (const auto& name : names) out.push_back(photo(name));
    return out;
  }
  static std::vector<std::string> names(const std::vector<render::DecodedThumbnail>& done) {
    std::vector<std::string> out;
    for (const auto& d : done) out.push_back(d.request.file.filename().string());
    return out;
  }

  testsupport::ScratchFolder folder;
  Gate gate;
  std::atomic<int> wakes{0};
};

TEST_F(ThumbnailLoaderTest, UsesAFewThreadsAndNeverNone) {
  const unsigned n = render::ThumbnailLoader::defaultThreads();
  EXPECT_GE(n, 1u);
  EXPECT_LE(n, 4u);
  EXPECT_LE(n, std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(render::ThumbnailLoader([] {}, 0).threads(), 1u);
}

// One worker takes the cells in order; scrolling on drops what no worker began and what is no longer on
// screen, and asks nothing twice.
TEST_F(ThumbnailLoaderTest, CellsComeInOrderAndRowsScrolledAwayAreDropped) {
  render::ThumbnailLoader loader([this] { ++wakes; }, 1, gate.decoder());
  loader.request(photos({"a.png", "b.png", "c.png", "d.png"}));
  gate.waitForBegun(1);  // a is in the worker's hands, b to d wait
  loader.request(photos({"a.png", "c.png", "d.png"}));  // b scrolled away; a still shown
  loader.request(photos({"c.png", "d.png", "e.png"}));  // then a too
  gate.open();
  loader.waitUntilIdle();
  EXPECT_EQ(gate.begun(), (std::vector<std::string>{"a.png", "c.png", "d.png", "e.png"}));
  const auto done = loader.take();
  EXPECT_EQ(names(done), (std::vector<std::string>{"c.png", "d.png", "e.png"}));
  for (const auto& d : done) EXPECT_TRUE(d.surface) << d.request.file;
  EXPECT_EQ(loader.decodes(), 4u);
  EXPECT_GE(wakes.load(), 1);
  EXPECT_TRUE(loader.take().empty());
}

// A photo that cannot be decoded, or whose decoding fails outright, comes back empty (a blank cell), and the
// worker goes on with the next.
TEST_F(ThumbnailLoaderTest, AFailedPhotoComesBackEmptyAndTheWorkerGoesOn) {
  render::ThumbnailLoader loader([this] { ++wakes; }, 1, gate.decoder());
  auto wanted = photos({"throws.png", "good.png"});
  const fs::path spoilt = folder.write("spoilt.png", "not a picture");
  wanted.insert(wanted.begin() + 1, {spoilt, fs::last_write_time(spoilt), 16});
  gate.open();
  loader.request(wanted);
  loader.waitUntilIdle();
  const auto done = loader.take();
  ASSERT_EQ(names(done), (std::vector<std::string>{"throws.png", "spoilt.png", "good.png"}));
  EXPECT_FALSE(done[0].surface);
  EXPECT_FALSE(done[1].surface);
  EXPECT_TRUE(done[2].surface);
}

// A closed grid's memory goes back to the system once, and only when no photo is left in a worker's
// hands (what those hold is freed after them); a grid that never closed gives nothing back.
TEST_F(ThumbnailLoaderTest, AClosedGridIsGivenBackOnceItsWorkersAreDone) {
  render::ThumbnailLoader loader([this] { ++wakes; }, 2, gate.decoder());
  loader.request(photos({"a.png", "b.png", "c.png"}));
  gate.waitForBegun(2);
  loader.cancel();
  loader.giveBack();
  loader.giveBack();  // asked twice before it could be done: once
  EXPECT_EQ(loader.givenBack(), 0u) << "two photos are still being decoded";
  EXPECT_FALSE(loader.idle());
  gate.open();
  loader.waitUntilIdle();
  EXPECT_EQ(loader.givenBack(), 1u);
  EXPECT_EQ(loader.decodes(), 2u) << "c was dropped with the grid";
  loader.request(photos({"d.png"}));
  loader.waitUntilIdle();
  EXPECT_EQ(loader.givenBack(), 1u);
}

// The loader goes while its workers hold photos and more wait: the workers are stopped and joined, and
// nothing they finish afterwards reaches anyone (the sanitizer build checks the rest).
TEST_F(ThumbnailLoaderTest, GoesCleanlyWithPhotosInItsWorkersHands) {
  {
    render::ThumbnailLoader loader([this] { ++wakes; }, 2, gate.decoder());
    loader.request(photos({"a.png", "b.png", "c.png", "d.png", "e.png"}));
    gate.waitForBegun(2);
  }
  EXPECT_EQ(wakes.load(), 0);
  // And with the real decoder, gone before its workers could finish.
  const auto wanted = photos({"f.png", "g.png", "h.png", "i.png", "j.png", "k.png"});
  for (int round = 0; round < 3; ++round) {
    render::ThumbnailLoader loader([] {}, 3);
    loader.request(wanted);
  }
}

class AsyncPhotoGrid : public ::testing::Test {
 protected:
  AsyncPhotoGrid()
      : platform(withPhotos(folder.path()), clock, observer, audio, urls),
        picker(std::make_shared<kit::ImagePickerController>()) {
    // Different colours, newest first as the album lists them.
    for (int i = 0; i < kPhotos; ++i) {
      const fs::path file = folder / ("IMG_" + std::to_string(1000 + i) + ".png");
      writePhoto(file, 0x204060u + std::uint32_t(i) * 0x0d1c07u);
      fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(i));
    }
    picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
    scene.root = kit::View::make(kit::makeRect(0, 0, 320, 480));
    present(picker);
  }
  // Presents `modal` as a sheet in the scene's top layer (null: closes it).
  void present(const std::shared_ptr<kit::ViewControllerBase>& modal) {
    top.show(nullptr, modal, scene.screen);
    scene.topLayer = top.view();
  }
  static kit::PlatformConfig withPhotos(const fs::path& dir) {
    kit::PlatformConfig c = RenderTest::config();
    c.photos = dir;
    return c;
  }
  // A frame drawn with `cache`, at 2x as a phone's screen is.
  Frame frameWith(render::RenderCache& cache) {
    render::Scene s = scene;
    s.cache = &cache;
    return drawFrame(s, 2);
  }
  // The cells of the first screen: their centres.
  std::vector<kit::Point> cellCentres() const {
    std::vector<kit::Point> out;
    for (std::size_t i = 0; i < picker->photos().size(); ++i) out.push_back(sheet::photoCellRect(i, 0).center());
    return out;
  }

  static constexpr int kPhotos = 8;  // two rows
  testsupport::ScratchFolder folder;
  kit::VirtualClock clock;
  kit::Observer observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  kit::Platform platform;
  std::shared_ptr<kit::ImagePickerController> picker;
  render::Scene scene;
  kit::TopLayer top;
  Gate gate;
  std::atomic<int> wakes{0};
};

bool isBlankCell(Rgba c) { return c.r == 206 && c.g == 208 && c.b == 214; }

TEST_F(AsyncPhotoGrid, DrawsAtOnceWithBlankCellsThenExactlyAsAFrameThatWaited) {
  ASSERT_EQ(picker->photos().size(), std::size_t(kPhotos));
  render::RenderCache waiting;
  const Frame waited = frameWith(waiting);
  EXPECT_EQ(waiting.thumbnailsDecodedInFrame(), std::uint64_t(kPhotos));  // snapshots wait for them all

  render::RenderCache cache;
  cache.setThumbnailLoader(std::make_unique<render::ThumbnailLoader>([this] { ++wakes; }, 2));
  const Frame first = frameWith(cache);
  EXPECT_EQ(cache.thumbnailsDecodedInFrame(), 0u);
  for (const kit::Point c : cellCentres()) EXPECT_TRUE(isBlankCell(first.at(c.x, c.y))) << c.x << "," << c.y;

  cache.thumbnailLoader()->waitUntilIdle();
  EXPECT_GE(wakes.load(), 1);
  const Frame next = frameWith(cache);
  EXPECT_EQ(cache.thumbnailsDecodedInFrame(), 0u);
  EXPECT_TRUE(next == waited) << "the thumbnails made apart look as those a frame waited for";
  EXPECT_EQ(cache.thumbnailLoader()->decodes(), std::uint64_t(kPhotos));
  frameWith(cache);  // kept: nothing is asked again
  cache.thumbnailLoader()->waitUntilIdle();
  EXPECT_EQ(cache.thumbnailLoader()->decodes(), std::uint64_t(kPhotos));
}

TEST_F(AsyncPhotoGrid, AClosedPickerDropsWhatIsStillToBeMade) {
  render::RenderCache cache;
  cache.setThumbnailLoader(std::make_unique<render::ThumbnailLoader>([this] { ++wakes; }, 1, gate.decoder()));
  frameWith(cache);
  gate.waitForBegun(1);
  present(nullptr);  // the picker is dismissed: the next frame shows the screen under it
  frameWith(cache);
  gate.open();
  render::ThumbnailLoader& loader = *cache.thumbnailLoader();
  loader.waitUntilIdle();
  EXPECT_EQ(loader.decodes(), 1u) << "only the photo already in hand was decoded";
  EXPECT_TRUE(loader.take().empty()) << "and it was thrown away";
  EXPECT_EQ(wakes.load(), 0);

  // Opened again, the grid asks for its thumbnails afresh and shows them.
  present(picker);
  frameWith(cache);
  loader.waitUntilIdle();
  const Frame shown = frameWith(cache);
  render::RenderCache waiting;
  EXPECT_TRUE(shown == frameWith(waiting));
  EXPECT_EQ(loader.decodes(), std::uint64_t(kPhotos) + 1);
}

// Through the render cache: the first frame without the grid asks for it, the frames after do not.
TEST_F(AsyncPhotoGrid, TheFirstFrameWithoutTheGridGivesItsMemoryBack) {
  render::RenderCache cache;
  cache.setThumbnailLoader(std::make_unique<render::ThumbnailLoader>([this] { ++wakes; }, 2));
  render::ThumbnailLoader& loader = *cache.thumbnailLoader();
  frameWith(cache);
  loader.waitUntilIdle();
  frameWith(cache);  // the thumbnails are taken and kept
  EXPECT_EQ(loader.givenBack(), 0u);
  present(nullptr);
  frameWith(cache);
  frameWith(cache);
  loader.waitUntilIdle();
  EXPECT_EQ(loader.givenBack(), 1u);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for picking a background photo: how long the album of 200 photos of 12 megapixels takes to show
// (its first screen of thumbnails), the peak memory of picking one, and a headless run that picks a
// 12-Mpx JPEG beside the same run that cancels the picker instead (time and peak memory of the process).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Figures.h"
#include "platform/core/Clock.h"
#include "platform/media/ImageCodec.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/core/Observer.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/URLOpener.h"
#include "render/RenderCache.h"
#include "render/ThumbnailLoader.h"
#include "render/Renderer.h"
#include "platform/toolkit/TopLayer.h"

namespace {

namespace fs = std::filesystem;

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A 4000 x 3000 photo with detail everywhere, so that its JPEG is the size of a phone's (about 3 MB).
kit::PixelData twelveMegapixels() {
  kit::PixelData p{4000, 3000, std::vector<std::uint32_t>(std::size_t(4000) * 3000)};
  std::uint32_t seed = 12345;
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 4000; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t noise = (seed >> 26) & 0x1f;
      p.argb[std::size_t(y) * 4000 + std::size_t(x)] = 0xff000000u | (std::uint32_t(x * 200 / 4000 + noise) << 16) |
                                                        (std::uint32_t(y * 200 / 3000 + noise) << 8) | ((x ^ y) & 0xff);
    }
  return p;
}

struct Run {
  double ms = 0;
  long peakKb = 0;
  int status = -1;
};

// Runs the app headless on `script`, with its own store; wall time and the child's peak resident memory.
Run runHeadless(const fs::path& app, const fs::path& dir, const std::string& name, const std::string& script) {
  std::ofstream(dir / (name + ".script")) << script;
  const std::string script_ = (dir / (name + ".script")).string(), store = (dir / (name + ".sqlite3")).string(),
                    photos = (dir / "album").string();
  std::fflush(stdout);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(app.c_str(), app.c_str(), "--headless", "--script", script_.c_str(), "--defaults", store.c_str(), "--photos",
          photos.c_str(), "--contacts", "/nonexistent.vcf", static_cast<char*>(nullptr));
    _exit(127);
  }
  Run run;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.ms = msSince(t0);
    run.peakKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

// The median run of five, by time; its memory is that run's.
Run medianRun(const fs::path& app, const fs::path& dir, const std::string& name, const std::string& script) {
  std::vector<Run> runs;
  for (int i = 0; i < 5; ++i) {
    fs::remove(dir / (name + ".sqlite3"));
    runs.push_back(runHeadless(app, dir, name, script));
  }
  std::ranges::sort(runs, {}, &Run::ms);
  return runs[2];
}

struct GridTimes {
  double blockedMs = 0;  // the first frame of the grid: how long the loop could do nothing else
  double shownMs = 0;    // until a frame showed every visible thumbnail
  double longestMs = 0;  // the longest frame drawn meanwhile (the loop's own work, workers decoding beside it)
};

// Opens the album's grid as the window does, at 2x: with `apart`, thumbnails are made by the loader and
// each wake draws a frame, until one shows them all; without, the first frame waits for the whole screen.
GridTimes openGrid(const fs::path& album, bool apart) {
  kit::PlatformConfig config;
  config.photos = album;
  config.defaults = album.parent_path() / "grid-defaults.sqlite3";
  kit::VirtualClock clock;
  kit::Observer observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  kit::Platform platform(config, clock, observer, audio, urls);
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  std::mutex mutex;
  std::condition_variable woken;
  bool wake = false;
  render::RenderCache cache;
  if (apart)
    cache.setThumbnailLoader(std::make_unique<render::ThumbnailLoader>([&] {
      std::lock_guard lock(mutex);
      wake = true;
      woken.notify_one();
    }));
  render::Scene scene;
  scene.root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  kit::TopLayer top;
  top.show(nullptr, picker, scene.screen);
  scene.topLayer = top.view();
  scene.cache = &cache;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
  cairo_t* cr = cairo_create(surface);
  GridTimes times;
  const auto t0 = std::chrono::steady_clock::now();
  render::draw(cr, scene, 2);
  times.blockedMs = msSince(t0);
  if (apart) {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        woken.wait_for(lock, std::chrono::seconds(1), [&] { return wake; });
        wake = false;
      }
      const auto t1 = std::chrono::steady_clock::now();
      render::draw(cr, scene, 2);
      times.longestMs = std::max(times.longestMs, msSince(t1));
      if (cache.thumbnailLoader()->idle()) break;
    }
  }
  times.shownMs = msSince(t0);
  times.longestMs = std::max(times.longestMs, times.blockedMs);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  fs::remove(config.defaults);
  return times;
}

// The grid's first frame with thumbnails made apart (as the window does) beside the frame that waits for
// them (as snapshots do): the median of three of each.
void gridFirstFrame(const fs::path& album) {
  std::vector<GridTimes> waited, apart;
  for (int round = 0; round < 3; ++round) {
    waited.push_back(openGrid(album, false));
    apart.push_back(openGrid(album, true));
  }
  const auto median = [](std::vector<GridTimes> runs, double GridTimes::*field) {
    std::ranges::sort(runs, {}, field);
    return runs[1].*field;
  };
  std::printf("the grid's first frame, thumbnails made by %u workers apart: %.1f ms, all shown after %.1f ms, "
              "the longest frame meanwhile %.1f ms; waiting for them: %.1f ms\n",
              render::ThumbnailLoader::defaultThreads(), median(apart, &GridTimes::blockedMs),
              median(apart, &GridTimes::shownMs), median(apart, &GridTimes::longestMs),
              median(waited, &GridTimes::blockedMs));
  bench::figure("album of 200 x 12-Mpx photos: main thread blocked before the grid's first frame, 2x "
                "(reference: the frame waiting for its thumbnails)",
                median(apart, &GridTimes::blockedMs), median(waited, &GridTimes::blockedMs), "ms");
  bench::figure("album of 200 x 12-Mpx photos: longest frame while the thumbnails come in, 2x "
                "(reference: the frame waiting for its thumbnails)",
                median(apart, &GridTimes::longestMs), median(waited, &GridTimes::longestMs), "ms");
  bench::figure("album of 200 x 12-Mpx photos: until every visible thumbnail is shown, 2x "
                "(reference: the frame waiting for its thumbnails)",
                median(apart, &GridTimes::shownMs), median(waited, &GridTimes::shownMs), "ms");
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "pellimore-bench-photos-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  fs::create_directory(dir / "album");
  {
    const auto jpeg = kit::codec::encodeJPEG(twelveMegapixels(), 0.9);
    std::ofstream(dir / "album" / "IMG_1000.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    std::printf("a 12-Mpx photo: 4000x3000, %zu bytes of JPEG\n", jpeg.size());
  }
  // The other 199 are links to the first: the same bytes, each its own file to the album.
  for (int i = 1; i < 200; ++i) {
    std::error_code ec;
    fs::create_hard_link(dir / "album" / "IMG_1000.jpg", dir / "album" / ("IMG_" + std::to_string(1000 + i) + ".jpg"), ec);
    if (ec) fs::copy_file(dir / "album" / "IMG_1000.jpg", dir / "album" / ("IMG_" + std::to_string(1000 + i) + ".jpg"));
  }

  // The album: listing it, and its first screen with every visible thumbnail, at 2x.
  {
    kit::PlatformConfig config;
    config.photos = dir / "album";
    config.defaults = dir / "album-defaults.sqlite3";
    kit::VirtualClock clock;
    kit::Observer observer;
    kit::SilentAudioOutput audio;
    kit::RecordingURLOpener urls;
    kit::Platform platform(config, clock, observer, audio, urls);
    const auto t0 = std::chrono::steady_clock::now();
    auto picker = std::make_shared<kit::ImagePickerController>();
    picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
    const double listMs = msSince(t0);
    render::RenderCache cache;
    render::Scene scene;
    scene.root = kit::View::make(kit::makeRect(0, 0, 320, 480));
    kit::TopLayer top;
    top.show(nullptr, picker, scene.screen);
    scene.topLayer = top.view();
    scene.cache = &cache;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(surface);
    render::draw(cr, scene, 2);
    const double firstMs = msSince(t0);
    const auto t1 = std::chrono::steady_clock::now();
    render::draw(cr, scene, 2);
    const double againMs = msSince(t1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::printf("album of %zu photos of 12 Mpx: listed in %.1f ms, first screen with its thumbnails in %.1f ms, "
                "drawn again in %.1f ms\n",
                picker->photos().size(), listMs, firstMs, againMs);
    bench::figureRow("album of 200 photos of 12 Mpx: first screen with thumbnails, 2x", bench::amount(firstMs, "ms"), "-", "-");
    const auto t2 = std::chrono::steady_clock::now();
    const bool ok = picker->pick(dir / "album" / "IMG_1000.jpg").has_value();
    std::printf("picking one: %s in %.1f ms (peak memory: the headless runs below)\n", ok ? "decoded" : "FAILED", msSince(t2));
  }

  gridFirstFrame(dir / "album");

  // A whole headless run that picks one, beside the same run that cancels the picker.
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const fs::path app = fs::path(n > 0 ? std::string(self, std::size_t(n)) : std::string("bench_photos")).parent_path() / "pellimore";
  const std::string head = "launch\nalert 0\nalert 0\nsend incoming\ntype Text \"Bob\"\nsend Next1:\ntap backgroundButton\n";
  const Run picked = medianRun(app, dir, "pick", head + "photo IMG_1000.jpg\nsend Start\nwait 6\nquit\n");
  const Run cancelled = medianRun(app, dir, "cancel", head + "cancel\nsend Start\nwait 6\nquit\n");
  if (picked.status != 0 || cancelled.status != 0) {
    std::fprintf(stderr, "bench_photos: the headless runs failed (%d, %d)\n", picked.status, cancelled.status);
    fs::remove_all(dir);
    return 1;
  }
  bench::figure("headless run picking a 12-Mpx JPEG: peak memory (reference: the run without the photo)",
                double(picked.peakKb) / 1024, double(cancelled.peakKb) / 1024, "MiB");
  bench::figure("headless run picking a 12-Mpx JPEG: time (reference: the run without the photo)", picked.ms,
                cancelled.ms, "ms");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}

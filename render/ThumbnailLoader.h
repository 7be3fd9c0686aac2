// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Photo thumbnails made on a few threads of their own, so that the window's loop never waits for one: the
// drawing asks for the thumbnails its cells lack, in the order of the cells, and takes those that are ready
// on a later frame; a worker that finishes one wakes the loop to draw that frame.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "RenderCache.h"
#include "platform/core/UserDirs.h"

namespace render {

// The square thumbnail of the photo in `file`, `pixels` on a side, cut from its middle (aspect fill);
// null when the file cannot be decoded. Taken from the desktop's thumbnail of it in `desktopThumbnails`
// where there is a fresh one large enough (DesktopThumbnails.h), else decoded only as large as the square
// needs.
Surface decodeThumbnail(const std::filesystem::path& file, int pixels,
                        const std::filesystem::path& desktopThumbnails = kit::desktopThumbnailFolder());

// A new square thumbnail surface, `side` pixels on a side, painted by `paint`; its pixels are in pages of
// their own (mapped for it, unmapped with it), not on the heap: a grid makes hundreds as it scrolls, on
// several threads, and freed among the heap's small blocks they would leave pages behind that the heap
// cannot give back to the system. Null when it cannot be made.
Surface thumbnailSurface(int side, const std::function<void(cairo_t*)>& paint);

struct ThumbnailRequest {
  std::filesystem::path file;
  std::filesystem::file_time_type mtime;  // the file's time when asked: the cache keeps the thumbnail by it
  int pixels = 0;
};

struct DecodedThumbnail {
  ThumbnailRequest request;
  Surface surface;  // null: the file could not be decoded
};

class ThumbnailLoader {
 public:
  // Makes one thumbnail on a worker; `stop` is asked when the loader goes, for a decoder that can stop early.
  using Decode = std::function<Surface(const ThumbnailRequest& request, std::stop_token stop)>;

  // As many threads as the process has cores, at most four (a screen of cells takes a few decodes' time
  // either way). They run below the loop's priority, so the loop need not keep a core of its own: on a
  // two-core phone two workers show the screen in the time one frame waited for it before.
  static unsigned defaultThreads();

  // `wake` is called on a worker when a thumbnail is ready and none was waiting to be taken; it must not
  // throw (the window host pushes an event to its loop). `decode` stands in for the decoder in tests.
  explicit ThumbnailLoader(std::function<void()> wake, unsigned threads = defaultThreads(), Decode decode = {});
  // Drops what is queued, stops the workers and waits for them (each finishes the photo in its hands).
  ~ThumbnailLoader();
  ThumbnailLoader(const ThumbnailLoader&) = delete;
  ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

  // The thumbnails wanted now, first first. What was asked for before and no worker has begun is dropped;
  // a photo being decoded that is still wanted is not asked for twice, and one no longer wanted is thrown
  // away when done (rows scrolled far away).
  void request(std::vector<ThumbnailRequest> wanted);
  // Nothing is wanted any more (the picker closed): the queue is dropped, and what is being decoded is
  // thrown away when done.
  void cancel();
  // The grid closed and its thumbnails were let go: once the workers are done with the photos in their
  // hands, one of them gives what the heap holds free back to the system (malloc_trim), off the loop's
  // thread. The workers' heaps (each thread allocates from an arena of its own) would otherwise keep
  // the memory of every thumbnail they made.
  void giveBack();
  // How many times the workers gave memory back (for tests).
  [[nodiscard]] std::uint64_t givenBack() const;
  // The thumbnails finished since the last call, of requests still wanted when they finished.
  std::vector<DecodedThumbnail> take();

  // Waits until nothing is queued, being decoded or to be given back (for tests and benchmarks; the
  // window never waits).
  void waitUntilIdle();
  // Nothing is queued, being decoded or waiting to be taken.
  [[nodiscard]] bool idle() const;
  // Thumbnails the workers have decoded, wanted or not (for tests).
  [[nodiscard]] std::uint64_t decodes() const;
  [[nodiscard]] unsigned threads() const { return static_cast<unsigned>(m_threads.size()); }

 private:
  struct Job {
    ThumbnailRequest request;
    std::uint64_t generation = 0;  // the request that wanted it last; older than m_generation: unwanted
  };

  void work(std::stop_token stop);
  [[nodiscard]] bool idleLocked() const { return m_queue.empty() && m_busy.empty() && !m_giveBack && !m_givingBack; }

  std::function<void()> m_wake;
  Decode m_decode;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_queued;  // a job was queued
  std::condition_variable m_idle;        // the last job was finished or dropped
  std::deque<Job> m_queue;
  std::list<Job> m_busy;  // in the workers' hands; a list, so that each worker's entry stays put
  std::vector<DecodedThumbnail> m_done;
  std::uint64_t m_generation = 0;  // one more with each request and cancel
  std::uint64_t m_decodes = 0;
  bool m_giveBack = false;    // asked, and no worker has begun it
  bool m_givingBack = false;  // a worker is at it
  std::uint64_t m_givenBack = 0;
  std::vector<std::jthread> m_threads;  // last: stopped and joined before the rest goes
};

}  // namespace render

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailLoader.h"

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "DesktopThumbnails.h"
#include "platform/media/Image.h"
#include "platform/media/PhotoAlbum.h"

namespace render {

namespace {

constexpr int kWorkerNice = 10;

bool same(const ThumbnailRequest& a, const ThumbnailRequest& b) {
  return a.pixels == b.pixels && a.mtime == b.mtime && a.file == b.file;
}

struct Mapping {
  void* at = nullptr;
  std::size_t bytes = 0;
  ~Mapping() { ::munmap(at, bytes); }
  Mapping(void* a, std::size_t b) : at(a), bytes(b) {}
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
};

const cairo_user_data_key_t kMappingKey{};

}  // namespace

Surface thumbnailSurface(int side, const std::function<void(cairo_t*)>& paint) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, side);
  if (side <= 0 || stride <= 0) return nullptr;
  const std::size_t bytes = std::size_t(stride) * std::size_t(side);
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  auto mapping = std::make_unique<Mapping>(at, bytes);  // zeroed, as a new image surface is: transparent
  Surface surface(cairo_image_surface_create_for_data(static_cast<unsigned char*>(at), CAIRO_FORMAT_ARGB32, side, side, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The surface owns the pages from here: they go with its last reference.
  if (cairo_surface_set_user_data(surface.get(), &kMappingKey, mapping.get(),
                                  [](void* m) { std::unique_ptr<Mapping>(static_cast<Mapping*>(m)).reset(); }) !=
      CAIRO_STATUS_SUCCESS)
    return nullptr;  // the surface goes first (declared after), then the mapping
  (void)mapping.release();
  paintOn(surface.get(), paint);
  return surface;
}

Surface decodeThumbnail(const std::filesystem::path& file, int side, const std::filesystem::path& desktopThumbnails) {
  if (Surface made = desktopThumbnail(file, side, desktopThumbnails)) return made;
  // A 12-Mpx JPEG is decoded at an eighth by the decoder itself.
  const auto photo = kit::Image::fromFile(file, kit::DecodeSize{kit::kMaxPhotoDimension, side, side});
  const auto px = photo ? photo->pixels() : nullptr;
  if (!px || side <= 0) return nullptr;
  Surface source(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px->argb.data())), CAIRO_FORMAT_ARGB32, px->width,
      px->height, px->width * 4));
  Surface thumb = thumbnailSurface(side, [&](cairo_t* cr) {
    // Aspect fill: the shorter side fills the square, the longer one is cut evenly on both ends.
    const double k = double(side) / std::min(px->width, px->height);
    cairo_translate(cr, (side - px->width * k) / 2, (side - px->height * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  });
  return thumb;  // empty when cairo could not make it
}

unsigned ThumbnailLoader::defaultThreads() {
  // The cores this process may run on (a container or taskset may give it fewer than the machine has).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  unsigned cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? unsigned(CPU_COUNT(&allowed)) : 0;
  if (cores == 0) cores = std::thread::hardware_concurrency();  // 0 when it cannot tell either
  return std::clamp(cores, 1u, 4u);
}

ThumbnailLoader::ThumbnailLoader(std::function<void()> wake, unsigned threads, Decode decode)
    : m_wake(std::move(wake)), m_decode(std::move(decode)) {
  if (!m_decode)
    m_decode = [](const ThumbnailRequest& r, std::stop_token) { return decodeThumbnail(r.file, r.pixels); };
  threads = std::max(threads, 1u);
  m_threads.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this](std::stop_token stop) { work(stop); });
}

ThumbnailLoader::~ThumbnailLoader() {
  {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    ++m_generation;
  }
  // Each jthread is asked to stop and joined as m_threads goes, before the queue and its locks do.
  for (auto& thread : m_threads) thread.request_stop();
}

void ThumbnailLoader::request(std::vector<ThumbnailRequest> wanted) {
  std::lock_guard lock(m_mutex);
  ++m_generation;
  m_queue.clear();
  for (auto& r : wanted) {
    const auto busy = std::ranges::find_if(m_busy, [&](const Job& j) { return same(j.request, r); });
    if (busy != m_busy.end()) {
      busy->generation = m_generation;  // still wanted: kept when done
      continue;
    }
    if (std::ranges::any_of(m_done, [&](const DecodedThumbnail& d) { return same(d.request, r); })) continue;
    if (std::ranges::any_of(m_queue, [&](const Job& j) { return same(j.request, r); })) continue;
    m_queue.push_back({std::move(r), m_generation});
  }
  if (!m_queue.empty()) m_queued.notify_all();
  if (idleLocked()) m_idle.notify_all();
}

void ThumbnailLoader::cancel() {
  std::lock_guard lock(m_mutex);
  ++m_generation;
  m_queue.clear();
  m_done.clear();
  if (idleLocked()) m_idle.notify_all();
}

void ThumbnailLoader::giveBack() {
  std::lock_guard lock(m_mutex);
  m_giveBack = true;
  m_queued.notify_all();
}

std::uint64_t ThumbnailLoader::givenBack() const {
  std::lock_guard lock(m_mutex);
  return m_givenBack;
}

std::vector<DecodedThumbnail> ThumbnailLoader::take() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_done, {});
}

void ThumbnailLoader::waitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return idleLocked(); });
}

bool ThumbnailLoader::idle() const {
  std::lock_guard lock(m_mutex);
  return idleLocked() && m_done.empty();
}

std::uint64_t ThumbnailLoader::decodes() const {
  std::lock_guard lock(m_mutex);
  return m_decodes;
}

void ThumbnailLoader::work(std::stop_token stop) {
  // Below the loop's priority (Linux gives each thread a nice value of its own): the workers may use every
  // core, and the loop still runs the moment input or a timer wakes it. Where the system refuses, they run
  // at the loop's priority, which only makes a busy grid a little less smooth.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
  std::unique_lock lock(m_mutex);
  for (;;) {
    // Given back only when no photo is in a worker's hands: what those hold would be freed after.
    const auto mayGiveBack = [this] { return m_giveBack && m_queue.empty() && m_busy.empty(); };
    m_queued.wait(lock, stop, [&] { return !m_queue.empty() || mayGiveBack(); });
    if (stop.stop_requested()) return;
    if (m_queue.empty()) {
      m_giveBack = false;
      m_givingBack = true;
      lock.unlock();
      ::malloc_trim(0);
      lock.lock();
      m_givingBack = false;
      ++m_givenBack;
      if (idleLocked()) m_idle.notify_all();
      continue;
    }
    const auto job = m_busy.insert(m_busy.end(), std::move(m_queue.front()));
    m_queue.pop_front();
    const ThumbnailRequest request = job->request;  // the entry's generation changes under the lock only
    lock.unlock();
    Surface surface;
    try {
      surface = m_decode(request, stop);
    } catch (const std::exception&) {
      // Out of memory, mostly: the photo is drawn as a blank cell, as one that cannot be decoded is, and
      // picking it is refused (and reported) by the picker. The worker goes on with the next one.
      surface = nullptr;
    }
    lock.lock();
    ++m_decodes;
    bool wake = false;
    if (job->generation == m_generation && !stop.stop_requested()) {
      wake = m_done.empty();
      m_done.push_back({request, std::move(surface)});
    }
    m_busy.erase(job);
    if (m_giveBack && m_busy.empty()) m_queued.notify_all();
    if (idleLocked()) m_idle.notify_all();
    if (wake && m_wake) {
      lock.unlock();
      m_wake();
      lock.lock();
    }
  }
}

}  // namespace render

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/PhotoLibrary.h"

#include <malloc.h>

#include <algorithm>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/ThreadPriority.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"

namespace kit {

namespace {

IndexedPhoto probed(const std::filesystem::path& folder, const AlbumFile& file) {
  IndexedPhoto p{file.name, file.size, file.modified, 0, 0};
  if (const auto info = codec::probeFile(folder / file.name); info && info->width > 0 && info->height > 0) {
    p.width = static_cast<std::uint32_t>(info->width);
    p.height = static_cast<std::uint32_t>(info->height);
  }
  return p;
}

bool before(const IndexedPhoto& a, const IndexedPhoto& b) { return albumOrder(a.modified, a.name, b.modified, b.name); }

}  // namespace

PhotoLibrary::PhotoLibrary(MainQueue& queue, std::filesystem::path folder, std::filesystem::path cacheFolder)
    : m_queue(queue),
      m_folder(std::move(folder)),
      m_cacheFolder(std::move(cacheFolder)),
      m_photos(std::make_shared<const PhotoList>(m_folder)) {}

PhotoLibrary::~PhotoLibrary() {
  if (m_thread.joinable()) {
    m_thread.request_stop();
    {
      std::lock_guard lock(m_mutex);
      m_wake.notify_all();
    }
    m_thread.join();
  }
  m_watch.reset();
}

std::shared_ptr<const PhotoList> PhotoLibrary::open() {
  ++m_users;
  if (!m_queue.drained()) {
    // Only what can be shown is offered; reading the headers keeps this quick for a small album.
    PhotoList photos(m_folder);
    for (const auto& file : listAlbumPhotos(m_folder))
      if (codec::probeFile(file)) photos.add(file.filename().string());
    m_photos = std::make_shared<const PhotoList>(std::move(photos));
    ++m_scans;
    return m_photos;
  }
  if (m_users > 1) return m_photos;
  const unsigned generation = ++m_generation;
  m_updating = true;
  if (!m_thread.joinable()) m_thread = std::jthread([this](std::stop_token stop) { work(stop); });
  post({Job::Kind::Scan, {}, generation});
  return m_photos;
}

void PhotoLibrary::close() {
  if (m_users == 0 || --m_users > 0) return;
  m_photos = std::make_shared<const PhotoList>(m_folder);
  if (!m_queue.drained()) return;
  ++m_generation;  // what the thread still sends is not listed
  m_updating = false;
  post({Job::Kind::Forget, {}, m_generation});
}

void PhotoLibrary::post(Job job) {
  std::lock_guard lock(m_mutex);
  m_jobs.push_back(std::move(job));
  m_wake.notify_all();
}

void PhotoLibrary::work(std::stop_token stop) {
  // The grid is drawn first: on one core the look at a large album would take the core from its frames.
  runThisThreadInBackground();
  unsigned current = 0;  // the generation of the last scan
  for (;;) {
    std::deque<Job> jobs;
    {
      std::unique_lock lock(m_mutex);
      m_busy = false;
      m_idle.notify_all();
      m_wake.wait(lock, [&] { return stop.stop_requested() || !m_jobs.empty(); });
      if (stop.stop_requested()) return;
      jobs.swap(m_jobs);
      m_busy = true;
    }
    // Changes to files come in bursts (a folder copied in): they are taken together, and shown once.
    std::vector<std::string> looks;
    const auto lookNow = [&] {
      if (!looks.empty()) look(looks, current);
      looks.clear();
    };
    for (Job& job : jobs) {
      if (stop.stop_requested()) return;
      switch (job.kind) {
        case Job::Kind::Scan:
          lookNow();
          current = job.generation;
          scan(current);
          break;
        case Job::Kind::Look:
          if (job.generation == current) looks.push_back(std::move(job.name));
          break;
        case Job::Kind::Forget:
          lookNow();
          current = 0;
          m_watch.reset();
          std::vector<IndexedPhoto>().swap(m_known);
          m_index.reset();
          malloc_trim(0);  // the list's memory goes back to the system, not only to the allocator
          break;
      }
    }
    lookNow();
  }
}

void PhotoLibrary::openIndex() {
  if (m_index || m_cacheFolder.empty()) return;
  if (auto index = PhotoIndex::open(m_cacheFolder, m_folder)) m_index = std::move(*index);
  else NSLog(index.error().message + "; the album is looked at without one");
}

void PhotoLibrary::scan(unsigned generation) {
  // Watched before the folder is listed, so that no change falls between the two. Started here, not on
  // the main thread: watching a folder of 100,000 files takes the kernel several milliseconds.
  if (!m_watch) {
    auto watch = FileWatch::startFolder(m_folder, [this, generation](const std::string& name) {
      post({Job::Kind::Look, name, generation});
    });
    if (watch) m_watch = std::move(*watch);
    else NSLog(watch.error().message + "; photos added while the picker is open show when it opens again");
  }
  openIndex();
  // What the look needs only while it runs goes before the picker is told the album is up to date: a list
  // of 100,000 photos it still held then would double what the open picker holds.
  std::vector<IndexedPhoto> fresh = lookAtFolder(generation);
  m_index.reset();  // opened again for the next change: its page cache is not kept while the picker is up
  m_known = std::move(fresh);
  malloc_trim(0);  // the look's blocks go back to the system, not only to this thread's heap
  publish(generation, false, true);
}

std::vector<IndexedPhoto> PhotoLibrary::lookAtFolder(unsigned generation) {
  std::vector<IndexedPhoto> old;
  if (m_index) {
    if (auto rows = m_index->photos()) old = std::move(*rows);
    else NSLog(rows.error().message);
  }
  // The index as it was, at once: the picker shows it while the folder is looked at.
  m_known = old;
  if (!m_known.empty()) publish(generation, true, false);

  // Looked up by name in a sorted copy of pointers, not a hash map: a few big blocks rather than 100,000
  // small ones, which the heap would keep after they are freed.
  std::vector<const IndexedPhoto*> byName;
  byName.reserve(old.size());
  for (const IndexedPhoto& p : old) byName.push_back(&p);
  std::ranges::sort(byName, {}, [](const IndexedPhoto* p) -> const std::string& { return p->name; });
  const auto known = [&](const std::string& name) -> const IndexedPhoto* {
    const auto it = std::ranges::lower_bound(byName, name, {}, [](const IndexedPhoto* p) -> const std::string& { return p->name; });
    return it != byName.end() && (*it)->name == name ? *it : nullptr;
  };
  std::vector<AlbumFile> listing = listAlbumFiles(m_folder);
  std::vector<IndexedPhoto> fresh, changed;
  fresh.reserve(listing.size());
  // Without an index the grid fills as the headers are read, newest first: at 1,000 and at each fourfold.
  std::size_t nextShown = old.empty() ? 1000 : 0;
  for (const AlbumFile& file : listing) {
    const IndexedPhoto* before = known(file.name);
    if (before && before->size == file.size && before->modified == file.modified) {
      fresh.push_back(*before);
    } else {
      fresh.push_back(probed(m_folder, file));
      changed.push_back(fresh.back());
    }
    if (fresh.size() == nextShown) {
      m_known = fresh;
      publish(generation, true, false);
      nextShown *= 4;
    }
  }
  std::vector<std::string> gone;
  std::vector<std::string_view> present;
  present.reserve(listing.size());
  for (const AlbumFile& file : listing) present.push_back(file.name);
  std::ranges::sort(present);
  for (const IndexedPhoto& p : old)
    if (!std::ranges::binary_search(present, std::string_view(p.name))) gone.push_back(p.name);
  if (m_index)
    if (auto written = m_index->update(changed, gone); !written) NSLog(written.error().message);
  return fresh;
}

void PhotoLibrary::look(const std::vector<std::string>& names, unsigned generation) {
  if (std::ranges::find(names, std::string()) != names.end()) return scan(generation);  // events were lost
  std::vector<IndexedPhoto> changed;
  std::vector<std::string> gone;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names) {
    if (!seen.insert(name).second) continue;
    auto at = std::ranges::find_if(m_known, [&](const IndexedPhoto& p) { return p.name == name; });
    const auto file = albumFile(m_folder, name);
    if (!file) {
      if (at != m_known.end()) {
        m_known.erase(at);
        gone.push_back(name);
      }
      continue;
    }
    if (at != m_known.end() && at->size == file->size && at->modified == file->modified) continue;
    if (at != m_known.end()) m_known.erase(at);
    IndexedPhoto p = probed(m_folder, *file);
    m_known.insert(std::ranges::lower_bound(m_known, p, before), p);
    changed.push_back(std::move(p));
  }
  if (changed.empty() && gone.empty()) return;
  openIndex();
  if (m_index)
    if (auto written = m_index->update(changed, gone); !written) NSLog(written.error().message);
  m_index.reset();
  publish(generation, false, false);
}

void PhotoLibrary::publish(unsigned generation, bool updating, bool scanned) {
  auto photos = std::make_shared<PhotoList>(m_folder);
  std::size_t bytes = 0;
  for (const IndexedPhoto& p : m_known) bytes += p.name.size();
  photos->reserve(m_known.size(), bytes);
  for (const IndexedPhoto& p : m_known)
    if (p.readable()) photos->add(p.name);
  std::weak_ptr<bool> alive = m_alive;
  m_queue.post([this, alive, generation, photos = std::shared_ptr<const PhotoList>(std::move(photos)), updating, scanned] {
    if (alive.lock()) received(generation, photos, updating, scanned);
  });
}

void PhotoLibrary::received(unsigned generation, std::shared_ptr<const PhotoList> photos, bool updating, bool scanned) {
  if (generation != m_generation || m_users == 0) return;
  m_photos = std::move(photos);
  m_updating = updating;
  if (scanned) ++m_scans;
  if (m_changed) m_changed();
}

void PhotoLibrary::settle() {
  if (m_thread.joinable()) {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
  }
  m_queue.drain();
}

}  // namespace kit

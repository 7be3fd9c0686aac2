// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The album the photo picker shows, known through an index kept in the cache folder (PhotoIndex): the
// picker opens with the index as it was, at once, while a thread of its own brings it up to date (one look
// at the folder, each new or changed file's header read) and then follows the folder's changes through a
// file watch, one file at a time, without looking at the whole folder again. When the last picker closes,
// the list and the thread's memory are given back.
//
// Where no host drains the main queue (the headless host, unit tests), the folder is looked at on the
// spot at each opening, without an index, as it always was.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FileWatch.h"
#include "platform/core/MainQueue.h"
#include "platform/store/PhotoIndex.h"
#include "platform/toolkit/PhotoList.h"

namespace kit {

class PhotoLibrary {
 public:
  PhotoLibrary(MainQueue& queue, std::filesystem::path folder, std::filesystem::path cacheFolder);
  ~PhotoLibrary();  // stops the thread and waits for it
  PhotoLibrary(const PhotoLibrary&) = delete;
  PhotoLibrary& operator=(const PhotoLibrary&) = delete;

  // A picker opens: the album's readable photos, newest first, as far as known (never null).
  std::shared_ptr<const PhotoList> open();
  // A picker closed; when it was the last, what the album took is given back.
  void close();
  [[nodiscard]] const std::shared_ptr<const PhotoList>& photos() const { return m_photos; }
  // The look at the folder is under way.
  [[nodiscard]] bool updating() const { return m_updating; }
  // Called on the main thread whenever photos() or updating() changed.
  void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
  // How many times the whole folder was looked at.
  [[nodiscard]] int scansDone() const { return m_scans; }
  // Waits until the thread has done what it was given and takes what it sent (tests).
  void settle();

 private:
  struct Job {
    enum class Kind { Scan, Look, Forget } kind;
    std::string name;  // for Look; empty: look at everything again
    unsigned generation = 0;
  };
  void post(Job job);
  void work(std::stop_token stop);
  void openIndex();
  void scan(unsigned generation);
  // The album as the folder has it now, newest first, with the index brought up to date.
  std::vector<IndexedPhoto> lookAtFolder(unsigned generation);
  void look(const std::vector<std::string>& names, unsigned generation);
  void publish(unsigned generation, bool updating, bool scanned);
  [[nodiscard]] std::shared_ptr<const PhotoList> listOf(std::size_t count) const;
  void received(unsigned generation, std::shared_ptr<const PhotoList> photos, bool updating, bool scanned);

  MainQueue& m_queue;
  const std::filesystem::path m_folder;
  const std::filesystem::path m_cacheFolder;

  // Main thread.
  std::shared_ptr<const PhotoList> m_photos;
  int m_users = 0;
  unsigned m_generation = 0;  // one for each time the album is opened after being let go
  bool m_updating = false;
  int m_scans = 0;
  std::function<void()> m_changed;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

  // The thread's: its jobs (under the mutex) and what it knows of the album (its own).
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_busy = false;
  std::condition_variable m_idle;
  std::optional<PhotoIndex> m_index;
  std::vector<IndexedPhoto> m_known;  // newest first
  std::unique_ptr<FileWatch> m_watch;  // while a picker is open
  std::jthread m_thread;
};

}  // namespace kit

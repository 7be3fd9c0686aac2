// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells when one file changes, through the kernel's inotify, on a thread of its own: written and
// closed, replaced by a rename, moved away or removed. The folder is watched, not the file, so a file
// saved by writing a new one over the old (as editors and sync tools do) is still seen.
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/core/Result.h"

namespace kit {

class FileWatch {
 public:
  // `changed` runs on the watch's thread, once for each change seen.
  static Result<std::unique_ptr<FileWatch>> start(const std::filesystem::path& file, std::function<void()> changed);
  // Every file of `folder`: `changed` gets the name of each file changed (empty when changes were lost
  // and anything may have changed).
  static Result<std::unique_ptr<FileWatch>> startFolder(const std::filesystem::path& folder,
                                                        std::function<void(const std::string& name)> changed);
  ~FileWatch();  // stops the thread and waits for it
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  FileWatch(int inotify, int stop, std::function<void(const std::string&)> changed);
  void watch();

  int m_inotify;
  int m_stop;  // an eventfd: written to end the thread
  std::function<void(const std::string&)> m_changed;
  std::thread m_thread;
};

}  // namespace kit

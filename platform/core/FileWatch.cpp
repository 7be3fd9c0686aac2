// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/FileWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {

Result<std::unique_ptr<FileWatch>> FileWatch::start(const std::filesystem::path& file, std::function<void()> changed) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  return startFolder(folder, [name = file.filename().string(), changed = std::move(changed)](const std::string& changedName) {
    if (changedName.empty() || changedName == name) changed();
  });
}

Result<std::unique_ptr<FileWatch>> FileWatch::startFolder(const std::filesystem::path& folder,
                                                          std::function<void(const std::string& name)> changed) {
  const std::filesystem::path& file = folder;
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) return fail("cannot watch " + file.string() + ": " + std::strerror(errno));
  // Not IN_MODIFY (every write of a save) nor IN_CREATE (followed by the close of its writing): one
  // change, one event. IN_ATTRIB for a time set afresh (touch, a copy that keeps times).
  if (inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB) < 0) {
    const std::string why = std::strerror(errno);
    close(inotify);
    return fail("cannot watch " + folder.string() + ": " + why);
  }
  const int stop = eventfd(0, EFD_CLOEXEC);
  if (stop < 0) {
    const std::string why = std::strerror(errno);
    close(inotify);
    return fail("cannot watch " + file.string() + ": " + why);
  }
  return std::unique_ptr<FileWatch>(new FileWatch(inotify, stop, std::move(changed)));
}

FileWatch::FileWatch(int inotify, int stop, std::function<void(const std::string&)> changed)
    : m_inotify(inotify), m_stop(stop), m_changed(std::move(changed)) {
  m_thread = std::thread([this] { watch(); });
}

FileWatch::~FileWatch() {
  const std::uint64_t one = 1;
  if (write(m_stop, &one, sizeof one) < 0) {
    // The eventfd cannot be full after one write; nothing else can keep it from waking the thread.
  }
  m_thread.join();
  close(m_inotify);
  close(m_stop);
}

void FileWatch::watch() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    const ssize_t n = read(m_inotify, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_Q_OVERFLOW) m_changed({});  // events were lost: anything may have changed
      else if (event->len > 0) m_changed(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace kit

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that threads of the toolkit hand to the main thread (a reading finished, a file changed): posted
// from any thread, run on the main thread when its host drains the queue. A host that takes such work
// says how to wake it; without one (the headless host, whose runs must come out the same every time)
// the toolkit does its work on the spot instead.
#include <functional>
#include <mutex>
#include <vector>

namespace kit {

class MainQueue {
 public:
  // `wake` is called on the posting thread after each post (a window host pushes an event); main thread.
  void setWake(std::function<void()> wake);
  // Whether a host drains the queue: work may go to threads of its own.
  [[nodiscard]] bool drained() const;
  // Any thread.
  void post(std::function<void()> work);
  // Runs what was posted, in order (work posted meanwhile waits for the next drain); main thread.
  int drain();

 private:
  mutable std::mutex m_mutex;
  std::function<void()> m_wake;
  std::vector<std::function<void()>> m_work;
};

}  // namespace kit

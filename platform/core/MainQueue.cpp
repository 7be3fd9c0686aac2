// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/MainQueue.h"

namespace kit {

void MainQueue::setWake(std::function<void()> wake) {
  std::lock_guard lock(m_mutex);
  m_wake = std::move(wake);
}

bool MainQueue::drained() const {
  std::lock_guard lock(m_mutex);
  return static_cast<bool>(m_wake);
}

void MainQueue::post(std::function<void()> work) {
  std::function<void()> wake;
  {
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
    // Copied here and called after the lock is released, so a wake that calls post or drain cannot
    // deadlock.
    wake = m_wake;
  }
  if (wake) wake();
}

int MainQueue::drain() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(m_mutex);
    // Empties the queue in one step, so the work below runs unlocked and may itself call post.
    work.swap(m_work);
  }
  for (auto& w : work) w();
  return static_cast<int>(work.size());
}

}  // namespace kit

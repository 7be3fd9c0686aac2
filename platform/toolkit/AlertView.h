// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alerts: `show` returns at once; alerts are presented one at a time in the order shown. A tap on a
// button closes the front alert and calls its delegate, if any, with the button's index
// (the cancel button is 0, added buttons follow from 1).
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertView_clickedButtonAtIndex(AlertView& alertView, long buttonIndex) = 0;
};

struct AlertState {
  std::string title;
  std::string message;
  AlertViewDelegate* delegate = nullptr;  // not owned: the controller, which outlives its alerts
  std::vector<std::string> buttons;       // cancel first, when there is one
  bool hasCancel = false;
  long tag = 0;
};

class AlertView {
 public:
  AlertView() = default;
  // No other button titles: the system never passes any; they are added with addButtonWithTitle.
  static AlertView initWithTitle(std::string title, std::string message, AlertViewDelegate* delegate,
                                 std::string cancelButtonTitle);

  long addButtonWithTitle(std::string title);
  void setTag(long tag);
  [[nodiscard]] long tag() const { return m_state ? m_state->tag : 0; }
  [[nodiscard]] std::string title() const { return m_state ? m_state->title : std::string(); }
  [[nodiscard]] std::string message() const { return m_state ? m_state->message : std::string(); }
  [[nodiscard]] std::vector<std::string> buttons() const { return m_state ? m_state->buttons : std::vector<std::string>{}; }
  [[nodiscard]] bool hasDelegate() const { return m_state && m_state->delegate; }
  [[nodiscard]] long cancelButtonIndex() const { return m_state && m_state->hasCancel ? 0 : -1; }
  void show();

  explicit operator bool() const { return static_cast<bool>(m_state); }
  bool operator==(const AlertView&) const = default;

 private:
  friend class AlertCenter;
  std::shared_ptr<AlertState> m_state;
};

// The queue of shown alerts, front first.
class AlertCenter {
 public:
  void enqueue(const AlertView& alert);
  [[nodiscard]] bool empty() const { return m_queue.empty(); }
  [[nodiscard]] AlertView front() const { return m_queue.empty() ? AlertView{} : m_queue.front(); }
  [[nodiscard]] const std::deque<AlertView>& alerts() const { return m_queue; }
  // A tap on button `index` of the front alert; false when there is no alert or no such button.
  bool answer(long index);
  // Drops every alert without answering (the process ends).
  void clear();
  // Called after the queue's front may have changed (the top layer shows the new front).
  void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

 private:
  void changed() const {
    if (m_changed) m_changed();
  }
  std::deque<AlertView> m_queue;
  std::function<void()> m_changed;
};

}  // namespace kit

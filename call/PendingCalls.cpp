// SPDX-License-Identifier: GPL-3.0-or-later
// The calls on their way: each held with its timer, listed on the waiting panel ("Rings at 14:32" and a
// Cancel), and kept in the settings store until it rings or is cancelled, so that one due when the app
// was closed rings when it starts again, or is named as missed.
#include <algorithm>
#include <array>

#include "app/ViewController.h"
#include "platform/core/Log.h"
#include "platform/toolkit/Platform.h"
#include "platform/store/UserDefaults.h"

namespace {

// The waiting panel shows this many due calls, the soonest first.
constexpr std::array<const char*, 3> kRowLines{"dueLine1", "dueLine2", "dueLine3"};
constexpr std::array<const char*, 3> kRowCancels{"dueCancel1", "dueCancel2", "dueCancel3"};

std::int64_t wallNow() { return kit::Platform::current().runLoop().clock().wallMillis(); }

}  // namespace

void ViewController::armDueCall(call::DueCall due, double seconds, bool restored) {
  const long id = due.id;
  kit::Timer timer = kit::Timer::scheduledTimerWithTimeInterval(
      seconds, [target = self(), id, restored] { target->ringDueCall(id, restored); }, "Now", kit::Repeats::No);
  m_due.push_back({std::move(due), std::move(timer)});
  showDueCalls();
}

void ViewController::ringDueCall(long id, bool restored) {
  auto it = std::ranges::find_if(m_due, [id](const PendingCall& p) { return p.call.id == id; });
  if (it == m_due.end()) return;
  const call::DueCall due = std::move(it->call);
  m_due.erase(it);
  storeDueCalls();
  showDueCalls();
  ui.Name.setText(due.caller);
  // A call of an earlier run kept no label: it is found again from the caller.
  m_interface.find("incomingCaption").as<kit::Label>().setText(restored && due.label.empty() ? callerLabel(due.caller) : due.label);
  if (restored) {
    // Started by an earlier run: it rings as it was set up then.
    ui.Name2.setText(due.caller);
    ui.picker.setText(due.ringtone);
    showRingtoneChoice();
    applyCallStyle(due.style);
    if (!due.photo.bytes.empty()) {
      ui.BG.setImage(kit::Image::imageWithData(due.photo));
      ui.BG2.setImage(ui.BG.image());
    }
  }
  Now();
}

void ViewController::storeDueCalls() {
  std::vector<call::DueCall> calls;
  for (const auto& p : m_due) calls.push_back(p.call);
  kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
  defaults.setObject(call::encodeDueCalls(calls), call::kDueCallsKey);
  defaults.synchronize();
}

void ViewController::showDueCalls() {
  std::vector<const PendingCall*> soonest;
  for (const auto& p : m_due) soonest.push_back(&p);
  std::ranges::stable_sort(soonest, {}, [](const PendingCall* p) { return p->call.dueAt; });
  for (std::size_t row = 0; row < kRowLines.size(); ++row) {
    auto line = m_interface.find(kRowLines[row]).as<kit::Label>();
    auto cancel = m_interface.find(kRowCancels[row]);
    const bool shown = row < soonest.size();
    if (shown) line.setText("Rings at " + call::localTimeOfDay(soonest[row]->call.dueAt));
    line.setHidden(!shown);
    cancel.setHidden(!shown);
  }
}

void ViewController::cancelCall(Control* sender) {
  std::vector<PendingCall*> soonest;
  for (auto& p : m_due) soonest.push_back(&p);
  std::ranges::stable_sort(soonest, {}, [](const PendingCall* p) { return p->call.dueAt; });
  for (std::size_t row = 0; row < kRowCancels.size() && row < soonest.size(); ++row) {
    if (!sender || m_interface.find(kRowCancels[row]).node() != sender->node()) continue;
    const long id = soonest[row]->call.id;
    soonest[row]->timer.invalidate();
    std::erase_if(m_due, [id](const PendingCall& p) { return p.call.id == id; });
    storeDueCalls();
    showDueCalls();
    if (m_due.empty()) {
      // Nothing is on its way any more: the panel says so, and no longer asks to put the phone away.
      m_interface.find("waitTitle").as<kit::Label>().setText("Call cancelled");
      ui.AlertUser.setText("");
      ui.alertUser.stopAnimating();
    }
    // A reminder held back for the call just cancelled comes now, unless another call is under way.
    if (m_reminderWaits && !callUnderWay()) ExitCount();
    return;
  }
}

void ViewController::restoreDueCalls() {
  kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
  const auto data = defaults.dataForKey(call::kDueCallsKey);
  if (!data || data->bytes.empty()) return;
  auto calls = call::decodeDueCalls(*data);
  if (!calls) {
    // Left in the store as it is: a later version may read it, and nothing is lost by waiting.
    /* TRANSLATORS: %1$s is the settings file, %2$s the name of the entry (kept in English), %3$s the reason. */
    kit::logNotice(kit::Message("%s: the calls kept under \"%s\" cannot be read (%s); they are left there", defaults.file().string(),
                                call::kDueCallsKey, calls.error().message));
    return;
  }
  const std::int64_t now = wallNow();
  std::vector<call::DueCall> missed;
  for (auto& c : *calls) {
    m_nextCallId = std::max(m_nextCallId, c.id + 1);
    if (c.dueAt <= now) {
      missed.push_back(std::move(c));
      continue;
    }
    const double seconds = static_cast<double>(c.dueAt - now) / 1000.0;
    armDueCall(std::move(c), seconds, true);
  }
  const std::string line = call::missedCallsLine(missed);
  if (!missed.empty()) {
    auto missedLine = m_interface.find("missedCallsLine").as<kit::Label>();
    missedLine.setText(line);
    missedLine.setHidden(false);
    storeDueCalls();
  }
  if (m_due.empty()) return;
  // The calls still to come are on their way again: the waiting panel, where each can be cancelled.
  m_interface.find("waitTitle").as<kit::Label>().setText("Your call is on its way");
  if (!line.empty()) ui.AlertUser.setText(line);
  show(ui.IN);
}

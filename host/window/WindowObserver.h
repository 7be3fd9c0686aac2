// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window host hears from the toolkit: a change on screen asks for a frame (drawn only where the
// views say they changed, or whole), a vibration for a shake (which moves the frame already drawn: nothing
// on the screen changed), the settings store's writes held up for the notice they show. The rest (sounds,
// the log) needs nothing of the window.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ViewController.h"
#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Damage.h"
#include "platform/core/Observer.h"

namespace window {

class WindowObserver final : public kit::Observer {
 public:
  void needsDisplay() override { wholeScreen(); }
  void needsDisplay(const kit::Rect& area) override {
    if (!(area.size.width > 0) || !(area.size.height > 0)) return;  // shows nowhere
    m_changed = true;
    m_damage.add(area);
  }
  void vibrated() override { ++m_vibrations; }
  void modalPresented(const std::string&) override { wholeScreen(); }
  void modalDismissed(const std::string&) override { wholeScreen(); }
  // The notice over the foot of the screen comes or goes (render::sceneOf reads the store's state).
  void defaultsHeldUp(bool) override { wholeScreen(); }
  void alertShown(const kit::AlertView& alert) override {
    wholeScreen();
    if (alert.tag() == ViewController::kReminderTag) m_reminders.push_back({alert.title(), alert.message(), true});
  }
  void alertAnswered(const kit::AlertView& alert, long) override {
    wholeScreen();
    if (alert.tag() == ViewController::kReminderTag) m_reminders.push_back({alert.title(), alert.message(), false});
  }

  [[nodiscard]] float drawingScale() const override { return m_scale; }
  // The scale frames are drawn at now (the window's size and display decide it).
  void setDrawingScale(float scale) { m_scale = scale; }

  // Something changed since the last call.
  bool takeChanged() {
    m_damage = {};
    return std::exchange(m_changed, false);
  }
  [[nodiscard]] bool changed() const { return m_changed; }
  // What changed since the last call, and forgets it.
  kit::Damage takeDamage() {
    kit::Damage damage = std::exchange(m_damage, {});
    takeChanged();
    return damage;
  }
  // Vibrations since the last call.
  int takeVibrations() { return std::exchange(m_vibrations, 0); }
  // Reminder alerts shown and answered since the last call, in order (alerts are answered in the order
  // they were shown).
  struct ReminderEvent {
    std::string title, message;
    bool shown;  // else answered
  };
  std::vector<ReminderEvent> takeReminderEvents() { return std::exchange(m_reminders, {}); }

 private:
  void wholeScreen() {
    m_changed = true;
    m_damage.addWholeScreen();
  }

  bool m_changed = true;  // the first frame
  kit::Damage m_damage = kit::Damage::wholeScreen();
  float m_scale = 0;
  int m_vibrations = 0;
  std::vector<ReminderEvent> m_reminders;
};

}  // namespace window

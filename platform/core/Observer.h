// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the toolkit tells its host: the headless host turns each call into a trace line,
// the window host reacts to the ones it shows (a vibration shakes the screen, a change redraws).
#include <cstdint>
#include <string>
#include <variant>

#include "platform/core/Data.h"
#include "platform/core/Geometry.h"

namespace kit {

class AlertView;
using DefaultsValue = std::variant<long long, Data>;

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void panelShown(const std::string& name) { (void)name; }
  virtual void alertShown(const AlertView& alert) { (void)alert; }
  virtual void alertAnswered(const AlertView& alert, long index) { (void)alert, (void)index; }
  virtual void soundStarted(const std::string& file, long loops) { (void)file, (void)loops; }
  virtual void soundStopped(const std::string& file) { (void)file; }
  virtual void soundEnded(const std::string& file) { (void)file; }
  virtual void soundSilenced(const std::string& file) { (void)file; }
  virtual void soundUnavailable(const std::string& file) { (void)file; }
  virtual void vibrated() {}
  virtual void logged(const std::string& text) { (void)text; }
  virtual void urlOpened(const std::string& url) { (void)url; }
  virtual void defaultsWritten(const std::string& key, const DefaultsValue& value) { (void)key, (void)value; }
  virtual void defaultsSynchronized() {}
  // The settings store's writes are held up by another process's lock (true), or went out after all.
  virtual void defaultsHeldUp(bool held) { (void)held; }
  virtual void modalPresented(const std::string& picker) { (void)picker; }
  virtual void modalDismissed(const std::string& picker) { (void)picker; }
  virtual void proximityMonitoringChanged(bool enabled) { (void)enabled; }
  // Something on screen changed: a window host schedules a redraw.
  virtual void needsDisplay() {}
  // Something within `area` (points of the screen) changed; an empty area when what changed shows nowhere
  // (a hidden view). A host that draws only what changed redraws that part; by default, everything.
  virtual void needsDisplay(const Rect& area) {
    (void)area;
    needsDisplay();
  }
  // The device pixels a point the host draws frames at; 0 for a host that draws none by itself (pictures
  // are then decoded only when something draws them, never ahead).
  [[nodiscard]] virtual float drawingScale() const { return 0; }
};

}  // namespace kit

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless trace: every report of the toolkit as one JSON object a line, "t" and "event" first.
// Texts are UTF-8; a byte that is not (a Latin-1 file name, say) is written as U+FFFD, the
// replacement character, so that every line stays valid JSON.
#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Observer.h"

namespace headless {

using Json = nlohmann::ordered_json;

class Trace final : public kit::Observer {
 public:
  Trace(std::ostream& out, const kit::Clock& clock) : m_out(out), m_clock(clock) {}

  // Writes one event; `fields` follow "t" and "event".
  void emit(const char* event, Json fields = Json::object());
  // A line of ours for each event written, for whoever watches (the scenario tests).
  void setListener(std::function<void(const Json&)> listener) { m_listener = std::move(listener); }
  static Json value(const kit::DefaultsValue& v);
  [[nodiscard]] double seconds() const;
  // Why the trace could not be written (a full disk, a closed output); empty while every line went out.
  [[nodiscard]] const std::string& writeError() const { return m_writeError; }

  void panelShown(const std::string& name) override;
  void alertShown(const kit::AlertView& alert) override;
  void alertAnswered(const kit::AlertView& alert, long index) override;
  void soundStarted(const std::string& file, long loops) override;
  void soundStopped(const std::string& file) override;
  void soundEnded(const std::string& file) override;
  void soundSilenced(const std::string& file) override;
  void soundUnavailable(const std::string& file) override;
  void vibrated() override;
  void logged(const std::string& text) override;
  void urlOpened(const std::string& url) override;
  void defaultsWritten(const std::string& key, const kit::DefaultsValue& value) override;
  void defaultsSynchronized() override;
  void modalPresented(const std::string& picker) override;
  void modalDismissed(const std::string& picker) override;
  void proximityMonitoringChanged(bool enabled) override;

 private:
  std::ostream& m_out;
  const kit::Clock& m_clock;
  std::function<void(const Json&)> m_listener;
  std::string m_writeError;
};

}  // namespace headless

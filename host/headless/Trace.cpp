// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/toolkit/AlertView.h"

namespace headless {

// The clock counts nanoseconds: 2600400000 is 2600.4 ms, which rounds to 2600 and divides to 2.6.
double Trace::seconds() const {
  // Milliseconds precision: 2.6 s prints as 2.6, whatever the nanoseconds underneath.
  return std::round(static_cast<double>(m_clock.now().count()) / 1e6) / 1e3;
}

void Trace::emit(const char* event, Json fields) {
  Json line = Json::object();
  line["t"] = seconds();
  line["event"] = event;
  // A field called "t" or "event" would replace the value set above, not add a second one.
  for (auto& [k, v] : fields.items()) line[k] = v;
  // An indent of -1 keeps the object on one line, and a line break inside a text is escaped. The
  // library's default handler would throw on a byte that is not UTF-8.
  m_out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  // Cleared so that an error left by an earlier call is not given as the reason. If errno is still
  // 0 after a failure, the general text is used; the first reason is kept.
  errno = 0;
  m_out.flush();
  if (!m_out && m_writeError.empty()) m_writeError = errno != 0 ? std::strerror(errno) : "the output failed";
  // The listener gets the line even when writing it failed.
  if (m_listener) m_listener(line);
}

// A number is written as it is, data only by its size: three bytes give {"bytes": 3}.
Json Trace::value(const kit::DefaultsValue& v) {
  if (auto n = std::get_if<long long>(&v)) return *n;
  return Json{{"bytes", std::get<kit::Data>(v).bytes.size()}};
}

void Trace::panelShown(const std::string& name) { emit("panel", {{"name", name}}); }

void Trace::alertShown(const kit::AlertView& alert) {
  emit("alert", {{"tag", alert.tag()},
                 {"title", alert.title()},
                 {"message", alert.message()},
                 {"buttons", alert.buttons()},
                 {"delegate", alert.hasDelegate()}});
}

void Trace::alertAnswered(const kit::AlertView& alert, long index) {
  auto buttons = alert.buttons();
  // at() throws std::out_of_range for an index without a button, a negative one included (the cast
  // makes it huge), and nothing is written.
  emit("alert-answer", {{"tag", alert.tag()}, {"index", index}, {"button", buttons.at(static_cast<std::size_t>(index))}});
}

void Trace::soundStarted(const std::string& file, long loops) { emit("sound", {{"file", file}, {"loops", loops}}); }
void Trace::soundStopped(const std::string& file) { emit("stop", {{"file", file}}); }
void Trace::soundEnded(const std::string& file) { emit("sound-end", {{"file", file}}); }
void Trace::soundSilenced(const std::string& file) { emit("silenced", {{"file", file}}); }
void Trace::soundUnavailable(const std::string& file) { emit("no-player", {{"file", file}}); }
void Trace::vibrated() { emit("vibrate"); }
void Trace::logged(const std::string& text) { emit("log", {{"text", text}}); }
void Trace::urlOpened(const std::string& url) { emit("open-url", {{"url", url}}); }
void Trace::defaultsWritten(const std::string& key, const kit::DefaultsValue& v) {
  emit("defaults", {{"key", key}, {"value", value(v)}});
}
void Trace::defaultsSynchronized() { emit("synchronize"); }
void Trace::modalPresented(const std::string& picker) { emit("present", {{"picker", picker}}); }
void Trace::modalDismissed(const std::string& picker) { emit("dismiss", {{"picker", picker}}); }
void Trace::proximityMonitoringChanged(bool enabled) { emit("proximity-monitoring", {{"enabled", enabled}}); }

}  // namespace headless

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens a web address outside the application. The window host starts xdg-open without a shell,
// the address as its one argument, and hears whether it could open it; the headless host only records
// the request (and can play a machine without an opener).
#include <functional>
#include <string>

#include "platform/core/Result.h"
#include "platform/core/URL.h"

namespace kit {

// What became of a request: opened, or the reason it was not, in words for the user.
using OpenOutcome = Result<void>;
using OpenDone = std::function<void(const OpenOutcome&)>;

class URLOpener {
 public:
  virtual ~URLOpener() = default;
  // Calls `done` once with the outcome: at once, or later from the main run loop.
  virtual void open(const std::string& url, OpenDone done) = 0;
};

class RecordingURLOpener final : public URLOpener {
 public:
  void open(const std::string& url, OpenDone done) override;
  // A machine without an opener refuses every request.
  void setInstalled(bool installed) { m_installed = installed; }
  // A machine whose opener finds no software centre refuses "appstream:" pages, and opens web addresses.
  void setSoftwareCentre(bool present) { m_softwareCentre = present; }

 private:
  bool m_installed = true;
  bool m_softwareCentre = true;
};

class XdgURLOpener final : public URLOpener {
 public:
  // xdg-open still running after `verdictSeconds` has handed the address on (a browser that stays in
  // the foreground keeps it running); one that ends before has said whether it could open it.
  explicit XdgURLOpener(double verdictSeconds = 2.0) : m_verdictSeconds(verdictSeconds) {}
  void open(const std::string& url, OpenDone done) override;

 private:
  double m_verdictSeconds;
};

// The application's own entry to it: reports the request to the host and opens it. `done` hears
// whether it opened; a failure is also logged, once, for the user to read.
class Application {
 public:
  static Application& sharedApplication();
  void openURL(const URL& url, std::function<void(bool opened)> done = {});
};

}  // namespace kit

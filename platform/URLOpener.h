#pragma once
// Opens a web address outside the application. The window host starts xdg-open without a shell,
// the address as its one argument; the headless host only records the request.
#include <string>

#include "URL.h"

namespace kit {

class URLOpener {
 public:
  virtual ~URLOpener() = default;
  virtual void open(const std::string& url) = 0;
};

class RecordingURLOpener final : public URLOpener {
 public:
  void open(const std::string& url) override { (void)url; }
};

class XdgURLOpener final : public URLOpener {
 public:
  void open(const std::string& url) override;
};

// The application's own entry to it: reports the request to the host and opens it.
class Application {
 public:
  static Application& sharedApplication();
  void openURL(const URL& url);
};

}  // namespace kit

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A headless host on a fresh store in a temporary folder, for tests that reach into the controller.
#include <filesystem>
#include <sstream>
#include <string>

#include "host/headless/HeadlessHost.h"
#include "platform/store/UserDefaults.h"

namespace testing_support {

class HostFixture {
 public:
  explicit HostFixture(std::filesystem::path resources = PELLIMORE_RESOURCE_DIR, kit::Size screen = {320, 480}) {
    m_dir = std::filesystem::temp_directory_path() /
            ("pellimore-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
    std::filesystem::create_directories(m_dir);
    {
      // Past the launch prompts, so that tests start on a quiet main screen.
      kit::UserDefaults store(m_dir / "defaults.sqlite3");
      store.setInteger(5, "Mossvarentil");
      store.setInteger(1, "Mossvarentil2");
      store.synchronize();
    }
    kit::PlatformConfig paths;
    paths.resources = std::move(resources);
    paths.defaults = m_dir / "defaults.sqlite3";
    paths.contacts = m_dir / "contacts.vcf";
    paths.photos = m_dir / "photos";
    paths.screen = screen;
    m_host = std::make_unique<headless::HeadlessHost>(paths, m_trace, m_errors);
  }
  ~HostFixture() {
    m_host.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // Runs script lines; returns the exit status.
  int run(const std::string& script) { return m_host->run(script, "test"); }
  ViewController& vc() { return *m_host->controller(); }
  [[nodiscard]] std::string trace() const { return m_trace.str(); }
  [[nodiscard]] std::string errors() const { return m_errors.str(); }
  [[nodiscard]] const std::filesystem::path& dir() const { return m_dir; }
  headless::HeadlessHost& host() { return *m_host; }

 private:
  static inline int s_counter = 0;
  std::filesystem::path m_dir;
  std::ostringstream m_trace, m_errors;
  std::unique_ptr<headless::HeadlessHost> m_host;
};

}  // namespace testing_support

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every script in tests/scenarios/ in the headless host and checks the trace against the
// expectations written in the script itself:
//   #@ contacts PATH | #@ photos DIR | #@ exit N | #@ defaults KEY=INTEGER
//                                       set-up (paths relative to the repository; stored values before the run)
//   #> {json}   a later trace line holds these fields (objects match by subset, in trace order)
//   #! {json}   no trace line holds them between the previous #> match and the next one
//   #>@WxH {json}, #!@WxH {json}   the same, only when the script runs on a screen of W x H points
// Every script runs on the default 320 x 480-point screen and on phones' screens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "host/headless/HeadlessHost.h"
#include "platform/store/UserDefaults.h"

namespace fs = std::filesystem;
using headless::Json;

namespace {

bool matches(const Json& expected, const Json& actual) {
  if (expected.is_object()) {
    if (!actual.is_object()) return false;
    for (auto& [k, v] : expected.items())
      if (!actual.contains(k) || !matches(v, actual[k])) return false;
    return true;
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!matches(expected[i], actual[i])) return false;
    return true;
  }
  if (expected.is_number() && actual.is_number())
    return std::fabs(expected.get<double>() - actual.get<double>()) < 1e-9;
  return expected == actual;
}

struct Expectation {
  int line;
  bool negative;
  Json pattern;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> scripts() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(PELLIMORE_SOURCE_DIR) / "tests" / "scenarios"))
    if (e.path().extension() == ".script") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

const kit::Size kScreens[] = {{320, 480}, {360, 720}, {360, 800}, {412, 915}};

std::string named(kit::Size s) { return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)); }

class Scenario : public ::testing::TestWithParam<std::tuple<fs::path, kit::Size>> {};

TEST_P(Scenario, TraceMeetsItsExpectations) {
  const fs::path script = std::get<0>(GetParam());
  const kit::Size screen = std::get<1>(GetParam());
  // The virtual clock's day is shown in local time ("Rings at 14:32"): the same zone on every machine.
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  const std::string text = readFile(script);
  const fs::path repo = PELLIMORE_SOURCE_DIR;
  fs::path work = fs::temp_directory_path() / ("pellimore-scenario-" + script.stem().string() + "-" + named(screen) + "-" +
                                                std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);

  kit::PlatformConfig paths;
  paths.resources = PELLIMORE_RESOURCE_DIR;
  paths.defaults = work / "defaults.sqlite3";
  paths.contacts = work / "no-contacts.vcf";
  paths.photos = work / "no-photos";
  paths.screen = screen;
  int expectedExit = 0;
  std::vector<Expectation> expectations;
  std::vector<std::pair<std::string, long>> stored;
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (line.rfind("#@ ", 0) == 0) {
      std::istringstream words(line.substr(3));
      std::string key, value;
      words >> key >> value;
      if (key == "contacts") paths.contacts = repo / value;
      else if (key == "photos") paths.photos = repo / value;
      else if (key == "exit") expectedExit = std::stoi(value);
      else if (key == "defaults" && value.find('=') != std::string::npos)
        stored.emplace_back(value.substr(0, value.find('=')), std::stol(value.substr(value.find('=') + 1)));
      else FAIL() << script.filename() << ":" << n << ": unknown set-up '" << key << "'";
    } else if (line.rfind("#> ", 0) == 0 || line.rfind("#! ", 0) == 0 || line.rfind("#>@", 0) == 0 ||
               line.rfind("#!@", 0) == 0) {
      std::string pattern = line.substr(3);
      if (line[2] == '@') {
        const auto space = line.find(' ');
        if (space == std::string::npos) FAIL() << script.filename() << ":" << n << ": an expectation without fields";
        if (line.substr(3, space - 3) != named(screen)) continue;
        pattern = line.substr(space + 1);
      }
      try {
        expectations.push_back({n, line[1] == '!', Json::parse(pattern)});
      } catch (const Json::parse_error& e) {
        FAIL() << script.filename() << ":" << n << ": bad expectation: " << e.what();
      }
    }
  }

  if (!stored.empty()) {
    kit::UserDefaults store(paths.defaults);
    for (const auto& [key, value] : stored) store.setInteger(value, key);
    ASSERT_TRUE(store.synchronize());
  }
  std::ostringstream trace, errors;
  int exit = 0;
  {
    headless::HeadlessHost host(paths, trace, errors);
    exit = host.run(text, script.filename().string());
  }
  std::vector<Json> events;
  std::istringstream traceLines(trace.str());
  while (std::getline(traceLines, line)) events.push_back(Json::parse(line));

  EXPECT_EQ(exit, expectedExit) << errors.str();
  std::size_t at = 0;  // the next trace line to look at
  std::vector<const Expectation*> forbidden;
  for (const auto& e : expectations) {
    if (e.negative) {
      forbidden.push_back(&e);
      continue;
    }
    std::size_t found = at;
    while (found < events.size() && !matches(e.pattern, events[found])) ++found;
    for (const auto* f : forbidden)
      for (std::size_t i = at; i < std::min(found, events.size()); ++i)
        EXPECT_FALSE(matches(f->pattern, events[i]))
            << script.filename().string() << ":" << f->line << ": unwanted " << events[i].dump();
    forbidden.clear();
    if (found == events.size()) {
      ADD_FAILURE() << script.filename().string() << ":" << e.line << ": no trace line after line " << at << " matches "
                    << e.pattern.dump() << "\n--- trace ---\n" << trace.str() << errors.str();
      return;
    }
    at = found + 1;
  }
  for (const auto* f : forbidden)
    for (std::size_t i = at; i < events.size(); ++i)
      EXPECT_FALSE(matches(f->pattern, events[i])) << script.filename().string() << ":" << f->line << ": unwanted " << events[i].dump();
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::Combine(::testing::ValuesIn(scripts()), ::testing::ValuesIn(kScreens)),
                         [](const ::testing::TestParamInfo<std::tuple<fs::path, kit::Size>>& info) {
                           std::string name = std::get<0>(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           // The default screen keeps the scripts' own names.
                           const kit::Size screen = std::get<1>(info.param);
                           if (!(screen == kit::Size{320, 480})) name += "_at_" + named(screen);
                           return name;
                         });

}  // namespace

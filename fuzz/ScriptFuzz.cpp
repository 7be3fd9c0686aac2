// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's script language on arbitrary text, parsed and then run whole: commands in line
// order or a ScriptError with a line of the script, and a run that ends without a crash and writes only
// valid JSON objects to its trace, whatever bytes the script's words hold.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/Script.h"

namespace {

// Virtual time a run may pass: enough for a call, its reminder and more, never hours of timer fires.
constexpr double kMostSecondsWaited = 4000;

void runWhole(const std::vector<headless::Command>& commands) {
  const auto& scratch = fuzzing::scratchFolder();
  kit::PlatformConfig paths;
  paths.resources = PELLIMORE_FUZZ_RESOURCES;
  paths.defaults = scratch / "defaults.sqlite3";
  paths.contacts = scratch / "contacts.vcf";
  paths.photos = scratch / "photos";
  std::ostringstream trace, errors;
  {
    headless::HeadlessHost host(paths, trace, errors);
    double waited = 0;
    for (headless::Command c : commands) {
      // A snapshot goes to the scratch folder only: the fuzzer's words are no place to write to.
      if (c.name == "snapshot") c.args[0] = (scratch / "shot.png").string();
      if (c.name == "wait" && (waited += headless::parseNumber(c.args[0], c.line, false)) > kMostSecondsWaited) break;
      try {
        host.execute(c);
      } catch (const headless::CommandError& e) {
        host.trace().emit("error", {{"line", c.line}, {"message", e.what()}});
        break;
      } catch (const headless::StartupError&) {
        break;
      }
    }
  }
  const std::string text = trace.str();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    fuzzing::expect(end != std::string::npos, "every trace line ends with a line break");
    const auto line = nlohmann::json::parse(text.substr(at, end - at), nullptr, false);
    fuzzing::expect(!line.is_discarded() && line.is_object(), "every trace line is one JSON object");
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  std::vector<headless::Command> commands;
  try {
    commands = headless::parseScript(text);
  } catch (const headless::ScriptError& e) {
    fuzzing::expect(e.line() >= 1 && static_cast<std::size_t>(e.line()) <= lines, "the error's line is in the script");
    return 0;
  }
  int previous = 0;
  for (const headless::Command& c : commands) {
    fuzzing::expect(c.line > previous && static_cast<std::size_t>(c.line) <= lines, "commands come in line order");
    fuzzing::expect(!c.name.empty(), "a command has a name");
    previous = c.line;
  }
  runWhole(commands);
  return 0;
}

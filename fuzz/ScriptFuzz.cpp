// The headless host's script parser on arbitrary text: commands, or a ScriptError with a line of the script.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "host/headless/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A line ends at LF, CR or CRLF, as the parser reads them.
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  try {
    int previous = 0;
    for (const headless::Command& c : headless::parseScript(text)) {
      fuzzing::expect(c.line > previous && static_cast<std::size_t>(c.line) <= lines, "commands come in line order");
      fuzzing::expect(!c.name.empty(), "a command has a name");
      previous = c.line;
    }
  } catch (const headless::ScriptError& e) {
    fuzzing::expect(e.line() >= 1 && static_cast<std::size_t>(e.line()) <= lines, "the error's line is in the script");
  }
  return 0;
}

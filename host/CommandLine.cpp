#include "host/CommandLine.h"

#include <map>

std::string usage() {
  return "Usage: pellimore [OPTIONS]\n"
         "Stages a convincing incoming phone call on demand.\n\n"
         "  --headless            run without a window, driven by a script; prints a JSON trace\n"
         "  --script FILE         the script for --headless (standard input without it)\n"
         "  --defaults PATH       the settings store (default $XDG_CONFIG_HOME/pellimore/defaults.sqlite3)\n"
         "  --resources DIR       the folder with the interface file, images and ringtones\n"
         "  --contacts PATH       the address book, a vCard file (default $XDG_DATA_HOME/pellimore/contacts.vcf)\n"
         "  --photos DIR          the saved-photos album (default the XDG Pictures folder)\n"
         "  --scale N             window: draw at 1x or 2x\n"
         "  --fullscreen          window: fill the screen\n"
         "  --help                show this help\n"
         "  --version             show the version\n\n"
         "In the window: F11 toggles fullscreen, Ctrl+Q quits, F8 stands in for the proximity sensor.\n";
}

namespace {

// The options that name a file or folder, and where each goes.
std::map<std::string, std::filesystem::path*> pathOptions(CommandLine& cl) {
  return {{"--defaults", &cl.paths.defaults},
          {"--resources", &cl.paths.resources},
          {"--contacts", &cl.paths.contacts},
          {"--photos", &cl.paths.photos}};
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, CommandLineError& error) {
  CommandLine cl;
  const auto paths = pathOptions(cl);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* flag) -> std::optional<std::string> {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error.message = std::string(flag) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--headless") cl.headless = true;
    else if (a == "--fullscreen") cl.fullscreen = true;
    else if (a == "--help" || a == "-h") cl.help = true;
    else if (a == "--version") cl.version = true;
    else if (a == "--script") {
      auto v = value("--script");
      if (!v) return std::nullopt;
      cl.script = *v;
    } else if (auto path = paths.find(a); path != paths.end()) {
      auto v = value(a.c_str());
      if (!v) return std::nullopt;
      *path->second = *v;
    } else if (a == "--scale") {
      auto v = value("--scale");
      if (!v) return std::nullopt;
      if (*v != "1" && *v != "2") {
        error.message = "--scale takes 1 or 2, not '" + *v + "'";
        return std::nullopt;
      }
      cl.scale = *v == "1" ? 1 : 2;
    } else {
      error.message = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (cl.script && !cl.headless) {
    error.message = "--script needs --headless";
    return std::nullopt;
  }
  return cl;
}

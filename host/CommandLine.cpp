// The command line, read with getopt_long: `--opt value` and `--opt=value` alike.
#include "host/CommandLine.h"

#include <getopt.h>

#include <array>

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
         "  --verbose             diagnostic lines on standard error too (else the system journal)\n"
         "  -h, --help            show this help\n"
         "  --version             show the version\n\n"
         "Options that take a value take it as --scale 2 or --scale=2.\n"
         "In the window: F11 toggles fullscreen, Ctrl+Q quits, F8 stands in for the proximity sensor.\n";
}

std::string usageError(const std::string& message) {
  return "pellimore: " + message + " (pellimore --help lists the options)\n";
}

namespace {

enum Option : int {
  kHelp = 'h',
  kHeadless = 256,
  kScript,
  kDefaults,
  kResources,
  kContacts,
  kPhotos,
  kScale,
  kFullscreen,
  kVerbose,
  kVersion,
};

constexpr std::array<option, 12> kOptions{{
    {"headless", no_argument, nullptr, kHeadless},
    {"script", required_argument, nullptr, kScript},
    {"defaults", required_argument, nullptr, kDefaults},
    {"resources", required_argument, nullptr, kResources},
    {"contacts", required_argument, nullptr, kContacts},
    {"photos", required_argument, nullptr, kPhotos},
    {"scale", required_argument, nullptr, kScale},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"verbose", no_argument, nullptr, kVerbose},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
}};

std::string flagName(int val) {
  for (const auto& o : kOptions)
    if (o.name && o.val == val) return std::string("--") + o.name;
  return "-" + std::string(1, static_cast<char>(val));
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, CommandLineError& error) {
  CommandLine cl;
  // getopt_long wants a writable argv of its own, program name first.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("pellimore");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  optind = 0;  // a fresh scan each call (glibc: 0 also resets its inner state)
  opterr = 0;  // the messages are ours
  // "+": stop at the first word that is no option, ':' : a missing value is told apart from an unknown option.
  for (;;) {
    int longIndex = -1;
    const int c = getopt_long(argc, argv.data(), "+:h", kOptions.data(), &longIndex);
    if (c == -1) break;
    auto value = [&](int val, std::filesystem::path& into) {
      if (!optarg || !*optarg) {
        error.message = flagName(val) + " needs a value";
        return false;
      }
      into = optarg;
      return true;
    };
    switch (c) {
      case kHeadless: cl.headless = true; break;
      case kFullscreen: cl.fullscreen = true; break;
      case kVerbose: cl.verbose = true; break;
      case kHelp: cl.help = true; break;
      case kVersion: cl.version = true; break;
      case kScript: {
        std::filesystem::path script;
        if (!value(c, script)) return std::nullopt;
        cl.script = script;
        break;
      }
      case kDefaults:
        if (!value(c, cl.paths.defaults)) return std::nullopt;
        break;
      case kResources:
        if (!value(c, cl.paths.resources)) return std::nullopt;
        break;
      case kContacts:
        if (!value(c, cl.paths.contacts)) return std::nullopt;
        break;
      case kPhotos:
        if (!value(c, cl.paths.photos)) return std::nullopt;
        break;
      case kScale: {
        const std::string v = optarg ? optarg : "";
        if (v.empty()) {
          error.message = "--scale needs a value";
          return std::nullopt;
        }
        if (v != "1" && v != "2") {
          error.message = "--scale takes 1 or 2, not '" + v + "'";
          return std::nullopt;
        }
        cl.scale = v == "1" ? 1 : 2;
        break;
      }
      case ':': error.message = flagName(optopt) + " needs a value"; return std::nullopt;
      default: {
        // An unknown option, or a value given to one that takes none (--headless=yes).
        std::string word = words[static_cast<std::size_t>(optind - 1)];
        if (optopt != 0 && word.rfind("--", 0) != 0) word = "-" + std::string(1, static_cast<char>(optopt));
        error.message = "unknown option '" + word + "'";
        return std::nullopt;
      }
    }
  }
  if (optind < argc) {
    error.message = "unknown option '" + words[static_cast<std::size_t>(optind)] + "'";
    return std::nullopt;
  }
  if (cl.script && !cl.headless) {
    error.message = "--script needs --headless";
    return std::nullopt;
  }
  return cl;
}

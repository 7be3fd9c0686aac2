// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, read with getopt_long: `--opt value` and `--opt=value` alike.
#include "host/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <array>

#include "platform/core/Translation.h"

std::string usage() {
  // One text a line, so that a translation keeps the options' names and the columns.
  struct Line {
    const char* flag;  // the option as typed: never translated
    const char* what;
  };
  static constexpr Line kOptions[] = {
      {"--demo", N_("run the demo of a whole staged call headless, on a store of its own")},
      {"--headless", N_("run without a window, driven by a script; prints a JSON trace")},
      {"--script FILE", N_("the script for --headless (standard input without it)")},
      {"--defaults PATH", N_("the settings store (default $XDG_CONFIG_HOME/pellimore/defaults.sqlite3)")},
      {"--resources DIR", N_("the folder with the interface file, images and ringtones")},
      {"--contacts PATH", N_("the address book, a vCard file (default $XDG_DATA_HOME/pellimore/contacts.vcf)")},
      {"--photos DIR", N_("the saved-photos album (default the XDG Pictures folder)")},
      {"--screen WxH", N_("the phone screen in points (default 320x480; the window: as large as it is)")},
      {"--scale N", N_("window: draw at 1x or 2x")},
      {"--fullscreen", N_("window: fill the screen")},
      {"--verbose", N_("diagnostic lines on standard error too (else the system journal)")},
      {"-h, --help", N_("show this help")},
      {"--version", N_("show the version")},
  };
  std::string text = kit::translated(N_("Usage: pellimore [OPTIONS]")) + "\n" +
                     kit::translated(N_("Stages a convincing incoming phone call on demand.")) + "\n\n";
  for (const auto& o : kOptions) {
    std::string flag = std::string("  ") + o.flag;
    flag.resize(std::max<std::size_t>(flag.size() + 1, 24), ' ');
    text += flag + kit::translated(o.what) + "\n";
  }
  text += "\n" + kit::translated(N_("Options that take a value take it as --scale 2 or --scale=2.")) + "\n" +
          kit::translated(N_("In the window: F11 toggles fullscreen, Ctrl+Q quits, F8 stands in for the proximity sensor.")) +
          "\n";
  return text;
}

std::string usageError(const CommandLineError& error) {
  /* TRANSLATORS: %s is the mistake on the command line ("unknown option '--bogus'"). */
  return "pellimore: " + kit::Message("%s (pellimore --help lists the options)", error.said).inUserLanguage() + "\n";
}

namespace {

// The mistake, kept in English in `message` (what callers compare) and as a message for the user.
void tell(CommandLineError& error, kit::Message what) {
  error.message = what.english();
  error.said = std::move(what);
}

enum Option : int {
  kHelp = 'h',
  kHeadless = 256,
  kScript,
  kDefaults,
  kResources,
  kContacts,
  kPhotos,
  kScale,
  kScreen,
  kFullscreen,
  kVerbose,
  kVersion,
  kDemo,
};

constexpr std::array<option, 14> kOptions{{
    {"demo", no_argument, nullptr, kDemo},
    {"headless", no_argument, nullptr, kHeadless},
    {"script", required_argument, nullptr, kScript},
    {"defaults", required_argument, nullptr, kDefaults},
    {"resources", required_argument, nullptr, kResources},
    {"contacts", required_argument, nullptr, kContacts},
    {"photos", required_argument, nullptr, kPhotos},
    {"scale", required_argument, nullptr, kScale},
    {"screen", required_argument, nullptr, kScreen},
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

// "360x720": whole points, each side from kLeast to kMost.
std::optional<kit::Size> screenSize(const std::string& v) {
  constexpr int kLeast = 160, kMost = 4096;
  const auto x = v.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == v.size()) return std::nullopt;
  auto side = [&](std::string_view digits) -> std::optional<int> {
    if (digits.size() > 5) return std::nullopt;
    int n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < kLeast || n > kMost) return std::nullopt;
    return n;
  };
  const auto w = side(std::string_view(v).substr(0, x)), h = side(std::string_view(v).substr(x + 1));
  if (!w || !h) return std::nullopt;
  return kit::Size{float(*w), float(*h)};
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
        /* TRANSLATORS: %s is an option as typed (--script). */
        tell(error, kit::Message("%s needs a value", flagName(val)));
        return false;
      }
      into = optarg;
      return true;
    };
    switch (c) {
      case kHeadless: cl.headless = true; break;
      case kDemo: cl.demo = cl.headless = true; break;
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
          tell(error, kit::Message("%s needs a value", "--scale"));
          return std::nullopt;
        }
        if (v != "1" && v != "2") {
          /* TRANSLATORS: %s is the value typed. */
          tell(error, kit::Message("--scale takes 1 or 2, not '%s'", v));
          return std::nullopt;
        }
        cl.scale = v == "1" ? 1 : 2;
        break;
      }
      case kScreen: {
        const std::string v = optarg ? optarg : "";
        if (v.empty()) {
          tell(error, kit::Message("%s needs a value", "--screen"));
          return std::nullopt;
        }
        const auto size = screenSize(v);
        if (!size) {
          /* TRANSLATORS: WIDTHxHEIGHT may be translated (BREITExHÖHE); %s is the value typed. */
          tell(error, kit::Message("--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '%s'", v));
          return std::nullopt;
        }
        cl.paths.screen = *size;
        cl.screenGiven = true;
        break;
      }
      case ':': tell(error, kit::Message("%s needs a value", flagName(optopt))); return std::nullopt;
      default: {
        // An unknown option, or a value given to one that takes none (--headless=yes).
        std::string word = words[static_cast<std::size_t>(optind - 1)];
        if (optopt != 0 && word.rfind("--", 0) != 0) word = "-" + std::string(1, static_cast<char>(optopt));
        /* TRANSLATORS: %s is the word typed (--bogus). */
        tell(error, kit::Message("unknown option '%s'", word));
        return std::nullopt;
      }
    }
  }
  if (optind < argc) {
    /* TRANSLATORS: %s is the word typed (--bogus). */
    tell(error, kit::Message("unknown option '%s'", words[static_cast<std::size_t>(optind)]));
    return std::nullopt;
  }
  if (cl.demo && cl.script) {
    tell(error, N_("--demo runs its own script: --script is not for it"));
    return std::nullopt;
  }
  if (cl.script && !cl.headless) {
    tell(error, N_("--script needs --headless"));
    return std::nullopt;
  }
  return cl;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: runs the app in a window, or headless under a script.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <new>

#include "host/CommandLine.h"
#include "host/headless/HeadlessHost.h"
#include "host/window/WindowHost.h"
#include "platform/core/Log.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Translation.h"
#include "platform/store/UserDefaults.h"
#include "pellimore/Settings.h"

namespace {

// A script is a few hundred lines; this bound keeps an endless one (/dev/zero) from taking all memory.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

// A standard stream closed by whoever started us would be handed out again by the next open() (the
// settings store's, say), and the trace or a message written into that file: each closed one is
// pointed at /dev/null first. True when standard output was among them.
bool guardStandardStreams() {
  bool outputClosed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    // open() gives the lowest free descriptor: this one.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  return outputClosed;
}

int runHeadless(const CommandLine& cl, bool outputClosed) {
  if (outputClosed) {
    kit::logNoticeQuietly("cannot write the trace: standard output is closed");
    return 1;
  }
  std::string script;
  std::string name = "<stdin>";
  // The demo is the resource folder's demo.script, whose first line asks for a store of its own.
  const std::optional<std::filesystem::path> scriptFile =
      cl.demo ? std::optional(kit::withDefaults(cl.paths).resources / "demo.script") : cl.script;
  if (scriptFile) {
    auto text = kit::readOutsideFile(*scriptFile, kMaxScriptBytes, kit::FileKinds::AnyButFolders);
    if (!text) {
      /* TRANSLATORS: %1$s is the script's file name, %2$s the reason (often the system's words). */
      kit::logNoticeQuietly(kit::Message("the script %s: %s", scriptFile->string(), text.error().words()));
      return 2;
    }
    script = std::move(*text);
    name = scriptFile->string();
  } else {
    auto text = kit::readOutsideFile("/dev/stdin", kMaxScriptBytes, kit::FileKinds::AnyButFolders);
    if (!text) {
      /* TRANSLATORS: %s is the reason (often the system's words). */
      kit::logNoticeQuietly(kit::Message("the script on standard input: %s", text.error().words()));
      return 2;
    }
    script = std::move(*text);
  }
  headless::HeadlessHost host(cl.paths, std::cout, std::cerr);
  return host.run(script, name);
}

int run(int argc, char** argv) {
  const bool outputClosed = guardStandardStreams();
  kit::startTranslations(kit::defaultLocaleDir());
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLineError error;
  auto cl = parseCommandLine(args, error);
  if (!cl) {
    std::cerr << usageError(error);
    return 2;
  }
  if (cl->help) {
    std::cout << usage();
    return 0;
  }
  if (cl->version) {
    std::cout << "pellimore " << settings::kVersion << '\n';
    return 0;
  }
  // A folder or a file of the user's named by mistake is refused before anything could move it aside.
  if (!cl->paths.defaults.empty())
    if (const auto usable = kit::checkGivenStore(cl->paths.defaults); !usable) {
      /* TRANSLATORS: %1$s is the file named after --defaults, %2$s what is wrong with it ("is a folder, not a settings store"). */
      kit::logNoticeQuietly(kit::Message("--defaults %s %s", cl->paths.defaults.string(), usable.error().words()));
      return 2;
    }
  // A resource folder that is not there would fail only at launch, after the trace or the window had
  // begun: it is told first, in one line.
  if (!cl->paths.resources.empty()) {
    std::error_code ec;
    const auto status = std::filesystem::status(cl->paths.resources, ec);
    const char* wrong = !std::filesystem::exists(status) ? N_("there is no such folder")
                        : !std::filesystem::is_directory(status) ? N_("is not a folder")
                                                                 : nullptr;
    if (wrong) {
      /* TRANSLATORS: %1$s is the folder named after --resources, %2$s what is wrong with it ("there is no such folder"). */
      kit::logNoticeQuietly(kit::Message("--resources %s: %s", cl->paths.resources.string(), kit::Message(wrong)));
      return 2;
    }
  }
  // Developer lines ("timer" every second of a call) are no reading for a user's terminal: on a desktop
  // they go to the system journal, headless only to the trace; --verbose puts them on standard error.
  if (cl->verbose) kit::routeDiagnostics(kit::Diagnostics::StandardError);
  else kit::routeDiagnostics(cl->headless ? kit::Diagnostics::HostOnly : kit::Diagnostics::Journal);
  if (!cl->headless) return runWindow(*cl);
  return runHeadless(*cl, outputClosed);
}

}  // namespace

int main(int argc, char** argv) {
  // What no layer below could handle (memory running out, most likely) still ends in one line and
  // status 1, not in an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "pellimore: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "pellimore: " << e.what() << '\n';
  }
  return 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of `pellimore`.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Message.h"
#include "platform/toolkit/Platform.h"

struct CommandLine {
  bool headless = false;
  bool demo = false;  // headless, the resource folder's demo.script on a scratch store
  std::optional<std::filesystem::path> script;  // headless: the script file; standard input without it
  kit::PlatformConfig paths;                    // --resources, --defaults, --contacts, --photos, --screen
  bool screenGiven = false;                     // --screen was given
  int scale = 0;                                // window: 1 or 2, 0 to choose from the display
  bool fullscreen = false;
  bool verbose = false;  // diagnostic lines on standard error as well
  bool help = false;
  bool version = false;
};

struct CommandLineError {
  std::string message;  // in English
  kit::Message said;    // the same, for the user's language
};

// Parses the arguments (without the program name); on a mistake gives nothing and the message.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, CommandLineError& error);
std::string usage();
// The one line a mistake prints: the message and where the options are listed.
std::string usageError(const CommandLineError& error);

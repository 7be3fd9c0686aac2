// Process entry: runs the app in a window, or headless under a script.
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/CommandLine.h"
#include "host/headless/HeadlessHost.h"
#include "host/window/WindowHost.h"
#include "pellimore/Settings.h"

namespace {

int runHeadless(const CommandLine& cl) {
  std::string script;
  std::string name = "<stdin>";
  if (cl.script) {
    std::ifstream in(*cl.script, std::ios::binary);
    if (!in) {
      std::cerr << "pellimore: cannot read the script " << cl.script->string() << '\n';
      return 2;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    script = buf.str();
    name = cl.script->string();
  } else {
    std::ostringstream buf;
    buf << std::cin.rdbuf();
    script = buf.str();
  }
  headless::HeadlessHost host(cl.paths, std::cout, std::cerr);
  return host.run(script, name);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLineError error;
  auto cl = parseCommandLine(args, error);
  if (!cl) {
    std::cerr << "pellimore: " << error.message << "\n\n" << usage();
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
  if (!cl->headless) return runWindow(*cl);
  return runHeadless(*cl);
}

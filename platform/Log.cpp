// The log's sinks: standard error, the system journal (sd-journal) and the host.
#include "Log.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "Platform.h"

namespace kit {

namespace {

constexpr std::string_view kPrefix = "pellimore: ";

// The process-wide routing, set once by the host at start (the log is as global as the platform).
struct Routing {
  Diagnostics diagnostics = Diagnostics::StandardError;
  bool journal = false;  // the journal is there and in use
  std::string missingJournal;  // the socket looked for, when there was none
  bool toldMissing = false;
};
Routing g_routing;

void toJournal(std::string_view text, int priority) {
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), 1 << 20));
  // A failed send (journald restarting) loses one line; nothing else is worth doing about it.
  (void)sd_journal_send("MESSAGE=%.*s", n, text.data(), "PRIORITY=%d", priority, "SYSLOG_IDENTIFIER=pellimore", nullptr);
}

void toHost(const std::string& line) {
  if (Platform::exists()) Platform::current().observer().logged(line);
}

}  // namespace

void routeDiagnostics(Diagnostics where, std::string_view journalSocket) {
  g_routing = Routing{};
  g_routing.diagnostics = where;
  if (where != Diagnostics::Journal) return;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(journalSocket), ec)) g_routing.journal = true;
  else g_routing.missingJournal = journalSocket;
}

void NSLog(std::string_view text) {
  std::string line(text);
  switch (g_routing.diagnostics) {
    case Diagnostics::StandardError: std::cerr << line << '\n'; break;
    case Diagnostics::Journal:
      if (g_routing.journal) {
        toJournal(line, LOG_DEBUG);
      } else if (!g_routing.toldMissing) {
        // No journal (a container, a system without systemd): developer lines are dropped, said once.
        g_routing.toldMissing = true;
        std::cerr << "pellimore: no system journal (" << g_routing.missingJournal
                  << "), so diagnostic lines are not kept; --verbose prints them\n";
      }
      break;
    case Diagnostics::HostOnly: break;
  }
  toHost(line);
}

void logNoticeQuietly(std::string_view text) {
  std::string line(text);
  // A notice written for the user already (the settings store's) carries the prefix: once is enough.
  if (line.starts_with(kPrefix)) line.erase(0, kPrefix.size());
  std::cerr << kPrefix << line << '\n';
  if (g_routing.journal) toJournal(line, LOG_WARNING);
}

void logNotice(std::string_view text) {
  logNoticeQuietly(text);
  toHost(std::string(text));
}

}  // namespace kit

// SPDX-License-Identifier: GPL-3.0-or-later
// The log's sinks: standard error, the system journal (sd-journal) and the host.
#include "platform/core/Log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>
#include <systemd/sd-journal.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/core/Services.h"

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
  if (Services::exists()) Services::current().observer().logged(line);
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

int openDiagnosticsStream() {
  switch (g_routing.diagnostics) {
    case Diagnostics::StandardError: return ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    case Diagnostics::Journal: {
      if (!g_routing.journal) return -1;
      const int fd = sd_journal_stream_fd("pellimore", LOG_INFO, 0);
      if (fd < 0) return -1;
      // Ours to hand to the child only: no other program started meanwhile inherits it.
      (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
      return fd;
    }
    case Diagnostics::HostOnly: return -1;
  }
  return -1;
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
        /* TRANSLATORS: %s is the journal's socket, a file name. */
        std::cerr << kPrefix << Message("no system journal (%s), so diagnostic lines are not kept; --verbose prints them",
                                        g_routing.missingJournal)
                                    .inUserLanguage()
                  << '\n';
      }
      break;
    case Diagnostics::HostOnly: break;
  }
  toHost(line);
}

void logDetail(const Message& detail) {
  switch (g_routing.diagnostics) {
    case Diagnostics::StandardError: std::cerr << kPrefix << detail.inUserLanguage() << '\n'; break;
    case Diagnostics::Journal:
      if (g_routing.journal) toJournal(detail.english(), LOG_INFO);
      break;
    case Diagnostics::HostOnly: break;
  }
}

void logNoticeQuietly(const Message& notice) {
  std::cerr << kPrefix << notice.inUserLanguage() << '\n';
  if (g_routing.journal) toJournal(notice.english(), LOG_WARNING);
}

void logNotice(const Message& notice) {
  logNoticeQuietly(notice);
  toHost(notice.english());
}

}  // namespace kit

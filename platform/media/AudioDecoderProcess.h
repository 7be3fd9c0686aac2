// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of pellimore-decode, the sound decoder as a process of its own: its output read as it comes,
// its one line of error kept. Killed and reaped when it goes.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace kit {

class AudioDecoderProcess {
 public:
  // Starts `helper` with `args`; an Error when it cannot be started.
  static Result<std::unique_ptr<AudioDecoderProcess>> start(const std::filesystem::path& helper,
                                                            const std::vector<std::string>& args);
  AudioDecoderProcess(pid_t pid, int output, int errors) : m_pid(pid), m_output(output), m_errors(errors) {}
  ~AudioDecoderProcess();
  AudioDecoderProcess(const AudioDecoderProcess&) = delete;
  AudioDecoderProcess& operator=(const AudioDecoderProcess&) = delete;

  // Up to `bytes` of its output, waiting for them; fewer only at its end (0 then).
  std::int64_t read(void* out, std::int64_t bytes);
  // Waits for its end: an Error with its error line (or how it ended) unless it ended well.
  Result<void> finish();

 private:
  pid_t m_pid;
  int m_output;
  int m_errors;
  bool m_reaped = false;
};

}  // namespace kit

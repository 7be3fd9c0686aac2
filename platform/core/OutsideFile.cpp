// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Translation.h"

namespace kit {

namespace {

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

}  // namespace

std::string describeBytes(std::uintmax_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

bool isRegularFile(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Result<std::string> readOutsideFile(const std::filesystem::path& file, std::uintmax_t limit, FileKinds kinds) {
  const auto refused = [&](const Message& why) { return fail(Error::ours(why, file.string())); };
  // Every reason reads after "it": "is a folder, not a file", "cannot be read (Too many open files)".
  /* TRANSLATORS: what is wrong with a file; %s is the system's reason. */
  const auto systemSaid = [&](int err) { return refused(Message("cannot be read (%s)", std::strerror(err))); };
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return systemSaid(errno);
  if (S_ISDIR(st.st_mode)) return refused(N_("is a folder, not a file"));
  const bool regular = S_ISREG(st.st_mode);
  if (!regular && kinds == FileKinds::RegularOnly) return refused(N_("is not a regular file"));
  // O_NONBLOCK keeps a FIFO swapped in since the look above from blocking the open.
  Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (regular ? O_NONBLOCK : 0)));
  if (in.fd < 0) return systemSaid(errno);
  if (::fstat(in.fd, &st) != 0 || (kinds == FileKinds::RegularOnly && !S_ISREG(st.st_mode)))
    return refused(N_("is not a regular file"));
  /* TRANSLATORS: what is wrong with a file; %s is a size ("8 MB"). */
  const auto tooLarge = [&] { return refused(Message("is larger than %s", describeBytes(limit))); };
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in.fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemSaid(errno);
    }
    if (bytes.size() + static_cast<std::size_t>(n) > limit) return tooLarge();
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace kit

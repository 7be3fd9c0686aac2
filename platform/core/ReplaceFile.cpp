// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/ReplaceFile.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace kit {

namespace {

// Whether `target` may be replaced: nothing is there or a regular file is; else why not.
Result<void> mayReplace(const std::filesystem::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return fail(std::strerror(errno));
  }
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode)) return fail("it is a symbolic link, which is never followed or replaced");
  if (S_ISDIR(st.st_mode)) return fail("it is a folder");
  return fail("it is not a regular file (a FIFO, a socket or a device is never replaced)");
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Result<void> replaceFile(const std::filesystem::path& target, const std::function<Result<void>(std::FILE*)>& write) {
  const auto refused = [&](std::string why) { return fail(Error{std::move(why), target.string()}); };
  if (target.filename().empty()) return refused("the name is a folder, not a file");
  if (auto may = mayReplace(target); !may) return refused(std::move(may).error().message);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return refused("cannot create a file in the folder " + folder.string() + " (" + std::strerror(errno) + ")");
  // mkstemp makes the file private; a snapshot is an ordinary file, readable like any other.
  ::fchmod(fd, 0644);
  auto discard = [&](std::string why) {
    ::unlink(temporary.c_str());
    return refused(std::move(why));
  };
  {
    std::unique_ptr<std::FILE, CloseFile> out(::fdopen(fd, "wb"));
    if (!out) {
      const int err = errno;
      ::close(fd);
      return discard(std::strerror(err));
    }
    if (auto written = write(out.get()); !written)
      return discard(written.error().message.empty() ? "the writing failed" : written.error().message);
    if (std::fflush(out.get()) != 0 || ::fsync(fd) != 0) return discard(std::strerror(errno));
    if (std::fclose(out.release()) != 0) return discard(std::strerror(errno));
  }
  // Looked at again just before the rename: something may have been put there meanwhile. Where
  // nothing is, the rename must not replace what appears in the instant between.
  if (auto may = mayReplace(target); !may) return discard(std::move(may).error().message);
  struct stat st {};
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  int rc = exists ? ::rename(temporary.c_str(), target.c_str())
                  : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && !exists && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(temporary.c_str(), target.c_str());
  if (rc != 0) return discard(errno == EEXIST ? "something else was put there meanwhile" : std::strerror(errno));
  return {};
}

}  // namespace kit

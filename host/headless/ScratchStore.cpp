// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/ScratchStore.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace headless {

kit::Result<ScratchStore> ScratchStore::make() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/pellimore-store-XXXXXX";
  // mkdtemp makes the folder with mode 0700 and a name nobody else holds.
  if (!::mkdtemp(pattern.data()))
    return kit::fail("cannot make a scratch settings store in " + pattern.substr(0, pattern.rfind('/')) + ": " +
                     std::strerror(errno));
  return ScratchStore(pattern);
}

ScratchStore::~ScratchStore() { remove(); }

ScratchStore::ScratchStore(ScratchStore&& other) noexcept : m_folder(std::move(other.m_folder)) { other.m_folder.clear(); }

ScratchStore& ScratchStore::operator=(ScratchStore&& other) noexcept {
  if (this != &other) {
    remove();
    m_folder = std::move(other.m_folder);
    other.m_folder.clear();
  }
  return *this;
}

void ScratchStore::remove() noexcept {
  if (m_folder.empty()) return;
  // The folder is ours alone (mode 0700): what is in it is the store, its journal and its lock.
  std::error_code ec;
  std::filesystem::remove_all(m_folder, ec);
  m_folder.clear();
}

}  // namespace headless

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings store of a run's own: a new folder under the temporary directory, removed with everything
// in it when the run ends, so that a demo starts at the first launch every time and leaves the user's
// store as it was.
#include <filesystem>

#include "platform/core/Result.h"

namespace headless {

class ScratchStore {
 public:
  // Makes the folder ($TMPDIR, else /tmp, then pellimore-store-XXXXXX), readable by this user only.
  static kit::Result<ScratchStore> make();
  ~ScratchStore();
  ScratchStore(ScratchStore&& other) noexcept;
  ScratchStore& operator=(ScratchStore&& other) noexcept;
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;

  // The store's file in the folder (not made until the app opens it).
  [[nodiscard]] std::filesystem::path storePath() const { return m_folder / "defaults.sqlite3"; }

 private:
  explicit ScratchStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}
  void remove() noexcept;

  std::filesystem::path m_folder;
};

}  // namespace headless

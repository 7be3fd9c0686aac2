// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's resource folder: the interface file, the images and the ringtones.
#include <filesystem>
#include <string>

namespace kit {

class Bundle {
 public:
  static Bundle& mainBundle();
  explicit Bundle(std::filesystem::path resources) : m_resources(std::move(resources)) {}
  [[nodiscard]] std::string resourcePath() const { return m_resources.string(); }
  [[nodiscard]] const std::filesystem::path& resourceDirectory() const { return m_resources; }

  // Where resources are found by default: beside the binary in the build tree or under share/pellimore when installed.
  static std::filesystem::path defaultResourceDirectory();
  // Where our own loadable modules (the sound decoder, the contacts reader) are.
  static std::filesystem::path moduleDirectory();

 private:
  std::filesystem::path m_resources;
};

}  // namespace kit

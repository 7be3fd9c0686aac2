// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The photos a picker shows, in order: one folder and the files' names packed one after the other, so
// that 100,000 photos take their names and 4 bytes each, and letting go of a list is three frees (it may
// happen on the main thread). A photo's path is made when it is asked for.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class PhotoList {
 public:
  PhotoList() = default;
  explicit PhotoList(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  void reserve(std::size_t count, std::size_t nameBytes) {
    m_ends.reserve(count);
    m_names.reserve(nameBytes);
  }
  void add(std::string_view name) {
    m_names.append(name);
    m_ends.push_back(static_cast<std::uint32_t>(m_names.size()));
  }

  [[nodiscard]] std::size_t size() const { return m_ends.size(); }
  [[nodiscard]] bool empty() const { return m_ends.empty(); }
  [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
  [[nodiscard]] std::string_view name(std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_names).substr(begin, m_ends[i] - begin);
  }
  std::filesystem::path operator[](std::size_t i) const { return m_folder / name(i); }
  [[nodiscard]] std::size_t bytesUsed() const { return m_names.capacity() + m_ends.capacity() * sizeof(std::uint32_t); }

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::filesystem::path;
    using difference_type = std::ptrdiff_t;
    using reference = std::filesystem::path;
    Iterator() = default;
    Iterator(const PhotoList* list, std::size_t at) : m_list(list), m_at(at) {}
    std::filesystem::path operator*() const { return (*m_list)[m_at]; }
    Iterator& operator++() {
      ++m_at;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++m_at;
      return before;
    }
    bool operator==(const Iterator& other) const { return m_at == other.m_at; }

   private:
    const PhotoList* m_list = nullptr;
    std::size_t m_at = 0;
  };
  [[nodiscard]] Iterator begin() const { return {this, 0}; }
  [[nodiscard]] Iterator end() const { return {this, size()}; }

 private:
  std::filesystem::path m_folder;
  std::string m_names;
  std::vector<std::uint32_t> m_ends;  // where each name ends in m_names
};

}  // namespace kit

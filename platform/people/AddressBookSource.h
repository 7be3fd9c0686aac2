// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The address book the people picker lists, read and sorted once for each change of its vCard file (or
// given whole by the desktop's address book) and kept for every opening of the picker after.
//
// Where the host drains the main queue (the window), the reading runs on a thread of its own: a picker
// opened meanwhile lists what is read so far and shows how far the reading is, and a file watch starts a
// new reading when the file changes. Without one (the headless host, unit tests) the reading is done on
// the spot when the picker opens, and only when the file changed since the last.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/core/FileWatch.h"
#include "platform/core/MainQueue.h"
#include "platform/people/PeopleBook.h"

namespace kit {

class AddressBookSource {
 public:
  AddressBookSource(MainQueue& queue, std::filesystem::path file);
  ~AddressBookSource();  // stops a reading under way and waits for it
  AddressBookSource(const AddressBookSource&) = delete;
  AddressBookSource& operator=(const AddressBookSource&) = delete;

  // A picker opens: the book as far as it is read (never null). The first opening starts the reading.
  std::shared_ptr<const PeopleBook> open();
  [[nodiscard]] const std::shared_ptr<const PeopleBook>& book() const { return m_book; }
  // A reading is under way, and the share of it done (0 to 1).
  [[nodiscard]] bool reading() const { return m_reading; }
  [[nodiscard]] float progress() const { return m_progress; }
  // The desktop's address book: it takes the file's place from now on.
  void setDesktopBook(PeopleBook book);
  // Called on the main thread whenever book(), reading() or progress() changed.
  void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
  // How many times the file was read (not counting the times it was found unchanged).
  [[nodiscard]] int readsDone() const { return m_reads; }
  // Waits for a reading under way and takes what it sent (tests).
  void settle();

 private:
  struct Stamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::uint64_t inode = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stampOf(const std::filesystem::path& file);
  void begin();
  void readOnTheSpot();
  void partial(unsigned generation, std::shared_ptr<const PeopleBook> book, float done);
  void finished(unsigned generation, Stamp stamp, std::shared_ptr<const PeopleBook> book);
  void tell() const;

  MainQueue& m_queue;
  std::filesystem::path m_file;
  std::shared_ptr<const PeopleBook> m_book;
  std::optional<Stamp> m_stamp;  // of the file as last read
  bool m_opened = false;
  bool m_reading = false;
  bool m_stale = false;    // it changed again while being read
  bool m_desktop = false;  // the desktop's book is listed: the file is not read
  float m_progress = 0;
  unsigned m_generation = 0;
  int m_reads = 0;
  std::function<void()> m_changed;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // what posted work checks
  std::unique_ptr<FileWatch> m_watch;
  std::jthread m_worker;
};

}  // namespace kit

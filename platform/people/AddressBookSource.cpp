// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/people/AddressBookSource.h"

#include <sys/stat.h>

#include "platform/people/AddressBook.h"
#include "platform/core/Log.h"

namespace kit {

// Keeps a current PeopleBook for a contacts file and hands it out as a shared, immutable snapshot.
// open() starts the watch and the first reading and returns at once with whatever book is there;
// begin() runs the reading on a worker thread. The worker touches no members: it posts to the
// queue, where partial() and finished() swap the book in and tell() reports it. Each reading
// carries a generation number, so results from a superseded one are dropped.
AddressBookSource::AddressBookSource(MainQueue& queue, std::filesystem::path file)
    : m_queue(queue), m_file(std::move(file)), m_book(std::make_shared<const PeopleBook>()) {}

// The join waits until the worker sees the stop request, which readPeopleBook checks before each
// card.
AddressBookSource::~AddressBookSource() {
  m_watch.reset();
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
}

// A file that cannot be examined gets the default stamp, so one that stays missing counts as
// unchanged. The time is in nanoseconds: 5 s and 20 ns give 5000000020.
AddressBookSource::Stamp AddressBookSource::stampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return {};
  return {true, std::uintmax_t(st.st_size), std::uint64_t(st.st_ino),
          std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::shared_ptr<const PeopleBook> AddressBookSource::open() {
  if (m_desktop) return m_book;
  if (!m_queue.drained()) {
    readOnTheSpot();
    return m_book;
  }
  if (!m_opened) {
    m_opened = true;
    std::weak_ptr<bool> alive = m_alive;
    // Watching starts before the first reading, so a change made during that reading is still
    // noticed.
    auto watch = FileWatch::start(m_file, [this, alive, &queue = m_queue] {
      queue.post([this, alive] {
        if (alive.lock()) begin();
      });
    });
    if (watch)
      m_watch = std::move(*watch);
    else  // each opening then looks whether the file changed
      NSLog(watch.error().message + "; the address book is looked at again at each opening");
    begin();
  } else if (!m_watch) {
    begin();
  }
  return m_book;
}

void AddressBookSource::readOnTheSpot() {
  const Stamp stamp = stampOf(m_file);
  if (m_stamp && *m_stamp == stamp) return;
  auto read = readPeopleBook(m_file, contactsModulePath());
  ++m_reads;
  m_stamp = stamp;
  // A file that cannot be read (told already) offers nobody.
  m_book = std::make_shared<const PeopleBook>(read ? std::move(*read) : PeopleBook());
}

void AddressBookSource::begin() {
  if (m_desktop) return;
  // However many changes arrive during a reading, they lead to one more, started by finished().
  if (m_reading) {
    m_stale = true;
    return;
  }
  if (m_worker.joinable()) m_worker.join();  // it has sent its last: it is ending
  m_reading = true;
  m_progress = 0;
  const unsigned generation = ++m_generation;
  std::weak_ptr<bool> alive = m_alive;
  const std::optional<Stamp> last = m_stamp;
  m_worker = std::jthread([this, alive, generation, last, file = m_file, &queue = m_queue](std::stop_token stop) {
    // Taken before the file is read: a change made meanwhile leaves an older stamp behind, and the
    // next begin() reads again.
    const Stamp stamp = stampOf(file);
    if (last && *last == stamp) {  // seen already (a second event for one change)
      queue.post([this, alive, generation, stamp] {
        if (alive.lock()) finished(generation, stamp, nullptr);
      });
      return;
    }
    ReadingProgress progress;
    progress.stop = stop;
    // With 10,000 cards this runs twice, at 2,000 (0.2) and 8,000 (0.8).
    progress.partial = [&](PeopleBook part, float done) {
      queue.post([this, alive, generation, book = std::make_shared<const PeopleBook>(std::move(part)), done] {
        if (alive.lock()) partial(generation, book, done);
      });
    };
    auto read = readPeopleBook(file, contactsModulePath(), progress);
    auto book = std::make_shared<const PeopleBook>(read ? std::move(*read) : PeopleBook());
    queue.post([this, alive, generation, stamp, book = std::move(book)] {
      if (alive.lock()) finished(generation, stamp, book);
    });
  });
  tell();
}

void AddressBookSource::partial(unsigned generation, std::shared_ptr<const PeopleBook> book, float done) {
  if (generation != m_generation || m_desktop) return;
  m_book = std::move(book);
  m_progress = done;
  tell();
}

void AddressBookSource::finished(unsigned generation, Stamp stamp, std::shared_ptr<const PeopleBook> book) {
  if (generation != m_generation) return;
  m_reading = false;
  m_progress = 1;
  // A null book means the stamp had not changed, so the book and stamp stay.
  if (book && !m_desktop) {
    ++m_reads;
    m_stamp = stamp;
    m_book = std::move(book);
  }
  if (m_stale) {
    m_stale = false;
    begin();
    return;
  }
  tell();
}

void AddressBookSource::setDesktopBook(PeopleBook book) {
  m_desktop = true;
  m_watch.reset();
  ++m_generation;  // what a file reading under way sends is not listed
  m_reading = false;
  m_stale = false;
  m_book = std::make_shared<const PeopleBook>(std::move(book));
  tell();
}

void AddressBookSource::settle() {
  // Joining first ensures the worker's last post is queued before the drain; that drain may start
  // a follow-up reading, hence the loop.
  for (;;) {
    if (m_worker.joinable()) m_worker.join();
    m_queue.drain();
    if (!m_reading) return;
  }
}

void AddressBookSource::tell() const {
  if (m_changed) m_changed();
}

}  // namespace kit

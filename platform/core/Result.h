// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the toolkit says that something failed: a function that can fail returns a Result<T>, the value
// or the Error that kept it from being made. Shaped as std::expected<T, Error> is (has_value, value,
// error, *, ->, value_or; a failure is returned as `fail(...)`, which stands for std::unexpected), so
// that it can become that type once the compiler has it.
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/core/Message.h"

namespace kit {

// Why something failed, in words for the user, and the file (and place in it) it is about where there
// is one. Where `file` is set the message is the reason alone, for the caller to put in a sentence of
// its own or to describe(); a message that names its file itself leaves `file` empty.
struct Error {
  Error() = default;
  explicit Error(std::string why, std::string about = {}, int atLine = 0, int atColumn = 0)
      : message(std::move(why)), file(std::move(about)), line(atLine), column(atColumn) {}

  // A reason in words of ours and values (Message.h): `message` is its English text, and a notice can
  // show it in the user's language.
  static Error ours(const Message& why, std::string about = {}) {
    Error error(why.english(), std::move(about));
    error.said = why;
    return error;
  }
  // The message for a notice: in the user's language where it was made with ours(), else as it is.
  [[nodiscard]] Message words() const { return said.empty() ? Message::verbatim(message) : said; }

  std::string message;
  std::string file;
  int line = 0;    // from 1; 0 when there is none
  int column = 0;  // from 1; 0 when there is none
  Message said;    // empty unless made with ours()

  // "file:line:column: message", "file: message" without a line, the message alone without a file.
  [[nodiscard]] std::string describe() const {
    if (file.empty()) return message;
    std::string where = file;
    if (line > 0) where += ":" + std::to_string(line);
    if (line > 0 && column > 0) where += ":" + std::to_string(column);
    return where + ": " + message;
  }
  bool operator==(const Error&) const = default;
};

// A failure on its way into a Result (std::unexpected<Error>).
struct Unexpected {
  Error error;
};
inline Unexpected fail(Error error) { return Unexpected{std::move(error)}; }
inline Unexpected fail(std::string message) { return Unexpected{Error{std::move(message)}}; }

// Thrown by value() on a failed result (std::bad_expected_access<Error>): where a caller cannot return a
// Result, it takes the value and the failure travels up as this, carrying the Error.
class BadResultAccess : public std::runtime_error {
 public:
  explicit BadResultAccess(Error error) : std::runtime_error(error.describe()), m_error(std::move(error)) {}
  [[nodiscard]] const Error& error() const { return m_error; }

 private:
  Error m_error;
};

namespace detail {
// error() on a result that holds a value is a fault of the caller's, never a failure to report.
[[noreturn]] inline void noError() { throw std::logic_error("error() of a result that holds a value"); }
}  // namespace detail

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "a Result holds a value or an Error, not an Error as value");

 public:
  Result() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) {}
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit, as std::expected's
  template <class U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, Unexpected> && !std::is_same_v<std::remove_cvref_t<U>, T>)
  Result(U&& value) : m_state(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT
  Result(Unexpected failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}  // NOLINT

  [[nodiscard]] bool has_value() const noexcept { return m_state.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & {
    check();
    return std::get<0>(m_state);
  }
  const T& value() const& {
    check();
    return std::get<0>(m_state);
  }
  T&& value() && {
    check();
    return std::get<0>(std::move(m_state));
  }
  template <class U>
  T value_or(U&& otherwise) const& {
    return has_value() ? std::get<0>(m_state) : static_cast<T>(std::forward<U>(otherwise));
  }
  template <class U>
  T value_or(U&& otherwise) && {
    return has_value() ? std::get<0>(std::move(m_state)) : static_cast<T>(std::forward<U>(otherwise));
  }

  [[nodiscard]] const Error& error() const& {
    if (has_value()) detail::noError();
    return std::get<1>(m_state);
  }
  [[nodiscard]] Error& error() & {
    if (has_value()) detail::noError();
    return std::get<1>(m_state);
  }
  Error&& error() && {
    if (has_value()) detail::noError();
    return std::get<1>(std::move(m_state));
  }

  // Checked, unlike std::expected's: a wrong-side access throws BadResultAccess rather than being undefined.
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  void check() const {
    if (!has_value()) throw BadResultAccess(std::get<1>(m_state));
  }
  std::variant<T, Error> m_state;
};

// A result without a value: success, or the Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Unexpected failure) : m_error(std::move(failure.error)), m_failed(true) {}  // NOLINT

  [[nodiscard]] bool has_value() const noexcept { return !m_failed; }
  explicit operator bool() const noexcept { return has_value(); }
  void value() const {
    if (m_failed) throw BadResultAccess(m_error);
  }
  [[nodiscard]] const Error& error() const& {
    if (!m_failed) detail::noError();
    return m_error;
  }
  Error&& error() && {
    if (!m_failed) detail::noError();
    return std::move(m_error);
  }

 private:
  Error m_error;
  bool m_failed = false;
};

}  // namespace kit

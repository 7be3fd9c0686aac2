// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in text and printf-style formatting on arbitrary input. The first byte chooses what is tried:
//   0: intValue against the C library's strtoll, clamped to int
//   1: floatValue against strtof (on decimal text, which is all floatValue reads)
//   2: stringWithFormat with an arbitrary format and arguments made of the bytes after it
//   3: stringWithFormat against snprintf for one numeric conversion
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Text.h"

namespace {

// Turns one input into one call or comparison of the text functions. Bytes hands the input out
// from front to back: the first byte picks a routine, and what follows becomes its text, format or
// numbers. Three routines hold the result against the C library's and abort on a difference, while
// formatAnything only has to come through without a crash. Reading past the end gives zeros and
// empty texts, so an input of any length will do.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
  // Copies the bytes as they are, so a double can come out as a NaN or an infinity; a value cut
  // short by the end of the input is filled up with zero bytes.
  template <class T>
  T value() {
    std::uint8_t raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
  // A zero byte ends the text and is consumed: from "ab", 0, "cd" the first call gives "ab" and
  // the next "cd". The result thus holds no zero byte, and c_str() shows the C library all of it.
  std::string text(std::size_t max) {
    std::string s;
    while (!empty() && s.size() < max) {
      const char c = static_cast<char>(byte());
      if (c == '\0') break;
      s += c;
    }
    return s;
  }
  std::string rest() { return text(m_size); }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void checkIntValue(const std::string& text) {
  errno = 0;
  long long ref = std::strtoll(text.c_str(), nullptr, 10);
  // strtoll stops at the limits of long long by itself, so digits of any number end at an int
  // limit: 99999999999 becomes 2147483647.
  ref = ref > INT_MAX ? INT_MAX : ref < INT_MIN ? INT_MIN : ref;
  const int got = kit::intValue(text);
  if (got != ref) fuzzing::broken("intValue(\"" + text + "\") = " + std::to_string(got) + ", strtoll says " + std::to_string(ref));
}

void checkFloatValue(const std::string& text) {
  const float got = kit::floatValue(text);
  std::size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // For " -.5" the index is now at the point, and the 5 after it makes a number. "inf" and "nan",
  // which strtof would read, count as no number here.
  const bool decimal = i < text.size() && ((text[i] >= '0' && text[i] <= '9') ||
                                           (text[i] == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9'));
  const bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
  if (!decimal) {
    fuzzing::expect(got == 0.0f && !std::signbit(got), "floatValue of a text without a number is 0");
    return;
  }
  if (hex) return;  // strtof reads hexadecimal; a label's number never is
  const float ref = std::strtof(text.c_str(), nullptr);
  // Compares bits, not values, so that 0 and -0 count as different.
  if (std::memcmp(&got, &ref, sizeof got) != 0) {
    char line[128];
    std::snprintf(line, sizeof line, " = %.9g, strtof says %.9g", double(got), double(ref));
    fuzzing::broken("floatValue(\"" + text.substr(0, 200) + "\")" + line);
  }
}

kit::FormatArg argument(Bytes& in) {
  switch (in.byte() % 3) {
    case 0: return in.value<double>();
    case 1: return in.value<long long>();
    default: return in.text(64);
  }
}

void formatAnything(Bytes& in) {
  const std::string format = in.text(512);
  // The declarations run left to right, so the bytes go to a, b and c in that order. The format
  // may ask for other types or more arguments than these three.
  const kit::FormatArg a = argument(in), b = argument(in), c = argument(in);
  const std::string out = kit::stringWithFormat(format, {a, b, c});
  (void)out;
}

void formatAgainstPrintf(Bytes& in) {
  std::string flags;
  const std::uint8_t f = in.byte();
  const char* const flagChars = "-+ 0#";
  // Each of the low five bits adds one flag: 5 sets bits 0 and 2, giving "-" and a space.
  for (int k = 0; k < 5; ++k)
    if (f & (1 << k)) flags += flagChars[k];
  const int width = in.byte() % 40 - 1;      // -1: none
  const int precision = in.byte() % 30 - 1;  // -1: none
  const char conv = "difeEgG"[in.byte() % 7];
  const bool integer = conv == 'd' || conv == 'i';
  std::string pattern = "%" + flags;
  if (width >= 0) pattern += std::to_string(width);
  if (precision >= 0) pattern += "." + std::to_string(precision);
  // Room for the longest result: %f of the largest double has 309 digits before the point and at
  // most 28 after it. Wider ranges above must still fit.
  char ref[1024];
  std::string got;
  if (integer) {
    const long long v = in.value<long long>();
    // Only snprintf needs "ll" to take a long long; stringWithFormat gets the bare conversion and
    // must still print the whole value.
    std::snprintf(ref, sizeof ref, (pattern + "ll" + conv).c_str(), v);
    got = kit::stringWithFormat(pattern + conv, {v});
  } else {
    const double v = in.value<double>();
    std::snprintf(ref, sizeof ref, (pattern + conv).c_str(), v);
    got = kit::stringWithFormat(pattern + conv, {v});
  }
  // The alternative form of %g (trailing zeros kept) is not one of ours: the app never asks for it.
  if (flags.find('#') != std::string::npos && (conv == 'g' || conv == 'G')) return;
  if (got != ref) fuzzing::broken("stringWithFormat(\"" + pattern + conv + "\") gives \"" + got + "\", printf \"" + ref + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  switch (in.byte() % 4) {
    case 0: checkIntValue(in.rest()); break;
    case 1: checkFloatValue(in.rest()); break;
    case 2: formatAnything(in); break;
    default: formatAgainstPrintf(in); break;
  }
  return 0;
}

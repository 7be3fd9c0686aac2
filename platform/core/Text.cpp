// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/printf.h>

namespace kit {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view skipSpace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  return s.substr(i);
}

// Whether a decimal number ("0.0012", "12.5e-3") is at least 1: the place of its first significant digit
// and its exponent decide, whatever the number of digits.
bool isLargerThanOne(std::string_view number) {
  auto digit = [&](std::size_t i) { return i < number.size() && number[i] >= '0' && number[i] <= '9'; };
  long long order = 0;  // 1 + the power of ten of the first significant digit
  bool significant = false;
  std::size_t i = 0;
  for (; digit(i); ++i)
    if (significant || number[i] != '0') significant = true, ++order;
  if (i < number.size() && number[i] == '.')
    for (++i; digit(i); ++i)
      if (!significant) {
        if (number[i] == '0') --order;
        else significant = true;
      }
  long long exponent = 0;
  bool negativeExponent = false;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negativeExponent = number[i++] == '-';
    for (; digit(i); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000'000LL);
  }
  return significant && order + (negativeExponent ? -exponent : exponent) > 0;
}

}  // namespace

int intValue(std::string_view text) {
  std::string_view s = skipSpace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Accumulate with saturation so a long run of digits clamps instead of overflowing.
  long long value = 0;
  bool any = false;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    any = true;
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (c - '0');
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float floatValue(std::string_view text) {
  std::string_view s = skipSpace(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Only decimal notation: from_chars would also take "inf", "nan" and hex, which a number in a label never is.
  if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || (s[0] == '.' && s.size() > 1 && s[1] >= '0' && s[1] <= '9')))
    return 0.0f;
  float value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // Out of a float's range: too large gives infinity and too small gives zero, as strtof does.
  if (ec == std::errc::result_out_of_range) value = isLargerThanOne(std::string_view(s.data(), ptr - s.data())) ? HUGE_VALF : 0.0f;
  else if (ec != std::errc()) return 0.0f;
  return negative ? -value : value;
}

namespace {

// A width or precision past this is a mistake in the format, not a wish for a text that long.
constexpr int kMaxFieldWidth = 4096;

// One conversion of a format, as read: its flags, width and precision, and its letter.
struct Conversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  char letter = 0;

  // The printf conversion libfmt is given: these flags (of ours), the width and precision, and `as`.
  [[nodiscard]] std::string directive(std::string_view allowedFlags, bool withPrecision, char as) const {
    std::string out = "%";
    for (char f : flags)
      if (allowedFlags.find(f) != std::string_view::npos) out += f;
    if (width >= 0) out += std::to_string(width);
    if (withPrecision && precision >= 0) out += "." + std::to_string(precision);
    out += as;
    return out;
  }
  [[nodiscard]] bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

// libfmt 9 writes at most 767 significant digits in fixed notation and leaves out the zeros that
// follow them (every double is exact in fewer); printf writes them. They are put back, before the field
// is widened to its width.
std::string fixedWithAllDecimals(double v, const Conversion& c) {
  Conversion bare = c;
  bare.width = -1;
  std::string body = fmt::sprintf(bare.directive("-+ 0#", true, c.letter), v);
  const int precision = c.precision < 0 ? 6 : c.precision;
  const std::size_t point = body.find('.');
  if (!std::isfinite(v) || precision == 0 || point == std::string::npos) return fmt::sprintf(c.directive("-+ 0#", true, c.letter), v);
  const std::size_t decimals = body.size() - point - 1;
  if (decimals >= static_cast<std::size_t>(precision)) return fmt::sprintf(c.directive("-+ 0#", true, c.letter), v);
  body.append(static_cast<std::size_t>(precision) - decimals, '0');
  if (c.width < 0 || body.size() >= static_cast<std::size_t>(c.width)) return body;
  const std::size_t fill = static_cast<std::size_t>(c.width) - body.size();
  if (c.has('-')) return body + std::string(fill, ' ');
  if (c.has('0')) return body.insert(body[0] == '-' || body[0] == '+' || body[0] == ' ' ? 1 : 0, fill, '0');
  return std::string(fill, ' ') + body;
}

std::string formatDouble(double v, const Conversion& c) {
  if (c.letter == 'f' || c.letter == 'F') return fixedWithAllDecimals(v, c);
  return fmt::sprintf(c.directive("-+ 0#", true, c.letter), v);
}

// A double given for an integer conversion: its whole part, held to the range (NaN gives 0).
long long saturatingInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 0x1p63) return LLONG_MAX;
  if (d < -0x1p63) return LLONG_MIN;
  return static_cast<long long>(d);
}

std::string formatInteger(long long v, const Conversion& c) {
  // Zero at precision 0 has no digits at all, as in printf: only the sign is left (libfmt writes "0").
  if (v == 0 && c.precision == 0) {
    const char* sign = c.has('+') ? "+" : c.has(' ') ? " " : "";
    return fmt::sprintf(c.directive("-", false, 's'), sign);
  }
  // %i and %u read as %d; '#' means nothing for them.
  return fmt::sprintf(c.directive("-+ 0", true, 'd'), v);
}

}  // namespace

std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : &*next++; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Conversion c;
    std::size_t j = i + 1;
    for (; j < format.size() && std::string_view("-+ 0#").find(format[j]) != std::string_view::npos; ++j)
      if (!c.has(format[j])) c.flags += format[j];
    for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
      c.width = std::min((c.width < 0 ? 0 : c.width) * 10 + (format[j] - '0'), kMaxFieldWidth);
    if (j < format.size() && format[j] == '.') {
      c.precision = 0;
      for (++j; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
        c.precision = std::min(c.precision * 10 + (format[j] - '0'), kMaxFieldWidth);
    }
    while (j < format.size() && std::string_view("lhqz").find(format[j]) != std::string_view::npos) ++j;
    if (j >= format.size()) {  // a lone '%' at the end stays as it is
      out.append(format.substr(i));
      break;
    }
    c.letter = format[j];
    switch (c.letter) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        const FormatArg* arg = take();
        double v = 0;
        if (arg) {
          if (auto d = std::get_if<double>(arg)) v = *d;
          else if (auto n = std::get_if<long long>(arg)) v = static_cast<double>(*n);
        }
        out += formatDouble(v, c);
        break;
      }
      case 'd': case 'i': case 'u': {
        const FormatArg* arg = take();
        long long v = 0;
        if (arg) {
          if (auto n = std::get_if<long long>(arg)) v = *n;
          else if (auto d = std::get_if<double>(arg)) v = saturatingInteger(*d);
        }
        out += formatInteger(v, c);
        break;
      }
      case '@': case 's': {  // %@ is the platform's text conversion: %s; a precision does not cut the text
        const FormatArg* arg = take();
        const std::string* text = arg ? std::get_if<std::string>(arg) : nullptr;
        out += fmt::sprintf(c.directive("-", false, 's'), text ? *text : std::string("(null)"));
        break;
      }
      default:  // an unknown conversion is copied as written
        out.append(format.substr(i, j - i + 1));
        break;
    }
    i = j;
  }
  return out;
}

}  // namespace kit

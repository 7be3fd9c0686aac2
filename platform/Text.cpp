#include "Text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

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

struct Field {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = -1;
  int precision = -1;
  char conv = 0;
};

std::string pad(std::string body, const Field& field, bool numeric) {
  if (field.width < 0 || static_cast<int>(body.size()) >= field.width) return body;
  std::size_t fill = static_cast<std::size_t>(field.width) - body.size();
  if (field.left) return body + std::string(fill, ' ');
  if (field.zero && numeric) {
    // Zeros go after the sign.
    std::size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    body.insert(at, fill, '0');
    return body;
  }
  return std::string(fill, ' ') + body;
}

std::string signOf(bool negative, const Field& field) {
  if (negative) return "-";
  if (field.plus) return "+";
  if (field.space) return " ";
  return "";
}

std::string formatFloat(double v, const Field& field) {
  const bool upper = field.conv == 'E' || field.conv == 'G' || field.conv == 'F';
  if (std::isnan(v)) return pad(signOf(std::signbit(v), field) + (upper ? "NAN" : "nan"), field, false);
  if (std::isinf(v)) return pad(signOf(v < 0, field) + (upper ? "INF" : "inf"), field, false);
  bool negative = std::signbit(v);
  double a = std::fabs(v);
  int precision = field.precision < 0 ? 6 : field.precision;
  // Room for the 309 digits of the largest double before the point, the precision's after it, and an exponent.
  std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
  char* const first = buf.data();
  char* const last = first + buf.size();
  std::to_chars_result r{};
  switch (field.conv) {
    case 'e': case 'E': r = std::to_chars(first, last, a, std::chars_format::scientific, precision); break;
    case 'g': case 'G': r = std::to_chars(first, last, a, std::chars_format::general, precision == 0 ? 1 : precision); break;
    default: r = std::to_chars(first, last, a, std::chars_format::fixed, precision); break;
  }
  std::string body(first, r.ptr);
  if (field.conv == 'e' || field.conv == 'E') {
    // printf writes at least two exponent digits ("1e+05"), to_chars as few as needed.
    auto e = body.find('e');
    if (e != std::string::npos && body.size() - e == 3) body.insert(e + 2, "0");
  }
  // The alternative form always has a point, before the exponent ("1.e+05").
  if (field.alt && precision == 0 && body.find('.') == std::string::npos) body.insert(std::min(body.find('e'), body.size()), ".");
  if (field.conv == 'E' || field.conv == 'G')
    for (char& c : body) c = static_cast<char>(c == 'e' ? 'E' : c);
  return pad(signOf(negative, field) + body, field, true);
}

// A double given for an integer conversion: its whole part, held to the range (NaN gives 0).
long long saturatingInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 0x1p63) return LLONG_MAX;
  if (d < -0x1p63) return LLONG_MIN;
  return static_cast<long long>(d);
}

std::string formatInt(long long v, const Field& field) {
  bool negative = v < 0;
  unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string body = std::to_string(a);
  if (field.precision == 0 && a == 0) body.clear();  // as printf: no digits at all for zero at precision 0
  if (field.precision >= 0 && static_cast<int>(body.size()) < field.precision)
    body.insert(0, static_cast<std::size_t>(field.precision) - body.size(), '0');
  Field s = field;
  if (field.precision >= 0) s.zero = false;
  return pad(signOf(negative, s) + body, s, true);
}

}  // namespace

std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : &*next++; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Field field;
    std::size_t j = i + 1;
    for (; j < format.size(); ++j) {
      char f = format[j];
      if (f == '-') field.left = true;
      else if (f == '+') field.plus = true;
      else if (f == ' ') field.space = true;
      else if (f == '0') field.zero = true;
      else if (f == '#') field.alt = true;
      else break;
    }
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      field.width = std::min((field.width < 0 ? 0 : field.width) * 10 + (format[j] - '0'), kMaxFieldWidth);
      ++j;
    }
    if (j < format.size() && format[j] == '.') {
      ++j;
      field.precision = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9')
        field.precision = std::min(field.precision * 10 + (format[j++] - '0'), kMaxFieldWidth);
    }
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'q' || format[j] == 'z')) ++j;
    if (j >= format.size()) {  // a lone '%' at the end stays as it is
      out.append(format.substr(i));
      break;
    }
    field.conv = format[j];
    const FormatArg* arg = nullptr;
    switch (field.conv) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        arg = take();
        double v = 0;
        if (arg) {
          if (auto d = std::get_if<double>(arg)) v = *d;
          else if (auto n = std::get_if<long long>(arg)) v = static_cast<double>(*n);
        }
        out += formatFloat(v, field);
        break;
      }
      case 'd': case 'i': case 'u': {
        arg = take();
        long long v = 0;
        if (arg) {
          if (auto n = std::get_if<long long>(arg)) v = *n;
          else if (auto d = std::get_if<double>(arg)) v = saturatingInteger(*d);
        }
        out += formatInt(v, field);
        break;
      }
      case '@': case 's': {
        arg = take();
        const std::string* s = arg ? std::get_if<std::string>(arg) : nullptr;
        out += pad(s ? *s : std::string("(null)"), field, false);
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

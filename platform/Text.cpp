#include "Text.h"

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
  if (ec == std::errc::result_out_of_range) value = HUGE_VALF;
  else if (ec != std::errc()) return 0.0f;
  (void)ptr;
  return negative ? -value : value;
}

namespace {

struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = -1;
  int precision = -1;
  char conv = 0;
};

std::string pad(std::string body, const Spec& spec, bool numeric) {
  if (spec.width < 0 || static_cast<int>(body.size()) >= spec.width) return body;
  std::size_t fill = static_cast<std::size_t>(spec.width) - body.size();
  if (spec.left) return body + std::string(fill, ' ');
  if (spec.zero && numeric) {
    // Zeros go after the sign.
    std::size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    body.insert(at, fill, '0');
    return body;
  }
  return std::string(fill, ' ') + body;
}

std::string signOf(bool negative, const Spec& spec) {
  if (negative) return "-";
  if (spec.plus) return "+";
  if (spec.space) return " ";
  return "";
}

std::string formatFloat(double v, const Spec& spec) {
  if (std::isnan(v)) return pad(signOf(std::signbit(v), spec) + "nan", spec, false);
  if (std::isinf(v)) return pad(signOf(v < 0, spec) + "inf", spec, false);
  bool negative = std::signbit(v);
  double a = std::fabs(v);
  int precision = spec.precision < 0 ? 6 : spec.precision;
  char buf[512];
  std::to_chars_result r{};
  switch (spec.conv) {
    case 'e': case 'E': r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision); break;
    case 'g': case 'G': r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::general, precision == 0 ? 1 : precision); break;
    default: r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, precision); break;
  }
  std::string body(buf, r.ptr);
  if (spec.conv == 'e' || spec.conv == 'E') {
    // printf writes at least two exponent digits ("1e+05"), to_chars as few as needed.
    auto e = body.find('e');
    if (e != std::string::npos && body.size() - e == 3) body.insert(e + 2, "0");
  }
  if (spec.alt && precision == 0 && body.find('.') == std::string::npos) body += '.';
  if (spec.conv == 'E' || spec.conv == 'G')
    for (char& c : body) c = static_cast<char>(c == 'e' ? 'E' : c);
  return pad(signOf(negative, spec) + body, spec, true);
}

std::string formatInt(long long v, const Spec& spec) {
  bool negative = v < 0;
  unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string body = std::to_string(a);
  if (spec.precision >= 0 && static_cast<int>(body.size()) < spec.precision)
    body.insert(0, static_cast<std::size_t>(spec.precision) - body.size(), '0');
  Spec s = spec;
  if (spec.precision >= 0) s.zero = false;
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
    Spec spec;
    std::size_t j = i + 1;
    for (; j < format.size(); ++j) {
      char f = format[j];
      if (f == '-') spec.left = true;
      else if (f == '+') spec.plus = true;
      else if (f == ' ') spec.space = true;
      else if (f == '0') spec.zero = true;
      else if (f == '#') spec.alt = true;
      else break;
    }
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (format[j] - '0');
      ++j;
    }
    if (j < format.size() && format[j] == '.') {
      ++j;
      spec.precision = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') spec.precision = spec.precision * 10 + (format[j++] - '0');
    }
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'q' || format[j] == 'z')) ++j;
    if (j >= format.size()) {  // a lone '%' at the end stays as it is
      out.append(format.substr(i));
      break;
    }
    spec.conv = format[j];
    const FormatArg* arg = nullptr;
    switch (spec.conv) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        arg = take();
        double v = 0;
        if (arg) {
          if (auto d = std::get_if<double>(arg)) v = *d;
          else if (auto n = std::get_if<long long>(arg)) v = static_cast<double>(*n);
        }
        out += formatFloat(v, spec);
        break;
      }
      case 'd': case 'i': case 'u': {
        arg = take();
        long long v = 0;
        if (arg) {
          if (auto n = std::get_if<long long>(arg)) v = *n;
          else if (auto d = std::get_if<double>(arg)) v = static_cast<long long>(*d);
        }
        out += formatInt(v, spec);
        break;
      }
      case '@': case 's': {
        arg = take();
        const std::string* s = arg ? std::get_if<std::string>(arg) : nullptr;
        out += pad(s ? *s : std::string("(null)"), spec, false);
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

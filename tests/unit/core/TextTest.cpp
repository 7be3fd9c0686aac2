// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "platform/core/Text.h"

namespace {

// Checks how text is read as numbers and how values are put into printf-style formats. Each table
// row holds an input and the exact result, and one loop runs the whole table through the function
// under test, so a new case needs just a new row. Long decimals are compared with what snprintf
// writes at run time, the short ones with text spelled out here.
struct NumberCase {
  const char* text;
  int asInt;
  float asFloat;
};

TEST(TextNumbers, LeadingNumberOrZero) {
  // Parsing skips leading blanks, takes one sign and stops at the first character that cannot
  // continue the number: "1e3" is 1 as an integer but 1000 as a float. Integers out of range stop
  // at INT_MAX or INT_MIN.
  const NumberCase cases[] = {
      {"", 0, 0},           {"00", 0, 0},         {"09", 9, 9},           {"59", 59, 59},
      {" 9", 9, 9},         {"\t 42abc", 42, 42}, {"-1", -1, -1},         {"+7", 7, 7},
      {"12.75", 12, 12.75f}, {".5", 0, 0.5f},     {"abc", 0, 0},          {"- 3", 0, 0},
      {"1e3", 1, 1000},     {"10 sec", 10, 10},   {"2:00 Hours", 2, 2},   {"inf", 0, 0},
      {"nan", 0, 0},        {"0x1A", 0, 0},       {"99999999999", INT_MAX, 99999999999.0f},
      {"-99999999999", INT_MIN, -99999999999.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::intValue(c.text), c.asInt) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(kit::floatValue(c.text), c.asFloat) << '"' << c.text << '"';
  }
}

struct FormatCase {
  const char* format;
  double value;
  const char* expected;
};

TEST(TextFormat, FloatFormatsAsThePlatformPrints) {
  // Exact halves round to the even digit: 0.5 gives 00, 1.5 gives 02, and 2.25 with one decimal
  // gives 2.2.
  const FormatCase cases[] = {
      {"%02.f", 1, "01"},     {"%02.f", 9, "09"},       {"%02.f", 10, "10"},     {"%02.f", 100, "100"},
      {"%02.f", 0, "00"},     {"%2.f", 9, " 9"},        {"%2.f", 10, "10"},      {"%2.f", -1, "-1"},
      {"%2.f", 60, "60"},     {"%2.f", 59.5, "60"},     {"%02.f", 0.5, "00"},    {"%02.f", 1.5, "02"},
      {"%f Sec", 10, "10.000000 Sec"}, {"%f Sec", 7200, "7200.000000 Sec"}, {"%.2f", 3.14159, "3.14"},
      {"%-5.1f|", 2.25, "2.2  |"}, {"%+.0f", 3, "+3"}, {"%e", 100000, "1.000000e+05"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::stringWithFormat(c.format, {c.value}), c.expected) << c.format << " " << c.value;
}

// Every decimal asked for is written, also past the 767 significant digits of a double's exact value,
// and the field is widened after them.
TEST(TextFormat, LongFixedDecimalsAreAllWritten) {
  for (const char* format : {"%.800f", "%1200.800f", "%-1200.800f|", "%+01200.800f", "% .900f"}) {
    // The longest result is a sign, 301 digits, the point and 900 decimals: 1203 characters, which
    // fit with their terminator.
    char expected[2048];
    std::snprintf(expected, sizeof expected, format, -1e300);
    EXPECT_EQ(kit::stringWithFormat(format, {-1e300}), expected) << format;
    std::snprintf(expected, sizeof expected, format, 1e300);
    EXPECT_EQ(kit::stringWithFormat(format, {1e300}), expected) << format;
  }
}

TEST(TextFormat, TextIntegersAndPercent) {
  EXPECT_EQ(kit::stringWithFormat("%@/ring.m4r", {std::string("/res")}), "/res/ring.m4r");
  EXPECT_EQ(kit::stringWithFormat("%@ %@", {std::string("Ada"), std::string("Lovelace")}), "Ada Lovelace");
  EXPECT_EQ(kit::stringWithFormat("%@ %@", {std::string("Ada")}), "Ada (null)");
  EXPECT_EQ(kit::stringWithFormat("%d%%", {42LL}), "42%");
  // The width of 5 counts the minus sign, and the zeros go after it.
  EXPECT_EQ(kit::stringWithFormat("%05d", {-42LL}), "-0042");
  EXPECT_EQ(kit::stringWithFormat("100%", {}), "100%");
  EXPECT_EQ(kit::stringWithFormat("%q", {}), "%q");
}

}  // namespace

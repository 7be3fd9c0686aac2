// SPDX-License-Identifier: GPL-3.0-or-later
// Where a typed number comes from: what counts as a number, the phone's region and language from the
// locale, the offline geocoder through the module, and a module that is not there.
#include "platform/people/NumberOrigin.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberOrigin, WhatIsWrittenAsAPhoneNumber) {
  struct Case {
    const char* text;
    bool number;
  };
  const Case cases[] = {
      {"+49 30 1234567", true}, {"030/123 45-67", true}, {"(650) 253-0000", true}, {"112", true},
      {"12", false},            {"Anna", false},         {"+49 30 1234567 Anna", false}, {"   ", false},
      {"", false},              {"0800 FLOWERS", false}, {"+٤٩ ٣٠", false},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::looksLikePhoneNumber(c.text), c.number) << c.text;
}

TEST(NumberOrigin, ThePhonesRegionAndLanguageFromTheLocale) {
  struct Case {
    const char* locale;
    const char* region;
    const char* language;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "DE", "de"}, {"en_GB", "GB", "en"}, {"pt_BR.utf8@euro", "BR", "pt"}, {"fil_PH.UTF-8", "PH", "fil"},
      {"C", "ZZ", "en"},           {"POSIX", "ZZ", "en"}, {"", "ZZ", "en"},               {"fr", "ZZ", "fr"},
      {"xx_123", "ZZ", "xx"},
  };
  for (const Case& c : cases) {
    const kit::PhoneLocale l = kit::phoneLocale(c.locale);
    EXPECT_EQ(l.region, c.region) << c.locale;
    EXPECT_EQ(l.language, c.language) << c.locale;
  }
}

TEST(NumberOrigin, TheGeocoderPlacesANumberAsThePhonesLocaleNamesIt) {
  if (!std::filesystem::exists(kit::numbersModulePath())) GTEST_SKIP() << "built without libphonenumber";
  struct Case {
    const char* number;
    kit::PhoneLocale locale;
    const char* origin;
  };
  const Case cases[] = {
      {"+49 30 1234567", {"DE", "de"}, "Berlin"},
      {"+49 30 1234567", {"ZZ", "en"}, "Berlin"},
      {"030 1234567", {"DE", "de"}, "Berlin"},           // a national number on a phone of its country
      {"030 1234567", {"ZZ", "en"}, ""},                 // without a region it is none
      {"+44 20 7946 0958", {"GB", "en"}, "London"},
      {"+49 151 12345678", {"DE", "de"}, "Deutschland"},  // a mobile number: its country
      {"+49 151 12345678", {"US", "en"}, "Germany"},
      {"+1 650 253 0000", {"US", "en"}, "Mountain View, CA"},
      {"12", {"DE", "de"}, ""},
  };
  for (const Case& c : cases) {
    const auto origin = kit::numberOrigin(c.number, c.locale);
    ASSERT_TRUE(origin) << c.number << ": " << origin.error().message;
    EXPECT_EQ(*origin, c.origin) << c.number << " on a phone of " << c.locale.region;
  }
}

TEST(NumberOrigin, AModuleThatIsNotThereIsAnErrorThatNamesIt) {
  const auto origin = kit::numberOrigin("+49 30 1234567", {"DE", "de"}, "/nonexistent/pellimore_numbers.so");
  ASSERT_FALSE(origin);
  EXPECT_NE(origin.error().message.find("/nonexistent/pellimore_numbers.so"), std::string::npos) << origin.error().message;
}

}  // namespace

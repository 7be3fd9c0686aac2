// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace {

// Gives the tests a result that holds either a move-only value or an error, so one helper serves
// both sides. The tests then check that asking for the side a result does not hold throws, and
// that an error's text is built from just the parts it has.
kit::Result<std::unique_ptr<int>> made(bool good) {
  if (!good) return kit::fail(kit::Error{"is not a regular file", "song.m4r", 0, 0});
  return std::make_unique<int>(7);
}

TEST(Result, WrongSideAccessThrowsInsteadOfReadingGarbage) {
  auto bad = made(false);
  ASSERT_FALSE(bad);
  // Caught by hand rather than with EXPECT_THROW because the exception's contents matter: it
  // carries the error itself, and its text leaves out the line and column, which are 0 here.
  try {
    (void)bad.value();
    ADD_FAILURE() << "value() of a failure returned";
  } catch (const kit::BadResultAccess& e) {
    EXPECT_EQ(e.error(), bad.error());
    EXPECT_STREQ(e.what(), "song.m4r: is not a regular file");
  }
  EXPECT_THROW((void)*bad, kit::BadResultAccess);
  EXPECT_THROW((void)bad->get(), kit::BadResultAccess);

  auto good = made(true);
  ASSERT_TRUE(good.has_value());
  // The first star reaches the unique_ptr in the result, the second the int it owns.
  EXPECT_EQ(**good, 7);
  EXPECT_THROW((void)good.error(), std::logic_error);
  const std::unique_ptr<int> taken = std::move(good).value();  // a move-only value leaves the result
  EXPECT_EQ(*taken, 7);

  const kit::Result<void> done;
  EXPECT_NO_THROW(done.value());
  EXPECT_THROW((void)done.error(), std::logic_error);
  // A result without a value still has to be asked: value() returns nothing on success but throws
  // on failure.
  const kit::Result<void> refused = kit::fail("it is a folder");
  EXPECT_THROW(refused.value(), kit::BadResultAccess);
  EXPECT_EQ(refused.error().message, "it is a folder");
}

// The hosts print describe() for a file that cannot be loaded: its shape is what the user reads.
TEST(Result, DescribeNamesTheFileAndPlaceThereAre) {
  const struct {
    kit::Error error;
    const char* text;
  } cases[] = {
      {kit::Error("no <screen> element", "ViewController.xml", 3, 5), "ViewController.xml:3:5: no <screen> element"},
      {kit::Error("cannot read it", "ViewController.xml"), "ViewController.xml: cannot read it"},
      {kit::Error("the sound decoder failed"), "the sound decoder failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.describe(), c.text);
  EXPECT_EQ(kit::Result<int>(kit::fail("gone")).value_or(3), 3);
}

}  // namespace

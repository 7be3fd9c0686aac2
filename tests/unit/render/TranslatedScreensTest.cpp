// SPDX-License-Identifier: GPL-3.0-or-later
// The screens in every language the catalogue has: the call screens (both incoming styles and the call
// in progress) and the screens before them are drawn in the language asked for, every text of ours fits
// its box (none cut short with an ellipsis, none taller than its box), and the caller's name is drawn as
// it was typed. A German snapshot of each call screen is
// written beside the test for a person to look at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Translation.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"
#include "tests/unit/app/HostFixture.h"

namespace {

struct Screen {
  const char* name;
  const char* script;  // from launch to the screen
};


const std::vector<Screen>& screens() {
  static const std::vector<Screen> kScreens = {
      {"main", "launch\n"},
      {"caller", "launch\ntap incomingButton\n"},
      {"setup", "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\n"},
      {"setup-slide", "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\nselect CHOOSE 1\n"},
      {"on-its-way", "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\nselect pickerView 0\ntap startButton\n"},
      {"incoming-buttons", "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\nselect pickerView 0\ntap startButton\nwait 5\n"},
      {"incoming-slide",
       "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\nselect CHOOSE 1\nselect pickerView 0\ntap startButton\nwait 5\n"},
      {"in-call", "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\nselect pickerView 0\ntap startButton\nwait 5\ntap ANSWER\nwait 3\n"},
      {"waiting", "launch\ntap incomingButton\ntype Text Anna\ntap nextButton\nselect pickerView 0\ntap startButton\nwait 5\ntap ANSWER\n"
                  "wait 3\ntap endButton\n"},
  };
  return kScreens;
}

struct Drawn {
  std::set<std::string> texts, clipped;
};

// Draws the host's screen at 2x with a cache that records the texts; writes it as PNG when `png` is given.
Drawn draw(headless::HeadlessHost& host, const std::filesystem::path& png = {}) {
  render::RenderCache cache;
  cache.recordTexts(true);
  render::Scene scene = host.scene();
  scene.cache = &cache;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
  cairo_t* cr = cairo_create(surface);
  render::draw(cr, scene, 2);
  cairo_destroy(cr);
  if (!png.empty()) cairo_surface_write_to_png(surface, png.c_str());
  cairo_surface_destroy(surface);
  return {cache.drawnTexts(), cache.clippedTexts()};
}

class TranslatedScreens : public testing::TestWithParam<std::string> {
 protected:
  void TearDown() override { kit::useLanguage(""); }
};

TEST_P(TranslatedScreens, EveryTextFitsAndIsInTheLanguage) {
  const std::string language = GetParam();
  for (const auto& screen : screens()) {
    kit::useLanguage(language);
    testing_support::HostFixture fixture;
    ASSERT_EQ(fixture.run(screen.script), 0) << screen.name << ": " << fixture.errors();
    const std::filesystem::path png = language == "de" && (std::string(screen.name).starts_with("incoming") || std::string(screen.name) == "in-call")
                                          ? std::filesystem::current_path() / ("screen-de-" + std::string(screen.name) + ".png")
                                          : std::filesystem::path();
    const Drawn drawn = draw(fixture.host(), png);
    EXPECT_TRUE(drawn.clipped.empty()) << language << ", " << screen.name << ": cut short: "
                                       << testing::PrintToString(drawn.clipped);
    // What the catalogue translates is drawn translated, never in English (unless the words are the same).
    for (const auto& text : drawn.texts) {
      if (language.empty()) break;
      EXPECT_TRUE(text == kit::translated(text)) << text;  // drawn as shown: nothing left to translate
    }
    if (std::string(screen.name) == "incoming-slide") {
      const std::string slide = kit::translated("slide to answer");
      if (!language.empty()) {
        EXPECT_NE(slide, "slide to answer") << language;
      }
      EXPECT_TRUE(drawn.texts.contains(slide)) << language << ": " << testing::PrintToString(drawn.texts);
    }
    if (std::string(screen.name) == "in-call") {
      for (const char* word : {"mute", "keypad", "speaker"}) {
        const std::string shown = kit::translated(word);
        EXPECT_TRUE(drawn.texts.contains(shown)) << language << ": " << word << " as " << shown << " in "
                                                 << testing::PrintToString(drawn.texts);
      }
    }
    // A text composed with a value (the waiting panel's "Rings at 14:32") is drawn in the language too.
    if (!language.empty() && std::string(screen.name) == "on-its-way") {
      for (const auto& text : drawn.texts) EXPECT_FALSE(text.starts_with("Rings at ")) << language << ": " << text;
    }
    // The caller's name is drawn as it was typed, in every language.
    if (std::string(screen.name).find("incoming") == 0) {
      EXPECT_TRUE(drawn.texts.contains("Anna")) << language << ": " << testing::PrintToString(drawn.texts);
    }
  }
}

// Texts composed of our words and a value are translated around the value: the catalogue holds each as a
// pattern, and a text that fits none is shown as it is.
TEST(ComposedTexts, AreTranslatedAroundTheirValues) {
  const struct {
    const char* language;
    const char* shown;
    const char* drawn;
  } cases[] = {
      {"de", "Rings at 14:32", "Klingelt um 14:32"},
      {"de", "The call from Anna due at 09:05 did not ring: the app was closed.",
       "Der Anruf von Anna, fällig um 09:05, hat nicht geklingelt: Die App war geschlossen."},
      {"de", "2 calls did not ring while the app was closed: Anna at 14:32, Ben, Jr. at 15:00.",
       "2 Anrufe haben nicht geklingelt, während die App geschlossen war: Anna um 14:32, Ben, Jr. um 15:00."},
      {"fr", "Rings at 2:32 PM", "Sonne à 2:32 PM"},
      {"de", "Look for Pellimore in your software centre, or visit https://example.org.",
       "Suche Pellimore in deinem Software-Center oder besuche https://example.org."},
      {"de", "Rings at ", "Rings at "},                // no value: fits no pattern
      {"de", "Anna at home", "Anna at home"},          // the list item's pattern stands only in the list
      {"", "Rings at 14:32", "Rings at 14:32"},        // English
  };
  for (const auto& c : cases) {
    kit::useLanguage(c.language);
    EXPECT_EQ(kit::translated(c.shown), c.drawn) << c.language << ": " << c.shown;
  }
  kit::useLanguage("");
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedScreens, testing::Values("", "de", "fr", "es", "it", "pt_BR", "nl"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.empty() ? std::string("English") : info.param;
                         });

}  // namespace

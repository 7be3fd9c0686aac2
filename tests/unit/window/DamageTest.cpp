// SPDX-License-Identifier: GPL-3.0-or-later
// Views say which part of the screen they changed, and a frame is drawn again only there: a spinner's step
// or a label's new text redraws that view's rectangle, nothing else. Drawn that way, over the last frame,
// a frame has exactly the pixels a whole redraw gives, whatever lies over or under the change. SDL's dummy
// video driver stands in for a display.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "host/window/FramePacing.h"
#include "host/window/SdlScreen.h"
#include "host/window/WindowObserver.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/TextField.h"
#include "render/RenderCache.h"
#include "render/TreePicture.h"
#include "tests/support/Results.h"

namespace {

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    auto opened = window::SdlScreen::open(window::ScreenOptions{2, false, {}});
    ASSERT_TRUE(opened) << testsupport::reasonOf(opened);
    screen = std::move(*opened);
    dir = std::filesystem::temp_directory_path() / ("pellimore-damage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    kit::PlatformConfig paths;
    paths.resources = PELLIMORE_RESOURCE_DIR;
    paths.defaults = dir / "defaults.sqlite3";
    paths.contacts = dir / "contacts.vcf";
    paths.photos = dir / "photos";
    platform = std::make_unique<kit::Platform>(paths, clock, observer, audio, urls);
    app = std::make_unique<AppDelegate>();
    app->application_didFinishLaunchingWithOptions();
    platform->alerts().clear();  // the welcome prompts
  }
  void TearDown() override {
    app.reset();
    platform.reset();
    screen.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ::unsetenv("SDL_VIDEODRIVER");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  ViewController& vc() { return *app->viewController(); }

  render::Scene scene(double time) {
    render::Scene s;
    s.root = app->window();
    s.topLayer = platform->topLayer().view();
    s.cache = &cache;
    s.time = time;
    return s;
  }

  // Draws the whole screen at `time`, forgetting what changed before.
  void drawWhole(double time) {
    observer.takeChanged();
    screen->invalidate();
    const auto presented = screen->present(scene(time), {});
    ASSERT_TRUE(presented) << testsupport::reasonOf(presented);
  }

  // Draws at `time` only what changed since the last frame (plus `more`), as the window host does; false
  // when the change asked for the whole screen.
  bool drawDamage(double time, std::vector<kit::Rect> more = {}) {
    kit::Damage damage = observer.takeDamage();
    for (const kit::Rect& r : more) damage.add(r);
    const auto presented = screen->present(scene(time), {}, damage);
    EXPECT_TRUE(presented) << testsupport::reasonOf(presented);
    return !damage.isWholeScreen();
  }

  // Where the views that change by themselves (the spinners, a caret) are.
  [[nodiscard]] std::vector<kit::Rect> changingOnTheirOwn(double time) const {
    return kit::changesOnTheirOwn(*app->window().node(), time).areas;
  }

  // The screen at `time`, drawn view by view into an image with nothing kept from earlier frames.
  [[nodiscard]] static std::vector<unsigned char> drawnAfresh(render::Scene s) {
    s.cache = nullptr;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 960);
    cairo_t* cr = cairo_create(image);
    render::draw(cr, s, 2);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    const auto* data = cairo_image_surface_get_data(image);
    std::vector<unsigned char> out(data, data + static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(image)) * 960);
    cairo_surface_destroy(image);
    return out;
  }

  [[nodiscard]] std::vector<unsigned char> pixels() const {
    cairo_surface_t* f = screen->frame();
    cairo_surface_flush(f);
    const auto* data = cairo_image_surface_get_data(f);
    return {data, data + static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(f)) * cairo_image_surface_get_height(f)};
  }

  // The device pixels of the 2x frame that `points` covers, as an SDL rectangle.
  static SDL_Rect atTwice(const kit::Rect& points) {
    const window::PixelRect r = window::pixelsCovering(points, 2, 640, 960);
    return {r.x, r.y, r.width, r.height};
  }

  std::unique_ptr<window::SdlScreen> screen;
  std::filesystem::path dir;
  kit::VirtualClock clock;
  window::WindowObserver observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  std::unique_ptr<kit::Platform> platform;
  std::unique_ptr<AppDelegate> app;
  render::RenderCache cache;
};

bool within(const SDL_Rect& inner, const SDL_Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

TEST_F(DamageTest, ASpinnerStepRedrawsOnlyTheSpinner) {
  vc().Start();  // the waiting panel, its indicator spinning
  drawWhole(1.0);
  const auto spinners = changingOnTheirOwn(1.0);
  ASSERT_EQ(spinners.size(), 1u);
  EXPECT_EQ(spinners[0], vc().ui.alertUser.damageRect());

  // One step later (12 a second) only the spinner's spokes change.
  const long drawn = screen->framesDrawn();
  drawDamage(1.0 + 1.0 / 12, spinners);
  EXPECT_EQ(screen->framesDrawn(), drawn + 1);
  const SDL_Rect changed = screen->lastDamage();
  EXPECT_GT(changed.w, 0);
  EXPECT_TRUE(within(changed, atTwice(spinners[0])))
      << "changed " << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h;
}

TEST_F(DamageTest, ALabelChangeDamagesOnlyItsRectangle) {
  vc().Start();
  drawWhole(0);
  // A label in view on the waiting panel: one rectangle, the label's own.
  kit::Label shown;
  for (kit::Label l : {vc().ui.AlertUser, vc().ui.TIME, vc().ui.Name, vc().ui.Exit, vc().ui.LABELSL})
    if (l.isVisible() && l.isDescendantOf(app->window())) shown = l;
  ASSERT_TRUE(shown) << "some label shows on the waiting panel";
  observer.takeChanged();
  shown.setText(shown.text() + " and more");
  const kit::Damage labelDamage = observer.takeDamage();
  ASSERT_FALSE(labelDamage.isWholeScreen());
  ASSERT_EQ(labelDamage.rects().size(), 1u);
  EXPECT_EQ(labelDamage.rects()[0], shown.damageRect());
  const auto presented = screen->present(scene(0), {}, labelDamage);
  ASSERT_TRUE(presented) << testsupport::reasonOf(presented);
  EXPECT_TRUE(within(screen->lastDamage(), atTwice(shown.damageRect())));
}

// A change on the screen, and how it is drawn.
struct Change {
  const char* what;
  std::function<void(ViewController&)> before;  // brings the screen up, drawn whole
  std::function<void(ViewController&, kit::Platform&)> change;
  double time = 0;  // when the damaged frame is drawn
  bool whole = false;  // the change redraws the whole screen
  // What a step of time redraws besides (the host adds the spinners and the caret being edited).
  std::function<std::vector<kit::Rect>(ViewController&)> steps = {};
};

// Changes a person makes or sees, each from a screen drawn whole.
std::vector<Change> changes() {
  return {
      {"a label's text on the main screen", [](ViewController&) {},
       [](ViewController& vc, kit::Platform&) { vc.ui.TIME.setText("12:34"); }},
      {"the name typed on the setup panel", [](ViewController& vc) { vc.Menu(); },
       [](ViewController& vc, kit::Platform&) { vc.ui.Text.setText("Mum"); }},
      {"the next panel slid over the last", [](ViewController& vc) {
         vc.Menu();
         vc.ui.Text.setText("Mum");
       },
       // A panel the size of the screen damages the whole of it.
       [](ViewController& vc, kit::Platform&) { vc.Next1(nullptr); }, 0, true},
      {"a spinner's step under a translucent panel", [](ViewController& vc) { vc.Start(); },
       [](ViewController&, kit::Platform&) {}, 1.0 / 12 * 5},
      {"the delay wheel turned to another row", [](ViewController& vc) {
         vc.Menu();
         vc.ui.Text.setText("Mum");
         vc.Next1(nullptr);
       },
       [](ViewController& vc, kit::Platform&) { vc.ui.pickerView.selectRow(4, 0, false); }},
      {"the caret blinking in the name field", [](ViewController& vc) {
         vc.Menu();
         kit::TextField field = vc.ui.Text;
         field.setText("Mum");
         field.beginEditing();
       },
       [](ViewController&, kit::Platform&) {}, 1 / kit::TextFieldNode::kCaretChangesPerSecond, false,
       [](ViewController& vc) { return std::vector<kit::Rect>{kit::View(vc.ui.Text).damageRect()}; }},
      {"a view hidden and its neighbour moved", [](ViewController& vc) { vc.Start(); },
       [](ViewController& vc, kit::Platform&) {
         vc.ui.alertUser.setHidden(true);
         kit::View exit = vc.ui.Exit;
         exit.setFrame(kit::makeRect(exit.frame().minX() + 13, exit.frame().minY() + 7, exit.frame().size.width,
                                     exit.frame().size.height));
       }},
      {"the incoming call over the waiting panel", [](ViewController& vc) { vc.Start(); },
       [](ViewController& vc, kit::Platform&) { vc.Now(); }, 0, true},
      {"a button held down on the incoming call", [](ViewController& vc) {
         vc.Start();
         vc.Now();
       },
       [](ViewController& vc, kit::Platform&) { vc.ui.ANSWER.setHighlighted(true); }},
      {"an alert over the main screen", [](ViewController&) {},
       [](ViewController&, kit::Platform&) {
         kit::AlertView::initWithTitle("Reminder", "Your call is due", nullptr, "OK").show();
       },
       0, true},
  };
}

TEST_F(DamageTest, DrawingOnlyTheDamageGivesTheWholeRedrawsPixels) {
  for (const auto& c : changes()) {
    SCOPED_TRACE(c.what);
    c.before(vc());
    drawWhole(0);
    c.change(vc(), *platform);
    std::vector<kit::Rect> steps;
    if (c.time > 0) steps = changingOnTheirOwn(c.time);
    if (c.steps)
      for (const kit::Rect& r : c.steps(vc())) steps.push_back(r);
    EXPECT_EQ(drawDamage(c.time, steps), !c.whole) << "drawn only in part";
    const std::vector<unsigned char> damaged = pixels();
    drawWhole(c.time);
    EXPECT_TRUE(damaged == pixels()) << "drawn only where it changed, the frame differs from a whole redraw";
    platform->alerts().clear();
    vc().ui.Text.endEditing();
  }
}

// A whole frame of a screen none of whose views changed is a copy of the picture kept of it. Whatever
// changed since, in its views or only with time (a spinner, a caret), or under a finger, the frame has
// the pixels of the screen drawn afresh.
TEST_F(DamageTest, AWholeFrameFromTheKeptPictureHasTheFreshPixels) {
  ASSERT_NE(cache.treePicture(), nullptr) << "a host's cache keeps a picture of the tree";
  for (const auto& c : changes()) {
    SCOPED_TRACE(c.what);
    c.before(vc());
    drawWhole(0);
    drawWhole(0);  // drawn whole a second time, unchanged: the picture is painted
    c.change(vc(), *platform);
    for (const char* frame : {"the first whole frame after the change", "the next one"}) {
      drawWhole(c.time);
      EXPECT_TRUE(pixels() == drawnAfresh(scene(c.time))) << frame << " differs from the screen drawn afresh";
    }
    platform->alerts().clear();
    vc().ui.Text.endEditing();
  }

  vc().Menu();
  drawWhole(0);
  const std::uint64_t first = cache.treePicture()->paints();
  drawWhole(0);
  const std::uint64_t painted = cache.treePicture()->paints();
  EXPECT_EQ(painted, first + 1) << "a screen drawn whole once is drawn straight, the second time into the picture";
  drawWhole(0);
  kit::AlertView::initWithTitle("Reminder", "Your call is due", nullptr, "OK").show();
  drawWhole(0);
  EXPECT_EQ(cache.treePicture()->paints(), painted) << "nothing changed, under the alert neither: the picture served";
  EXPECT_TRUE(pixels() == drawnAfresh(scene(0)));
  platform->alerts().clear();

  // A finger on a button draws it pressed, though the button itself did not change: the setup panel's
  // "Change", a rounded rectangle that darkens.
  vc().Menu();
  vc().ui.Text.setText("Mum");
  vc().Next1(nullptr);
  drawWhole(0);
  drawWhole(0);
  const std::vector<unsigned char> unpressed = pixels();
  kit::Button change = kit::View(app->window()).hitTest({260, 216}).as<kit::Button>();
  ASSERT_TRUE(change) << "a button lies there";
  change.setHighlighted(true);
  drawWhole(0);
  EXPECT_TRUE(pixels() == drawnAfresh(scene(0)));
  EXPECT_FALSE(pixels() == unpressed) << "the button shows pressed";
  change.setHighlighted(false);
  for (int i = 0; i < 2; ++i) {
    drawWhole(0);
    EXPECT_TRUE(pixels() == drawnAfresh(scene(0))) << "the finger lifted, the button is drawn as it is";
  }

  // A finger turning the delay wheel: drawn turned, though the wheel's row did not change.
  auto& wheel = *vc().ui.pickerView.node();
  const kit::Rect band = kit::View(vc().ui.pickerView).frameInRoot();
  const kit::Point onWheel = band.center();
  ASSERT_TRUE(wheel.touchBegan(kit::Touch{onWheel, {band.size.width / 2, band.size.height / 2}, onWheel, 0}));
  wheel.touchMoved(kit::Touch{{onWheel.x, onWheel.y - 51}, {}, onWheel, 0.1, true, true});
  drawWhole(0);
  EXPECT_TRUE(pixels() == drawnAfresh(scene(0)));
  EXPECT_FALSE(pixels() == unpressed) << "the wheel shows turned";
  wheel.touchCancelled(0.2);
}

TEST_F(DamageTest, AViewThatShowsNowhereAsksForNothing) {
  vc().Start();
  kit::Label label;
  for (kit::Label l : {vc().ui.AlertUser, vc().ui.TIME, vc().ui.Name, vc().ui.Exit, vc().ui.LABELSL})
    if (l.isVisible() && l.isDescendantOf(app->window())) label = l;
  ASSERT_TRUE(label) << "some label shows on the waiting panel";
  observer.takeChanged();
  label.setHidden(true);
  EXPECT_TRUE(observer.changed()) << "hiding it changes the screen";
  observer.takeChanged();
  label.setText("behind the curtain");
  EXPECT_FALSE(observer.changed()) << "a hidden label's text shows nowhere";

  kit::Label loose = kit::Label::make(kit::makeRect(0, 0, 50, 20));
  kit::View panel = kit::View::make(kit::kScreenBounds);
  panel.addSubview(loose);
  loose.setText("on a panel not shown yet");
  EXPECT_FALSE(observer.changed());
  vc().view().addSubview(panel);
  EXPECT_TRUE(observer.takeDamage().isWholeScreen()) << "adding the panel draws it where it lies: everywhere";
  const kit::Label onIt = kit::Label::make(kit::makeRect(10, 10, 50, 20));
  panel.addSubview(onIt);
  const kit::Damage damage = observer.takeDamage();
  ASSERT_EQ(damage.rects().size(), 1u) << "a label added to it draws where it lies";
  EXPECT_EQ(damage.rects()[0], onIt.damageRect());

  // The window itself, holding the root view, is on the screen.
  kit::View(app->window()).setBackgroundColor(kit::Color::white());
  EXPECT_TRUE(observer.takeDamage().isWholeScreen());
}

}  // namespace

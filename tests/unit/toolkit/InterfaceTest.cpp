// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/toolkit/Interface.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Platform.h"

namespace {

// The tests parse interface XML held in strings and look at the result from two sides: the fixture
// members that the outlets filled, and the returned object searched by id, by action or through
// its panels. bindings() supplies the names a file may use, each tied to a member, so a name
// outside it is an error. The good files check text, frames, nesting, actions and stretching; a
// table of bad ones checks the position and message of the error.
struct InterfaceFixture : ::testing::Test {
  kit::VirtualClock clock;
  kit::Observer observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  // Declared after the four objects it is given, so it is built after them and destroyed before
  // them.
  kit::Platform platform{kit::PlatformConfig{}, clock, observer, audio, urls};
  kit::Label title;
  kit::View panel;
  int started = 0;

  // The callbacks capture this, so the result must not outlive the fixture.
  kit::InterfaceBindings bindings() {
    kit::InterfaceBindings b;
    // Returns whether the outlet accepted the view. as<kit::Label>() gives an empty handle for
    // another kind, so a button here answers false, which the parser reports as "cannot hold a
    // <button>".
    b.outlets["title"] = [this](const kit::View& v) { title = v.as<kit::Label>(); return static_cast<bool>(title); };
    b.outlets["Menu"] = [this](const kit::View& v) { panel = v; return true; };
    b.actions["Start"] = [this](kit::Control*) { ++started; };
    return b;
  }
};

// Fills both outlets; leaving either out is itself an error, as the "unfilled outlet" case shows.
constexpr const char* kGood = R"(<interface>
  <screen background="#000000">
    <button id="go" frame="0 0 100 40" action="Start"/>
  </screen>
  <panel outlet="Menu">
    <label outlet="title" frame="1 2 3 4" text="Hi" font-size="20" align="center"/>
  </panel>
</interface>)";

TEST_F(InterfaceFixture, FillsOutletsAndWiresActions) {
  auto ui = kit::parseInterface(kGood, "ViewController.xml", bindings()).value();
  EXPECT_EQ(title.text(), "Hi");
  EXPECT_EQ(title.frame(), kit::makeRect(1, 2, 3, 4));
  EXPECT_TRUE(panel.node()->isPanel);
  EXPECT_EQ(title.superview(), panel);
  auto go = ui.firstSender("Start");
  ASSERT_TRUE(go);
  // Fires the event directly, without a touch, so only the wiring from the action's name to its
  // callback is tested.
  go.sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ui.find("go"), go);
  EXPECT_FALSE(ui.firstSender("Nothing"));
}

// Each view says which of its parts stretch; a panel, which has no frame, fills the screen.
TEST_F(InterfaceFixture, ReadsHowEachViewFollowsTheScreen) {
  constexpr const char* xml = R"(<interface>
  <screen>
    <button id="go" frame="0 0 100 40" resize="left right bottom" action="Start"/>
    <label id="plain" frame="0 50 100 40"/>
    <label id="still" frame="0 90 100 40" resize="none"/>
  </screen>
  <panel outlet="Menu">
    <label outlet="title" frame="1 2 3 4" resize="width top height"/>
  </panel>
</interface>)";
  auto ui = kit::parseInterface(xml, "ViewController.xml", bindings()).value();
  using A = kit::Autoresizing;
  // Here flags 0, 2 and 5 are set, and for the title below flags 1, 3 and 4. Between them the two
  // views name each of the six parts once, so a swapped pair of flags would show.
  EXPECT_EQ(ui.find("go").autoresizing(), (A{true, false, true, false, false, true}));
  // Leaving resize out means the same as resize="none".
  EXPECT_EQ(ui.find("plain").autoresizing(), A::none());
  EXPECT_EQ(ui.find("still").autoresizing(), A::none());
  EXPECT_EQ(title.autoresizing(), (A{false, true, false, true, true, false}));
  EXPECT_EQ(panel.autoresizing(), A::fill());
  ASSERT_EQ(ui.panels.size(), 1u);
  EXPECT_EQ(ui.panels[0], panel);
}

// The message is matched only in part, so its wording around that part may change; the position
// must match exactly.
struct BadCase {
  const char* name;
  const char* xml;
  const char* where;    // "LINE:COL"
  const char* message;  // a part of the message
};

TEST_F(InterfaceFixture, RefusesBadFilesWithLineAndColumn) {
  // Positions count from 1 and point at the element's opening bracket: "<interface><screen>" is 19
  // characters, so a label right after it is at 1:20. The malformed file points at the name in the
  // closing tag instead, 3:3. Faults of the file as a whole are given as 1:1. Several of these
  // files also leave the "Menu" outlet unfilled, so the fault at the element has to be reported
  // ahead of that.
  const BadCase cases[] = {
      {"malformed", "<interface>\n  <screen>\n</interface>", "3:3", "malformed XML"},
      {"unknown element", "<interface>\n  <screen/>\n  <widget/>\n</interface>", "3:3", "unknown element <widget>"},
      {"unknown attribute", "<interface>\n  <screen>\n    <label colour=\"red\"/>\n  </screen>\n</interface>", "3:5",
       "unknown attribute 'colour'"},
      {"unknown outlet", "<interface><screen><label outlet=\"nope\"/></screen></interface>", "1:20", "unknown outlet 'nope'"},
      {"unknown action", "<interface><screen><button action=\"Fly\"/></screen></interface>", "1:20", "unknown action 'Fly'"},
      {"outlet of the wrong kind", "<interface><screen><button outlet=\"title\"/></screen><panel outlet=\"Menu\"/></interface>",
       "1:20", "cannot hold a <button>"},
      {"unfilled outlet", "<interface>\n<screen/>\n<panel outlet=\"Menu\"/>\n</interface>", "1:1", "outlet 'title' is not filled"},
      {"bad frame", "<interface><screen><label outlet=\"title\" frame=\"1 2 x 4\"/></screen></interface>", "1:20", "needs a number"},
      {"trailing content", "<interface><screen/></interface>\n<interface/>", "2:1", "after </interface>"},
      {"no screen", "<interface>\n</interface>", "1:1", "no <screen>"},
      {"empty file", "", "1:1", "malformed XML"},
      {"unknown part to stretch", "<interface><screen><label outlet=\"title\" resize=\"width middle\"/></screen></interface>",
       "1:20", "not 'middle'"},
      {"a part named twice", "<interface><screen><label outlet=\"title\" resize=\"top top\"/></screen></interface>", "1:20",
       "names 'top' twice"},
      {"none and more", "<interface><screen><label outlet=\"title\" resize=\"none width\"/></screen></interface>", "1:20",
       "cannot be none and more"},
      {"nothing to stretch", "<interface><screen><label outlet=\"title\" resize=\" \"/></screen></interface>", "1:20",
       "needs none or the parts"},
  };
  for (const auto& c : cases) {
    const auto ui = kit::parseInterface(c.xml, "ViewController.xml", bindings());
    if (ui) {
      // Records the failure without ending the test, so the remaining cases still run; error() is
      // read only when parsing failed.
      ADD_FAILURE() << c.name << ": accepted";
    } else {
      std::string what = ui.error().describe();
      // rfind with position 0 can match only at the start, so this checks that the text begins
      // with file, line and column.
      EXPECT_EQ(what.rfind(std::string("ViewController.xml:") + c.where + ": ", 0), 0u) << c.name << ": " << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
    }
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Representative screens for the render benchmark, built directly with the toolkit: the incoming call in
// both styles, a call in progress, and the setup screen with its wheel. Needs a running kit::Platform
// (images are loaded by name from its resource folder).
#include <string>

#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/BannerView.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/ImageView.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "platform/toolkit/TextField.h"

namespace benchscenes {

// Builds fixed view trees for a 320 by 480 screen, each scene function returning the root for its
// caller to draw. The call scenes share backdrop and label, and add their views from back to
// front: wallpaper, bars, then controls. Font and style details are written straight into a node's
// look. setup takes the wheel's source and delegate as pointers, and one DelayList can serve as
// both.
inline kit::Look& look(const kit::View& v) { return v.node()->look; }

// Adds the label to parent before returning it, so callers can drop the result. kit::View goes by
// value here and in backdrop, and the scenes count on the copy standing for the same node.
inline kit::Label label(kit::View parent, kit::Rect frame, std::string text, float size, bool bold,
                        kit::Color color = kit::Color::white()) {
  auto l = kit::Label::make(frame);
  l.setText(std::move(text));
  look(l).fontSize = size;
  look(l).bold = bold;
  look(l).textColor = color;
  look(l).alignment = kit::TextAlignment::Center;
  look(l).style = "shadow";
  parent.addSubview(l);
  return l;
}

// Call it before adding anything else to root, because the wallpaper fills the whole screen. The
// returned bar starts at the root's origin and is 96 high, so the callers' labels, the lower
// ending at 58 + 22 = 80, fit inside it.
inline kit::View backdrop(kit::View root) {
  auto wall = kit::ImageView::make(kit::makeRect(0, 0, 320, 480));
  wall.setImage(kit::Image::named("Wallpaper"));
  root.addSubview(wall);
  auto top = kit::View::make(kit::makeRect(0, 0, 320, 96));
  top.setBackgroundColor(kit::Color{0, 0, 0, 0.45f});
  root.addSubview(top);
  return top;
}

// The incoming-call panel: the caller's name on top, the answer controls in the bottom bar.
inline kit::View incomingCall(bool slideStyle) {
  auto root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  root.setBackgroundColor(kit::Color::black());
  auto top = backdrop(root);
  label(top, kit::makeRect(10, 18, 300, 40), "Olivia Hartley", 30, false);
  label(top, kit::makeRect(10, 58, 300, 22), "mobile", 16, false, kit::Color{0.8f, 0.85f, 1, 1});
  auto bar = kit::ImageView::make(kit::makeRect(0, 380, 320, 100));
  bar.setImage(kit::Image::named(slideStyle ? "TopDown.png" : "AnswerBT"));
  root.addSubview(bar);
  if (slideStyle) {
    auto slider = kit::Slider::make(kit::makeRect(20, 405, 280, 50));
    // One image serves both sides of the thumb, so the track looks the same at either side of it.
    auto track = kit::Image::named("nil.png").stretchableImageWithLeftCapWidth(10, 0);
    slider.setThumbImage(kit::Image::named("SildeBT.png"));
    slider.setMinimumTrackImage(track);
    slider.setMaximumTrackImage(track);
    slider.setMinimumValue(0);
    slider.setMaximumValue(100);
    // The thumb starts at the low end of 0 to 100; the caption begins 90 - 20 = 70 in from the
    // slider's left edge, leaving it room.
    slider.setValue(0);
    root.addSubview(slider);
    auto caption = label(root, kit::makeRect(90, 405, 200, 50), "slide to answer", 20, false, kit::Color{1, 1, 1, 0.75f});
    (void)caption;
  } else {
    auto decline = kit::Button::make(kit::makeRect(20, 404, 130, 52));
    decline.setBackgroundImage(kit::Image::named("DeclineButton.png"));
    root.addSubview(decline);
    auto answer = kit::Button::make(kit::makeRect(170, 404, 130, 52));
    answer.setBackgroundImage(kit::Image::named("AnswerButton.png"));
    root.addSubview(answer);
  }
  return root;
}

// A call in progress: name and clock on top, six buttons in a glass grid, the end button below.
inline kit::View inCall() {
  auto root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  root.setBackgroundColor(kit::Color::black());
  auto top = backdrop(root);
  label(top, kit::makeRect(10, 18, 300, 40), "Olivia Hartley", 30, false);
  label(top, kit::makeRect(10, 58, 300, 22), "01:27", 18, false, kit::Color{0.8f, 0.85f, 1, 1});
  const char* icons[] = {"Mute.png", "Keypad.png", "Speaker.png", "AddCall.png", "Video.png", "Contacts.png"};
  // Paired with icons by index; the loop reads six of each, so change both arrays and its bound
  // together.
  const char* titles[] = {"mute", "keypad", "speaker", "add call", "FaceTime", "contacts"};
  for (int i = 0; i < 6; ++i) {
    // Three columns at a pitch of 94 leave 6 between the 88-wide tiles. i / 3 must divide as
    // integers before the cast: i = 4 gives column 1, row 1, so x = 116 and y = 244. That row ends
    // at 332, above the bar at 380.
    auto b = kit::Button::make(kit::makeRect(22 + float(i % 3) * 94, 150 + float(i / 3) * 94, 88, 88));
    b.setBackgroundImage(kit::Image::named(i == 0 ? "Mute_Pressed.png" : "nil.png").stretchableImageWithLeftCapWidth(10, 0));
    b.setImage(kit::Image::named(icons[i]));
    b.setTitle(titles[i]);
    look(b).fontSize = 13;
    look(b).bold = true;
    
    root.addSubview(b);
  }
  auto bar = kit::ImageView::make(kit::makeRect(0, 380, 320, 100));
  bar.setImage(kit::Image::named("AnswerBT"));
  root.addSubview(bar);
  auto end = kit::Button::make(kit::makeRect(60, 404, 200, 52));
  end.setBackgroundImage(kit::Image::named("EndCall.png"));
  root.addSubview(end);
  return root;
}

// The setup screen: name field, call style, the delay wheel, and the banner at the bottom.
inline kit::View setup(kit::PickerViewDataSource* source, kit::PickerViewDelegate* delegate) {
  auto root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  root.setBackgroundColor(kit::Color{0.86f, 0.88f, 0.92f, 1});
  auto field = kit::TextField::make(kit::makeRect(20, 20, 280, 31));
  field.setPlaceholder("Caller name");
  field.setText("Olivia Hartley");
  field.beginEditing();
  root.addSubview(field);
  auto style = kit::SegmentedControl::make(kit::makeRect(20, 64, 280, 29), {"Buttons", "Slide"});
  style.setSelectedSegmentIndex(0);
  look(style).fontSize = 13;
  root.addSubview(style);
  auto wheel = kit::PickerView::make(kit::makeRect(0, 110, 320, 216));
  wheel.setDataSource(source);
  wheel.setDelegate(delegate);
  // Comes after the source and delegate are set, since they supply the rows. With DelayList, row 1
  // of component 0 is "10 sec".
  wheel.selectRow(1, 0, false);
  root.addSubview(wheel);
  auto spinner = kit::ActivityIndicatorView::make(kit::makeRect(141, 340, 37, 37));
  look(spinner).textColor = kit::Color{0.3f, 0.3f, 0.35f, 1};
  spinner.startAnimating();
  root.addSubview(spinner);
  auto start = kit::Button::make(kit::makeRect(20, 385, 280, 37));
  start.setTitle("Start");
  look(start).style = "rounded-rect";
  look(start).fontSize = 15;
  look(start).bold = true;
  root.addSubview(start);
  auto banner = kit::BannerView::make(kit::makeRect(0, 430, 320, 50));
  banner.loadRequest(kit::BannerRequest::request());
  root.addSubview(banner);
  return root;
}

// The delay list, as the wheel's data source and delegate.
struct DelayList final : kit::PickerViewDataSource, kit::PickerViewDelegate {
  long numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  // 11 rows of seconds and 24 of minutes; keep it in step with the split in the titles.
  long pickerView_numberOfRowsInComponent(kit::PickerView&, long) override { return 35; }
  std::string pickerView_titleForRow_forComponent(kit::PickerView&, long row, long) override {
    // Rows 0 to 10 run from 5 to 55 sec in steps of five; row 11 starts the minutes at 11 - 10 =
    // 1, and the last, row 34, is 24 min.
    return row < 11 ? std::to_string(5 + row * 5) + " sec" : std::to_string(row - 10) + " min";
  }
  void pickerView_didSelectRow_inComponent(kit::PickerView&, long, long) override {}
};

}  // namespace benchscenes

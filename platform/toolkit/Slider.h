// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A slider's value is held within its minimum and maximum. Setting it from code reports nothing;
// a user's drag reports on release when `continuous` is off, and on every move when it is on.
#include <optional>

#include "platform/toolkit/Control.h"
#include "platform/media/Image.h"

namespace kit {

struct SliderNode : ControlNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Slider; }
  [[nodiscard]] ControlEvent primaryEvent() const override { return ControlEvent::ValueChanged; }
  float value = 0;
  float minimumValue = 0;
  float maximumValue = 1;
  bool continuous = true;
  Image thumbImage, minimumTrackImage, maximumTrackImage;

  // The thumb without an image of its own is a 23-point knob.
  static constexpr Size kDefaultThumbSize{23, 23};
  // Points either side of the thumb that still grab it.
  static constexpr float kThumbReach = 12;
  // The thumb, in the slider's own coordinates: where the value puts it along the track (or, while it
  // slides back, where it has got to).
  [[nodiscard]] Rect thumbRect() const;
  // How far the thumb's left edge can travel, in points.
  [[nodiscard]] float travel() const { return frame.size.width - thumbRect().size.width; }

  // Only the thumb is grabbed, as on the phone: a touch on the bare track does nothing. The thumb follows
  // the finger; continuous bars report every move, every bar reports on release.
  bool touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  // The thumb goes back where it was, and nothing is reported.
  void touchCancelled(double time) override;
  float valueAtTouch = 0;  // the value when the finger landed

  // A thumb let go where the bar's action does not keep it (set back to the start) slides back over
  // kReturnSeconds instead of jumping; the value is the new one at once, only the drawing follows.
  static constexpr double kReturnSeconds = 0.25;
  [[nodiscard]] bool movesAfterRelease() const override { return true; }
  // Sliding back, it changes every frame.
  [[nodiscard]] std::optional<double> nextChangeOnItsOwn(double now) const override {
    if (!returning) return std::nullopt;
    return now;
  }
  bool step(double time) override;
  void finishMotion() override;
  struct Return {
    float from = 0;     // the value the finger let go at
    double start = 0;   // when, on the host's clock
    float shown = 0;    // where the thumb is drawn now
  };
  std::optional<Return> returning;
};

class Slider : public ControlOf<SliderNode, ViewKind::Slider> {
 public:
  using ViewOf::ViewOf;
  static Slider make(Rect frame);
  [[nodiscard]] float value() const { return m_node ? n()->value : 0.0f; }
  void setValue(float value);
  [[nodiscard]] float minimumValue() const { return m_node ? n()->minimumValue : 0.0f; }
  [[nodiscard]] float maximumValue() const { return m_node ? n()->maximumValue : 0.0f; }
  void setMinimumValue(float v);
  void setMaximumValue(float v);
  void setContinuous(bool c);
  [[nodiscard]] bool isContinuous() const { return m_node && n()->continuous; }
  void setThumbImage(Image image, ControlState state = ControlState::Normal);
  void setMinimumTrackImage(Image image, ControlState state = ControlState::Normal);
  void setMaximumTrackImage(Image image, ControlState state = ControlState::Normal);
  [[nodiscard]] Image thumbImage() const { return m_node ? n()->thumbImage : Image{}; }
  [[nodiscard]] Image minimumTrackImage() const { return m_node ? n()->minimumTrackImage : Image{}; }
  [[nodiscard]] Image maximumTrackImage() const { return m_node ? n()->maximumTrackImage : Image{}; }

  // A user's drag moves the thumb (reported at once only when continuous); release reports it otherwise.
  void userMoved(float value);
  void userReleased(float value);
};

}  // namespace kit

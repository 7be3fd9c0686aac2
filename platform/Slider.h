#pragma once
// A slider's value is held within its minimum and maximum. Setting it from code reports nothing;
// a user's drag reports on release when `continuous` is off, and on every move when it is on.
#include "Control.h"
#include "Image.h"

namespace kit {

struct SliderNode : ControlNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Slider; }
  [[nodiscard]] ControlEvent primaryEvent() const override { return ControlEvent::ValueChanged; }
  float value = 0;
  float minimumValue = 0;
  float maximumValue = 1;
  bool continuous = true;
  Image thumbImage, minimumTrackImage, maximumTrackImage;
};

class Slider : public ControlOf<SliderNode, ViewKind::Slider> {
 public:
  using ControlOf::ControlOf;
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

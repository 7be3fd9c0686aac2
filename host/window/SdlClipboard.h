// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's clipboard through SDL, for the text field's Cut, Copy and Paste. Main thread only.
#include "platform/toolkit/Clipboard.h"

namespace window {

class SdlClipboard final : public kit::Clipboard {
 public:
  [[nodiscard]] std::string text() const override;
  void setText(const std::string& text) override;
};

}  // namespace window

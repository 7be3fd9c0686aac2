// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system clipboard as the text field's Cut, Copy and Paste use it. The window host gives the
// desktop's; without one the touch router keeps its own, for the process alone.
#include <string>

namespace kit {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text, empty when it holds none.
  [[nodiscard]] virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
};

// A clipboard inside the process.
class LocalClipboard final : public Clipboard {
 public:
  [[nodiscard]] std::string text() const override { return m_text; }
  void setText(const std::string& text) override { m_text = text; }

 private:
  std::string m_text;
};

}  // namespace kit

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fonts made ready off the main thread. Before the first frame can show text, fontconfig reads its
// configuration and Pango matches the faces the text is shaped in (regular and bold, see RenderCache):
// 15 to 60 ms on the main thread. A window host starts that here before it connects to the display,
// which takes about as long, and draws with the font map once it is ready.
#include <pango/pangocairo.h>

#include <thread>

namespace render {

class FontWarmup {
 public:
  FontWarmup();   // starts at once
  ~FontWarmup();  // waits for it
  FontWarmup(const FontWarmup&) = delete;
  FontWarmup& operator=(const FontWarmup&) = delete;

  // The font map, its faces matched: waits for them if need be. Owned here; a RenderCache given it keeps
  // a reference of its own.
  PangoFontMap* fonts();

 private:
  std::thread m_thread;
  PangoFontMap* m_fonts = nullptr;
};

}  // namespace render

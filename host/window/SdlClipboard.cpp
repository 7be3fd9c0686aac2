// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/SdlClipboard.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace window {

std::string SdlClipboard::text() const {
  if (!SDL_HasClipboardText()) return {};
  char* raw = SDL_GetClipboardText();  // never null: empty on failure, and always to be freed
  std::string text = raw ? raw : "";
  SDL_free(raw);
  return text;
}

void SdlClipboard::setText(const std::string& text) {
  /* TRANSLATORS: %s is SDL's reason. */
  if (SDL_SetClipboardText(text.c_str()) != 0) kit::logNotice(kit::Message("the clipboard did not take the text: %s", SDL_GetError()));
}

}  // namespace window

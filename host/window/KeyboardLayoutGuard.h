// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A guard in front of libxkbcommon's xkb_keymap_key_get_syms_by_level for SDL 2.26's Wayland keyboard code.
// With a keymap whose layout has no name (an on-screen keyboard's virtual keyboard), SDL looks keys up in
// the layout the last wl_keyboard.modifiers event named; when the window gets the keyboard focus while a
// key is held, the focus (with that key) comes before any modifiers event, SDL passes XKB_LAYOUT_INVALID,
// and libxkbcommon 1.5 indexes its layouts with it without a check: the process dies. The app defines the
// function itself (the executable's definition comes first for SDL's reference) and hands every call on
// to libxkbcommon's, except one with a layout the key does not have, which finds no keysym, as libxkbcommon
// documents for a layout out of range. SDL then takes the held key as unknown (on focus it only looks for
// held modifiers) and the next modifiers event names the layout. SDL 2.30 and later guard the lookup
// themselves; the guard changes nothing there.
namespace window {

// Finds libxkbcommon's own function for the guard to hand on to, before SDL_Init. Where it cannot be
// found the guard answers "no keysym" to every call (SDL then keeps its default key names), and this
// says so once.
void guardKeyboardLayoutLookups();

}  // namespace window

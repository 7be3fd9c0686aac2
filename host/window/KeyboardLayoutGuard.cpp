// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/KeyboardLayoutGuard.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>

#include "platform/core/Log.h"

namespace {

using Lookup = int (*)(xkb_keymap*, xkb_keycode_t, xkb_layout_index_t, xkb_level_index_t, const xkb_keysym_t**);

// libxkbcommon's own function: found before SDL starts, or at the first call in a program that did not.
std::atomic<Lookup> g_lookup{nullptr};

Lookup findLookup() {
  // RTLD_NEXT starts the search after the object holding this code, so it finds the library's
  // function and not the guard, which would otherwise call itself without end. The second search
  // serves a library that does not export the name under that version.
  void* found = dlvsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level", "V_0.5.0");
  if (!found) found = dlsym(RTLD_NEXT, "xkb_keymap_key_get_syms_by_level");
  return reinterpret_cast<Lookup>(found);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int xkb_keymap_key_get_syms_by_level(
    xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout, xkb_level_index_t level,
    const xkb_keysym_t** syms) {
  Lookup lookup = g_lookup.load(std::memory_order_acquire);
  // Threads arriving together may each search, which does no harm. A failed search leaves null
  // here, so the next call searches again.
  if (!lookup) {
    lookup = findLookup();
    g_lookup.store(lookup, std::memory_order_release);
  }
  // XKB_LAYOUT_INVALID is the largest 32-bit value, so it is refused whatever the key's count; a
  // count of 0 refuses layout 0 too.
  if (!lookup || !keymap || layout >= xkb_keymap_num_layouts_for_key(keymap, key)) {
    if (syms) *syms = nullptr;
    return 0;
  }
  return lookup(keymap, key, layout, level, syms);
}

namespace window {

void guardKeyboardLayoutLookups() {
  if (g_lookup.load(std::memory_order_acquire)) return;
  const Lookup lookup = findLookup();
  if (!lookup) {
    kit::logDetail("libxkbcommon's key lookup was not found: Wayland keys are not translated");
    return;
  }
  g_lookup.store(lookup, std::memory_order_release);
}

}  // namespace window

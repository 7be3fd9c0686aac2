// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The app's id on the desktop: its bus name, its desktop entry and its icon are named after it.
namespace window {

inline constexpr const char* kAppId = "io.github.pellimore.Pellimore";

}  // namespace window

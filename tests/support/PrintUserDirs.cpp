// SPDX-License-Identifier: GPL-3.0-or-later
// Prints where the app keeps its data by default, one path a line (settings, contacts, photos), for
// the test that starts it under one environment after another: GLib looks the folders up once a process.
#include <iostream>

#include "platform/core/UserDirs.h"

int main() {
  std::cout << kit::defaultDefaultsPath().string() << '\n'
            << kit::defaultContactsPath().string() << '\n'
            << kit::defaultPhotosFolder().string() << '\n';
  return 0;
}

# SPDX-License-Identifier: GPL-3.0-or-later
# The media tests write PNG and JPEG files of their own, and read contacts through the contacts module.
target_link_libraries(pellimore_tests PRIVATE PkgConfig::PNG PkgConfig::TURBOJPEG)
add_dependencies(pellimore_tests pellimore_contacts)
# The callers' labels place typed numbers through the phone-numbers module, where it is built.
if(TARGET pellimore_numbers)
  add_dependencies(pellimore_tests pellimore_numbers)
endif()

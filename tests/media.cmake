# SPDX-License-Identifier: GPL-3.0-or-later
# The media tests write PNG and JPEG files of their own, and read contacts through the contacts module.
target_link_libraries(pellimore_tests PRIVATE PkgConfig::PNG PkgConfig::TURBOJPEG)
add_dependencies(pellimore_tests pellimore_contacts)
# The callers' labels place typed numbers through the phone-numbers module, where it is built.
if(TARGET pellimore_numbers)
  add_dependencies(pellimore_tests pellimore_numbers)
endif()

# The app without its JPEG module, or with a file there that is not one: a copy of the binary beside a
# module folder of its own.
add_test(NAME AppWithoutJpegModule
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/media/without-jpeg-module $<TARGET_FILE:pellimore> ${CMAKE_SOURCE_DIR})
set_tests_properties(AppWithoutJpegModule PROPERTIES TIMEOUT 60 LABELS media ENVIRONMENT "PELLIMORE_TEST=1")

# SPDX-License-Identifier: GPL-3.0-or-later
# The end-to-end test: the real binary in a real window on a private X server (Xvfb), driven with xdotool.
# It skips when Xvfb is not installed. Its helpers also drive the window benchmarks.
add_library(pellimore_e2e_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/e2e/support/Process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e/support/Pixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e/support/XSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e/support/CallDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e/support/PrivateBus.cpp)
target_include_directories(pellimore_e2e_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pellimore_e2e_support PUBLIC PkgConfig::PANGOCAIRO pellimore_warnings)

add_executable(pellimore_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/CallTest.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e/TextFieldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e/PhotoGridTest.cpp)
target_link_libraries(pellimore_e2e PRIVATE pellimore_e2e_support GTest::gtest GTest::gtest_main)
target_compile_definitions(pellimore_e2e PRIVATE PELLIMORE_BINARY="$<TARGET_FILE:pellimore>")
add_dependencies(pellimore_e2e pellimore pellimore_resources pellimore_images pellimore_ringtones pellimore_decoder)
add_test(NAME WindowCallEndToEnd COMMAND pellimore_e2e --gtest_filter=WindowCall.*)
add_test(NAME WindowTextFieldEndToEnd COMMAND pellimore_e2e --gtest_filter=WindowTextField.*)
add_test(NAME WindowPhotoGridEndToEnd COMMAND pellimore_e2e --gtest_filter=WindowPhotoGrid.*)
set_tests_properties(WindowCallEndToEnd WindowTextFieldEndToEnd WindowPhotoGridEndToEnd PROPERTIES
  TIMEOUT 120
  LABELS e2e
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

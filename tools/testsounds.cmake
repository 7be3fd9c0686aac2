# SPDX-License-Identifier: GPL-3.0-or-later
# One second of a tone in each sound format the player accepts besides MPEG-4, for the tests' format
# table. Made with the tests by a generator built for the build machine (tools/ringtones.cmake defines
# it); never installed.
set(PELLIMORE_TEST_SOUNDS ${CMAKE_BINARY_DIR}/test-sounds)
add_custom_command(OUTPUT ${PELLIMORE_TEST_SOUNDS}/tone.wma
  COMMAND ${PELLIMORE_TEST_SOUNDS_MAKER} ${PELLIMORE_TEST_SOUNDS}
  DEPENDS ${PELLIMORE_TEST_SOUNDS_MAKER_DEPENDS}
  COMMENT "Writing the test sounds"
  VERBATIM)
add_custom_target(pellimore_test_sounds DEPENDS ${PELLIMORE_TEST_SOUNDS}/tone.wma)

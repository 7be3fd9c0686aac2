# SPDX-License-Identifier: GPL-3.0-or-later
# The audio tests decode the built ringtones through the decoder module.
add_dependencies(pellimore_tests pellimore_ringtones pellimore_decoder)
# A tone in each accepted sound format besides MPEG-4, for the decoder's format table.
add_dependencies(pellimore_tests pellimore_test_sounds)
target_compile_definitions(pellimore_tests PRIVATE PELLIMORE_TEST_SOUNDS="${CMAKE_BINARY_DIR}/test-sounds")

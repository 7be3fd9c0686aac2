# SPDX-License-Identifier: GPL-3.0-or-later
# The soak: ten thousand staged calls in one launch of the headless host, in a process of its own so that
# its memory figures are its own. It runs in the normal suite and under the sanitizers (with fewer calls there).
add_executable(pellimore_soak ${CMAKE_CURRENT_LIST_DIR}/soak/SoakTest.cpp)
target_link_libraries(pellimore_soak PRIVATE pellimore_headless pellimore_app GTest::gtest GTest::gtest_main pellimore_warnings)
target_compile_definitions(pellimore_soak PRIVATE PELLIMORE_RESOURCE_DIR="${PELLIMORE_RESOURCE_DIR}")
add_dependencies(pellimore_soak pellimore_resources pellimore_decoder)
add_test(NAME StagedCallSoak COMMAND pellimore_soak)
set_tests_properties(StagedCallSoak PROPERTIES TIMEOUT 300 LABELS soak ENVIRONMENT "PELLIMORE_TEST=1")

# One second of a tone in each sound format the player accepts besides MPEG-4, for the tests' format
# table. Built and run with the tests; never installed.
add_executable(pellimore_test_sounds_maker ${CMAKE_SOURCE_DIR}/tools/testsounds/main.cpp)
target_include_directories(pellimore_test_sounds_maker PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(pellimore_test_sounds_maker PRIVATE PkgConfig::FFMPEG pellimore_warnings)
set_target_properties(pellimore_test_sounds_maker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(PELLIMORE_TEST_SOUNDS ${CMAKE_BINARY_DIR}/test-sounds)
add_custom_command(OUTPUT ${PELLIMORE_TEST_SOUNDS}/tone.wma
  COMMAND pellimore_test_sounds_maker ${PELLIMORE_TEST_SOUNDS}
  DEPENDS pellimore_test_sounds_maker
  COMMENT "Writing the test sounds"
  VERBATIM)
add_custom_target(pellimore_test_sounds DEPENDS ${PELLIMORE_TEST_SOUNDS}/tone.wma)

# SPDX-License-Identifier: GPL-3.0-or-later
# The default folders under a given environment: a program of its own, started by the tests once a case.
add_executable(pellimore_user_dirs ${CMAKE_CURRENT_LIST_DIR}/support/PrintUserDirs.cpp)
target_link_libraries(pellimore_user_dirs PRIVATE pellimore_platform)
add_dependencies(pellimore_tests pellimore_user_dirs)
target_compile_definitions(pellimore_tests PRIVATE PELLIMORE_USER_DIRS_BINARY="$<TARGET_FILE:pellimore_user_dirs>")

# SPDX-License-Identifier: GPL-3.0-or-later
# Another process on a settings store (tests/support/SqlChild.h), to hold its lock while the app runs.
add_executable(pellimore_sql_child ${CMAKE_CURRENT_LIST_DIR}/store/SqlChild.cpp)
target_link_libraries(pellimore_sql_child PRIVATE SQLite::SQLite3 pellimore_warnings)
target_compile_definitions(pellimore_tests PRIVATE PELLIMORE_SQL_CHILD="$<TARGET_FILE:pellimore_sql_child>")
add_dependencies(pellimore_tests pellimore_sql_child)

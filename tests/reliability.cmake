# SPDX-License-Identifier: GPL-3.0-or-later
# The store's own unit tests read and write SQLite files directly (a foreign database, a stale WAL).
target_link_libraries(pellimore_tests PRIVATE SQLite::SQLite3)

# Crash safety of the settings store: the headless host is killed with SIGKILL at random moments,
# over and over, against one store. PELLIMORE_STORE_KILLS raises the count for a longer run.
add_executable(pellimore_store_crash
  ${CMAKE_CURRENT_LIST_DIR}/reliability/StoreCrash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reliability/Child.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reliability/StoreFile.cpp)
target_include_directories(pellimore_store_crash PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(pellimore_store_crash PRIVATE SQLite::SQLite3 PkgConfig::TURBOJPEG pellimore_warnings)
add_dependencies(pellimore_store_crash pellimore pellimore_resources)
add_test(NAME StoreSurvivesKills
  COMMAND pellimore_store_crash $<TARGET_FILE:pellimore> ${PELLIMORE_RESOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/store-crash)
set_tests_properties(StoreSurvivesKills PROPERTIES TIMEOUT 300 LABELS reliability)
if(PELLIMORE_SANITIZE)
  # Each launch starts several times slower under the sanitizers; fewer kills keep the suite quick.
  set_tests_properties(StoreSurvivesKills PROPERTIES ENVIRONMENT "PELLIMORE_STORE_KILLS=100")
endif()

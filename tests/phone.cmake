# SPDX-License-Identifier: GPL-3.0-or-later
# The phone's desktop services (feedbackd, logind, notifications, the single instance) on private buses,
# from their clients in this process up to the app in a window; and the window on Wayland compositors.
# Skips what is not installed.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
add_executable(pellimore_give_seat ${CMAKE_CURRENT_LIST_DIR}/desktop/GiveSeat.cpp)
target_link_libraries(pellimore_give_seat PRIVATE PkgConfig::WAYLAND_CLIENT)
# Another app's window in front of ours, which gets an activation token from a click on it.
add_executable(pellimore_front_window ${CMAKE_CURRENT_LIST_DIR}/desktop/FrontWindow.cpp)
target_link_libraries(pellimore_front_window PRIVATE PkgConfig::WAYLAND_CLIENT)
pellimore_wayland_protocol(pellimore_front_window stable/xdg-shell/xdg-shell.xml)
pellimore_wayland_protocol(pellimore_front_window staging/xdg-activation/xdg-activation-v1.xml)
# An on-screen keyboard's virtual keyboard that holds a key down.
add_executable(pellimore_hold_key ${CMAKE_CURRENT_LIST_DIR}/desktop/HoldKey.cpp)
target_link_libraries(pellimore_hold_key PRIVATE PkgConfig::WAYLAND_CLIENT)

# A peer on the bus that answers as it is told, right or wrong (the bus-peer table).
pkg_check_modules(FAKE_PEER_GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
add_executable(pellimore_fake_peer ${CMAKE_CURRENT_LIST_DIR}/desktop/FakePeer.cpp)
target_link_libraries(pellimore_fake_peer PRIVATE PkgConfig::FAKE_PEER_GIO)

add_executable(pellimore_desktop_tests ${CMAKE_CURRENT_LIST_DIR}/desktop/PhoneServicesTest.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/desktop/BusPeerTest.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/desktop/WaylandTest.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/desktop/WindowSizeTest.cpp)
target_link_libraries(pellimore_desktop_tests PRIVATE pellimore_e2e_support pellimore_window GTest::gtest GTest::gtest_main)
target_compile_definitions(pellimore_desktop_tests PRIVATE PELLIMORE_BINARY="$<TARGET_FILE:pellimore>"
                           PELLIMORE_GIVE_SEAT="$<TARGET_FILE:pellimore_give_seat>"
                           PELLIMORE_FRONT_WINDOW="$<TARGET_FILE:pellimore_front_window>"
                           PELLIMORE_HOLD_KEY="$<TARGET_FILE:pellimore_hold_key>"
                           PELLIMORE_FAKE_PEER="$<TARGET_FILE:pellimore_fake_peer>")
add_dependencies(pellimore_desktop_tests pellimore pellimore_give_seat pellimore_front_window pellimore_hold_key pellimore_fake_peer pellimore_resources pellimore_images
                 pellimore_ringtones pellimore_decoder)
gtest_discover_tests(pellimore_desktop_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60 LABELS desktop
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")

# SPDX-License-Identifier: GPL-3.0-or-later
# What the window says when the session lacks something: one line in the user's words, details under --verbose.
add_test(NAME WindowWithoutRuntimeFolder
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/messages/window-without-runtime-folder $<TARGET_FILE:pellimore>)
set_tests_properties(WindowWithoutRuntimeFolder PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS messages
                     ENVIRONMENT "PELLIMORE_TEST=1")

# SPDX-License-Identifier: GPL-3.0-or-later
# Where the diagnostic lines of a window go: a real journald in a private mount namespace (skipped where
# one cannot be made).
add_test(NAME DiagnosticsInTheJournal
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/journal/diagnostics-in-the-journal $<TARGET_FILE:pellimore>)
set_tests_properties(DiagnosticsInTheJournal PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS journal
                     ENVIRONMENT "PELLIMORE_TEST=1")

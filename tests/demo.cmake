# SPDX-License-Identifier: GPL-3.0-or-later
# The demo on a store of its own, run a hundred times, and what `make run` says without a display.
add_test(NAME DemoRunsOnItsOwnStore
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/demo/demo-on-its-own-store $<TARGET_FILE:pellimore>)
add_test(NAME MakeRunSaysTheDemoOnlyWhenItRuns
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/demo/make-run-messages ${CMAKE_SOURCE_DIR} $<TARGET_FILE:pellimore>)
set_tests_properties(DemoRunsOnItsOwnStore MakeRunSaysTheDemoOnlyWhenItRuns PROPERTIES TIMEOUT 300 LABELS demo
                     ENVIRONMENT "PELLIMORE_TEST=1")

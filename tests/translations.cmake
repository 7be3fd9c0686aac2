# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogues complete and current, the fixed texts fixed, and --help in the user's language.
add_test(NAME TranslationsAreComplete
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/translations/check-catalogues ${CMAKE_SOURCE_DIR} $<TARGET_FILE:pellimore>)
set_tests_properties(TranslationsAreComplete PROPERTIES TIMEOUT 120 LABELS translations)

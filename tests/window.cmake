# SPDX-License-Identifier: GPL-3.0-or-later
# The window host's own logic (the hands, sound mixing, frame pacing) is unit-tested without a display.
target_link_libraries(pellimore_tests PRIVATE pellimore_window)

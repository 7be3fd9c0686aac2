# SPDX-License-Identifier: GPL-3.0-or-later
# The toolkit's libraries include one another only in the direction platform/CMakeLists.txt links them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME LibraryLayers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-layers ${CMAKE_SOURCE_DIR})

# SPDX-License-Identifier: GPL-3.0-or-later
# The reference programs the window benchmarks measure the app against: SDL2, Cairo and Pango doing the
# least each job needs (start-up to one line of text; a window with a looping audio callback). They are run
# by the benchmarks, not by bench/run, hence no bench_ prefix.
foreach(name first_frame ringing)
  add_executable(reference_${name} ${CMAKE_CURRENT_LIST_DIR}/reference_${name}.cpp)
  target_include_directories(reference_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(reference_${name} PRIVATE SDL2::SDL2 PkgConfig::PANGOCAIRO pellimore_warnings)
  add_dependencies(benchmarks reference_${name})
endforeach()

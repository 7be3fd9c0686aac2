# SPDX-License-Identifier: GPL-3.0-or-later
# The window host's figures, under a private Xvfb (each program starts its own; they print "skipped"
# without Xvfb): start-up to the first frame, CPU while waiting and ringing, timer lateness in the loop,
# and one redraw at 2x, each beside a reference program measured in the same run (reference.cmake).
# PELLIMORE_BENCH_SECONDS shortens the CPU periods (60 s each by default).
foreach(name startup cpu timers redraw)
  add_executable(bench_window_${name} ${CMAKE_CURRENT_LIST_DIR}/window_${name}.cpp)
  target_include_directories(bench_window_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_window_${name} PRIVATE pellimore_e2e_support pellimore_warnings)
  target_compile_definitions(bench_window_${name} PRIVATE
    PELLIMORE_BINARY="$<TARGET_FILE:pellimore>" PELLIMORE_RESOURCE_DIR="${PELLIMORE_RESOURCE_DIR}"
    REFERENCE_FIRST_FRAME="$<TARGET_FILE:reference_first_frame>" REFERENCE_RINGING="$<TARGET_FILE:reference_ringing>")
  add_dependencies(bench_window_${name} pellimore pellimore_resources pellimore_images pellimore_ringtones pellimore_decoder
    reference_first_frame reference_ringing)
  add_dependencies(benchmarks bench_window_${name})
endforeach()
target_link_libraries(bench_window_timers PRIVATE pellimore_window)
target_link_libraries(bench_window_redraw PRIVATE pellimore_window)

# SPDX-License-Identifier: GPL-3.0-or-later
# The ring's timing at the audio device (SDL's disk driver into a pipe) beside a bare SDL program, and the
# window app's resident memory before and after its first ring.
add_executable(bench_ring ${CMAKE_CURRENT_LIST_DIR}/ring_bench.cpp)
target_include_directories(bench_ring PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(bench_ring PRIVATE pellimore_window pellimore_e2e_support pellimore_warnings)
target_compile_definitions(bench_ring PRIVATE
  PELLIMORE_BINARY="$<TARGET_FILE:pellimore>" PELLIMORE_RESOURCE_DIR="${PELLIMORE_RESOURCE_DIR}")
add_dependencies(bench_ring pellimore pellimore_resources pellimore_images pellimore_ringtones pellimore_decoder)
add_dependencies(benchmarks bench_ring)

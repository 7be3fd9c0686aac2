# SPDX-License-Identifier: GPL-3.0-or-later
# The sound benchmark: loading the decoder module, probing and decoding each ringtone.
file(GLOB AUDIO_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/audio_*.cpp)
add_executable(bench_audio ${AUDIO_BENCH_SOURCES})
target_link_libraries(bench_audio PRIVATE pellimore_platform pellimore_warnings)
target_include_directories(bench_audio PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_audio PRIVATE PELLIMORE_RESOURCE_DIR="${PELLIMORE_RESOURCE_DIR}")
add_dependencies(bench_audio pellimore_decoder pellimore_ringtones)
add_dependencies(benchmarks bench_audio)

# SPDX-License-Identifier: GPL-3.0-or-later
# The photo benchmark: the album of 200 photos of 12 Mpx, picking one, and a headless run that picks one
# beside the same run without it (it runs the app, so it needs it built).
add_executable(bench_photos ${CMAKE_CURRENT_SOURCE_DIR}/photo_bench.cpp)
target_link_libraries(bench_photos PRIVATE pellimore_render pellimore_platform PkgConfig::PANGOCAIRO pellimore_warnings)
target_include_directories(bench_photos PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(bench_photos pellimore)
add_dependencies(benchmarks bench_photos)

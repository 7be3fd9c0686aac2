# SPDX-License-Identifier: GPL-3.0-or-later
# The media benchmark: reading a large address book, decoding and encoding photos.
add_executable(bench_media ${CMAKE_CURRENT_SOURCE_DIR}/media_bench.cpp)
target_link_libraries(bench_media PRIVATE pellimore_platform PkgConfig::PNG pellimore_warnings)
target_include_directories(bench_media PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(bench_media pellimore_contacts)
add_dependencies(benchmarks bench_media)

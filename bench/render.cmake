# SPDX-License-Identifier: GPL-3.0-or-later
# The render benchmark: redraw and PNG-write figures for representative screens.
file(GLOB RENDER_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/render_*.cpp)
add_executable(bench_render ${RENDER_BENCH_SOURCES})
target_link_libraries(bench_render PRIVATE pellimore_render pellimore_platform pellimore_warnings)
target_include_directories(bench_render PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_render PRIVATE PELLIMORE_RESOURCE_DIR="${PELLIMORE_RESOURCE_DIR}")
add_dependencies(bench_render pellimore_images)
add_dependencies(benchmarks bench_render)

# The render tests read the staged images (tests/unit/render); the shared test binary is defined before
# this folder is read, so the dependency is added here rather than in tests/CMakeLists.txt.
if(TARGET pellimore_tests)
  add_dependencies(pellimore_tests pellimore_images)
endif()

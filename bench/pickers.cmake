# SPDX-License-Identifier: GPL-3.0-or-later
# The pickers at size: an album of 100,000 photos and an address book of 200,000 cards, made by the
# benchmark itself (PELLIMORE_BENCH_PHOTOS, PELLIMORE_BENCH_CARDS change the sizes): the first frame after
# the tap, the main thread's longest turn while the rest is read, a scroll frame at 1,000 and at full size,
# and the memory held and given back.
add_executable(bench_pickers ${CMAKE_CURRENT_SOURCE_DIR}/pickers_bench.cpp)
target_link_libraries(bench_pickers PRIVATE pellimore_render pellimore_platform PkgConfig::PANGOCAIRO pellimore_warnings)
target_include_directories(bench_pickers PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(bench_pickers pellimore_contacts)
add_dependencies(benchmarks bench_pickers)

# The phone's CPU for `make bench PHONE=1` (bench/run --phone): a duty cycle on one core.
add_executable(phone_duty ${CMAKE_CURRENT_SOURCE_DIR}/phone_duty.cpp)
target_link_libraries(phone_duty PRIVATE pellimore_warnings)
add_dependencies(benchmarks phone_duty)

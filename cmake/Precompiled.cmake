# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled headers: the standard library headers nearly every source of ours includes, and per target the
# heavy library header its sources share. They take a third off the first build of the app on two cores.
option(PELLIMORE_PCH "Precompile the heavy headers" ON)

set(PELLIMORE_PCH_COMMON <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <vector>)

# GCC 12 loses the system-header mark of libstdc++'s std::string code once it comes from a precompiled
# header, and its known false reports on inlined string copies (out of bounds, overflow, overread) surface
# in our sources. The fuzz build (clang, no precompiled headers) and the sanitizers still check.
function(pellimore_pch_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-restrict)
  endif()
endfunction()

# The shared one, compiled once by a target of its own that defines no macros: GCC refuses a precompiled
# header made with a definition that the source using it lacks (-Wpedantic too changes what is defined).
# A unity build reads each header once a batch already: its targets take no precompiled header, which
# would cost more to make than it saves.
if(PELLIMORE_PCH AND NOT PELLIMORE_UNITY)
  add_library(pellimore_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/Precompiled.cpp)
  target_precompile_headers(pellimore_pch PRIVATE ${PELLIMORE_PCH_COMMON})
  target_link_libraries(pellimore_pch PRIVATE pellimore_warnings)
  pellimore_pch_warnings(pellimore_pch)
endif()

# pellimore_precompile(TARGET): TARGET uses the shared precompiled header.
# pellimore_precompile(TARGET HEADER...): TARGET gets one of its own, with the heavy HEADERs too.
function(pellimore_precompile target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT PELLIMORE_PCH OR unity)
    return()
  endif()
  if(ARGC EQUAL 1)
    target_precompile_headers(${target} REUSE_FROM pellimore_pch)
  else()
    target_precompile_headers(${target} PRIVATE ${PELLIMORE_PCH_COMMON} ${ARGN})
  endif()
  pellimore_pch_warnings(${target})
endfunction()

# Precompiled headers: the standard library headers nearly every source of ours includes, and per target the
# heavy library header its sources share. They take a third off the first build of the app on two cores.
option(PELLIMORE_PCH "Precompile the heavy headers" ON)

set(PELLIMORE_PCH_COMMON <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <vector>)

function(pellimore_precompile target)
  if(NOT PELLIMORE_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${PELLIMORE_PCH_COMMON} ${ARGN})
  # GCC 12 loses the system-header mark of libstdc++'s std::string code once it comes from a precompiled
  # header, and its known false reports on inlined string copies (out of bounds, overflow, overread)
  # surface in our sources. The fuzz build (clang, no precompiled headers) and the sanitizers still check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-restrict)
  endif()
endfunction()

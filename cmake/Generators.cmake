# SPDX-License-Identifier: GPL-3.0-or-later
# The build-time generators: the ringtone maker (synthesises the ringtones and AAC-encodes them) and the
# test-sound maker. Both link FFmpeg directly; they run at build time only, never inside the app. A cross
# build makes them in a native build of their own (tools/host), since they run on the build machine: under
# an emulator they are twenty times slower, and the encoder's output would differ from a native build's.
function(pellimore_add_generators source_dir output_dir warnings)
  file(GLOB ringtone_sources CONFIGURE_DEPENDS ${source_dir}/tools/ringtones/*.cpp)
  find_package(Threads REQUIRED)
  add_executable(pellimore_ringtone_maker ${ringtone_sources} ${source_dir}/platform/media/decoder/AudioFile.cpp)
  target_include_directories(pellimore_ringtone_maker PRIVATE ${source_dir})
  target_link_libraries(pellimore_ringtone_maker PRIVATE PkgConfig::FFMPEG Threads::Threads ${warnings})

  add_executable(pellimore_test_sounds_maker ${source_dir}/tools/testsounds/main.cpp)
  target_include_directories(pellimore_test_sounds_maker PRIVATE ${source_dir})
  target_link_libraries(pellimore_test_sounds_maker PRIVATE PkgConfig::FFMPEG ${warnings})
  # Build tools: they stay in the build tree and are not installed.
  set_target_properties(pellimore_ringtone_maker pellimore_test_sounds_maker PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

# Defines the two generators for this build: as targets of its own in a native build, as programs of a
# native build made beside it in a cross build. Sets PELLIMORE_RINGTONE_MAKER and PELLIMORE_TEST_SOUNDS_MAKER
# (the programs to run) and PELLIMORE_GENERATORS (what a command running them depends on).
macro(pellimore_generators)
  if(NOT CMAKE_CROSSCOMPILING)
    pellimore_add_generators(${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/tools pellimore_warnings)
    set(PELLIMORE_RINGTONE_MAKER pellimore_ringtone_maker)
    set(PELLIMORE_TEST_SOUNDS_MAKER pellimore_test_sounds_maker)
    set(PELLIMORE_RINGTONE_MAKER_DEPENDS pellimore_ringtone_maker)
    set(PELLIMORE_TEST_SOUNDS_MAKER_DEPENDS pellimore_test_sounds_maker)
  else()
    include(ExternalProject)
    set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
    set(PELLIMORE_RINGTONE_MAKER ${host_tools}/pellimore_ringtone_maker)
    set(PELLIMORE_TEST_SOUNDS_MAKER ${host_tools}/pellimore_test_sounds_maker)
    # The native compilers, with none of the cross build's flags or pkg-config settings (a package
    # build exports the target's CFLAGS, which the native compiler may not know).
    ExternalProject_Add(pellimore_host_tools
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/host
      BINARY_DIR ${host_tools}
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
        --unset=PKG_CONFIG_PATH --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_SYSROOT_DIR --unset=CC --unset=CXX
        ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/tools/host -B ${host_tools} -G ${CMAKE_GENERATOR}
        -DCMAKE_BUILD_TYPE=Release -DPELLIMORE_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DPELLIMORE_WERROR=${PELLIMORE_WERROR}
        -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
      BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
        ${CMAKE_COMMAND} --build ${host_tools}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${PELLIMORE_RINGTONE_MAKER} ${PELLIMORE_TEST_SOUNDS_MAKER}
      USES_TERMINAL_BUILD OFF)
    set(PELLIMORE_RINGTONE_MAKER_DEPENDS pellimore_host_tools ${PELLIMORE_RINGTONE_MAKER})
    set(PELLIMORE_TEST_SOUNDS_MAKER_DEPENDS pellimore_host_tools ${PELLIMORE_TEST_SOUNDS_MAKER})
  endif()
endmacro()

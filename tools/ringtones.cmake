# Synthesises the eight ringtones and encodes them (AAC in MPEG-4) into the staged resource folder.
# The generator links FFmpeg directly: it runs at build time only, never inside the app.
file(GLOB PELLIMORE_RINGTONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/ringtones/*.cpp)
find_package(Threads REQUIRED)
add_executable(pellimore_ringtone_maker ${PELLIMORE_RINGTONE_SOURCES} ${CMAKE_SOURCE_DIR}/platform/decoder/AudioFile.cpp)
target_include_directories(pellimore_ringtone_maker PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(pellimore_ringtone_maker PRIVATE PkgConfig::FFMPEG Threads::Threads pellimore_warnings)
# A build tool: it stays in the build tree and is not installed.
set_target_properties(pellimore_ringtone_maker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(PELLIMORE_RINGTONE_FILES
  "ring.m4r" "Alarm.m4r" "Ascending.m4r" "Old Phone.m4r" "Sci-Fi.m4r" "Sonar.m4r" "Time Passing.m4r" "Xylophone.m4r")
set(pellimore_ringtone_outputs)
foreach(name IN LISTS PELLIMORE_RINGTONE_FILES)
  list(APPEND pellimore_ringtone_outputs "${PELLIMORE_RESOURCE_DIR}/${name}")
endforeach()

add_custom_command(OUTPUT ${pellimore_ringtone_outputs}
  COMMAND pellimore_ringtone_maker "${PELLIMORE_RESOURCE_DIR}"
  DEPENDS pellimore_ringtone_maker
  COMMENT "Synthesising the ringtones"
  VERBATIM)
add_custom_target(pellimore_ringtones ALL DEPENDS ${pellimore_ringtone_outputs})

# SPDX-License-Identifier: GPL-3.0-or-later
# Synthesises the eight ringtones and encodes them (AAC in MPEG-4) into the staged resource folder, with the
# generator built for the build machine (cmake/Generators.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/Generators.cmake)
pellimore_generators()

set(PELLIMORE_RINGTONE_FILES
  "ring.m4r" "Alarm.m4r" "Ascending.m4r" "Old Phone.m4r" "Sci-Fi.m4r" "Sonar.m4r" "Time Passing.m4r" "Xylophone.m4r")
set(pellimore_ringtone_outputs)
foreach(key 1 2 3 4 5 6 7 8 9 0 star hash)
  list(APPEND pellimore_ringtone_outputs "${PELLIMORE_RESOURCE_DIR}/Key ${key}.wav")
endforeach()
foreach(name IN LISTS PELLIMORE_RINGTONE_FILES)
  list(APPEND pellimore_ringtone_outputs "${PELLIMORE_RESOURCE_DIR}/${name}")
endforeach()

add_custom_command(OUTPUT ${pellimore_ringtone_outputs}
  COMMAND ${PELLIMORE_RINGTONE_MAKER} "${PELLIMORE_RESOURCE_DIR}"
  DEPENDS ${PELLIMORE_RINGTONE_MAKER_DEPENDS}
  COMMENT "Synthesising the ringtones"
  VERBATIM)
add_custom_target(pellimore_ringtones ALL DEPENDS ${pellimore_ringtone_outputs})

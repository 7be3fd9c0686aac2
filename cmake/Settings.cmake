# SPDX-License-Identifier: GPL-3.0-or-later
# Build-time settings of the app: the project's page, the second app's store page and the banner's ad-unit
# identifier.
set(PELLIMORE_PROJECT_URL "https://github.com/pellimore/pellimore" CACHE STRING "The project's page, opened to rate the app where no software centre opens its page (https)")
set(PELLIMORE_SECOND_APP_URL "https://apps.apple.com/app/id1234567891" CACHE STRING "Store page of the second application (https)")
set(PELLIMORE_AD_UNIT_ID "a1b2c3d4e5f6a7b" CACHE STRING "Ad-unit identifier of the banner: 15 lowercase hexadecimal characters")

foreach(url_var PELLIMORE_PROJECT_URL PELLIMORE_SECOND_APP_URL)
  if(NOT "${${url_var}}" MATCHES "^https://[^ \"\\\\]+$")
    message(FATAL_ERROR "${url_var} must be an https address without spaces or quotes, not '${${url_var}}'")
  endif()
endforeach()
if(NOT "${PELLIMORE_AD_UNIT_ID}" MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "PELLIMORE_AD_UNIT_ID must be 15 lowercase hexadecimal characters, not '${PELLIMORE_AD_UNIT_ID}'")
endif()
string(LENGTH "${PELLIMORE_AD_UNIT_ID}" ad_unit_length)
if(NOT ad_unit_length EQUAL 15)
  message(FATAL_ERROR "PELLIMORE_AD_UNIT_ID must be 15 lowercase hexadecimal characters, not '${PELLIMORE_AD_UNIT_ID}' (${ad_unit_length})")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/Settings.h.in ${CMAKE_BINARY_DIR}/generated/pellimore/Settings.h @ONLY)
add_library(pellimore_settings INTERFACE)
target_include_directories(pellimore_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)

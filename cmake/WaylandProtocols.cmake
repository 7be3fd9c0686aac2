# SPDX-License-Identifier: GPL-3.0-or-later
# The client side of Wayland protocols that libwayland-client does not carry (xdg-activation, xdg-shell):
# wayland-scanner makes a header and the interfaces' code from the XML that the wayland-protocols package
# installs. pellimore_wayland_protocol(TARGET RELATIVE_XML) adds both to TARGET and the folder of the
# header to its include path.
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_check_modules(WAYLAND_SCANNED REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

function(pellimore_wayland_protocol target relative_xml)
  set(xml ${WAYLAND_PROTOCOLS_DIR}/${relative_xml})
  get_filename_component(name ${xml} NAME_WE)
  set(out ${CMAKE_BINARY_DIR}/wayland-protocols)
  if(NOT TARGET pellimore_wayland_${name})
    add_custom_command(OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
      DEPENDS ${xml} VERBATIM)
    # One object library a protocol, however many targets speak it.
    add_library(pellimore_wayland_${name} OBJECT ${out}/${name}-protocol.c ${out}/${name}-client-protocol.h)
    target_include_directories(pellimore_wayland_${name} PUBLIC ${out})
    target_link_libraries(pellimore_wayland_${name} PUBLIC PkgConfig::WAYLAND_SCANNED)
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:pellimore_wayland_${name}>)
  target_include_directories(${target} PRIVATE ${out})
  add_dependencies(${target} pellimore_wayland_${name})
endfunction()

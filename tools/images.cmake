# SPDX-License-Identifier: GPL-3.0-or-later
# Rasterises the SVG sources in resources/images into the staged resource folder: NAME.png at 1x and
# NAME@2x.png at 2x and NAME@3x.png at 3x (the SVG's own size is the image's size in points), so that the
# artwork is drawn from pixels at least as fine as the screen's at every scale a phone uses. The app icon is the exception:
# Icon.png at 512 pixels plus Icon-64.png and Icon-128.png.
file(GLOB PELLIMORE_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/*.svg)

set(pellimore_image_outputs)
foreach(svg ${PELLIMORE_IMAGE_SOURCES})
  get_filename_component(image_name ${svg} NAME_WE)
  if(image_name STREQUAL "Icon")
    set(icon_outputs ${PELLIMORE_RESOURCE_DIR}/Icon.png ${PELLIMORE_RESOURCE_DIR}/Icon-64.png
                     ${PELLIMORE_RESOURCE_DIR}/Icon-128.png)
    set(icon_commands
      COMMAND ${RSVG_CONVERT} -w 512 -h 512 -o ${PELLIMORE_RESOURCE_DIR}/Icon.png ${svg}
      COMMAND ${RSVG_CONVERT} -w 64 -h 64 -o ${PELLIMORE_RESOURCE_DIR}/Icon-64.png ${svg}
      COMMAND ${RSVG_CONVERT} -w 128 -h 128 -o ${PELLIMORE_RESOURCE_DIR}/Icon-128.png ${svg})
    add_custom_command(OUTPUT ${icon_outputs} ${icon_commands}
      DEPENDS ${svg}
      COMMENT "Rasterising the app icon")
    list(APPEND pellimore_image_outputs ${icon_outputs})
  else()
    set(out1 ${PELLIMORE_RESOURCE_DIR}/${image_name}.png)
    set(out2 ${PELLIMORE_RESOURCE_DIR}/${image_name}@2x.png)
    set(out3 ${PELLIMORE_RESOURCE_DIR}/${image_name}@3x.png)
    add_custom_command(OUTPUT ${out1} ${out2} ${out3}
      COMMAND ${RSVG_CONVERT} -z 1 -o ${out1} ${svg}
      COMMAND ${RSVG_CONVERT} -z 2 -o ${out2} ${svg}
      COMMAND ${RSVG_CONVERT} -z 3 -o ${out3} ${svg}
      DEPENDS ${svg}
      COMMENT "Rasterising ${image_name}")
    list(APPEND pellimore_image_outputs ${out1} ${out2} ${out3})
  endif()
endforeach()

add_custom_target(pellimore_images ALL DEPENDS ${pellimore_image_outputs})

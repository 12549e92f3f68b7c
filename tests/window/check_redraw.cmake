# Redraws every image into an empty folder and checks that the drawing code
# still gives the committed pictures, so the images in resources/ are what
# the sources say they are. The PNGs are compared pixel by pixel (another
# zlib or PNG writer may compress the same picture into other bytes), the
# BMP, which the drawing code lays out byte by byte itself, byte by byte.
#   cmake -DDRAW=... -DOUT=... -DSOURCE_DIR=... -P check_redraw.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${DRAW}" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "draw_images failed: ${result}")
endif()
execute_process(
  COMMAND sh "${SOURCE_DIR}/tools/draw_images/check_images.sh" --same-pixels
    "${OUT}" "${SOURCE_DIR}/resources"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "redrawn but different from resources/ (see above)")
endif()

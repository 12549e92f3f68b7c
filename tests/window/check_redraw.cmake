# Redraws every image into an empty folder and checks that the drawing code
# still gives the committed bytes, so the images in resources/ are what the
# sources say they are.
#   cmake -DDRAW=... -DOUT=... -DSOURCE_DIR=... -P check_redraw.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${DRAW}" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "draw_images failed: ${result}")
endif()
set(different "")
foreach(name icon.png arm.bmp slider1_left.png slider1_right.png slider1_thumb.png slider1_track.png)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${OUT}/${name}" "${SOURCE_DIR}/resources/${name}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND different ${name})
  endif()
endforeach()
if(different)
  message(FATAL_ERROR "redrawn but different from resources/: ${different}")
endif()

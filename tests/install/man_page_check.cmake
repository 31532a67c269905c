# Renders every manual page of man/ with groff, all warnings on, and fails on
# anything groff says: a clean page renders in silence.
#
#   cmake -DGROFF=/usr/bin/groff -DMAN_DIR=... -P man_page_check.cmake
file(GLOB pages "${MAN_DIR}/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual page in ${MAN_DIR}")
endif()
foreach(page ${pages})
  execute_process(COMMAND "${GROFF}" -man -ww -Tutf8 -z "${page}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(SEND_ERROR "${page}: groff -man -ww -Tutf8 -z exited with ${result}:\n${warnings}")
  endif()
endforeach()

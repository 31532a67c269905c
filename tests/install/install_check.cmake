# Installs the build into a scratch prefix and checks that every manual page
# of man/ came with its program: PREFIX/BIN_DIR/<name>, executable, and
# PREFIX/MAN1_DIR/<name>.1, the same bytes as the page in the source tree.
#
#   cmake -DBUILD_DIR=... -DMAN_DIR=... -DPREFIX=... -DBIN_DIR=bin
#         -DMAN1_DIR=share/man/man1 -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB pages "${MAN_DIR}/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual page in ${MAN_DIR}")
endif()
foreach(page ${pages})
  get_filename_component(name "${page}" NAME_WE)
  set(program "${PREFIX}/${BIN_DIR}/${name}")
  set(installed_page "${PREFIX}/${MAN1_DIR}/${name}.1")
  if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
    message(SEND_ERROR "not installed: ${program}")
  else()
    execute_process(COMMAND test -x "${program}" RESULT_VARIABLE not_executable)
    if(NOT not_executable EQUAL 0)
      message(SEND_ERROR "not executable: ${program}")
    endif()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${page}" "${installed_page}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(SEND_ERROR "not installed as in the source tree: ${installed_page}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")

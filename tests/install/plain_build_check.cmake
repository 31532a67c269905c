# Configures the source tree as a machine without GoogleTest and Google
# Benchmark would (find_package told to find neither): the plain
# configuration succeeds and has both programs and no test or benchmark;
# asking for the tests there stops the configuration.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=Ninja -P plain_build_check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
set(hidden -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

# The file API's code model names every target of the configuration.
set(plain "${WORK_DIR}/plain")
file(WRITE "${plain}/.cmake/api/v1/query/codemodel-v2" "")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${plain}" -G "${GENERATOR}" ${hidden}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the plain configuration failed without GoogleTest:\n${output}")
endif()
file(GLOB models "${plain}/.cmake/api/v1/reply/codemodel-v2-*.json")
list(LENGTH models model_count)
if(NOT model_count EQUAL 1)
  message(FATAL_ERROR "no code model in ${plain}")
endif()
file(READ "${models}" model)
string(JSON target_count LENGTH "${model}" configurations 0 targets)
math(EXPR last "${target_count} - 1")
set(targets "")
foreach(i RANGE ${last})
  string(JSON name GET "${model}" configurations 0 targets ${i} name)
  list(APPEND targets "${name}")
endforeach()
foreach(program ledgrix-summary ledgrix-export)
  if(NOT program IN_LIST targets)
    message(SEND_ERROR "the plain configuration has no ${program}: ${targets}")
  endif()
endforeach()
foreach(name ${targets})
  # The test executables, not the libraries of the tests (ledgrix_host_test).
  if(name MATCHES "_(test|bench)$" AND NOT name MATCHES "^ledgrix_")
    message(SEND_ERROR "${name} is configured without its library")
  endif()
endforeach()

# Asked for, the tests need GoogleTest.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/asked" -G "${GENERATOR}" ${hidden}
  -DLEDGRIX_TESTS=ON RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(SEND_ERROR "LEDGRIX_TESTS=ON configured without GoogleTest")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/bench" -G "${GENERATOR}" ${hidden}
  -DLEDGRIX_TESTS=OFF -DLEDGRIX_BENCH=ON RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(SEND_ERROR "LEDGRIX_BENCH=ON configured without Google Benchmark")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

# One Fortran test case: compiles CASE_DIR/program.f90 with the Fortran
# compiler, links it with LINK (the adapter, or the layout probe), runs it
# in a fresh directory and compares, byte for byte, its standard output with
# CASE_DIR/stdout, its exit code with CASE_DIR/exit_code (0 when absent) and
# every file of CASE_DIR/files/ with the file of that name the program left.
# CASE_DIR/stdin, when present, is its standard input; CASE_DIR/stderr, when
# present, is its expected standard error.
# Run as: cmake -DFC=... -DCASE_DIR=... -DWORK_DIR=... -DLINK=a;b -DRUN_PATH=dir -P run_case.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)
# Compiled where it lies, so that the program names its source program.f90.
execute_process(COMMAND ${FC} ${FFLAGS} -o ${WORK_DIR}/program program.f90 ${LINK}
  WORKING_DIRECTORY ${CASE_DIR} RESULT_VARIABLE built ERROR_VARIABLE build_errors)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "compiling ${CASE_DIR}/program.f90 failed:\n${build_errors}")
endif()

set(input /dev/null)
if(EXISTS ${CASE_DIR}/stdin)
  set(input ${CASE_DIR}/stdin)
endif()
# The message file lies beside the library: the program finds it on PATH.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${RUN_PATH}:$ENV{PATH}" ${WORK_DIR}/program
  WORKING_DIRECTORY ${WORK_DIR}/run INPUT_FILE ${input}
  OUTPUT_FILE ${WORK_DIR}/stdout ERROR_VARIABLE errors RESULT_VARIABLE code)

set(faults "")
set(expected_code 0)
if(EXISTS ${CASE_DIR}/exit_code)
  file(STRINGS ${CASE_DIR}/exit_code expected_code)
endif()
if(NOT code STREQUAL expected_code)
  list(APPEND faults "exit code ${code}, expected ${expected_code}")
endif()

function(compare expected actual what)
  if(NOT EXISTS ${actual})
    set(faults ${faults} "${what}: not written" PARENT_SCOPE)
    return()
  endif()
  file(READ ${expected} want HEX)
  file(READ ${actual} got HEX)
  if(NOT want STREQUAL got)
    file(READ ${actual} text)
    set(faults ${faults} "${what} differs from ${expected}; it reads:\n${text}" PARENT_SCOPE)
  endif()
endfunction()

compare(${CASE_DIR}/stdout ${WORK_DIR}/stdout "standard output")
if(EXISTS ${CASE_DIR}/stderr)
  file(WRITE ${WORK_DIR}/stderr "${errors}")
  compare(${CASE_DIR}/stderr ${WORK_DIR}/stderr "standard error")
endif()
file(GLOB expected_files RELATIVE ${CASE_DIR}/files ${CASE_DIR}/files/*)
foreach(name IN LISTS expected_files)
  compare(${CASE_DIR}/files/${name} ${WORK_DIR}/run/${name} "file ${name}")
endforeach()
if(NOT EXISTS ${CASE_DIR}/files AND NOT EXISTS ${CASE_DIR}/stdout)
  list(APPEND faults "the case expects nothing")
endif()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${CASE_DIR}:\n${text}\nstandard error:\n${errors}")
endif()
message(STATUS "${CASE_DIR}: output, exit code and files as expected")

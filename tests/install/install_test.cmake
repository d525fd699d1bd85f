# Installs the build into a fresh prefix and uses that copy as the author of
# a program of one's own would: checks the installed files, compiles every
# installed header alone as C99 and as C++, and builds the example program
# against the prefix twice, with find_package and with pkg-config, then runs
# both builds and checks what they write.
#
# Run by CTest as cmake -P with: VN_BUILD_DIR, VN_SOURCE_DIR, VN_WORK_DIR,
# VN_GENERATOR, VN_C_COMPILER, VN_CXX_COMPILER, VN_PKG_CONFIG, VN_OBJDUMP,
# VN_WINDOWS, VN_EMULATOR (how programs of the target are started; ";" given
# as "|"), VN_LIBDIR, VN_BINDIR, VN_INCLUDEDIR (the install layout) and
# VN_MESSAGE_FILE (empty: the build installs none).
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" emulator "${VN_EMULATOR}")
set(prefix ${VN_WORK_DIR}/prefix)
set(lib ${prefix}/${VN_LIBDIR})
set(example ${VN_SOURCE_DIR}/examples/report_demo.c)
if(VN_WINDOWS)
  set(exe .exe)
else()
  set(exe "")
endif()

# Runs a command; its standard output goes to out_var. Any failure, or with
# QUIET any output on standard error, fails the test with the command's
# output. The output goes through files, not pipes: a program started by
# wine may leave wine's own processes behind holding its output.
function(run out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QUIET" "WORKING_DIRECTORY" "")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${VN_WORK_DIR})
  endif()
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
    RESULT_VARIABLE status OUTPUT_FILE ${VN_WORK_DIR}/stdout.txt ERROR_FILE ${VN_WORK_DIR}/stderr.txt)
  file(READ ${VN_WORK_DIR}/stdout.txt out)
  file(READ ${VN_WORK_DIR}/stderr.txt err)
  if(NOT status EQUAL 0 OR (arg_QUIET AND NOT err STREQUAL ""))
    list(JOIN arg_UNPARSED_ARGUMENTS " " command)
    message(FATAL_ERROR "${command}\nexit status: ${status}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

function(expect_symlink path target)
  file(READ_SYMLINK ${path} found)
  if(NOT found STREQUAL target)
    message(FATAL_ERROR "${path} points at '${found}', not at ${target}")
  endif()
endfunction()

# What the example writes to report.txt: records ended by CR LF.
set(expected_report [[
Table of squares and roots
   1     1    1.000000   0.10000E+01
   2     4    1.414214   0.10240E+04
   3     9    1.732051   0.59049E+05
   4    16    2.000000   0.10486E+07
   5    25    2.236068   0.97656E+07
]])
string(REPLACE "\n" "\r\n" expected_report "${expected_report}")
# Compared in hexadecimal: a file read as text loses its CRs.
string(HEX "${expected_report}" expected_report)

# Runs the example program dir/report_demo in dir (with the command before it
# that starts it) and checks its output and the file it writes.
function(run_example dir)
  run(out ${ARGN} ${dir}/report_demo${exe} WORKING_DIRECTORY ${dir})
  if(NOT out MATCHES "\nreport.txt written\r?\n\r?\ndone\r?\n$")
    message(FATAL_ERROR "${dir}/report_demo wrote to the console:\n${out}")
  endif()
  file(READ ${dir}/report.txt report HEX)
  if(NOT report STREQUAL expected_report)
    message(FATAL_ERROR "${dir}/report.txt holds, in hexadecimal:\n${report}")
  endif()
endfunction()

file(REMOVE_RECURSE ${VN_WORK_DIR})
file(MAKE_DIRECTORY ${VN_WORK_DIR})
run(out ${CMAKE_COMMAND} --install ${VN_BUILD_DIR} --prefix ${prefix})

# The library with its version, the package files and the message file.
if(VN_WINDOWS)
  expect_file(${prefix}/${VN_BINDIR}/vunowiod.dll)
  expect_file(${lib}/libvunowiod.dll.a)
  expect_file(${lib}/vunowiod.def)
  set(runtime_dir ${prefix}/${VN_BINDIR})
else()
  expect_symlink(${lib}/libvunowiod.so libvunowiod.so.1)
  expect_symlink(${lib}/libvunowiod.so.1 libvunowiod.so.1.0.0)
  run(headers ${VN_OBJDUMP} -p ${lib}/libvunowiod.so.1.0.0)
  if(NOT headers MATCHES "SONAME +libvunowiod\\.so\\.1\n")
    message(FATAL_ERROR "libvunowiod.so.1.0.0 is not named libvunowiod.so.1:\n${headers}")
  endif()
  set(runtime_dir ${lib})
endif()
expect_file(${lib}/cmake/vunowiod/vunowiodConfig.cmake)
expect_file(${lib}/cmake/vunowiod/vunowiodConfigVersion.cmake)
expect_file(${lib}/pkgconfig/vunowiod.pc)
if(VN_MESSAGE_FILE)
  expect_file(${runtime_dir}/vuno.eer)
endif()

# Every public header, and each one compiles by itself without a warning.
file(GLOB source_headers RELATIVE ${VN_SOURCE_DIR}/include/vunowiod ${VN_SOURCE_DIR}/include/vunowiod/*.h)
file(GLOB installed_headers RELATIVE ${prefix}/${VN_INCLUDEDIR}/vunowiod ${prefix}/${VN_INCLUDEDIR}/vunowiod/*.h)
if(NOT source_headers OR NOT source_headers STREQUAL installed_headers)
  message(FATAL_ERROR "headers installed: ${installed_headers}; in the tree: ${source_headers}")
endif()
set(warnings -Wall -Wextra -pedantic -fsyntax-only -I${prefix}/${VN_INCLUDEDIR})
foreach(header IN LISTS installed_headers)
  file(WRITE ${VN_WORK_DIR}/headers/${header}.c "#include <vunowiod/${header}>\n")
  run(out ${VN_C_COMPILER} -std=c99 ${warnings} ${VN_WORK_DIR}/headers/${header}.c QUIET)
  run(out ${VN_CXX_COMPILER} -x c++ ${warnings} ${VN_WORK_DIR}/headers/${header}.c QUIET)
endforeach()

# find_package, as a CMake project of one's own finds the prefix.
set(consumer ${VN_WORK_DIR}/find_package)
set(configure -G ${VN_GENERATOR} -DCMAKE_C_COMPILER=${VN_C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
  -DVN_EXAMPLE=${example})
if(VN_WINDOWS)
  list(APPEND configure -DCMAKE_SYSTEM_NAME=Windows)
endif()
run(out ${CMAKE_COMMAND} -S ${VN_SOURCE_DIR}/tests/install/consumer -B ${consumer} ${configure})
run(out ${CMAKE_COMMAND} --build ${consumer})
run_example(${consumer} ${emulator})

# pkg-config, as a Makefile or a command line of one's own asks for the flags.
set(ENV{PKG_CONFIG_PATH} ${lib}/pkgconfig)
run(flags ${VN_PKG_CONFIG} --cflags --libs vunowiod)
separate_arguments(flags UNIX_COMMAND "${flags}")
set(consumer ${VN_WORK_DIR}/pkg-config)
file(MAKE_DIRECTORY ${consumer})
run(out ${VN_C_COMPILER} ${example} -o ${consumer}/report_demo${exe} ${flags} -lm)
if(VN_WINDOWS)
  # The program finds the DLL beside it.
  file(COPY ${runtime_dir}/vunowiod.dll DESTINATION ${consumer})
  run_example(${consumer} ${emulator})
else()
  run(headers ${VN_OBJDUMP} -p ${consumer}/report_demo)
  if(NOT headers MATCHES "NEEDED +libvunowiod\\.so\\.1\n")
    message(FATAL_ERROR "report_demo does not need libvunowiod.so.1:\n${headers}")
  endif()
  run_example(${consumer} ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib})
endif()

# The layer rule: a folder of the library includes only folders below it.
# The host's library entry point alone calls up, into the STOP processing.
# Run as: cmake -DVN_SOURCE_DIR=<tree> -P layer_check.cmake
cmake_minimum_required(VERSION 3.20)
set(layers host support core files format edit listnml unformatted statements errors)
set(allowed_upward "host/posix/entry.cpp:core" "host/win32/dllmain.cpp:core")

set(faults "")
foreach(folder IN LISTS layers)
  list(FIND layers ${folder} rank)
  file(GLOB_RECURSE sources RELATIVE ${VN_SOURCE_DIR}
    ${VN_SOURCE_DIR}/${folder}/*.cpp ${VN_SOURCE_DIR}/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${VN_SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND layers ${target} target_rank)
      if(target_rank GREATER rank AND NOT "${source}:${target}" IN_LIST allowed_upward)
        list(APPEND faults "${source} includes ${target}/ (${line})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that run up the layers:\n  ${text}")
endif()
message(STATUS "Every include runs down the layers")

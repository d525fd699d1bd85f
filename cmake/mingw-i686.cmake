# Cross build of the 32-bit Windows DLL with the i686 mingw-w64 toolchain;
# test programs run under wine. Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: its libstdc++ has std::thread and std::mutex, which
# test code may use; the library itself creates no threads, and with the C++
# runtime linked statically nothing of it is needed at run time.
set(VN_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest start the programs through wine, however they
# are invoked: in a prefix of the build's own, showing no window (no
# DISPLAY), never offering to install wine's optional components.
find_program(VN_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env -u DISPLAY WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${VN_WINE})

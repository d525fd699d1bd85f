# What `cmake --install` puts under the prefix: the shared library (on
# Windows the DLL, its import library and its .def file), the public headers
# under include/vunowiod/, the message file beside the library, and the two
# ways to find them: the CMake package (find_package(vunowiod) gives
# vunowiod::vunowiod) and lib/pkgconfig/vunowiod.pc. Both are relocatable, so
# that the prefix may be chosen at install time.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vunowiod EXPORT vunowiod-targets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/vunowiod TYPE INCLUDE FILES_MATCHING PATTERN "*.h")
if(WIN32)
  install(FILES ${VN_DEF_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(VN_RUNTIME_DIR ${CMAKE_INSTALL_BINDIR})
else()
  set(VN_RUNTIME_DIR ${CMAKE_INSTALL_LIBDIR})
endif()

# The message file goes where the library itself goes (on Windows, beside
# the DLL on PATH), under the name the library looks for first.
install(FILES ${VN_MESSAGE_FILE} DESTINATION ${VN_RUNTIME_DIR} RENAME vuno.eer)

set(VN_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vunowiod)
install(EXPORT vunowiod-targets NAMESPACE vunowiod:: FILE vunowiodConfig.cmake
  DESTINATION ${VN_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vunowiodConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vunowiodConfigVersion.cmake DESTINATION ${VN_CMAKE_PACKAGE_DIR})

set(VN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH VN_PKGCONFIG_TO_PREFIX /${VN_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" VN_PKGCONFIG_TO_PREFIX ${VN_PKGCONFIG_TO_PREFIX})
configure_file(cmake/vunowiod.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vunowiod.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vunowiod.pc DESTINATION ${VN_PKGCONFIG_DIR})

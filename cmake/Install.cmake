# Install rules, the CMake package, the pkg-config file and the packages.
#
#   Runtime      the shared library or DLL, readquib, LICENSE and README.md
#   Development  the headers, the import libraries or the .so links, the
#                CMake package, ReadQUIBUtil.pc and ReadQUIBUtilC.pc
#
#   cmake --install build --prefix /opt/readquib [--component Runtime]
#   cpack --config build/CPackConfig.cmake          (binary: TGZ, or ZIP on Windows)
#   cpack --config build/CPackSourceConfig.cmake    (source: TGZ)
if(NOT READQUIBUTIL_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

set(READQUIBUTIL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ReadQUIBUtil)

install(TARGETS ReadQUIBUtil EXPORT ReadQUIBUtilTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
          NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/include/ReadQUIBUtil.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
if(READQUIB_MSVC_MODE)
  # The PDBs beside the DLLs, where a debugger looks for them.
  install(FILES $<TARGET_FILE_DIR:ReadQUIBUtil>/ReadQUIBUtil.pdb $<TARGET_FILE_DIR:ReadQUIBUtilC>/ReadQUIBUtilC.pdb
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  # The Windows package opens on what its user reads first: README.md and
  # LICENSE at the top, docs/outputs.md where the README points for every
  # column, and the example files that the README reads.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION . COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/outputs.md DESTINATION docs COMPONENT Runtime)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT Runtime)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
endif()

# An installed readquib finds the library relative to itself.
if(TARGET readquib AND NOT WIN32 AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}"
   AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  file(RELATIVE_PATH readquib_lib_from_bin
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
  set_property(TARGET readquib APPEND PROPERTY INSTALL_RPATH "\$ORIGIN/${readquib_lib_from_bin}")
endif()

# The CMake package: find_package(ReadQUIBUtil 1) -> ReadQUIBUtil::ReadQUIBUtil.
install(EXPORT ReadQUIBUtilTargets
  NAMESPACE ReadQUIBUtil::
  DESTINATION ${READQUIBUTIL_CMAKE_DIR}
  COMPONENT Development)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/ReadQUIBUtilConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ReadQUIBUtilConfig.cmake
  INSTALL_DESTINATION ${READQUIBUTIL_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/ReadQUIBUtilConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ReadQUIBUtilConfig.cmake
  ${PROJECT_BINARY_DIR}/ReadQUIBUtilConfigVersion.cmake
  DESTINATION ${READQUIBUTIL_CMAKE_DIR} COMPONENT Development)

# pkg-config: every path relative to the folder of the .pc file, so the
# installed tree can be moved or unpacked anywhere.
function(readquib_pc_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "ReadQUIBUtil.pc needs a CMAKE_INSTALL_LIBDIR relative to the prefix")
endif()
file(RELATIVE_PATH READQUIBUTIL_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" READQUIBUTIL_PC_PREFIX "${READQUIBUTIL_PC_PREFIX}")
readquib_pc_path(READQUIBUTIL_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
readquib_pc_path(READQUIBUTIL_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
# ReadQUIBUtil.pc links the C++ library, ReadQUIBUtilC.pc the C interface.
set(readquib_pc_modules ReadQUIBUtil)
if(TARGET ReadQUIBUtilC)
  list(APPEND readquib_pc_modules ReadQUIBUtilC)
endif()
foreach(module IN LISTS readquib_pc_modules)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${module}.pc.in ${PROJECT_BINARY_DIR}/${module}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${module}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endforeach()

# Packages, for the top-level project only.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME ReadQUIBUtil)
set(CPACK_PACKAGE_VENDOR "The ReadQUIBUtil developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_VERBATIM_VARIABLES ON)
if(READQUIB_MSVC_MODE)
  # The Windows package, for hosts built with Microsoft's compiler and for
  # users of readquib.exe: ReadQUIBUtil-1.0.0-win64.zip with
  # bin/ReadQUIBUtil.dll, bin/ReadQUIBUtilC.dll, bin/readquib.exe,
  # lib/ReadQUIBUtil.lib, include/ReadQUIBUtil.h and the rest.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ReadQUIBUtil-${PROJECT_VERSION}-win64)
elseif(WIN32)
  # The MinGW-w64 build, for MinGW hosts: ReadQUIBUtil-1.0.0-win64-mingw.zip
  # with bin/ReadQUIBUtil.dll, bin/readquib.exe, lib/libReadQUIBUtil.dll.a,
  # include/ReadQUIBUtil.h and the rest.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ReadQUIBUtil-${PROJECT_VERSION}-win64-mingw)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ReadQUIBUtil-${PROJECT_VERSION})
# The tree as committed: no build folders, no fuzzing output, no caches.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" readquib_source_re "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "^${readquib_source_re}/\\.git(/|$)"
  "^${readquib_source_re}/build[^/]*(/|$)"
  "^${readquib_source_re}/fuzz/out(/|$)"
  "/__pycache__/"
  "\\.pyc$")
include(CPack)

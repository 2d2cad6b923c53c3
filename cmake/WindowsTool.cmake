# readquib.exe for the Windows package of the MSVC-mode build. The tool is
# C++ with its standard library, which this mode has not: it is built with
# MinGW-w64 over the C interface, in a build of its own under this one, and
# links this build's ReadQUIBUtilC.dll, so that the package holds one reader
# and the tool reads with the very DLL that programs use. The interface hands
# over no FILE*, no memory to free and no locale, so the tool's C runtime
# (msvcrt.dll) and the DLL's (the UCRT) never meet.
#
# --xlsx comes from libxlsxwriter built for the same target from Debian's
# source package of the version Linux has (scripts/setup.sh fetches it into
# build/debian-sources), linked in statically with the zlib of Debian's
# libz-mingw-w64-dev. Both builds stay in this build folder: a second build
# rebuilds neither unless its input changed.
include(ExternalProject)

set(READQUIB_MINGW_TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake)
find_program(READQUIB_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
find_program(READQUIB_DPKG_SOURCE NAMES dpkg-source)
if(NOT READQUIB_MINGW_CXX OR NOT EXISTS /usr/x86_64-w64-mingw32/lib/libz.a)
  message(FATAL_ERROR "readquib.exe needs MinGW-w64 (g++-mingw-w64-x86-64-posix) and its zlib "
                      "(libz-mingw-w64-dev): scripts/setup.sh installs them")
endif()

# Where setup puts it: under the tree's build/, or beside this build folder
# (BUILD_ROOT/debian-sources), which wins.
include(${PROJECT_SOURCE_DIR}/cmake/XlsxwriterSource.cmake)
readquib_find_xlsxwriter_dsc(readquib_xlsxwriter_dsc
  ${PROJECT_SOURCE_DIR}/build/debian-sources ${CMAKE_BINARY_DIR}/../debian-sources)
if(NOT EXISTS "${readquib_xlsxwriter_dsc}" OR NOT READQUIB_DPKG_SOURCE)
  message(FATAL_ERROR "readquib.exe needs Debian's source package of libxlsxwriter "
                      "(-DREADQUIB_XLSXWRITER_DSC=.../libxlsxwriter_VERSION.dsc) and dpkg-source (dpkg-dev): "
                      "scripts/setup.sh fetches and installs them")
endif()

# libxlsxwriter as Debian builds it, but static, with its own minizip and
# MD5 (Debian takes the system's, which the Windows target has not), and
# with MinGW's C99 printf, which writes numbers as glibc does.
set(readquib_xlsxwriter_prefix ${CMAKE_BINARY_DIR}/xlsxwriter-mingw)
ExternalProject_Add(readquib_xlsxwriter_mingw
  PREFIX ${readquib_xlsxwriter_prefix}
  INSTALL_DIR ${readquib_xlsxwriter_prefix}/install
  DOWNLOAD_COMMAND ${CMAKE_COMMAND} -E rm -rf <SOURCE_DIR>
  COMMAND ${READQUIB_DPKG_SOURCE} -x ${readquib_xlsxwriter_dsc} <SOURCE_DIR>
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${READQUIB_MINGW_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_C_FLAGS=-D__USE_MINGW_ANSI_STDIO=1
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_TESTS=OFF
    -DBUILD_EXAMPLES=OFF
  BUILD_BYPRODUCTS <INSTALL_DIR>/lib/libxlsxwriter.a
  LOG_DOWNLOAD ON
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_INSTALL ON
  LOG_OUTPUT_ON_FAILURE ON)

# The tool alone (READQUIB_TOOL_C_LIBRARY: the top-level CMakeLists.txt then
# enters tools/readquib only), rebuilt whenever this build is, so that a
# change of its sources is never missed; the copy beside the DLLs is the
# one the package takes.
ExternalProject_Add(readquib_mingw
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/readquib-mingw
  PREFIX ${CMAKE_BINARY_DIR}/readquib-mingw-steps
  DOWNLOAD_COMMAND ""
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${READQUIB_MINGW_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DREADQUIBUTIL_BUILD_TESTS=OFF
    -DREADQUIBUTIL_INSTALL=OFF
    -DREADQUIB_TOOL_C_LIBRARY=$<TARGET_LINKER_FILE:ReadQUIBUtilC>
    -DREADQUIB_XLSXWRITER_STATIC_ROOT=${readquib_xlsxwriter_prefix}/install
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different <BINARY_DIR>/bin/readquib.exe
                  ${CMAKE_BINARY_DIR}/bin/readquib.exe
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/bin/readquib.exe
  DEPENDS ReadQUIBUtilC readquib_xlsxwriter_mingw)

if(READQUIBUTIL_INSTALL)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/readquib.exe DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()

# Cross build of the 64-bit Windows DLL with MinGW-w64 (POSIX thread model),
# its programs run under Wine.
#
#   cmake -S . -B build/windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#
# The DLL and every program link the compiler's runtime statically, so no
# libstdc++, libgcc or libwinpthread DLL has to lie beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libwinpthread from its archive as well; the system DLLs
# (kernel32, msvcrt) stay dynamic, as they must.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The DLL and the programs in one folder, where Windows looks for a program's
# DLLs first. (Not for CMake's own trial builds, which have folders of their own.)
get_property(READQUIB_IN_TRY_COMPILE GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT READQUIB_IN_TRY_COMPILE)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

# Wine, quiet, in a prefix of its own under the build folder. Debian's wine64
# package keeps its loader in Wine's library folder, not on PATH.
find_program(READQUIB_WINE64 NAMES wine64 wine
  PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/lib64/wine
  NO_CMAKE_FIND_ROOT_PATH)
if(READQUIB_WINE64)
  set(READQUIB_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of this build")
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEARCH=win64 WINEPREFIX=${READQUIB_WINEPREFIX} WINEDLLOVERRIDES=mscoree,mshtml=
    ${READQUIB_WINE64})
else()
  # The DLL still builds; only its tests cannot run here.
  message(WARNING "wine64 not found (Debian's wine64 package): the Windows tests cannot run")
endif()

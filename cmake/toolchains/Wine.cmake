# Both Windows toolchains: their programs run under Wine, quiet, in a prefix
# of its own under the build folder. Debian's wine64 package keeps its
# loader in Wine's library folder, not on PATH.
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

# The DLL and the programs in one folder, where Windows looks for a program's
# DLLs first. (Not for CMake's own trial builds, which have folders of their own.)
get_property(READQUIB_IN_TRY_COMPILE GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT READQUIB_IN_TRY_COMPILE)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

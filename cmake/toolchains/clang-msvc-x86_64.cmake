# Build of the 64-bit Windows DLL for hosts built with Microsoft's compiler:
# Debian's clang in MSVC mode (Microsoft's C++ ABI, decorated names and
# run-time type information) and lld-link, against the Universal C Runtime
# headers and import libraries of Debian's libwine-dev. Its programs run
# under Wine.
#
#   cmake -S . -B build/msvc \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/clang-msvc-x86_64.cmake
#
# There is no C++ standard library for this target, so what is built here
# uses the C runtime and the language only; the few pieces of the static
# MSVC runtime that such modules need come from src/platform/msvc/.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(READQUIB_MSVC_TARGET x86_64-pc-windows-msvc)
find_program(READQUIB_CLANG NAMES clang clang-14 REQUIRED)
find_program(READQUIB_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER ${READQUIB_CLANG})
set(CMAKE_CXX_COMPILER ${READQUIB_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${READQUIB_MSVC_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${READQUIB_MSVC_TARGET})
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 REQUIRED)
find_program(CMAKE_MT NAMES llvm-mt llvm-mt-14)

# The UCRT's headers and import libraries as libwine-dev installs them.
set(READQUIB_WINE_INCLUDE /usr/include/wine/wine CACHE PATH "Wine's include folder (msvcrt, windows)")
set(READQUIB_WINE_LIBRARIES /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH "Wine's Windows import libraries")
if(NOT EXISTS ${READQUIB_WINE_INCLUDE}/msvcrt/stdio.h OR NOT EXISTS ${READQUIB_WINE_LIBRARIES}/libucrtbase.a)
  message(FATAL_ERROR "The UCRT headers and import libraries are missing (Debian's libwine-dev; scripts/setup.sh installs it)")
endif()
execute_process(COMMAND ${READQUIB_CLANG} -print-resource-dir
  OUTPUT_VARIABLE READQUIB_CLANG_RESOURCES OUTPUT_STRIP_TRAILING_WHITESPACE)

# Only clang's own headers and the UCRT's, nothing of the build machine's.
set(READQUIB_MSVC_FLAGS
  "-fms-extensions -fms-compatibility -nostdinc -D_UCRT -isystem ${READQUIB_CLANG_RESOURCES}/include -isystem ${READQUIB_WINE_INCLUDE}/msvcrt -isystem ${READQUIB_WINE_INCLUDE}/windows")
set(CMAKE_C_FLAGS_INIT "${READQUIB_MSVC_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${READQUIB_MSVC_FLAGS}")
set(CMAKE_RC_FLAGS_INIT "-I ${READQUIB_WINE_INCLUDE}/windows")

# Every module imports the UCRT, the language-support runtime and kernel32.
set(READQUIB_MSVC_LIBRARIES
  "${READQUIB_WINE_LIBRARIES}/libucrtbase.a ${READQUIB_WINE_LIBRARIES}/libvcruntime140.a ${READQUIB_WINE_LIBRARIES}/libkernel32.a")
set(CMAKE_C_STANDARD_LIBRARIES "${READQUIB_MSVC_LIBRARIES}" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${READQUIB_MSVC_LIBRARIES}" CACHE STRING "" FORCE)
# The compiler names the runtime's static libraries in every object; they do
# not exist here, the libraries above stand for them. No manifest: nothing
# here needs one, and embedding it needs a tool of its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -Xlinker /nodefaultlib -Xlinker /MANIFEST:NO")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -Xlinker /nodefaultlib -Xlinker /MANIFEST:NO")

# A trial program would need the static runtime's start-up code, which no
# package has: CMake's own checks build libraries instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

include(${CMAKE_CURRENT_LIST_DIR}/Wine.cmake)

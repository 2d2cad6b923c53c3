# fast_float, Debian's header-only decimal conversion (libfast-float-dev), for
# the token conversions. Every build reaches it through a folder of its own
# that holds only a link to Debian's headers, so a cross build sees no other
# header of this machine. The build without a C++ library (clang in MSVC mode)
# also gets the few standard headers fast_float includes from
# src/platform/msvc-shims.
find_path(READQUIB_FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h
  HINTS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT READQUIB_FAST_FLOAT_INCLUDE_DIR)
  message(FATAL_ERROR "fast_float/fast_float.h not found: install Debian's libfast-float-dev (scripts/setup.sh)")
endif()

set(READQUIB_FAST_FLOAT_LINK_DIR ${CMAKE_BINARY_DIR}/fast_float-include)
file(MAKE_DIRECTORY ${READQUIB_FAST_FLOAT_LINK_DIR})
file(CREATE_LINK ${READQUIB_FAST_FLOAT_INCLUDE_DIR}/fast_float ${READQUIB_FAST_FLOAT_LINK_DIR}/fast_float SYMBOLIC)

add_library(readquib_fast_float INTERFACE)
target_include_directories(readquib_fast_float SYSTEM INTERFACE ${READQUIB_FAST_FLOAT_LINK_DIR})
if(CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  target_include_directories(readquib_fast_float SYSTEM BEFORE INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/msvc-shims)
endif()

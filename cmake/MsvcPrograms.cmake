# Console programs of the MSVC-mode build (tests and benchmarks): the runtime
# stand-ins and the start-up of src/platform/msvc/ in place of the static
# runtime's, which no package has.
#
#   readquib_msvc_program(NAME [BARE] [LIBRARY TARGET] [FLAGS FLAG...] SOURCES...)
#     BARE      linked with no DLL of the project
#     LIBRARY   linked with TARGET instead of ReadQUIBUtil.dll
#     FLAGS     compiler flags for the program's own sources (a host's /Zp4
#               or /Gv); the start-up and stand-ins are built without them
add_library(readquib_msvc_program_entry OBJECT
  ${PROJECT_SOURCE_DIR}/src/platform/msvc/ProgramEntry.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/msvc/RuntimeStandIns.cpp)
target_link_libraries(readquib_msvc_program_entry PRIVATE readquib_options)

function(readquib_msvc_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "BARE" "LIBRARY" "FLAGS")
  if(NOT program_LIBRARY)
    set(program_LIBRARY ReadQUIBUtil::ReadQUIBUtil)
  endif()
  add_executable(${name} ${program_UNPARSED_ARGUMENTS} $<TARGET_OBJECTS:readquib_msvc_program_entry>)
  target_link_options(${name} PRIVATE "LINKER:/entry:ReadQuibProgramEntry" "LINKER:/subsystem:console")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE readquib_options)
  target_compile_options(${name} PRIVATE ${program_FLAGS})
  if(NOT program_BARE)
    target_link_libraries(${name} PRIVATE ${program_LIBRARY})
  endif()
endfunction()

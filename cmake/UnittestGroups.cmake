# One ctest entry per test class of a Python unittest file, so that ctest
# runs the classes side by side and names the one that fails. The classes
# are read from the file when CMake configures, and the file is a configure
# dependency: a class added to it is a test at the next build, with no list
# to edit. The entry PREFIX.STEM.every_class_listed holds the classes found here
# to those unittest itself loads from the file, so that a class this
# pattern misses (another base class, say) fails rather than never runs.
#
#   readquib_add_unittest_groups(PREFIX FILE PYTHON TIMEOUT [ARGS ...])
#
# Each entry runs `PYTHON FILE ARGS... CLASS` in the source tree; a class
# line that ends in a comment "# slow: ..." labels its entry slow.
function(readquib_add_unittest_groups prefix file python timeout)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "^class [A-Za-z_][A-Za-z0-9_]*\\(unittest\\.TestCase\\):")
  set(classes "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^class ([A-Za-z_][A-Za-z0-9_]*)\\(.*$" "\\1" class "${line}")
    list(APPEND classes ${class})
    add_test(NAME ${prefix}.${class}
      COMMAND ${python} ${file} ${ARGN} ${class}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${prefix}.${class} PROPERTIES TIMEOUT ${timeout})
    # A class whose line ends "# slow: why" is left out by `ctest -LE slow`.
    if(line MATCHES ":[ \t]*#[ \t]*slow(:|$)")
      set_tests_properties(${prefix}.${class} PROPERTIES LABELS slow)
    endif()
  endforeach()
  if(NOT classes)
    message(FATAL_ERROR "${file}: no unittest.TestCase class found")
  endif()
  get_filename_component(stem ${file} NAME_WE)
  add_test(NAME ${prefix}.${stem}.every_class_listed
    COMMAND ${python} ${PROJECT_SOURCE_DIR}/tests/tools/unittest_classes.py ${file} ${classes})
endfunction()

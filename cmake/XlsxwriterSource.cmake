# Debian's source package of libxlsxwriter (.dsc), for the Windows
# readquib.exe (cmake/WindowsTool.cmake): READQUIB_XLSXWRITER_DSC when it is
# given, else the newest found in the FOLDERS given, the last folder that
# holds one winning. Only a given path is cached; the search runs at every
# configure, so that a configure that failed for want of the sources passes
# once scripts/setup.sh has fetched them, in the same build folder.
#
#   readquib_find_xlsxwriter_dsc(VARIABLE FOLDER...)   VARIABLE: the .dsc, or ""
function(readquib_find_xlsxwriter_dsc variable)
  set(READQUIB_XLSXWRITER_DSC "" CACHE FILEPATH
    "Debian's source package of libxlsxwriter (.dsc); empty: where scripts/setup.sh fetches it")
  set(found "${READQUIB_XLSXWRITER_DSC}")
  if(NOT found)
    foreach(folder IN LISTS ARGN)
      file(GLOB candidates ${folder}/libxlsxwriter_*.dsc)
      if(candidates)
        list(SORT candidates)
        list(POP_BACK candidates found)
      endif()
    endforeach()
  endif()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

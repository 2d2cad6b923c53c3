# Writes the NuGet package, a ZIP of the Open Packaging Conventions, from
# its parts (cmake -P, called by the readquib_nuget target):
#   ReadQUIBUtil.nuspec, [Content_Types].xml, _rels/.rels (NuGet finds the
#   manifest through its relationship), LICENSE.txt,
#   lib/net45/ReadQUIBUtil.dll            the binding, compiled by mcs
#   runtimes/win-x64/native/ReadQUIBUtilC.dll
#   runtimes/linux-x64/native/libReadQUIBUtilC.so
#   build/net45/ReadQUIBUtil.targets      for .NET Framework projects
# Variables: STAGE, OUTPUT, VERSION, DESCRIPTION, ASSEMBLY, WINDOWS_LIBRARY,
# LINUX_LIBRARY, LICENSE.
foreach(variable IN ITEMS STAGE OUTPUT VERSION DESCRIPTION ASSEMBLY WINDOWS_LIBRARY LINUX_LIBRARY LICENSE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "Pack.cmake: ${variable} not given")
  endif()
endforeach()
foreach(file IN ITEMS "${ASSEMBLY}" "${WINDOWS_LIBRARY}" "${LINUX_LIBRARY}" "${LICENSE}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Pack.cmake: no ${file}")
  endif()
endforeach()
set(here ${CMAKE_CURRENT_LIST_DIR})

file(REMOVE_RECURSE "${STAGE}")
set(PROJECT_VERSION ${VERSION})
set(PROJECT_DESCRIPTION "${DESCRIPTION}")
configure_file(${here}/package-manifest.xml.in "${STAGE}/ReadQUIBUtil.nuspec" @ONLY)
file(WRITE "${STAGE}/[Content_Types].xml" [[<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />
  <Default Extension="nuspec" ContentType="application/octet" />
  <Default Extension="dll" ContentType="application/octet" />
  <Default Extension="so" ContentType="application/octet" />
  <Default Extension="targets" ContentType="application/octet" />
  <Default Extension="txt" ContentType="application/octet" />
</Types>
]])
file(WRITE "${STAGE}/_rels/.rels" [[<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/ReadQUIBUtil.nuspec" Id="Rmanifest" />
</Relationships>
]])
# Copied under the names the package gives them, whatever the build's are
# (the Linux library is a versioned file behind its links).
function(readquib_nuget_put source destination)
  get_filename_component(folder "${STAGE}/${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${source}" "${STAGE}/${destination}")
endfunction()
readquib_nuget_put("${LICENSE}" LICENSE.txt)
readquib_nuget_put("${ASSEMBLY}" lib/net45/ReadQUIBUtil.dll)
readquib_nuget_put("${WINDOWS_LIBRARY}" runtimes/win-x64/native/ReadQUIBUtilC.dll)
readquib_nuget_put("${LINUX_LIBRARY}" runtimes/linux-x64/native/libReadQUIBUtilC.so)
readquib_nuget_put("${here}/ReadQUIBUtil.targets" build/net45/ReadQUIBUtil.targets)

set(parts ReadQUIBUtil.nuspec [Content_Types].xml _rels/.rels LICENSE.txt lib/net45/ReadQUIBUtil.dll
  runtimes/win-x64/native/ReadQUIBUtilC.dll runtimes/linux-x64/native/libReadQUIBUtilC.so
  build/net45/ReadQUIBUtil.targets)
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUTPUT}" --format=zip ${parts}
  WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "NuGet package: ${OUTPUT}")

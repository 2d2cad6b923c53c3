#!/bin/bash
# The 64-bit Windows DLL for hosts built with Microsoft's compiler: built in
# MSVC mode (clang and lld-link over the UCRT of libwine-dev), its export
# table against the 95 names the public header gives, the MSVC-mode host
# test, and the differential that holds the Linux library's dump of every
# input against the MSVC DLL's, all under Wine.
set -euo pipefail
preset=msvc
# shellcheck source=../windows-stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/../windows-stage.sh"

# The modules need nothing beside them but Windows' own DLLs and the UCRT;
# readquib.exe, built with MinGW-w64, has msvcrt.dll and shell32.dll too.
for module in "$build"/bin/*.dll "$build"/bin/*.exe; do
    allowed='ucrtbase|vcruntime140|kernel32|ReadQUIBUtil|ReadQUIBUtilC'
    [[ $(basename "$module") == readquib.exe ]] && allowed='kernel32|msvcrt|shell32|ReadQUIBUtilC'
    others=$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p' |
             grep -Eiv "^($allowed)\.dll$" || true)
    if [[ -n $others ]]; then
        echo "$(basename "$module") imports $others" >&2
        exit 1
    fi
done

# Wine resolves imports that Windows does not: every DLL and program built
# must load on Windows itself.
bash "$root/scripts/check-windows-imports.sh" "$build"/bin/*.dll "$build"/bin/*.exe

# shellcheck source=../wine-prefix.sh
source "$root/scripts/wine-prefix.sh"

# Parallel Wine starts trip over each other: one test at a time.
ctest --test-dir "$build" -j1 --output-on-failure

# The Windows package: the MSVC DLLs with their import libraries and
# headers, readquib.exe beside them, the README, docs and examples.
# A host built from the unpacked ZIP alone (header and .lib, as a Visual
# Studio project takes them), with the DLL copied beside it, runs the host
# test under Wine.
version=$(sed -n 's/^project(ReadQUIBUtil VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
zip=$build/packages/ReadQUIBUtil-$version-win64.zip
[[ -f $zip ]] || { echo "no $zip" >&2; exit 1; }
unpacked=$build/package-check
rm -rf "$unpacked"
mkdir -p "$unpacked/host"
(cd "$unpacked" && cmake -E tar xf "$zip")
kit=$unpacked/ReadQUIBUtil-$version-win64
for file in bin/ReadQUIBUtil.dll lib/ReadQUIBUtil.lib include/ReadQUIBUtil.h bin/ReadQUIBUtil.pdb bin/ReadQUIBUtilC.pdb \
            bin/ReadQUIBUtilC.dll lib/ReadQUIBUtilC.lib include/ReadQUIBUtilC.h include/ReadQUIBUtil.cs \
            lib/cmake/ReadQUIBUtil/ReadQUIBUtilConfig.cmake; do
    [[ -f $kit/$file ]] || { echo "the ZIP lacks $file" >&2; exit 1; }
done
if find "$kit" -name 'lib*.dll.a' | grep -q .; then
    echo "the ZIP holds a MinGW import library" >&2
    exit 1
fi
cmp -s "$kit/bin/ReadQUIBUtil.dll" "$build/bin/ReadQUIBUtil.dll" || { echo "the ZIP's DLL is not the build's" >&2; exit 1; }
cmp -s "$kit/include/ReadQUIBUtil.cs" "$root/csharp/ReadQUIBUtil.cs" ||
    { echo "the ZIP's ReadQUIBUtil.cs is not the source tree's" >&2; exit 1; }
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build/CMakeCache.txt")
clangxx=$(sed -n 's/^READQUIB_CLANGXX:FILEPATH=//p' "$build/CMakeCache.txt")
libraries=$(sed -n 's/^CMAKE_CXX_STANDARD_LIBRARIES:STRING=//p' "$build/CMakeCache.txt")
# shellcheck disable=SC2086
"$clangxx" --target=x86_64-pc-windows-msvc -std=c++17 -O2 $flags -I "$kit/include" -I "$root/src" -I "$root/tests" \
    -fuse-ld=lld-link -nostdlib -Wno-unused-command-line-argument \
    "$root/tests/msvc/HostTest.cpp" "$root/src/platform/msvc/ProgramEntry.cpp" \
    "$root/src/platform/msvc/RuntimeStandIns.cpp" "$kit/lib/ReadQUIBUtil.lib" $libraries \
    -Xlinker /nodefaultlib -Xlinker /entry:ReadQuibProgramEntry -Xlinker /subsystem:console \
    -o "$unpacked/host/host.exe"
cp "$kit/bin/ReadQUIBUtil.dll" "$unpacked/host/"
"${wine_env[@]}" "$wine64" "$unpacked/host/host.exe" "$root/examples" "$root/tests/msvc/expected_exports.txt" \
    "$unpacked/host/stdout.txt"
echo "the ZIP's DLL and import library serve a host built from them alone"

# The same host as a CMake project takes the package: find_package on the
# unpacked ZIP, the imported target, the DLL copied beside the program.
consumer=$unpacked/cmake-host
cmake -S "$root/tests/msvc/consumer" -B "$consumer" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/clang-msvc-x86_64.cmake" \
      -DCMAKE_PREFIX_PATH="$kit" -DREADQUIB_SOURCE_DIR="$root" >/dev/null
cmake --build "$consumer" >/dev/null
cmp -s "$consumer/bin/ReadQUIBUtil.dll" "$kit/bin/ReadQUIBUtil.dll" ||
    { echo "the CMake host did not get the ZIP's DLL beside it" >&2; exit 1; }
"${wine_env[@]}" "$wine64" "$consumer/bin/host.exe" "$root/examples" "$root/tests/msvc/expected_exports.txt" \
    "$consumer/stdout.txt"
echo "find_package on the ZIP serves a CMake host"

# The same project in its Debug configuration: the package hands it the
# Release DLLs and warns, unless the project keeps the release runtime
# (/MD) in Debug too; so kept, the Debug host runs on them.
debug_host=$unpacked/cmake-host-debug
configure_debug_host() {
    rm -rf "$debug_host"
    cmake -S "$root/tests/msvc/consumer" -B "$debug_host" -DCMAKE_BUILD_TYPE=Debug \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/clang-msvc-x86_64.cmake" \
          -DCMAKE_PREFIX_PATH="$kit" -DREADQUIB_SOURCE_DIR="$root" "$@" > "$unpacked/debug-host.out" 2>&1
    tr -s ' \n' ' ' < "$unpacked/debug-host.out"
}
if ! configure_debug_host | grep -q "ReadQUIBUtil: the Debug configuration gets the Release DLLs"; then
    cat "$unpacked/debug-host.out" >&2
    echo "the CMake package hands a Debug configuration the Release DLLs without a warning" >&2
    exit 1
fi
said=$(configure_debug_host -DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreadedDLL)
if grep -q "CMake Warning" <<< "$said" || ! grep -q "uses the Release DLLs, with /MD as they do" <<< "$said"; then
    cat "$unpacked/debug-host.out" >&2
    echo "the CMake package does not take a Debug configuration with /MD as it is" >&2
    exit 1
fi
cmake --build "$debug_host" >/dev/null
"${wine_env[@]}" "$wine64" "$debug_host/bin/host.exe" "$root/examples" "$root/tests/msvc/expected_exports.txt" \
    "$debug_host/stdout.txt"
echo "a Debug configuration with /MD runs on the Release DLLs; without /MD the package warns"

# readquib.exe from the unpacked ZIP, next to the ZIP's DLLs alone: its
# workbooks cell for cell against the Linux tool's, lists in every
# encoding, backslashes in every path.
linux_tool_build=$BUILD_ROOT/linux
cmake -S "$root" --preset linux-bench -B "$linux_tool_build" >/dev/null
cmake --build "$linux_tool_build" -j "$JOBS" --target readquib >/dev/null
/usr/bin/python3 "$root/tests/msvc/test_windows_package.py" "$kit" \
    "$linux_tool_build/tools/readquib/readquib" "${wine_env[@]}" "$wine64"

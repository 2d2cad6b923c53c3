#!/bin/bash
# The library as a host project gets it: installed into a temporary prefix
# (then moved, to prove the installed files are relocatable), a small host
# program built against it through find_package, through pkg-config and
# through add_subdirectory, a C host of the C interface the same three ways,
# and the packages CPack makes. Then the same for
# the Windows DLL when the MinGW-w64 toolchain is there: cross-built,
# installed, the host cross-built against the installed DLL and run under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
work=$BUILD_ROOT/consumer
host=$root/tests/consumer
version=$(sed -n 's/^project(ReadQUIBUtil VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
major=${version%%.*}

rm -rf "$work"
mkdir -p "$work"

fail() { echo "consumer: $*" >&2; exit 1; }
step() { echo "--- $*" >&2; }
quiet() { "$@" > "$work/last.log" 2>&1 || { cat "$work/last.log" >&2; fail "failed: $*"; }; }

# Runs a host program (with an optional emulator before it) on the sample
# file and compares what it prints with the expected output, that of the
# C++ host (expected.txt) or of the C host (expected_c.txt, for a name
# ending in -c); Windows line ends are read as LF.
check_host() {
  local name=$1; shift
  local expected=expected.txt
  [[ $name == *-c ]] && expected=expected_c.txt
  (cd "$host" && "$@" exchanger.intout) > "$work/$name.out" 2> "$work/$name.err" ||
    { cat "$work/$name.err" >&2; fail "$name: the host program failed"; }
  tr -d '\r' < "$work/$name.out" | diff -u "$host/$expected" - ||
    fail "$name: the host program printed something else than tests/consumer/$expected"
  echo "$name: host output as expected" >&2
}
need() { local d=$1; shift; for f in "$@"; do [[ -e $d/$f || -L $d/$f ]] || fail "missing in ${d#"$work"/}: $f"; done; }
lacks() { local d=$1; shift; for f in "$@"; do [[ ! -e $d/$f && ! -L $d/$f ]] || fail "should not be in ${d#"$work"/}: $f"; done; }

# ---------------------------------------------------------------- Linux
step "Linux: build and install"
quiet cmake -S "$root" --preset release -B "$work/linux"
quiet cmake --build "$work/linux" -j "$JOBS"
quiet cmake --install "$work/linux" --prefix "$work/stage"
libdir=$(cd "$work/stage" && dirname "$(find . -name "libReadQUIBUtil.so.$version")")
libdir=${libdir#./}
docdir=share/doc/ReadQUIBUtil

need "$work/stage" include/ReadQUIBUtil.h include/ReadQUIBUtilC.h \
  "$libdir/cmake/ReadQUIBUtil/ReadQUIBUtilConfig.cmake" \
  "$libdir/cmake/ReadQUIBUtil/ReadQUIBUtilConfigVersion.cmake" \
  "$docdir/LICENSE" "$docdir/README.md"
# Both libraries versioned alike: the file, the SONAME link, the link for -l.
for lib in ReadQUIBUtil ReadQUIBUtilC; do
  need "$work/stage" "$libdir/lib$lib.so" "$libdir/lib$lib.so.$major" "$libdir/lib$lib.so.$version" \
    "$libdir/pkgconfig/$lib.pc"
  [[ $(readlink "$work/stage/$libdir/lib$lib.so") == "lib$lib.so.$major" ]] ||
    fail "lib$lib.so does not link to lib$lib.so.$major"
  [[ $(readlink "$work/stage/$libdir/lib$lib.so.$major") == "lib$lib.so.$version" ]] ||
    fail "lib$lib.so.$major does not link to lib$lib.so.$version"
  readelf -d "$work/stage/$libdir/lib$lib.so.$version" | grep -q "Library soname: \[lib$lib.so.$major\]" ||
    fail "the SONAME of lib$lib.so.$version is not lib$lib.so.$major"
done
grep -q "Copyright (c) 2026 The ReadQUIBUtil developers" "$work/stage/$docdir/LICENSE" || fail "LICENSE without its copyright line"
if [[ -x $work/linux/tools/readquib/readquib ]]; then
  need "$work/stage" bin/readquib
  # It reads through the C interface, found through its own relative RPATH,
  # with no LD_LIBRARY_PATH.
  env -u LD_LIBRARY_PATH ldd "$work/stage/bin/readquib" | grep -q "libReadQUIBUtilC.so.$major => $work/stage/bin/../$libdir/" ||
    fail "the installed readquib does not find the installed library"
fi

step "Linux: the components"
quiet cmake --install "$work/linux" --prefix "$work/runtime" --component Runtime
quiet cmake --install "$work/linux" --prefix "$work/development" --component Development
need "$work/runtime" "$docdir/LICENSE"
need "$work/development" include/ReadQUIBUtil.h include/ReadQUIBUtilC.h \
  "$libdir/cmake/ReadQUIBUtil/ReadQUIBUtilConfig.cmake"
lacks "$work/runtime" include "$libdir/cmake" "$libdir/pkgconfig"
lacks "$work/development" bin
for lib in ReadQUIBUtil ReadQUIBUtilC; do
  need "$work/runtime" "$libdir/lib$lib.so.$major" "$libdir/lib$lib.so.$version"
  lacks "$work/runtime" "$libdir/lib$lib.so"
  need "$work/development" "$libdir/lib$lib.so" "$libdir/pkgconfig/$lib.pc"
  lacks "$work/development" "$libdir/lib$lib.so.$version"
done
if [[ -x $work/linux/tools/readquib/readquib ]]; then
  need "$work/runtime" bin/readquib
fi

# Everything below uses the installed tree only after it has been moved.
mv "$work/stage" "$work/moved"
prefix=$work/moved

step "Linux: host through find_package"
quiet cmake -S "$host" -B "$work/host-cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix"
quiet cmake --build "$work/host-cmake"
grep -q "^ReadQUIBUtil_DIR:PATH=$prefix/$libdir/cmake/ReadQUIBUtil$" "$work/host-cmake/CMakeCache.txt" ||
  fail "find_package did not take the package of the moved prefix"
readelf -d "$work/host-cmake/host" | grep -q "Shared library: \[libReadQUIBUtil.so.$major\]" ||
  fail "the host does not depend on libReadQUIBUtil.so.$major"
check_host find_package "$work/host-cmake/host"
readelf -d "$work/host-cmake/host_c" | grep -q "Shared library: \[libReadQUIBUtilC.so.$major\]" ||
  fail "the C host does not depend on libReadQUIBUtilC.so.$major"
check_host find_package-c "$work/host-cmake/host_c"
grep -q "ReadQUIBUtil::ReadQUIBUtilC" "$prefix/$libdir/cmake/ReadQUIBUtil/ReadQUIBUtilTargets.cmake" ||
  fail "the package does not give the C interface's target ReadQUIBUtil::ReadQUIBUtilC"

step "Linux: find_package refuses another major version"
if cmake -S "$host" -B "$work/host-v2" -DCMAKE_PREFIX_PATH="$prefix" \
     -DREADQUIB_HOST_VERSION=$((major + 1)).0 > "$work/host-v2.log" 2>&1; then
  fail "find_package(ReadQUIBUtil $((major + 1)).0) accepted version $version"
fi
grep -q "ReadQUIBUtilConfig.cmake, version: $version" "$work/host-v2.log" ||
  { cat "$work/host-v2.log" >&2; fail "find_package failed for another reason than the version"; }

step "Linux: host through pkg-config"
export PKG_CONFIG_LIBDIR=$prefix/$libdir/pkgconfig
unset PKG_CONFIG_PATH
[[ $(pkg-config --modversion ReadQUIBUtil) == "$version" ]] || fail "pkg-config gives another version"
pc_libdir=$(pkg-config --variable=libdir ReadQUIBUtil)
[[ $(cd "$pc_libdir" && pwd -P) == $(cd "$prefix/$libdir" && pwd -P) ]] ||
  fail "ReadQUIBUtil.pc does not follow its prefix: libdir=$pc_libdir"
mkdir -p "$work/host-pkgconfig"
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/host-pkgconfig/host" "$host/host.cpp" \
  $(pkg-config --cflags --libs ReadQUIBUtil) -Wl,-rpath,"$pc_libdir"
# The C interface's module links its own library, and only that.
[[ $(pkg-config --modversion ReadQUIBUtilC) == "$version" ]] || fail "pkg-config gives another version of ReadQUIBUtilC"
[[ $(pkg-config --variable=libdir ReadQUIBUtilC) == "$pc_libdir" ]] || fail "ReadQUIBUtilC.pc has another libdir"
read -r -a c_libs <<< "$(pkg-config --libs ReadQUIBUtilC)"
[[ " ${c_libs[*]} " == *" -lReadQUIBUtilC "* && " ${c_libs[*]} " != *" -lReadQUIBUtil "* ]] ||
  fail "pkg-config --libs ReadQUIBUtilC gives ${c_libs[*]}, not -lReadQUIBUtilC alone"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$work/host-pkgconfig/host_c" "$host/host_c.c" \
  $(pkg-config --cflags --libs ReadQUIBUtilC) -Wl,-rpath,"$pc_libdir"
unset PKG_CONFIG_LIBDIR
check_host pkg-config "$work/host-pkgconfig/host"
check_host pkg-config-c "$work/host-pkgconfig/host_c"

step "Linux: host with the library's sources in a subfolder"
quiet cmake -S "$host" -B "$work/host-subdir" -DCMAKE_BUILD_TYPE=Release -DREADQUIB_HOST_SOURCE_TREE="$root"
for option in READQUIBUTIL_BUILD_TESTS READQUIBUTIL_BUILD_TOOLS READQUIBUTIL_INSTALL; do
  grep -q "^$option:BOOL=OFF$" "$work/host-subdir/CMakeCache.txt" ||
    fail "$option is not off when the library is a subproject"
done
[[ ! -e $work/host-subdir/CPackConfig.cmake ]] || fail "a subproject library sets up CPack"
quiet cmake --build "$work/host-subdir" -j "$JOBS"
check_host add_subdirectory "$work/host-subdir/host"
check_host add_subdirectory-c "$work/host-subdir/host_c"
# The libraries and nothing else: no tool, test, fuzz, benchmark or Python
# target, no test registered, no install rule of the library's.
cmake --build "$work/host-subdir" --target help > "$work/host-subdir-targets.txt"
grep -q "ReadQUIBUtilC" "$work/host-subdir-targets.txt" || fail "a subproject library lacks the C interface"
if grep -E "readquib($|_)|fuzz_|_test|_tests|_bench|make_intout|python" "$work/host-subdir-targets.txt" | grep .; then
  fail "a subproject library builds its tools, tests, fuzzers, benchmarks or Python package"
fi
[[ -z $(cd "$work/host-subdir" && ctest -N | sed -n 's/^ *Test *#.*//p') ]] || fail "a subproject library registers tests"
quiet cmake --install "$work/host-subdir" --prefix "$work/host-subdir-install"
[[ -z $(find "$work/host-subdir-install" -type f 2>/dev/null) ]] || fail "a subproject library installs files"

step "Linux: packages"
quiet cpack --config "$work/linux/CPackConfig.cmake"
tar -tzf "$work/linux/packages/ReadQUIBUtil-$version-Linux.tar.gz" > "$work/binary.list"
for f in include/ReadQUIBUtil.h include/ReadQUIBUtilC.h "$libdir/libReadQUIBUtil.so.$version" \
         "$libdir/libReadQUIBUtilC.so.$version" "$libdir/pkgconfig/ReadQUIBUtil.pc" \
         "$libdir/pkgconfig/ReadQUIBUtilC.pc" "$docdir/LICENSE"; do
  grep -qx "ReadQUIBUtil-$version-Linux/$f" "$work/binary.list" || fail "the binary package lacks $f"
done
quiet cpack --config "$work/linux/CPackSourceConfig.cmake"
source_package=$work/linux/packages/ReadQUIBUtil-$version.tar.gz
tar -tzf "$source_package" > "$work/source.list"
for f in CMakeLists.txt LICENSE README.md include/ReadQUIBUtil.h cmake/Install.cmake \
         tests/consumer/host.cpp scripts/test.sh; do
  grep -qx "ReadQUIBUtil-$version/$f" "$work/source.list" || fail "the source package lacks $f"
done
if grep -E "^ReadQUIBUtil-$version/(build[^/]*|\.git)(/|$)" "$work/source.list" | head -3 | grep .; then
  fail "the source package holds build folders or the repository"
fi
# The source package builds on its own.
mkdir -p "$work/from-source"
tar -xzf "$source_package" -C "$work/from-source"
quiet cmake -S "$work/from-source/ReadQUIBUtil-$version" --preset release -B "$work/from-source/build"
quiet cmake --build "$work/from-source/build" -j "$JOBS"
echo "source package: $(wc -l < "$work/source.list") entries, builds" >&2

# -------------------------------------------------------------- Windows
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
if [[ ! -f $toolchain ]]; then
  echo "consumer: no Windows toolchain file, the DLL part is left out" >&2
  exit 0
fi
triplet=x86_64-w64-mingw32
wine=
for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [[ -n $candidate && -x $candidate ]]; then wine=$candidate; break; fi
done
[[ -n $wine ]] || fail "wine64 not found (scripts/setup.sh installs it)"
# The Wine prefix of the Windows stage, so one run starts one prefix.
export WINEPREFIX=${READQUIB_WINEPREFIX:-$BUILD_ROOT/windows/wineprefix}
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$(dirname "$WINEPREFIX")"
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo true)
trap '"$wineserver" -w 2>/dev/null || true' EXIT

step "Windows: cross build and install"
quiet cmake -S "$root" --preset windows-release -B "$work/windows"
quiet cmake --build "$work/windows" -j "$JOBS"
quiet cmake --install "$work/windows" --prefix "$work/win-stage"
need "$work/win-stage" bin/ReadQUIBUtil.dll lib/libReadQUIBUtil.dll.a include/ReadQUIBUtil.h \
  bin/ReadQUIBUtilC.dll lib/libReadQUIBUtilC.dll.a include/ReadQUIBUtilC.h \
  lib/cmake/ReadQUIBUtil/ReadQUIBUtilConfig.cmake lib/pkgconfig/ReadQUIBUtil.pc lib/pkgconfig/ReadQUIBUtilC.pc \
  "$docdir/LICENSE"
lacks "$work/win-stage" bin/libReadQUIBUtil.dll lib/ReadQUIBUtil.dll
readquib_exe=
if [[ -f $work/windows/bin/readquib.exe ]]; then
  readquib_exe=bin/readquib.exe
  need "$work/win-stage" "$readquib_exe"
fi

step "Windows: version resource of the DLL"
"$triplet-windres" -J coff -O rc -i "$work/win-stage/bin/ReadQUIBUtil.dll" > "$work/dll-resources.rc"
IFS=. read -r v_major v_minor v_patch <<< "$version"
for line in "FILEVERSION $v_major, $v_minor, $v_patch, 0" "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductName\", \"ReadQUIBUtil\"" "VALUE \"OriginalFilename\", \"ReadQUIBUtil.dll\"" \
            "VALUE \"LegalCopyright\", \"Copyright (c) 2026 The ReadQUIBUtil developers\""; do
  grep -qF "$line" "$work/dll-resources.rc" || fail "the DLL's version resource lacks: $line"
done

mv "$work/win-stage" "$work/win-moved"

step "Windows: host through find_package, under Wine"
# CMAKE_PREFIX_PATH would be looked for under the toolchain's root path;
# the package folder itself is taken as it is.
quiet cmake -S "$host" -B "$work/win-host-cmake" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DReadQUIBUtil_DIR="$work/win-moved/lib/cmake/ReadQUIBUtil"
quiet cmake --build "$work/win-host-cmake"
cmp -s "$work/win-host-cmake/bin/ReadQUIBUtil.dll" "$work/win-moved/bin/ReadQUIBUtil.dll" ||
  fail "the installed DLL was not put beside the host program"
check_host windows-find_package "$wine" "$work/win-host-cmake/bin/host.exe"
cmp -s "$work/win-host-cmake/bin/ReadQUIBUtilC.dll" "$work/win-moved/bin/ReadQUIBUtilC.dll" ||
  fail "the installed C interface's DLL was not put beside the C host program"
check_host windows-find_package-c "$wine" "$work/win-host-cmake/bin/host_c.exe"

step "Windows: the binary ZIP"
quiet cpack --config "$work/windows/CPackConfig.cmake"
zip=$work/windows/packages/ReadQUIBUtil-$version-win64-mingw.zip
[[ -f $zip ]] || fail "no $zip"
mkdir -p "$work/win-zip"
(cd "$work/win-zip" && cmake -E tar xf "$zip")
kit=$work/win-zip/ReadQUIBUtil-$version-win64-mingw
need "$kit" bin/ReadQUIBUtil.dll lib/libReadQUIBUtil.dll.a include/ReadQUIBUtil.h $readquib_exe

step "Windows: host from the unpacked ZIP through pkg-config, DLL beside it, under Wine"
mkdir -p "$work/win-host-zip"
export PKG_CONFIG_LIBDIR=$kit/lib/pkgconfig
# The compiler's runtime linked statically, as everywhere in this project;
# the import library, which -static would pass over, dynamically.
# shellcheck disable=SC2046
"$triplet-g++-posix" -std=c++17 -static -o "$work/win-host-zip/host.exe" "$host/host.cpp" \
  $(pkg-config --cflags ReadQUIBUtil) -Wl,-Bdynamic $(pkg-config --libs ReadQUIBUtil) -Wl,-Bstatic
# shellcheck disable=SC2046
"$triplet-gcc-posix" -std=c99 -o "$work/win-host-zip/host_c.exe" "$host/host_c.c" \
  $(pkg-config --cflags --libs ReadQUIBUtilC)
unset PKG_CONFIG_LIBDIR
cp "$kit/bin/ReadQUIBUtil.dll" "$kit/bin/ReadQUIBUtilC.dll" "$work/win-host-zip/"
check_host windows-zip "$wine" "$work/win-host-zip/host.exe"
check_host windows-zip-c "$wine" "$work/win-host-zip/host_c.exe"

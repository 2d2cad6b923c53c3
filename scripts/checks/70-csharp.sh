#!/bin/bash
# The C# binding, csharp/ReadQUIBUtil.cs, with Debian's mono (mcs and the
# runtime, which scripts/setup.sh installs): compiled alone as a library,
# warnings as errors and C# 7.2 at most (the newest mcs takes), then its
# tests (csharp/tests/BindingTest.cs) and the README's C# program, each
# against the Linux build's libReadQUIBUtilC.so, which the runtime finds
# beside the program as "ReadQUIBUtilC". Then the NuGet package, with the
# MSVC-mode build's ReadQUIBUtilC.dll for Windows: its layout, installed by
# Debian's nuget from a folder, and the README's program built against what
# it installed as a .NET Framework project (mono's xbuild) and run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
build=$BUILD_ROOT/linux
work=$BUILD_ROOT/csharp

for tool in mcs mono nuget xbuild; do
    command -v "$tool" >/dev/null ||
        { echo "$tool not found (scripts/setup.sh installs mono-mcs, mono-runtime, nuget and mono-xbuild)" >&2; exit 1; }
done

# The package's Windows library: the C interface of the MSVC-mode build.
msvc=$BUILD_ROOT/msvc
cmake -S "$root" --preset msvc -B "$msvc" >/dev/null
cmake --build "$msvc" -j "$JOBS" --target ReadQUIBUtilC
cmake -S "$root" --preset linux-bench -B "$build" -DREADQUIBUTIL_NUGET_WINDOWS_LIBRARY="$msvc/bin/ReadQUIBUtilC.dll" >/dev/null
cmake --build "$build" -j "$JOBS" --target ReadQUIBUtilC readquib_nuget

rm -rf "$work"
mkdir -p "$work/files" "$work/readme/examples" "$work/readme/results"
cp "$build/libReadQUIBUtilC.so" "$work/"
compile=(mcs -nologo -langversion:7.2 -warnaserror+ -warn:4)

# The binding needs nothing beside the core library.
"${compile[@]}" -target:library -out:"$work/ReadQUIBUtil.dll" "$root/csharp/ReadQUIBUtil.cs"

"${compile[@]}" -r:System.Core.dll -out:"$work/BindingTest.exe" \
    "$root/csharp/ReadQUIBUtil.cs" "$root/csharp/tests/BindingTest.cs"
mono --debug "$work/BindingTest.exe" "$root" "$work/files"

# The README's program, as it stands there, and the output it shows.
readme_block() {  # the first fenced block of language $1 after the line $2
    awk -v lang="$1" -v after="$2" '
        index($0, after) == 1 { seen = 1; next }
        seen && !inside && $0 == "```" lang { inside = 1; next }
        inside && $0 == "```" { exit }
        inside { print }' "$root/README.md"
}
readme_block csharp "### From C# (.NET)" > "$work/readme/ReadTubes.cs"
readme_block text "### From C# (.NET)" > "$work/readme/expected.txt"
[[ -s $work/readme/ReadTubes.cs && -s $work/readme/expected.txt ]] ||
    { echo "the README shows no C# program and its output" >&2; exit 1; }
"${compile[@]}" -out:"$work/readme/ReadTubes.exe" "$work/readme/ReadTubes.cs" "$root/csharp/ReadQUIBUtil.cs"
cp "$build/libReadQUIBUtilC.so" "$work/readme/"
cp "$root/examples/shell-and-tube.intout" "$root/examples/plate-fin.intout" "$work/readme/examples/"
cp "$root/c/tests/fixtures/nold_cut_off.intout" "$work/readme/results/crashed.intout"
# The command is the block's first line, after the prompt.
command_line=$(head -n 1 "$work/readme/expected.txt")
[[ $command_line == '> ReadTubes.exe '* ]] || { echo "the README's output does not start with its command" >&2; exit 1; }
read -r -a arguments <<< "${command_line#> ReadTubes.exe }"
(cd "$work/readme" && { echo "$command_line"; mono ReadTubes.exe "${arguments[@]}" 2>&1; }) > "$work/readme/actual.txt"
if ! diff -u "$work/readme/expected.txt" "$work/readme/actual.txt"; then
    echo "the README's C# program prints otherwise than the README shows (- README, + printed)" >&2
    exit 1
fi
echo "the README's C# program prints what the README shows"

# ------------------------------------------------------------ NuGet package
version=$(sed -n 's/^project(ReadQUIBUtil VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
nupkg=$build/csharp/ReadQUIBUtil.$version.nupkg
nuget_work=$work/nuget
mkdir -p "$nuget_work/feed" "$nuget_work/home" "$nuget_work/run/examples" "$nuget_work/run/results"
[[ -f $nupkg ]] || { echo "the build made no $nupkg" >&2; exit 1; }
expected_parts='ReadQUIBUtil.nuspec
[Content_Types].xml
_rels/.rels
LICENSE.txt
build/net45/ReadQUIBUtil.targets
lib/net45/ReadQUIBUtil.dll
runtimes/linux-x64/native/libReadQUIBUtilC.so
runtimes/win-x64/native/ReadQUIBUtilC.dll'
parts=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$nupkg")
if [[ $parts != "$(sort <<< "$expected_parts")" ]]; then
    diff -u <(sort <<< "$expected_parts") <(echo "$parts") >&2 || true
    echo "the NuGet package holds other parts than these (- expected, + in the package)" >&2
    exit 1
fi

# Installed as a user installs it: Debian's nuget, from a local folder source
# only, with a home of its own (no configuration or cache of this machine's).
cp "$nupkg" "$nuget_work/feed/"
HOME=$nuget_work/home nuget install ReadQUIBUtil -Version "$version" -Source "$nuget_work/feed" \
    -OutputDirectory "$nuget_work/packages" -NonInteractive > "$nuget_work/install.log" 2>&1 ||
    { cat "$nuget_work/install.log" >&2; echo "nuget could not install the package" >&2; exit 1; }
installed=$nuget_work/packages/ReadQUIBUtil.$version
# The native libraries are this build's: the Windows one a 64-bit DLL that
# exports the C interface, the Linux one the C interface's library.
cmp -s "$installed/runtimes/win-x64/native/ReadQUIBUtilC.dll" "$msvc/bin/ReadQUIBUtilC.dll" ||
    { echo "the package's win-x64 ReadQUIBUtilC.dll is not the MSVC-mode build's" >&2; exit 1; }
x86_64-w64-mingw32-objdump -f "$installed/runtimes/win-x64/native/ReadQUIBUtilC.dll" | grep -q 'file format pei-x86-64' ||
    { echo "the package's ReadQUIBUtilC.dll is not a 64-bit Windows DLL" >&2; exit 1; }
cmp -s "$installed/runtimes/linux-x64/native/libReadQUIBUtilC.so" "$build/libReadQUIBUtilC.so" ||
    { echo "the package's linux-x64 libReadQUIBUtilC.so is not the Linux build's" >&2; exit 1; }
python3 -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read("ReadQUIBUtil.nuspec").decode())' "$nupkg" |
    grep -q "<version>$version</version>" ||
    { echo "the package's manifest does not give version $version" >&2; exit 1; }

# The README's program as a .NET Framework project (packages.config) builds
# it: the package's assembly, and its .targets putting the native library
# beside the program; then it runs where no other copy of the library is.
cp "$work/readme/ReadTubes.cs" "$nuget_work/"
xbuild /nologo /v:minimal "$root/csharp/tests/NuGetHost.csproj" /p:PackagesDir="$nuget_work/packages" \
    /p:PackageVersion="$version" /p:Program="$nuget_work/ReadTubes.cs" /p:OutputPath="$nuget_work/bin/" \
    /p:BaseIntermediateOutputPath="$nuget_work/obj/" > "$nuget_work/xbuild.log" 2>&1 ||
    { cat "$nuget_work/xbuild.log" >&2; echo "the program did not build against the installed package" >&2; exit 1; }
for file in ReadTubes.exe ReadQUIBUtil.dll libReadQUIBUtilC.so; do
    [[ -f $nuget_work/bin/$file ]] || { echo "the package's project put no $file beside the program" >&2; exit 1; }
done
cp "$root/examples/shell-and-tube.intout" "$root/examples/plate-fin.intout" "$nuget_work/run/examples/"
cp "$root/c/tests/fixtures/nold_cut_off.intout" "$nuget_work/run/results/crashed.intout"
(cd "$nuget_work/run" && { echo "$command_line"; mono "$nuget_work/bin/ReadTubes.exe" "${arguments[@]}" 2>&1; }) \
    > "$nuget_work/actual.txt"
if ! diff -u "$work/readme/expected.txt" "$nuget_work/actual.txt"; then
    echo "the README's program built from the NuGet package prints otherwise (- README, + printed)" >&2
    exit 1
fi
echo "the NuGet package installs with nuget, and the README's program built from it prints what the README shows"

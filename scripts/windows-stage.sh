# Sourced by the two Windows stages (checks/20-windows.sh, checks/25-msvc.sh)
# once they have set `preset` (windows or msvc): builds the Linux side of the
# differential, then the stage's build folder through its preset. Sets root,
# build and linux_dump. The stages then hold every module built against
# Windows' own export lists with scripts/check-windows-imports.sh.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
build=$BUILD_ROOT/$preset
linux_dump_build=$BUILD_ROOT/dump

# The Linux side of the differentials: the dump program and readquib, in the
# folder both Windows stages share, so they are built once.
cmake -S "$root" --preset dump -B "$linux_dump_build" -DREADQUIBUTIL_BUILD_TOOLS=ON >/dev/null
cmake --build "$linux_dump_build" -j "$JOBS" --target readquib_dump readquib
linux_dump=$linux_dump_build/tests/differential/readquib_dump
linux_tool=$linux_dump_build/tools/readquib/readquib

cmake -S "$root" --preset "$preset" -B "$build" -DREADQUIB_LINUX_DUMP="$linux_dump" \
    -DREADQUIB_LINUX_TOOL="$linux_tool" >/dev/null
cmake --build "$build" -j "$JOBS"


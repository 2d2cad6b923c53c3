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

# The Linux side of the differential: only its dump program, in the folder
# both Windows stages share, so it is built once.
cmake -S "$root" --preset dump -B "$linux_dump_build" >/dev/null
cmake --build "$linux_dump_build" -j "$JOBS" --target readquib_dump
linux_dump=$linux_dump_build/tests/differential/readquib_dump

cmake -S "$root" --preset "$preset" -B "$build" -DREADQUIB_LINUX_DUMP="$linux_dump" >/dev/null
cmake --build "$build" -j "$JOBS"


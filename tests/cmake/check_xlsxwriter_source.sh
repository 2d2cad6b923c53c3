#!/bin/bash
# A configure that failed for want of libxlsxwriter's source package passes
# in the same build folder once the package is there, and takes the newest
# one; a path given on the command line wins.
# Usage: check_xlsxwriter_source.sh SOURCE-TREE WORK-FOLDER
set -euo pipefail
root=$1 work=$2
rm -rf "$work"
mkdir -p "$work/sources"
configure() {
  cmake -S "$root/tests/cmake/xlsxwriter_source" -B "$work/build" "$@" 2>&1
}
if configure -DREADQUIB_ROOT="$root" -DREADQUIB_SOURCES="$work/sources" >"$work/first.log"; then
  echo "the configure passed without a source package" >&2
  exit 1
fi
touch "$work/sources/libxlsxwriter_1.1.4-2.dsc" "$work/sources/libxlsxwriter_1.1.5-1.dsc"
if ! configure >"$work/second.log"; then
  cat "$work/second.log" >&2
  echo "the configure still fails once the source package is there" >&2
  exit 1
fi
grep -q "source package: $work/sources/libxlsxwriter_1.1.5-1.dsc" "$work/second.log" ||
  { cat "$work/second.log" >&2; echo "not the newest source package" >&2; exit 1; }
configure -DREADQUIB_XLSXWRITER_DSC="$work/sources/libxlsxwriter_1.1.4-2.dsc" >"$work/third.log"
grep -q "source package: $work/sources/libxlsxwriter_1.1.4-2.dsc" "$work/third.log" ||
  { cat "$work/third.log" >&2; echo "the path given is not the one taken" >&2; exit 1; }
echo "found once there, the newest, or the one given"

#!/bin/bash
# The conversions of another build (MinGW, MSVC mode) against Linux's, byte
# for byte, over the texts conversions_reference makes:
#
#   tests/reference/cross_check.sh COUNT REFERENCE LINUX_CONVERT OTHER_CONVERT WORK [-- EMULATOR...]
#
# REFERENCE is a Linux build's conversions_reference (it also checks the texts
# against strtod_l and std::from_chars), LINUX_CONVERT and OTHER_CONVERT the
# two builds' conversions_convert_texts; OTHER_CONVERT runs under EMULATOR
# (e.g. wine64 with its environment). WORK gets the texts and both results.
set -euo pipefail
if (($# < 5)); then
    sed -n 2,11p "$0" >&2
    exit 2
fi
count=$1 reference=$2 linux_convert=$3 other_convert=$4 work=$5
shift 5
[[ ${1:-} == -- ]] && shift
mkdir -p "$work"
"$reference" "$count" 20261222 1 "$work/texts.txt" | tail -1
"$linux_convert" "$work/texts.txt" "$work/linux.txt"
"$@" "$other_convert" "$work/texts.txt" "$work/other.txt"
if cmp -s "$work/linux.txt" "$work/other.txt"; then
    echo "cross_check: $count texts, the other build's results identical to Linux's"
else
    echo "cross_check: the other build differs from Linux:" >&2
    diff <(paste -d' ' "$work/texts.txt" "$work/linux.txt") <(paste -d' ' "$work/texts.txt" "$work/other.txt") | head -20 >&2
    exit 1
fi

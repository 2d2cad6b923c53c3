#!/bin/bash
# The readquib Python package: its pytest suite (reads, frames, Dask on a
# local cluster, pip installs into fresh virtual environments, the wheel and
# `cmake --install`), on the Linux build's C interface library.
#
# Run by the first Python 3 that has everything the suite needs:
# $READQUIB_PYTHON when set, else each python3 on the PATH in turn, then
# /usr/bin/python3 (Debian's, which scripts/setup.sh equips). The python3 that
# comes first on the PATH may lack pandas or pytest, so it is not simply taken.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
build=$BUILD_ROOT/linux
modules=(numpy pandas dask.dataframe distributed pytest pytest_timeout setuptools wheel venv ensurepip)

find_python() {
  local candidates=() candidate missing
  if [[ -n ${READQUIB_PYTHON:-} ]]; then
    candidates=("$READQUIB_PYTHON")
  else
    mapfile -t candidates < <(type -ap python3)
    candidates+=(/usr/bin/python3)
  fi
  for candidate in "${candidates[@]}"; do
    missing=$("$candidate" - "${modules[@]}" 2>/dev/null <<'PY'
import importlib.util, sys
print(" ".join(m for m in sys.argv[1:] if importlib.util.find_spec(m.split(".")[0]) is None
               or importlib.util.find_spec(m) is None))
PY
) || missing="(does not run)"
    if [[ -z $missing ]]; then
      "$candidate" -c 'import sys; print(sys.executable)'
      return 0
    fi
    echo "python: $candidate lacks: $missing" >&2
  done
  echo "python: no Python 3 with ${modules[*]}; run scripts/setup.sh, or set READQUIB_PYTHON" >&2
  return 1
}

python=$(find_python)
echo "python: $python ($("$python" --version 2>&1))" >&2

# The Linux build, with the wheel made by this Python and the package in
# its install rules. The package the tests import and install is the build
# folder's copy (build/linux/python/package); the build writes no library
# into the source tree.
started=$(mktemp)
trap 'rm -f "$started"' EXIT
cmake -S "$root" --preset linux -B "$build" \
  -DPython3_EXECUTABLE="$python" -DREADQUIBUTIL_INSTALL_PYTHON=ON >/dev/null
# The readquib tool too: the package's summary, compare and walks are held against it.
cmake --build "$build" -j "$JOBS" --target ReadQUIBUtilC readquib >/dev/null
cmake --build "$build" --target readquib_python_library >/dev/null
cmake --build "$build" --target readquib_wheel >/dev/null
written=$(find "$root" \( -path "$root/.git" -o -path "$root/build" -o -path "$BUILD_ROOT" \) -prune -o \
               -newer "$started" \( -name '*.so' -o -name '*.so.*' -o -name '*.dll' -o -name '*.dylib' \) -print)
if [[ -n $written ]]; then
  echo "the build wrote libraries into the source tree: $written" >&2
  exit 1
fi

cd "$root/python"
export READQUIB_TEST_BUILD=$build
exec "$python" -m pytest -q tests

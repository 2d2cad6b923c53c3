#!/bin/bash
# Installs what the build and the tests need and this machine lacks, from
# Debian's packages (as root), and makes the de_DE.UTF-8 locale available.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config binutils
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-dev llvm lld libwine-dev
  libfast-float-dev
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64
  locales
  python3 python3-pytest python3-pytest-timeout python3-numpy python3-pandas
  python3-dask python3-distributed python3-venv python3-setuptools python3-wheel python3-pip
  python3-openpyxl jq libxlsxwriter-dev
  mono-mcs mono-runtime
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: run as root to install the packages above (apt-get)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold dpkg's lock (two checkouts set up at once): wait for it.
  apt_wait=(-o DPkg::Lock::Timeout=1200)
  apt-get "${apt_wait[@]}" update -qq
  apt-get "${apt_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

# The locale test switches the process to a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [[ $(id -u) -eq 0 ]]; then
    echo "setup: generating the de_DE.UTF-8 locale" >&2
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  else
    echo "setup: the de_DE.UTF-8 locale is missing; the locale test will be skipped" >&2
  fi
fi

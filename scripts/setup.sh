#!/bin/bash
# Installs what the build and the tests need and this machine lacks, from
# Debian's packages (as root), makes the de_DE.UTF-8 locale available, and
# fetches the Debian source package of libxlsxwriter (the one Linux's
# libxlsxwriter-dev was built from) for the Windows readquib.exe, which the
# MSVC-mode build compiles from it. Safe to run again: it installs and
# fetches only what is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}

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
  libz-mingw-w64-dev dpkg-dev
  mono-mcs mono-runtime nuget mono-xbuild
)
# The workbook tests render workbooks to PDF with LibreOffice, headless, and
# read the PDF's text: Calc without its desktop parts, a font, poppler's
# pdftotext. Installed without the recommended packages (the desktop's).
lean_packages=(libreoffice-calc-nogui fonts-dejavu-core poppler-utils)

export DEBIAN_FRONTEND=noninteractive
# Another install may hold dpkg's lock (two checkouts set up at once): wait for it.
apt_wait=(-o DPkg::Lock::Timeout=1200)

# Installs the packages named after the first argument (apt-get's further
# options, or "") that are not installed yet; the package lists are brought
# up to date once, before the first install.
updated=false
install_missing() {
  local options=$1 missing=() package
  shift
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "setup: installing ${missing[*]}" >&2
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: run as root to install the packages above (apt-get)" >&2
    exit 1
  fi
  if [[ $updated == false ]]; then
    apt-get "${apt_wait[@]}" update -qq
    updated=true
  fi
  apt-get "${apt_wait[@]}" install -y -qq ${options:+"$options"} "${missing[@]}" >/dev/null
}
install_missing "" "${packages[@]}"
install_missing --no-install-recommends "${lean_packages[@]}"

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

# The sources of libxlsxwriter for the Windows build: Debian's source package
# of the very version installed for Linux, so both tools write workbooks
# with the same library. Source entries beside the machine's own Debian
# entries, apt-get update once, then the .dsc and its tarballs.
sources=$BUILD_ROOT/debian-sources
xlsx_version=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
xlsx_dsc=$sources/libxlsxwriter_${xlsx_version#*:}.dsc
if [[ ! -f $xlsx_dsc ]]; then
  if ! apt-cache showsrc libxlsxwriter 2>/dev/null | grep -qx "Version: $xlsx_version"; then
    if [[ $(id -u) -ne 0 ]]; then
      echo "setup: run as root to add Debian's source entries (deb-src) for libxlsxwriter's sources" >&2
      exit 1
    fi
    src_list=/etc/apt/sources.list.d/readquib-deb-src.sources
    debian_list=/etc/apt/sources.list.d/debian.sources
    if [[ -f $debian_list ]]; then
      echo "setup: adding $src_list (deb-src of $debian_list)" >&2
      sed 's/^Types:.*/Types: deb-src/' "$debian_list" > "$src_list"
    else
      echo "setup: adding $src_list (deb-src of /etc/apt/sources.list)" >&2
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "${src_list%.sources}.list"
    fi
    apt-get "${apt_wait[@]}" update -qq
  fi
  echo "setup: fetching the source package libxlsxwriter $xlsx_version" >&2
  mkdir -p "$sources"
  # As root, apt fetches into a folder its own user may not write to: without its sandbox.
  (cd "$sources" && apt-get source -qq --download-only -o APT::Sandbox::User=root \
     "libxlsxwriter=$xlsx_version" >/dev/null)
  [[ -f $xlsx_dsc ]] || { echo "setup: no $xlsx_dsc after apt-get source" >&2; exit 1; }
fi

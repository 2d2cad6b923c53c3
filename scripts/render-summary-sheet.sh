#!/bin/bash
# Renders the Summary sheet of a small study made from the two examples to
# docs/summary-sheet.png, as the README shows it: readquib summary --xlsx,
# LibreOffice headless to PDF, pdftoppm to PNG (scripts/setup.sh installs
# both).
#   scripts/render-summary-sheet.sh [BUILD-FOLDER]     (default build/linux)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${1:-$root/build/linux}/tools/readquib/readquib
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p study/unit1 study/unit2
# Twelve shell-and-tube designs: more tubes in a larger shell.
for i in $(seq 0 11); do
  dia=$(printf '0.%05dE+00' $((70000 + i * 2500)))
  tubes=$(printf '0.%05dE+03' $((30000 + i * 2000 + (i % 3) * 700)))
  sed "s/0.88900E+00/$dia/; s/0.47800E+03/$tubes/" "$root/examples/shell-and-tube.intout" > "study/unit1/run$i.intout"
done
# Eight plate-fin designs: weight against surface area, one heavy for its surface.
for i in $(seq 0 7); do
  area=$(printf '0.%05dE+04' $((40000 + i * 2500)))
  weight=$(printf "%12.2f" $((11000 + i * 700 + (i == 5) * 3000)))
  sed "s/0.48265E+04/$area/; s/    13412.50/$weight/" "$root/examples/plate-fin.intout" > "study/unit2/p$i.intout"
done
: > study/unit2/crashed.intout
"$tool" summary --xlsx summary.xlsx study 2>/dev/null || true
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf summary.xlsx >/dev/null 2>&1
pdftoppm -png -r 110 -f 1 -l 1 -singlefile summary.pdf "$root/docs/summary-sheet"
echo "wrote $root/docs/summary-sheet.png"

#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: mapcontrol/output/scripts/print-and-export.js prints
# the demo map into a PDF at 1:24,000 and exports it at factor 2; the files are then read
# with pdfinfo, pdftoppm and gdalinfo.
#   output_host_e2e.sh BINDIR SOURCEDIR [PICTURE]   (PICTURE: save the printed page as PNG)
set -uo pipefail
bin=$1
src=$2
picture=${3:-}
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools pdfinfo gdalinfo
mkdir -p "$work/out"

FENMAP_HOME=$demo FENMAP_OUTPUT=$work/out \
  "$bin/fenmap-host" -platform offscreen --settings "$work/a.ini" \
  --script "$src/mapcontrol/output/scripts/print-and-export.js" >"$work/out.txt" 2>&1
code=$?
if [ $code != 0 ] || ! grep -q "print and export passed" "$work/out.txt"; then
  echo "FAIL script (exit $code)"; cat "$work/out.txt"; fail=1
fi

pdf=$work/out/map-24000.pdf
if [ ! -s "$pdf" ]; then
  echo "FAIL no PDF"; fail=1
else
  tool pdfinfo "$pdf" | grep -q "Page size: *612 x 792 pts" || { echo "FAIL PDF page"; pdfinfo "$pdf"; fail=1; }
  if [ -n "$picture" ] && command -v pdftoppm >/dev/null; then
    tool pdftoppm -r 90 -png -singlefile "$pdf" "${picture%.png}" && echo "picture: $picture"
  fi
fi
if [ ! -s "$work/out/map.bmp" ] || [ ! -s "$work/out/map.bpw" ]; then
  echo "FAIL no bitmap or world file"; ls -l "$work/out"; fail=1
else
  tool gdalinfo "$work/out/map.bmp" | grep -q "Origin = (595" || { echo "FAIL world file not read"; gdalinfo "$work/out/map.bmp"; fail=1; }
fi
[ $fail = 0 ] && echo "ok   print and export in the host"
exit $fail

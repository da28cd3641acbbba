#!/usr/bin/env bash
# Rings, bearings, sectors, grid, points, labels, drawn shapes, selection, templates and New
# Overlay end to end in fenmap-host, offscreen, on a demo installation made at test time; the
# saved template read back with ogrinfo.
#   drawing_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools ogrinfo

FENMAP_HOME=$demo "$bin/fenmap-host" -platform offscreen --settings "$work/s.ini" \
  --script "$src/mapcontrol/tools/scripts/drawing-session.js" >"$work/out.txt" 2>&1
rc=$?
if [ $rc -ne 0 ] || ! grep -q "drawing session passed" "$work/out.txt"; then
  echo "FAIL drawing session (exit code $rc)"; cat "$work/out.txt"; fail=1
else
  echo "ok   drawing session"
fi

# The template on disk: both shapefiles with their .prj, as many records as were drawn.
read -r lines polygons < <(sed -n 's/.*template lines \([0-9]*\) polygons \([0-9]*\).*/\1 \2/p' "$work/out.txt")
pre=$demo/GIS/Data/Pre-Config
for kind in ln ply; do
  want=$([ $kind = ln ] && echo "${lines:-?}" || echo "${polygons:-?}")
  got=$(tool ogrinfo -so -al "$pre/Team A$kind.shp" | sed -n 's/^Feature Count: //p')
  if [ "$got" != "$want" ]; then
    echo "FAIL template $kind: $got records, wanted $want"; fail=1
  else
    echo "ok   template $kind: $got records"
  fi
  [ -s "$pre/Team A$kind.prj" ] || { echo "FAIL template $kind.prj missing"; fail=1; }
done
# The shapes are stored geographic, near the incident at 121.76 W, 45.33 N.
tool ogrinfo -al -q "$pre/Team Aln.shp" | grep -q "LINESTRING (-121\.[5-9]" ||
  { echo "FAIL template lines not stored geographic"; fail=1; }
ls "$demo/GIS/Data" | grep -q "Team A" && { echo "FAIL template outside its folder"; fail=1; }
exit $fail

#!/usr/bin/env bash
# The Grid tool end to end in fenmap-host, offscreen, on a demo installation made at test time:
# guides as the map window's tracking returns them (a press and a double click; a double click
# alone), then the pictures before and after: the grid must show on a solid blue area, as
# light lines between blue pixels.
#   grid_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
source "$src/tests/mapcontrol/e2e-setup.sh"

FENMAP_HOME=$demo SHOT_BEFORE=$work/before.png SHOT_AFTER=$work/after.png \
  "$bin/fenmap-host" -platform offscreen --settings "$work/grid.ini" \
  --script "$src/mapcontrol/tools/scripts/grid-session.js" >"$work/grid.txt" 2>&1
rc=$?
if [ $rc -ne 0 ] || ! grep -q "grid session passed" "$work/grid.txt"; then
  echo "FAIL grid session (exit code $rc)"; cat "$work/grid.txt"; exit 1
fi
grep "grid session passed" "$work/grid.txt"
before=$(tool python3 "$src/tests/mapcontrol/pngpixels.py" "$work/before.png" lines-in 0,0,192)
after=$(tool python3 "$src/tests/mapcontrol/pngpixels.py" "$work/after.png" lines-in 0,0,192)
if [ -z "$after" ] || [ "$after" -lt $((before + 100)) ]; then
  echo "FAIL grid not visible on the blue area: $before light line pixels before, $after after"
  exit 1
fi
echo "ok   grid visible on the blue area: $before light line pixels before, $after after"

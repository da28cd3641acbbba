#!/usr/bin/env bash
# The map tools end to end in fenmap-host, offscreen, on a demo installation made at test
# time: the measuring session (CalcDistance, CalcArea, the status panels, the shape menu) and
# the overlay picture with every kind of mission object.
#   tools_e2e.sh BINDIR SOURCEDIR [PICTURE]   (PICTURE: where to keep the overlay picture)
set -uo pipefail
bin=$1
src=$2
picture=${3:-}
source "$src/tests/mapcontrol/e2e-setup.sh"

run() { # run NAME SCRIPT PASS-TEXT [ENV...]
  run_host "$1" "$src/mapcontrol/tools/scripts/$2" "${@:3}"
}

run measure measure-session.js "measure session passed"
run overlay overlay-picture.js "overlay picture passed" FENMAP_SCREENSHOT="$work/overlay.png"
[ -s "$work/overlay.png" ] || { echo "FAIL overlay picture missing"; fail=1; }
if [ -n "$picture" ] && [ -s "$work/overlay.png" ]; then
  cp "$work/overlay.png" "$picture"
fi
exit $fail

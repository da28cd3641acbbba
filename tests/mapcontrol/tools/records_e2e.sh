#!/usr/bin/env bash
# Records that outlive the control, end to end in fenmap-host, offscreen, on the demo
# installation's first start: records-session.js checks the demo areas' POA and POD, that a
# ring released by Pan survives Delete, and deletes the mission route "Creek path"; ogrinfo
# then finds the route gone from Mission1ln; a restart on the same settings has the
# probabilities back and the route still gone.
#   records_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools ogrinfo

session() { # session PHASE
  RECORDS_PHASE=$1 FENMAP_HOME=$demo "$bin/fenmap-host" -platform offscreen \
    --settings "$work/s.ini" --script "$src/mapcontrol/tools/scripts/records-session.js" \
    >"$work/$1.txt" 2>&1
  local rc=$?
  if [ $rc -ne 0 ] || ! grep -q "records session passed: $1" "$work/$1.txt"; then
    echo "FAIL $1 session (exit code $rc)"; cat "$work/$1.txt"; fail=1
  else
    echo "ok   $1 session: $(grep '^POA' "$work/$1.txt")"
  fi
}

layer=$demo/GIS/Data/Mission1ln.shp
tool ogrinfo -al -q "$layer" | grep -q "Name (String) = Creek path" ||
  { echo "FAIL the demo layer has no Creek path to delete"; fail=1; }
session first
# Left: the other route and the drawn line (which has no name).
names=$(tool ogrinfo -al -q "$layer" | sed -n 's/^ *Name (String) = //p' | tr '\n' ',')
if [ "$names" = "Ridge trail,(null)," ]; then
  echo "ok   Creek path gone from Mission1ln"
else
  echo "FAIL Mission1ln names after the delete: $names"; fail=1
fi
session restart
exit $fail

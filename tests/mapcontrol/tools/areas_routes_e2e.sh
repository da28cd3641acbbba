#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: areas-routes-session.js draws a mission area, a mission
# route, a default area and a default route through the record dialogs; the database rows
# are read back with sqlite3 and the layer records with ogrinfo; a second run on the same
# installation finds the day's objects again. With "postgresql" the incident database is a
# fresh schema on the test server named by FENMAP_TEST_PG (read back with psql); without a
# server that run is skipped (exit 77).
#   areas_routes_e2e.sh BINDIR SOURCEDIR [sqlite|postgresql]
set -uo pipefail
bin=$1
src=$2
backend=${3:-sqlite}
if [ "$backend" = postgresql ] && [ -z "${FENMAP_TEST_PG:-}" ]; then
  echo "no test PostgreSQL server (FENMAP_TEST_PG): skipped"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
schema=""
cleanup() {
  [ -n "$schema" ] && psql -q "$FENMAP_TEST_PG" -c "DROP SCHEMA IF EXISTS $schema CASCADE" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" && chmod 700 "$work/run"
unset FENMAP_DB
fail=0
check() { # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; fi
}

# A reference tool that exists and fails fails the script (at its end, from any pipeline).
# The output is passed on once the tool has ended, so that grep -q cannot make it fail.
tool() {
  local rc
  "$@" >"$work/tool-out.txt"
  rc=$?
  [ $rc -eq 0 ] || echo "FAIL reference tool: $* (exit status $rc)" >>"$work/tool-failures"
  cat "$work/tool-out.txt"
  return $rc
}
for t in ogrinfo python3 $([ "$backend" = postgresql ] && echo psql || echo sqlite3); do
  command -v "$t" >/dev/null || { echo "skip: $t is not installed"; exit 77; }
done

demo=$work/demo
"$bin/fenmap-demo-install" "$demo" >/dev/null || { echo "FAIL demo installation"; exit 1; }
if [ "$backend" = postgresql ]; then
  schema=areas_routes_e2e_$$_$RANDOM
  psql -q "$FENMAP_TEST_PG" -c "CREATE SCHEMA $schema" >/dev/null || exit 1
  # layers=local: this run checks the installation's shapefiles, which a server with PostGIS
  # would otherwise replace by its own tables (team_e2e covers those).
  export FENMAP_DB="$FENMAP_TEST_PG?schema=$schema&layers=local"
  "$bin/fenmap-demo-db" create --db "$FENMAP_DB" >/dev/null || exit 1
else
  "$bin/fenmap-demo-db" create --db "sqlite:$demo/Data/main.sqlite" >/dev/null ||
    { echo "FAIL demo database"; exit 1; }
fi
export FENMAP_HOME=$demo FENMAP_DEMO_LAYER=DefaultTrails.shp

"$bin/fenmap-host" -platform offscreen --settings "$work/a.ini" \
  --script "$here/areas-routes-session.js" >"$work/out1.txt" 2>&1
check "drawing session exits with 0" test $? -eq 0
check "drawing session" grep -q "four kinds drawn" "$work/out1.txt" || cat "$work/out1.txt"

name="O'Hara \"Nord\" Äußere Höhe"
db=$demo/Data/main.sqlite
# Rows as "a|b|c", numbers in their shortest form (3.0 and 3.00 both read "3"), since the two
# servers print numbers differently.
shortest() { python3 -c 'import sys
for line in sys.stdin:
    out = []
    for f in line.rstrip("\n").split("|"):
        try:
            v = float(f); out.append(str(int(v)) if v == int(v) else repr(v))
        except ValueError:
            out.append(f)
    print("|".join(out))'; }
if [ "$backend" = postgresql ]; then
  q() { PGOPTIONS="-c search_path=$schema" tool psql -At -F '|' "$FENMAP_TEST_PG" -c "$1" | shortest; }
else
  q() { tool sqlite3 -separator '|' "$db" "$1" | shortest; }
fi
check "ms_area row in km²" test "$(q "SELECT imsareaid, nsize, nconsensus_poa_1 FROM ms_area WHERE imissid = 9")" = "1|2.5|40"
check "ms_area name" test "$(q "SELECT carea_name FROM ms_area WHERE imissid = 9")" = "$name"
check "ms_trail row in km" test "$(q "SELECT itrail_number, nlength FROM ms_trail WHERE imissid = 9")" = "1|3"
check "dfltarea row in km²" test "$(q "SELECT nsize FROM dfltarea WHERE carea_name = '$(printf %s "$name" | sed "s/'/''/g")'")" = "1"
check "dfltrail row in km" test "$(q "SELECT nlength FROM dfltrail WHERE ctrail_name = '$(printf %s "$name" | sed "s/'/''/g")'")" = "1.5"

gis=$demo/GIS/Data
rec() { tool ogrinfo -ro -al -q "$gis/$1.shp"; }
check "Mission9ply record" grep -qF "Name (String) = $name" <(rec Mission9ply)
rec Mission9ply >"$work/Mission9ply.txt"
check "Mission9ply Day and Desc" bash -c "grep -q 'Day (Integer.*) = 2' '$work/Mission9ply.txt' && grep -q 'Desc (String) = Area' '$work/Mission9ply.txt'"
check "Mission9ln record" grep -qF "Desc (String) = Trail" <(rec Mission9ln)
check "DefaultAreas record" grep -qF "Name (String) = $name" <(rec DefaultAreas)
check "DefaultTrails record" grep -qF "Name (String) = $name" <(rec DefaultTrails)
check "layers in storage system 4008 (Clarke 1866)" grep -q "Clarke_1866\|Clarke 1866" "$gis/Mission9ply.prj"
# The area's corner 500000 E 4100000 N in zone 10 is stored in degrees near 123 W, 37.04 N.
check "shape stored in degrees" grep -q 'POLYGON ((-123' "$work/Mission9ply.txt"

RESTART=1 "$bin/fenmap-host" -platform offscreen --settings "$work/a.ini" \
  --script "$here/areas-routes-session.js" >"$work/out2.txt" 2>&1
check "restart exits with 0" test $? -eq 0
check "restart finds the day's objects" grep -q "restart found the day's objects" "$work/out2.txt" || cat "$work/out2.txt"
if [ -s "$work/tool-failures" ]; then
  cat "$work/tool-failures"
  fail=1
fi
exit $fail

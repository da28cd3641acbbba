#!/usr/bin/env bash
# End to end through fenmap-host: gps-session.js exports a route as a waypoint file, whose
# coordinates are compared with cs2cs (WGS 84 / UTM zone 10N to WGS 84, five decimals).
#   gps_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
command -v cs2cs >/dev/null || { echo "skip: cs2cs is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" "$work/out" && chmod 700 "$work/run"
unset FENMAP_DB
"$bin/fenmap-demo-install" "$work/demo" >/dev/null 2>&1 || { echo "FAIL demo install"; exit 1; }
"$bin/fenmap-demo-db" create --db "sqlite:$work/demo/Data/main.sqlite" >"$work/db.txt" 2>&1 ||
  { echo "FAIL demo database"; cat "$work/db.txt"; exit 1; }

FENMAP_HOME=$work/demo GPS_OUT=$work/out "$bin/fenmap-host" -platform offscreen \
  --settings "$work/a.ini" --script "$src/tests/mapcontrol/gps/gps-session.js" >"$work/log.txt" 2>&1
code=$?
if [ $code != 0 ] || ! grep -q "gps session passed" "$work/log.txt"; then
  echo "FAIL session (exit $code)"; cat "$work/log.txt"; exit 1
fi

expected=$work/expected.gps
printf 'WGS84, WGS84, 0, 0, 0, 0, 0\r\n' >"$expected"
n=0
for en in "551316.5 4178310.2" "560000 4190000"; do
  n=$((n + 1))
  out=$(echo "$en" | cs2cs -f %.5f EPSG:32610 EPSG:4326) || { echo "FAIL cs2cs exit status $?"; exit 1; }
  read -r lat lon _ <<<"$out"
  printf 'Waypoint,D,T%05d, %s, %s,,,Point %d\r\n' "$n" "$lon" "$lat" "$n" >>"$expected"
done
if ! cmp -s "$expected" "$work/out/ridge.gps"; then
  echo "FAIL waypoint file"; diff "$expected" "$work/out/ridge.gps"; exit 1
fi
echo "ok   waypoint file of the MapRoute task matches cs2cs"

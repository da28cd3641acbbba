#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: mapcontrol/output/scripts/coordsys-change.js finds
# drawing refused before the map has a system, then takes the demo mission with one object of
# every kind from WGS 84 / UTM zone 10N through NAD27 / UTM zone 10N to WGS 84 geographic and
# exports it as GPX. Every position after the first change is compared with cs2cs into NAD27,
# after the second with cs2cs of the position before them (distances by geod on the WGS 84 ellipsoid), rings by their centre and
# ground radius, and the GPX file, read back by ogr2ogr, with cs2cs of the routes and points.
# Prints the largest change of each kind in metres; fails above 5 cm.
#   coordsys_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
for tool in cs2cs geod ogr2ogr; do
  command -v $tool >/dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
source "$src/tests/mapcontrol/e2e-setup.sh"
mkdir -p "$work/out"

FENMAP_HOME=$demo FENMAP_OUTPUT=$work/out \
  "$bin/fenmap-host" -platform offscreen --settings "$work/a.ini" \
  --script "$src/mapcontrol/output/scripts/coordsys-change.js" >"$work/log.txt" 2>&1
code=$?
if [ $code != 0 ] || ! grep -q "coordinate system changes passed" "$work/log.txt"; then
  echo "FAIL script (exit $code)"; cat "$work/log.txt"; exit 1
fi

# "kind part x y" before (UTM 10N metres) and after (longitude, latitude).
grep '^POS before ' "$work/log.txt" | cut -d' ' -f3- >"$work/before.txt"
grep '^POS after ' "$work/log.txt" | cut -d' ' -f3- >"$work/after.txt"
if [ ! -s "$work/before.txt" ] || [ "$(cut -d' ' -f1,2 "$work/before.txt")" != "$(cut -d' ' -f1,2 "$work/after.txt")" ]; then
  echo "FAIL the positions before and after do not pair up"; exit 1
fi
# PROJ's latitude and longitude of each position before.
cut -d' ' -f3,4 "$work/before.txt" | cs2cs -f %.10f EPSG:32610 EPSG:4326 | awk '{print $1, $2}' >"$work/expected.txt"
if [ "$(wc -l <"$work/expected.txt")" != "$(wc -l <"$work/before.txt")" ] || grep -q '\*' "$work/expected.txt"; then
  echo "FAIL cs2cs"; exit 1
fi
# lat lon (expected) and lat lon (after), one pair a line.
paste -d' ' "$work/expected.txt" <(awk '{print $4, $3}' "$work/after.txt") >"$work/pairs.txt"
geod +ellps=WGS84 -I +units=m -f %.6f <"$work/pairs.txt" | awk '{print $3}' >"$work/error.txt"

# Rings: every third position is a centre, then the north and east bounds. Ground radius
# before (centre to north bound, as PROJ puts them) and after (to the north and east bounds).
paste -d' ' "$work/before.txt" "$work/pairs.txt" "$work/error.txt" | awk '
  $2 == "ring" { k = n[$1]++ % 3; c[k] = $5 " " $6 " " $7 " " $8; e[k] = $9
                 if (k == 2) print $1, c[0], c[1], c[2], e[0] }' >"$work/rings.txt"
awk '{print $2, $3, $6, $7}' "$work/rings.txt" | geod +ellps=WGS84 -I +units=m -f %.6f | awk '{print $3}' >"$work/r-before.txt"
awk '{print $4, $5, $8, $9}' "$work/rings.txt" | geod +ellps=WGS84 -I +units=m -f %.6f | awk '{print $3}' >"$work/r-north.txt"
awk '{print $4, $5, $12, $13}' "$work/rings.txt" | geod +ellps=WGS84 -I +units=m -f %.6f | awk '{print $3}' >"$work/r-east.txt"

fail=0
# After the first change: NAD27 / UTM zone 10N metres against cs2cs, a real datum shift of
# about 200 m here, by plane distance.
grep '^POS middle ' "$work/log.txt" | cut -d' ' -f3- >"$work/middle.txt"
cut -d' ' -f3,4 "$work/before.txt" | cs2cs -f %.6f EPSG:32610 EPSG:26710 | awk '{print $1, $2}' >"$work/expected-nad27.txt"
echo "largest change against PROJ after WGS 84 / UTM 10N -> NAD27 / UTM 10N (m):"
paste -d' ' "$work/middle.txt" "$work/expected-nad27.txt" |
  awk '$2 != "ring" || n[$1]++ % 3 == 0 { d = sqrt(($3 - $5)^2 + ($4 - $6)^2); key = $1 " " $2
         if (!(key in max) || d > max[key]) max[key] = d; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
       END { for (i = 1; i <= k; ++i) printf "  %-44s %.6f\n", order[i], max[order[i]] }' | tee "$work/table-nad27.txt"
if [ "$(wc -l <"$work/middle.txt")" != "$(wc -l <"$work/before.txt")" ] ||
   awk '!($NF ~ /^[0-9]+\.[0-9]+$/ && $NF + 0 <= 0.05) { bad = 1 } END { exit !bad }' "$work/table-nad27.txt"; then
  echo "FAIL a position in NAD27 / UTM zone 10N is off by more than 5 cm"; fail=1
fi
echo "largest change against PROJ after WGS 84 / UTM 10N -> NAD27 / UTM 10N -> WGS 84 (m):"
{
  paste -d' ' "$work/before.txt" "$work/error.txt" | awk '$2 != "ring" {print $1 " " $2, $5}'
  paste -d' ' "$work/rings.txt" "$work/r-before.txt" "$work/r-north.txt" "$work/r-east.txt" | awk '
    { print $1 " ring centre", $14
      d = $16 - $15; print $1 " ring radius north", (d < 0 ? -d : d)
      d = $17 - $15; print $1 " ring radius east", (d < 0 ? -d : d) }'
} | awk '{ key = $1 " " $2 (NF > 3 ? " " $3 : "") (NF > 4 ? " " $4 : ""); v = $NF
           if (!(key in max) || v > max[key]) max[key] = v; if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
         END { for (i = 1; i <= n; ++i) printf "  %-44s %.6f\n", order[i], max[order[i]] }' | tee "$work/table.txt"
# A distance geod could not compute (a latitude past the pole) reads "nan": a failure too.
if awk '!($NF ~ /^[0-9]+\.[0-9]+$/ && $NF + 0 <= 0.05) { bad = 1 } END { exit !bad }' "$work/table.txt"; then
  echo "FAIL a position moved by more than 5 cm"; fail=1
fi
for kind in colDefaultAreas colDefaultRoutes colMissionAreas colDrawnPolygons colMissionRoutes \
            colDrawnLines colPointsOfInterest colTextLabels colBearings colDistanceRings \
            colProbabilityRings colSectors; do
  grep -q "^  $kind " "$work/table.txt" || { echo "FAIL no positions of $kind"; fail=1; }
done

# The GPX file: route points, then waypoints, against cs2cs of the positions before.
gpx=$work/out/mission.gpx
{
  ogr2ogr -f CSV /vsistdout/ "$gpx" route_points -lco GEOMETRY=AS_XY | tail -n +2 | cut -d, -f1,2
  ogr2ogr -f CSV /vsistdout/ "$gpx" waypoints -lco GEOMETRY=AS_XY | tail -n +2 | cut -d, -f1,2
} | tr ',' ' ' >"$work/gpx.txt"
paste -d' ' "$work/before.txt" "$work/expected.txt" |
  awk '($1 == "colMissionRoutes" || $1 == "colPointsOfInterest") && $2 == "shape" {print $5, $6}' >"$work/gpx-expected.txt"
if [ ! -s "$work/gpx.txt" ] || [ "$(wc -l <"$work/gpx.txt")" != "$(wc -l <"$work/gpx-expected.txt")" ]; then
  echo "FAIL GPX: $(wc -l <"$work/gpx.txt") positions, $(wc -l <"$work/gpx-expected.txt") expected"; fail=1
else
  gpxmax=$(paste -d' ' "$work/gpx-expected.txt" <(awk '{print $2, $1}' "$work/gpx.txt") |
    geod +ellps=WGS84 -I +units=m -f %.6f | awk '!($3 ~ /^[0-9.]+$/) {m = "nan"} m != "nan" && $3 + 0 > m + 0 {m = $3} END {print (m == "nan" ? m : sprintf("%.6f", m))}')
  echo "  GPX export (routes and points), read by ogr2ogr  $gpxmax"
  awk -v m="$gpxmax" 'BEGIN { exit !(m ~ /^[0-9]+\.[0-9]+$/ && m + 0 <= 0.05) }' ||
    { echo "FAIL GPX position off by $gpxmax m"; fail=1; }
fi
[ $fail = 0 ] && echo "ok   every collection follows the map through two system changes"
exit $fail

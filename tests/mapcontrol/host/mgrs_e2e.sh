#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: the status bar's MGRS reference over maps in systems
# other than WGS 84 (NAD27 / UTM zone 10N, the state plane NAD83 / Oregon North in feet, ED50
# geographic), and Map > Go to... from every accepted form.
#
# Readout: positions are chosen in WGS 84 (zone and band edges a few metres either side, the
# Norway and Svalbard exceptions, both polar regions, the equator), put into the map's system
# by cs2cs, and the pointer moved there; the expected reference is cs2cs of that map position
# back to WGS 84 followed by GeoConvert -m -p 0 (1 m, truncated). Go to: each form is gone to
# and the reference read with the pointer on the mark is compared with GeoConvert's of the
# position the text names.
#   mgrs_e2e.sh BINDIR SOURCEDIR [SHARED_DATA_DIR]
set -uo pipefail
bin=$1
src=$2
SHARED_DATA=${3:-$src/../shared/data}
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools cs2cs GeoConvert

# "lat lon" in WGS 84, one a line -> "x y;x y;..." in the map system EPSG:$1, whose axes cs2cs
# gives as EPSG orders them: latitude first for a geographic system ($2 = 1), where the map's x
# is the longitude.
to_map() {
  tool cs2cs -f %.9f EPSG:4326 "EPSG:$1" |
    awk -v geo="$2" '{ x = geo ? $2 : $1; y = geo ? $1 : $2
                       printf "%s%s %s", (NR > 1 ? ";" : ""), x, y }'
}
# GeoConvert's reference, grouped as the status bar writes it: "10T ER 97168 20358".
group() {
  sed -E 's/^0?([0-9]{1,2}[A-Z])([A-Z]{2})([0-9]{5})([0-9]{5})$/\1 \2 \3 \4/;
          s/^([ABYZ])([A-Z]{2})([0-9]{5})([0-9]{5})$/\1 \2 \3 \4/'
}

readout() { # readout NAME EPSG DIALOG-ENTRY OPTION POINTS-FILE
  local name=$1 code=$2 entry=$3 option=$4 points=$5
  local mapped
  mapped=$(to_map "$code" "$option" <"$points")
  MGRS_SYSTEM=$entry MGRS_OPTION=$option MGRS_POINTS=$mapped FENMAP_HOME=$demo \
    "$bin/fenmap-host" -platform offscreen --settings "$work/$name.ini" \
    --script "$src/mapcontrol/host/scripts/mgrs-readout.js" >"$work/$name.txt" 2>&1
  local code_=$?
  if [ $code_ != 0 ] || ! grep -q "mgrs readout done" "$work/$name.txt"; then
    echo "FAIL $name: script (exit $code_)"; cat "$work/$name.txt"; fail=1; return
  fi
  grep '^MGRS ' "$work/$name.txt" >"$work/$name.got"
  # cs2cs gives latitude and longitude of EPSG:4326 in that order, as GeoConvert reads them.
  awk -v geo="$option" '{ print (geo ? $3 " " $2 : $2 " " $3) }' "$work/$name.got" |
    tool cs2cs -f %.12f "EPSG:$code" EPSG:4326 |
    awk '{ print $1, $2 }' | tool GeoConvert -m -p 0 | group >"$work/$name.want"
  local n
  n=$(wc -l <"$points")
  if [ "$(wc -l <"$work/$name.got")" != "$n" ] || [ "$(wc -l <"$work/$name.want")" != "$n" ]; then
    echo "FAIL $name: $(wc -l <"$work/$name.got") readings, $(wc -l <"$work/$name.want") references for $n positions"
    fail=1; return
  fi
  local bad
  bad=$(paste -d'|' <(cut -d' ' -f4- "$work/$name.got" | sed 's/^MGRS: //') "$work/$name.want" "$points" |
        awk -F'|' '$1 != $2 { print "  at " $3 ": panel \"" $1 "\", GeoConvert \"" $2 "\"" }')
  if [ -n "$bad" ]; then
    echo "FAIL $name:"; echo "$bad"; fail=1
  else
    echo "ok   $name: $n positions"
  fi
}

# NAD27 / UTM zone 10N: the demo area, zone 9/10 and 10/11 edges, band T/U edge at 48° N, the
# equator either side.
cat >"$work/nad27.pts" <<'P'
45.33 -121.76
45 -126.0001
45 -125.9999
45 -120.0001
45 -119.9999
47.9999 -122.5
48.0001 -122.5
0.0001 -122.7
-0.0001 -122.7
P
readout nad27-utm 26710 "NAD27 / UTM zone 10N[26710]" 0 "$work/nad27.pts"

# A state plane in feet: NAD83 / Oregon North (ft), across the 10/11 zone edge.
cat >"$work/stateplane.pts" <<'P'
45.52 -122.68
45.6 -120.0001
45.6 -119.9999
46.1 -123.9
P
readout oregon-north-ft 2269 "NAD83 / Oregon North (ft)[2269]" 0 "$work/stateplane.pts"

# ED50 geographic: Norway's widened 32V (3° E at 60° N, the 64° N band edge), Svalbard's 31X,
# 33X, 35X, 37X (edges at 9°, 21°, 33°, 42° E), the polar edges at 84° N and 80° S with UPS
# beyond, near the poles, and the equator at 3° E.
cat >"$work/ed50.pts" <<'P'
60 2.9999
60 3.0001
63.9999 3.5
64.0001 3.5
78 8.9999
78 9.0001
78 20.9999
78 21.0001
78 32.9999
78 33.0001
78 41.9999
78 42.0001
83.9999 20
84.0001 20
-79.9999 0
-80.0001 0
89.9 45
-89.9 -45
0.0001 3
-0.0001 3
P
readout ed50-geographic 4230 "ED50[4230]" 1 "$work/ed50.pts"

# Go to from each accepted form; the expected reference is GeoConvert's of the position named.
# UTM positions lie inside their metre square: one on its corner may read back a nanometre
# short through the map's system and truncate into the next square.
texts=(
  "45.33 -121.76|45.33 -121.76"
  "45.33N 121.76W|45.33 -121.76"
  "N 45 19.8 W 121 45.6|45.33 -121.76"
  "45°19'48\"N, 121°45'36\"W|45.33 -121.76"
  "-33 52 4.8 151 12 55.08|-33.8680 151.2153"
  "10N 597168.5 5020358.5|10n 597168.5 5020358.5"
  "10T 597168.5m 5020358.5m|10n 597168.5 5020358.5"
  "33X 500000.5 8700000.5|33n 500000.5 8700000.5"
  "10T ER 97168 20358|10TER9716820358"
  "10ter9716820358|10TER9716820358"
  "32V LM 60577 54046|32VLM6057754046"
)
joined=$(printf '%s\n' "${texts[@]}" | cut -d'|' -f1 | paste -sd'|')
FENMAP_HOME=$demo GOTO_TEXTS=$joined \
  "$bin/fenmap-host" -platform offscreen --settings "$work/goto.ini" \
  --script "$src/mapcontrol/host/scripts/goto-session.js" >"$work/goto.txt" 2>&1
code=$?
if [ $code != 0 ] || ! grep -q "go to session passed" "$work/goto.txt"; then
  echo "FAIL go to session (exit $code)"; cat "$work/goto.txt"; fail=1
else
  for row in "${texts[@]}"; do
    text=${row%%|*}
    ref=${row#*|}
    want=$(echo "$ref" | tool GeoConvert -m -p 0 | group)
    got=$(grep -F "GOTO $text => " "$work/goto.txt" | head -1 | sed 's/.* => MGRS: //')
    if [ "$got" != "$want" ]; then
      echo "FAIL go to \"$text\": panel \"$got\", GeoConvert \"$want\""; fail=1
    else
      echo "ok   go to \"$text\" -> $got"
    fi
  done
fi
exit $fail

#!/usr/bin/env bash
# Files from other teams end to end in fenmap-host, offscreen, on a demo installation made at
# test time: two GPX files both named Current.gpx imported through the GPS menu's call keep a
# layer each, and the picture shows each track where its own file puts it; a log whose RMC
# sentences are all rejected, played through the NMEA form, ends with the counts.
#   gpsfiles_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
source "$src/tests/mapcontrol/e2e-setup.sh"

run() { # run NAME SCRIPT PASS-TEXT [ENV...]
  run_host "$1" "$src/mapcontrol/gps/scripts/$2" "${@:3}"
}

# Team A walked north at 121.75 W, team B at 121.65 W; both handhelds call the file Current.gpx.
mkdir -p "$work/teamA" "$work/teamB"
for team in A:-121.75 B:-121.65; do
  cat >"$work/team${team%%:*}/Current.gpx" <<GPX
<?xml version="1.0"?>
<gpx version="1.1" creator="handheld" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>Current</name><trkseg>
<trkpt lat="45.30" lon="${team#*:}"/><trkpt lat="45.32" lon="${team#*:}"/><trkpt lat="45.34" lon="${team#*:}"/>
</trkseg></trk></gpx>
GPX
done
run gpx gpx-imports.js "gpx imports passed" TEAM_A="$work/teamA/Current.gpx" \
  TEAM_B="$work/teamB/Current.gpx" SHOT="$work/tracks.png"
# On the map (right of the legend, 240 pixels wide) the red track (team A's layer) lies west of
# the blue one (team B's): each layer draws the track of its own file.
read -r red redx blue bluex < <(tool python3 "$src/tests/mapcontrol/pngpixels.py" "$work/tracks.png" \
  tracks 260)
if [ "${red:-0}" -lt 20 ] || [ "${blue:-0}" -lt 20 ]; then
  echo "FAIL tracks drawn: ${red:-0} red and ${blue:-0} blue pixels"; fail=1
elif ! awk -v a="$redx" -v b="$bluex" 'BEGIN { exit !(a + 20 < b) }'; then
  echo "FAIL team A's track (red, mean x $redx) is not west of team B's (blue, mean x $bluex)"; fail=1
else
  echo "ok   both tracks drawn, each where its own file puts it ($red red, $blue blue pixels)"
fi

# Three RMC sentences rejected (two wrong checksums, one of 15 fields) and one without a fix.
printf '%s\r\n' \
  '$GPRMC,113258,A,4518.0000,N,12145.0000,W,0.1,1.2,181022,,*00' \
  '$GPRMC,113259,A,4518.0100,N,12145.0000,W,0.1,1.2,181022,,*01' \
  '$GPRMC,113300,A,4518.0200,N,12145.0000,W,0.1,1.2,181022,,,A,V,X' \
  '$GPRMC,113301,V,,,,,,,181022,,' >"$work/bad.log"
: >"$work/empty.log"
run nmea nmea-counts.js "nmea counts passed" BAD_LOG="$work/bad.log" EMPTY_LOG="$work/empty.log"
exit $fail

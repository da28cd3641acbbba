#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: objects of two missions drawn on different days, the map
# switched between them by script calls and by Mission > Mission and day..., showing only the
# chosen mission's objects and its name and day in the title; then another incident database
# chosen in Mission > Incident database..., the layers kept. The names are read back from the
# incident database with sqlite3.
#   mission_e2e.sh BINDIR SOURCEDIR [SHARED_DATA_DIR]
set -uo pipefail
bin=$1
src=$2
SHARED_DATA=${3:-$src/../shared/data}
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools sqlite3

other=$work/other.sqlite
set_up "second database" "$bin/fenmap-demo-db" create --db "sqlite:$other"
run_host missions "$src/tests/mapcontrol/host/mission-switch.js" "missions switched" \
  OTHER_DB="$other"

names=$(tool sqlite3 "$demo/Data/main.sqlite" \
  "SELECT imissid || '|' || cmission_name FROM host_mission_name ORDER BY imissid")
expected=$(printf '%s\n%s' "21|Ridge O'Neil" '22|Creek "B" 山')
if [ "$names" = "$expected" ]; then
  echo "ok   names stored in the incident database"
else
  echo "FAIL names stored: $names"; fail=1
fi
exit $fail

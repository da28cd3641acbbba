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

# On a PostgreSQL server (a fresh schema on the test server, when there is one): the same
# installation switched to it with its layers kept local (layers=local) keeps its map, and the
# names go into the server's table. Switched again with the layers shared (the default, when
# the server has PostGIS), the mission layers are the server's tables, which hold nothing yet.
if [ -n "${FENMAP_TEST_PG:-}" ] && command -v psql >/dev/null; then
  schema=mission_e2e_$$_$RANDOM
  tool psql -q "$FENMAP_TEST_PG" -c "CREATE SCHEMA $schema" >/dev/null
  pg="$FENMAP_TEST_PG?schema=$schema"
  set_up "server database" "$bin/fenmap-demo-db" create --db "$pg"
  cat >"$work/server.js" <<'JS'
check(host.title() === "Mission 22 - day 3 - fenmap", "session back: " + host.title());
check(host.switchDatabase(host.env("PG_DB") + "&layers=local"), "switched to the server");
check(host.title() === "Mission 22 - day 3 - fenmap", "no name on the server yet: " + host.title());
check(names("colMissionAreas", "Areaname").join() === "Creek B", "the map kept mission 22");
check(host.setMissionName(22, "Server's name"), "named on the server");
check(host.title() === "Mission 22 Server's name - day 3 - fenmap", "title: " + host.title());
check(host.missions().some(function (m) { return m.id === 22 && m.name === "Server's name"; }),
      "listed with its name");
if (host.env("PG_POSTGIS") === "1") {
  check(host.switchDatabase(host.env("PG_DB")), "switched to the server's layers");
  check(names("colMissionAreas", "Areaname").join() === "", "the server's tables are empty");
}
host.print("server switched");
host.quit(0);
JS
  cp "$work/missions.ini" "$work/server.ini" # the session of the first run
  postgis=$(tool psql -At "$FENMAP_TEST_PG" -c "SELECT count(*) FROM pg_extension WHERE extname = 'postgis'")
  run_host server "$work/server.js" "server switched" PG_DB="$pg" PG_POSTGIS="$postgis"
  stored=$(PGOPTIONS="-c search_path=$schema" tool psql -At "$FENMAP_TEST_PG" \
    -c "SELECT imissid || '|' || cmission_name FROM host_mission_name")
  if [ "$stored" = "22|Server's name" ]; then
    echo "ok   name stored on the server"
  else
    echo "FAIL name stored on the server: $stored"; fail=1
  fi
  tool psql -q "$FENMAP_TEST_PG" -c "DROP SCHEMA $schema CASCADE" >/dev/null 2>&1
else
  echo "skip PostgreSQL part: no test server (FENMAP_TEST_PG)"
fi
exit $fail

#!/usr/bin/env bash
# Team mode end to end: two fenmap-host processes, each on an installation of its own, share
# one throw-away PostgreSQL server with PostGIS. Planner A draws a mission area through the
# record dialogs and a line; B's map gets the area (name, POA, shape) and B deletes the line,
# which leaves A's map. Then the server is stopped: both hosts say so, A's drawing is refused
# meanwhile; the server is started again: both reconnect, A draws a second area, and both
# maps and the tables hold each object once. Exit 77 when PostgreSQL or PostGIS is missing.
#   team_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
here=$src/tests/mapcontrol/host
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pgbin" ] || { echo "skip: PostgreSQL is not installed"; exit 77; }
ls /usr/share/postgresql/*/extension/postgis.control >/dev/null 2>&1 ||
  { echo "skip: PostGIS is not installed"; exit 77; }
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools psql

# A server of this test's own, since it is stopped half-way.
source "$src/tools/setup-env.sh"
start_test_services >/dev/null
[ -n "$PG_DIR" ] || { echo "FAIL the test server did not start"; exit 1; }
port=${FENMAP_TEST_PG##*:}
port=${port%%/*}
pg_ctl() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$pgbin/pg_ctl" "$@"; else "$pgbin/pg_ctl" "$@"; fi
}
stop_server() { pg_ctl -D "$PG_DIR/data" -m fast -w stop >/dev/null; }
start_server() {
  pg_ctl -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
}
pids=()
team_finish() {
  local rc=$?
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  stop_server 2>/dev/null
  rm -rf "$PG_DIR"
  (exit $rc)
  e2e_finish
}
trap team_finish EXIT

set_up "PostGIS" psql -q "$FENMAP_TEST_PG" -c "CREATE EXTENSION IF NOT EXISTS postgis"
set_up "schema" psql -q "$FENMAP_TEST_PG" -c "CREATE SCHEMA team"
export FENMAP_DB="$FENMAP_TEST_PG?schema=team"
set_up "incident tables" "$bin/fenmap-demo-db" create --db "$FENMAP_DB"
set_up "installation of B" "$bin/fenmap-demo-install" "$work/demoB"
cp -r "$demo/GIS/Data/$FENMAP_DEMO_LAYER" "$work/demoB/GIS/Data/" 2>/dev/null
for ext in dbf shx prj cpg; do
  f=$demo/GIS/Data/${FENMAP_DEMO_LAYER%.shp}.$ext
  [ -f "$f" ] && cp "$f" "$work/demoB/GIS/Data/"
done

# host NAME INSTALLATION: runs a planner's script in the background.
host() {
  env FENMAP_HOME="$2" "$bin/fenmap-host" -platform offscreen --settings "$work/$1.ini" \
    --script "$here/team-$1.js" >"$work/$1.txt" 2>&1 &
  pids+=($!)
  eval "pid_$1=$!"
}
show_hosts() {
  local n
  for n in a b; do
    [ -f "$work/$n.txt" ] && { echo "--- host $n"; grep -v propagateSizeHints "$work/$n.txt"; }
  done
}
# wait_for NAME TEXT: polls the host's output for TEXT (generous timeout); fails when the
# host ends or the time is up.
wait_for() {
  local name=$1 text=$2 pid
  eval "pid=\$pid_$name"
  local i
  for ((i = 0; i < 900; i++)); do
    grep -q "$text" "$work/$name.txt" && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      grep -q "$text" "$work/$name.txt" && return 0
      echo "FAIL $name ended before \"$text\""; show_hosts; exit 1
    fi
    sleep 0.2
  done
  echo "FAIL $name: no \"$text\" within 180 s"; show_hosts; exit 1
}

host b "$work/demoB"
wait_for b "B listening"
host a "$demo"
wait_for a "A lost the line"
wait_for b "B deleted the line"
echo "ok   area and line shared, line deleted by B"

stop_server
wait_for a "A saw the loss"
wait_for b "B saw the loss"
echo "ok   both hosts said the connection was lost"
start_server || { echo "FAIL the server did not start again"; exit 1; }

for name in a b; do
  eval "pid=\$pid_$name"
  wait "$pid"
  rc=$?
  if [ $rc -ne 0 ] || ! grep -q "${name^^} done" "$work/$name.txt"; then
    echo "FAIL $name (exit code $rc)"; cat "$work/$name.txt"; fail=1
  else
    echo "ok   $name: $(grep "${name^^} done" "$work/$name.txt")"
  fi
done
pids=()

# The tables hold each object once: two areas, no line.
rows=$(tool psql -At "$FENMAP_TEST_PG" -c \
  "SELECT (SELECT count(*) FROM team.mission4ply), (SELECT count(DISTINCT name) FROM team.mission4ply),
          (SELECT count(*) FROM team.mission4ln), (SELECT count(*) FROM team.ms_area WHERE imissid = 4)")
if [ "$rows" = "2|2|0|2" ]; then
  echo "ok   tables: 2 areas, 2 rows, no line"
else
  echo "FAIL tables (areas, names, lines, rows): $rows"; fail=1
fi
exit $fail

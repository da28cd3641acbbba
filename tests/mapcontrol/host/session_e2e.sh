#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: the session survives a crash. A planner adds a layer
# through File > Add layer... (and, in a second run, goes somewhere with Map > Go to...); the
# host is killed with SIGKILL as soon as the script says the step is done, and the next start
# on the same settings reopens the map with that layer (and that place).
#   session_e2e.sh BINDIR SOURCEDIR [SHARED_DATA_DIR]
set -uo pipefail
bin=$1
src=$2
SHARED_DATA=${3:-$src/../shared/data}
source "$src/tests/mapcontrol/e2e-setup.sh"

# run_and_kill NAME SCRIPT: runs the host on $work/s.ini and kills it with SIGKILL once the
# script has printed "step done" (its output followed as it grows: no waiting for time).
run_and_kill() {
  local name=$1 script=$2
  FENMAP_HOME=$demo "$bin/fenmap-host" -platform offscreen --settings "$work/s.ini" \
    --script "$script" >"$work/$name.txt" 2>&1 &
  local pid=$!
  # tail follows the output until the host ends; grep stops reading at the step's line.
  if grep -q -m1 "step done" < <(tail -n +1 -f --pid="$pid" "$work/$name.txt"); then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    [ $? = 137 ] || { echo "FAIL $name: the host did not end by SIGKILL"; fail=1; }
    echo "ok   $name: killed after the step"
  else
    wait "$pid"
    echo "FAIL $name: the script ended (exit $?) without finishing its step"
    cat "$work/$name.txt"; fail=1
  fi
}

cat >"$work/add.js" <<'JS'
host.newSession();
host.answerFile(gisFolder() + "DefaultTrails.shp");
check(host.menu("File/Add layer..."), "File/Add layer... runs");
check(host.layerCount() === 1, "one layer");
host.print("step done");
host.waitFor(function () { return false; }, 170000);
JS
run_and_kill "layer added" "$work/add.js"

cat >"$work/reopen1.js" <<'JS'
var files = host.layers().map(function (l) { return l.file; });
check(files.length === 1 && /DefaultTrails\.shp$/.test(files[0]), "the layer is back: " + files);
host.print("reopened with the layer");
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" -platform offscreen --settings "$work/s.ini" \
  --script "$work/reopen1.js" >"$work/reopen1.txt" 2>&1
if [ $? != 0 ] || ! grep -q "reopened with the layer" "$work/reopen1.txt"; then
  echo "FAIL reopen after the crash:"; cat "$work/reopen1.txt"; fail=1
else
  echo "ok   reopened with the layer"
fi

# The system and a Go to, then a crash: the same system and centre come back.
cat >"$work/goto.js" <<'JS'
setSystem("NAD27 / UTM zone 10N[26710]");
check(host.goTo("10T ER 97168 20358"), "went to the reference");
var e = host.extent();
host.print("centre " + (e[0] + e[2]) / 2 + " " + (e[1] + e[3]) / 2);
host.print("step done");
host.waitFor(function () { return false; }, 170000);
JS
run_and_kill "gone to a place" "$work/goto.js"
cat >"$work/reopen2.js" <<'JS'
check(host.coordSys() && host.coordSys().code === 26710, "the system is back");
var e = host.extent();
host.print("centre " + (e[0] + e[2]) / 2 + " " + (e[1] + e[3]) / 2);
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" -platform offscreen --settings "$work/s.ini" \
  --script "$work/reopen2.js" >"$work/reopen2.txt" 2>&1
before=$(grep '^centre ' "$work/gone to a place.txt")
after=$(grep '^centre ' "$work/reopen2.txt")
if [ -z "$after" ] || [ -z "$before" ] ||
   ! awk -v a="$before" -v b="$after" 'BEGIN { split(a, p); split(b, q)
       d = (p[2] - q[2]) ^ 2 + (p[3] - q[3]) ^ 2; exit !(d < 1e-4) }'; then
  echo "FAIL reopened elsewhere: before \"$before\", after \"$after\""; cat "$work/reopen2.txt"; fail=1
else
  echo "ok   reopened in the same system at the same centre"
fi
exit $fail

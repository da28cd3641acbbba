#!/usr/bin/env bash
# End to end in fenmap-host, offscreen: the session survives a crash. A planner adds a layer
# through File > Add layer... (and, in a second run, goes somewhere with Map > Go to...); the
# host is killed with SIGKILL as soon as the script says the step is done, and the next start
# on the same settings reopens the map with that layer (and that place). Then a named session
# is saved to a file and opened on another installation.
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
# A named session mailed to a colleague: written with File > Save session as... (".fmsession"
# added), its layer paths relative to the installation; opened with File > Open session... on
# another installation, it shows that installation's files, the same system and centre.
cat >"$work/saveas.js" <<'JS'
host.answerFile(host.env("SESSION_FILE"));
check(host.menu("File/Save session as..."), "File/Save session as... runs");
host.quit(0);
JS
mkdir -p "$work/mail"
FENMAP_HOME=$demo SESSION_FILE=$work/mail/plan "$bin/fenmap-host" -platform offscreen \
  --settings "$work/s.ini" --script "$work/saveas.js" >"$work/saveas.txt" 2>&1
if [ $? != 0 ] || [ ! -f "$work/mail/plan.fmsession" ]; then
  echo "FAIL save session as:"; cat "$work/saveas.txt"; fail=1
elif ! grep -q '^1\\File=GIS/Data/DefaultTrails.shp$' "$work/mail/plan.fmsession"; then
  echo "FAIL the layer path is not relative to the installation:"; cat "$work/mail/plan.fmsession"; fail=1
else
  echo "ok   session saved as a file with relative layer paths"
fi
cp -r "$demo" "$work/colleague"
cat >"$work/open.js" <<'JS'
host.answerFile(host.env("SESSION_FILE"));
check(host.menu("File/Open session..."), "File/Open session... runs");
var files = host.layers().map(function (l) { return l.file; });
check(files.length === 1 && files[0] === host.env("FENMAP_HOME") + "/GIS/Data/DefaultTrails.shp",
      "the colleague's own layer file: " + files);
check(host.coordSys() && host.coordSys().code === 26710, "the system of the session");
var e = host.extent();
host.print("centre " + (e[0] + e[2]) / 2 + " " + (e[1] + e[3]) / 2);
check(!host.openSession(host.env("FENMAP_HOME") + "/GIS/Data/DefaultTrails.dbf"), "not a session");
check(/is not a fenmap session file/.test(host.messages().join("\n")), "says so");
check(host.layers().length === 1, "the map stays");
host.quit(0);
JS
FENMAP_HOME=$work/colleague SESSION_FILE=$work/mail/plan.fmsession "$bin/fenmap-host" \
  -platform offscreen --settings "$work/colleague.ini" --script "$work/open.js" >"$work/open.txt" 2>&1
code=$?
opened=$(grep '^centre ' "$work/open.txt")
if [ $code != 0 ] || [ "$opened" != "$after" ]; then
  echo "FAIL open session on another installation (centre \"$opened\", saved \"$after\"):"
  cat "$work/open.txt"; fail=1
else
  echo "ok   session opened on another installation"
fi
# New session asks before objects kept only in memory are dropped: kept when the planner
# says so (or no answer comes), dropped after a yes.
cat >"$work/ask.js" <<'JS'
var m = host.extent();
host.addObject("colDistanceRings", {x: (m[0] + m[2]) / 2, y: (m[1] + m[3]) / 2, radius: 500});
check(host.menu("File/New session"), "File/New session runs");
check(host.layerCount() === 1 && count("colDistanceRings") === 1, "no answer: the map stays");
host.answerChoice(1);
host.menu("File/New session");
check(host.layerCount() === 1 && count("colDistanceRings") === 1, "kept: the map stays");
host.answerChoice(0);
host.menu("File/New session");
check(host.layerCount() === 0, "dropped: a new session");
host.print("asked before dropping");
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" -platform offscreen --settings "$work/s.ini" \
  --script "$work/ask.js" >"$work/ask.txt" 2>&1
if [ $? != 0 ] || ! grep -q "asked before dropping" "$work/ask.txt"; then
  echo "FAIL new session with rings in memory:"; cat "$work/ask.txt"; fail=1
else
  echo "ok   new session asks before dropping rings kept in memory"
fi
exit $fail

#!/usr/bin/env bash
# End-to-end checks of fenmap-host: the demo session script, an unreachable incident
# database, a negative mission id and a read-only installation folder.
#   host_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" && chmod 700 "$work/run"
unset FENMAP_DB
fail=0
expect() { # expect NAME WANTED-CODE GOT-CODE
  if [ "$2" != "$3" ]; then echo "FAIL $1: exit code $3, wanted $2"; fail=1; else echo "ok   $1"; fi
}

# A demo installation: the Natural Earth layers when they can be had, else a layer of our own.
layers=$src/build/testdata/naturalearth
bash "$src/tools/natural-earth-shapefiles.sh" "$layers" >/dev/null 2>&1
demo=$work/demo
if [ -f "$layers/states_provinces.shp" ]; then
  "$bin/fenmap-demo-install" "$demo" --layers "$layers"
  export FENMAP_DEMO_LAYER=states_provinces.shp
else
  "$bin/fenmap-demo-install" "$demo"
  export FENMAP_DEMO_LAYER=DefaultTrails.shp
fi
"$bin/fenmap-demo-db" create --db "sqlite:$demo/Data/main.sqlite" >/dev/null

# 1. The demo session.
FENMAP_HOME=$demo FENMAP_SCREENSHOT=$work/shot.png \
  "$bin/fenmap-host" -platform offscreen --settings "$work/a.ini" \
  --script "$src/mapcontrol/host/scripts/demo-session.js" >"$work/out1.txt" 2>&1
expect "demo session" 0 $?
grep -q "demo session passed" "$work/out1.txt" || { echo "FAIL demo session output"; cat "$work/out1.txt"; fail=1; }
[ -s "$work/shot.png" ] || { echo "FAIL screenshot missing"; fail=1; }

# 2. An unreachable database: the host says so and stops when no other is chosen.
cat >"$work/pick.js" <<'JS'
host.quit(control.MissionID === 1 ? 0 : 1);
JS
FENMAP_HOME=$demo FENMAP_DB="sqlite:$work/missing/none.sqlite" \
  "$bin/fenmap-host" --settings "$work/b.ini" --script "$work/pick.js" >"$work/out2.txt" 2>&1
expect "unreachable database, no other chosen" 3 $?
grep -q "could not be opened" "$work/out2.txt" || { echo "FAIL no clear message"; fail=1; }
# The user picks the demo database at the prompt; the host starts on it and keeps the choice.
FENMAP_HOME=$demo FENMAP_DB="sqlite:$work/missing/none.sqlite" \
  "$bin/fenmap-host" --settings "$work/c.ini" --answer-file "$demo/Data/main.sqlite" \
  --script "$work/pick.js" >/dev/null 2>&1
expect "another database picked at the prompt" 0 $?
grep -q "IncidentDatabase=sqlite:$demo/Data/main.sqlite" "$work/c.ini" || { echo "FAIL choice not kept"; fail=1; }
FENMAP_HOME=$demo "$bin/fenmap-host" --settings "$work/c.ini" --script "$work/pick.js" >/dev/null 2>&1
expect "database chosen in the settings" 0 $?

# 3. A negative mission id: nothing stored for it, no call assignments, no crash.
cat >"$work/neg.js" <<'JS'
control.MissionID = -4;
host.answerFile(host.env("FENMAP_HOME") + "/GIS/Data/DefaultTrails.shp");
control.AddFile();
host.onNextDialog(function (d) { d.set("CboCS", "WGS 84 / UTM zone 10N[32610]"); d.click("CmdSetMapCS"); d.click("cmdClose"); });
control.doTask("CurrentProjection");
if (host.collection("colCallAssignments").length !== 0) throw new Error("calls loaded");
if (host.collection("colDefaultRoutes").length !== 1) throw new Error("default routes missing");
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" --settings "$work/d.ini" --script "$work/neg.js" >"$work/out3.txt" 2>&1
expect "negative mission id" 0 $?
ls "$demo/GIS/Data" | grep -q -- "Mission-4" && { echo "FAIL layers for mission -4"; fail=1; }

# 4. An installation folder that cannot be written: a clear warning, the session goes on.
touch "$work/blocker"
cat >"$work/ro.js" <<'JS'
var m = host.messages();
if (m.length !== 1 || m[0].indexOf("The GIS data folder") !== 0) throw new Error("messages: " + m.join(" | "));
host.quit(0);
JS
FENMAP_HOME=$work/blocker FENMAP_DB="sqlite:$demo/Data/main.sqlite" \
  "$bin/fenmap-host" --settings "$work/e.ini" --script "$work/ro.js" >"$work/out4.txt" 2>&1
expect "read-only installation" 0 $?

[ $fail = 0 ] || { for f in "$work"/out*.txt; do echo "== $f"; cat "$f"; done; }
exit $fail

#!/usr/bin/env bash
# End-to-end checks of fenmap-host: the demo session script, an unreachable incident
# database, a negative mission id, a read-only installation folder, the first start on the
# demo installation, the session kept between runs, GPX both ways, a GPS log played, and the
# script runner's own rules: a dialog handler that throws fails the run, host.quit() ends it.
#   host_e2e.sh BINDIR SOURCEDIR [SHARED_DATA_DIR]
set -uo pipefail
bin=$1
src=$2
SHARED_DATA=${3:-$src/../shared/data}
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools ogr2ogr ogrinfo
expect() { # expect NAME WANTED-CODE GOT-CODE
  if [ "$2" != "$3" ]; then echo "FAIL $1: exit code $3, wanted $2"; fail=1; else echo "ok   $1"; fi
}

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
host.newSession();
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

# 5. The first start, as ./run.sh makes it: the demo layers under the sample mission's, in UTM
# zone 10N, zoomed to the incident, mission 1 and day 0 with its objects loaded, the console
# hidden.
cat >"$work/first.js" <<'JS'
function check(c, what) { if (!c) throw new Error("check failed: " + what); }
var names = host.layers().map(function (l) { return l.name; }).join(",");
var want = "Mission1pnt,Mission1ln,Mission1ply" +
    (host.env("FENMAP_DEMO_LAYER") === "states_provinces.shp" ? ",states_provinces,countries" : "");
check(names === want, "layers: " + names);
check(host.coordSys() && host.coordSys().code === 32610, "UTM zone 10N");
check(control.MissionID === 1 && control.DayID === 0, "mission 1, day 0");
check(host.collection("colMissionAreas").length === 2, "the mission's areas loaded");
var e = host.extent();
// The incident, 121.76 W 45.33 N, is near E 597,000 N 5,021,000 in zone 10N.
check(e[0] < 597000 && e[2] > 597000 && e[3] < 5021000 && e[1] > 5021000, "extent " + e);
check(e[2] - e[0] < 40000, "zoomed in: " + e);
check(!host.consoleVisible(), "the script console starts hidden");
check(host.messages().length === 0, "messages: " + host.messages().join(" | "));
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" --settings "$work/f.ini" --timing --script "$work/first.js" \
  >"$work/out5.txt" 2>&1
expect "first start on the demo installation" 0 $?
grep "first map painted" "$work/out5.txt"

# 6. The session kept: quit and start again on the same settings.
cat >"$work/change.js" <<'JS'
host.setExtent(590000, 5025000, 600000, 5017000);
if (!host.setLayerVisible(2, false) || !host.setLayerColor(1, 0x336699))
    throw new Error("layer 1 or 2 missing");
control.DayID = 3;
host.print(JSON.stringify({extent: host.extent(), layers: host.layers()}));
host.quit(0);
JS
cat >"$work/same.js" <<'JS'
function check(c, what) { if (!c) throw new Error("check failed: " + what); }
var before = JSON.parse(host.env("BEFORE"));
var now = host.layers();
check(JSON.stringify(now) === JSON.stringify(before.layers), "layers: " + JSON.stringify(now));
var e = host.extent();
for (var i = 0; i < 4; ++i)
    check(Math.abs(e[i] - before.extent[i]) < 1, "extent " + e + " was " + before.extent);
check(host.coordSys().code === 32610, "system");
check(control.MissionID === 1 && control.DayID === 3, "mission and day");
check(host.messages().length === 0, "messages: " + host.messages().join(" | "));
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" --settings "$work/g.ini" --script "$work/change.js" >"$work/out6.txt" 2>&1
expect "session changed" 0 $?
BEFORE=$(grep '^{' "$work/out6.txt" | tail -n 1) FENMAP_HOME=$demo \
  "$bin/fenmap-host" --settings "$work/g.ini" --script "$work/same.js" >"$work/out7.txt" 2>&1
expect "session restored after a restart" 0 $?

# 7. A layer file gone between two runs: said once, left out, the rest kept.
mkdir -p "$work/extra"
for f in "$demo"/GIS/Data/DefaultTrails.*; do cp "$f" "$work/extra/roads.${f##*.}"; done
cat >"$work/add.js" <<'JS'
host.answerFile(host.env("EXTRA"));
control.AddFile();
if (host.layers()[0].name !== "roads") throw new Error("roads not added");
host.quit(0);
JS
cat >"$work/gone.js" <<'JS'
function check(c, what) { if (!c) throw new Error("check failed: " + what); }
var m = host.messages();
var names = host.layers().map(function (l) { return l.name; }).join(",");
if (host.env("EXPECT_MESSAGE") === "1") {
    check(m.length === 1 && m[0].indexOf("could not be found") >= 0 &&
          m[0].indexOf("roads.shp") >= 0, "one message naming the file: " + m.join(" | "));
} else {
    check(m.length === 0, "no second message: " + m.join(" | "));
}
check(names.indexOf("roads") < 0 && names.indexOf("Mission1ply") >= 0, "layers: " + names);
check(host.coordSys().code === 32610 && control.MissionID === 1, "the rest kept");
host.quit(0);
JS
FENMAP_HOME=$demo EXTRA=$work/extra/roads.shp "$bin/fenmap-host" --settings "$work/h.ini" \
  --script "$work/add.js" >"$work/out8.txt" 2>&1
expect "extra layer added" 0 $?
rm -rf "$work/extra"
FENMAP_HOME=$demo EXPECT_MESSAGE=1 "$bin/fenmap-host" --settings "$work/h.ini" \
  --script "$work/gone.js" >"$work/out9.txt" 2>&1
expect "missing layer file reported" 0 $?
FENMAP_HOME=$demo EXPECT_MESSAGE=0 "$bin/fenmap-host" --settings "$work/h.ini" \
  --script "$work/gone.js" >"$work/out10.txt" 2>&1
expect "missing layer file reported only once" 0 $?

# 8. GPX both ways through the GPS menu's calls: the demo mission out (read back by ogrinfo),
# a GPX file written by ogr2ogr in as layers.
cat >"$work/gpx.js" <<'JS'
host.newSession();
host.answerFile(host.env("FENMAP_HOME") + "/GIS/Data/DefaultTrails.shp");
control.AddFile();
host.onNextDialog(function (d) { d.set("CboCS", "WGS 84 / UTM zone 10N[32610]"); d.click("CmdSetMapCS"); d.click("cmdClose"); });
control.doTask("CurrentProjection");
if (!host.exportGpx(host.env("OUT"))) throw new Error("export: " + host.messages().join(" | "));
var before = host.layerCount();
var added = host.importGpx(host.env("IN"));
if (added !== 1 || host.layerCount() !== before + 1)
    throw new Error("import added " + added + ": " + host.messages().join(" | "));
host.quit(0);
JS
printf 'name,x,y\nCache,-121.75,45.34\nSpring,-121.74,45.32\n' >"$work/pts.csv"
tool ogr2ogr -f GPX "$work/in.gpx" "$work/pts.csv" -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y \
  -a_srs EPSG:4326 -lco FORCE_GPX_TRACK=NO -nln waypoints >/dev/null
FENMAP_HOME=$demo OUT=$work/mission.gpx IN=$work/in.gpx "$bin/fenmap-host" --settings "$work/i.ini" \
  --script "$work/gpx.js" >"$work/out11.txt" 2>&1
expect "GPX out and in" 0 $?
routes=$(tool ogrinfo -ro -so "$work/mission.gpx" routes | sed -n 's/^Feature Count: //p')
[ "$routes" = 2 ] || { echo "FAIL mission.gpx routes: '$routes'"; fail=1; }

# 9. A GPS log played through the modeless playback form, as fast as possible, in UTM: every
# valid fix of the log (25, as fenmap-gps counts them) joins the track.
cat >"$work/play.js" <<'JS'
host.newSession();
host.answerFile(host.env("FENMAP_HOME") + "/GIS/Data/DefaultTrails.shp");
control.AddFile();
host.onNextDialog(function (d) { d.set("CboCS", "WGS 84 / UTM zone 10N[32610]"); d.click("CmdSetMapCS"); d.click("cmdClose"); });
control.doTask("CurrentProjection");
control.doTask("ReadNMEA");
var form = host.window("NMEA");
if (!form) throw new Error("the playback form is not shown");
host.answerFile(host.env("LOG"));
form.click("Command1");
form.set("CboSpeed", 0);
form.click("PlayBtn");
if (!host.waitFor(function () { return host.trackCount() === 25; }, 20000))
    throw new Error("played " + host.trackCount() + " fixes: " + host.messages().join(" | "));
host.quit(0);
JS
FENMAP_HOME=$demo LOG=$SHARED_DATA/nmea/bu353s4.log "$bin/fenmap-host" --settings "$work/j.ini" \
  --script "$work/play.js" >"$work/out12.txt" 2>&1
expect "NMEA log played through the form" 0 $?

# 10. A dialog handler that throws ends the script, and the run fails with the handler's
# message and line; host.quit() ends the script where it stands, with its code.
cat >"$work/throw.js" <<'JS'
host.answerFile(host.env("FENMAP_HOME") + "/GIS/Data/DefaultTrails.shp");
control.AddFile();
host.onNextDialog(function (d) {
    throw new Error("no field CboNothing");
});
control.doTask("CurrentProjection");
host.print("went on after the handler");
host.quit(0);
JS
FENMAP_HOME=$demo "$bin/fenmap-host" --settings "$work/k.ini" --script "$work/throw.js" \
  >"$work/out13.txt" 2>&1
expect "a dialog handler that throws fails the run" 1 $?
grep -qF "throw.js:4: in a dialog handler: Error: no field CboNothing" "$work/out13.txt" ||
  { echo "FAIL the handler's message and line are not reported"; fail=1; }
grep -q "went on after the handler" "$work/out13.txt" && { echo "FAIL the script went on"; fail=1; }
cat >"$work/quit.js" <<'JS'
host.print("before quit");
host.quit(4);
host.print("after quit");
throw new Error("ran past host.quit()");
JS
FENMAP_HOME=$demo "$bin/fenmap-host" --settings "$work/l.ini" --script "$work/quit.js" \
  >"$work/out14.txt" 2>&1
expect "host.quit(4) ends the script with code 4" 4 $?
grep -q "before quit" "$work/out14.txt" && ! grep -q "after quit\|ran past" "$work/out14.txt" ||
  { echo "FAIL the script ran past host.quit()"; fail=1; }

[ $fail = 0 ] || { for f in "$work"/out*.txt; do echo "== $f"; cat "$f"; done; }
exit $fail

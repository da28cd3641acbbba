// The status bar's MGRS panel over a map in a system other than WGS 84, run by fenmap-host
// --script (tests/mapcontrol/host/mgrs_e2e.sh compares its output with cs2cs and GeoConvert).
// MGRS_SYSTEM names the coordinate system dialog's entry, MGRS_OPTION its kind (0 projected,
// 1 geographic), MGRS_POINTS the map positions "x y;x y;..." in the map's units. For each
// position the pointer is moved there and "MGRS x y <panel 4>" printed.

host.newSession();
host.answerFile(gisFolder() + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");
var option = Number(host.env("MGRS_OPTION") || "0");
host.onNextDialog(function (d) {
    d.set("OptCS(" + option + ")", true);
    d.set("CboCS", host.env("MGRS_SYSTEM"));
    d.click("CmdSetMapCS");
    d.click("cmdClose");
});
control.doTask("CurrentProjection");
check(host.coordSys() !== null && host.env("MGRS_SYSTEM").indexOf("[" + host.coordSys().code + "]") > 0,
      "the map is in " + host.env("MGRS_SYSTEM"));
var half = option === 1 ? 0.001 : 500;
host.env("MGRS_POINTS").split(";").forEach(function (pair) {
    var xy = pair.trim().split(/\s+/).map(Number);
    check(host.setExtent(xy[0] - half, xy[1] + half, xy[0] + half, xy[1] - half), "extent at " + pair);
    check(host.move(xy[0], xy[1]), "pointer on the map at " + pair);
    host.print("MGRS " + pair.trim() + " " + host.statusText(4));
});
host.print("mgrs readout done");
host.quit(0);

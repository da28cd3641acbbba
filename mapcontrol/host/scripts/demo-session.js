// A planner's first minutes with the control, run by fenmap-host --script:
// add a layer through the file dialog, set UTM zone 10N (WGS 84), and check that the sample
// mission's objects and call assignments arrived. FENMAP_HOME is the demo installation;
// FENMAP_SCREENSHOT, when set, names the picture to save.

var gis = gisFolder();

// Start from an empty map, whatever session the installation kept.
host.newSession();
check(host.layerCount() === 0, "no layers after New session");
check(control.MissionID === 1 && control.DayID === 0, "mission 1, day 0 at start");

var layer = host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp";
host.answerFile(gis + layer);
control.doTask("addfile");
check(host.layerCount() === 1, "one layer after AddFile");

var report = "";
host.onNextDialog(function (d) {
    check(d.title() === "Select Map Datum/Projection", "the coordinate system dialog opened");
    d.set("OptCS(0)", true);
    d.set("CboCS", "WGS 84 / UTM zone 10N[32610]");
    d.click("CmdSetMapCS");
    report = d.text("LabCSMap");
    d.click("cmdClose");
});
control.doTask("CurrentProjection");
check(report.indexOf("Name: WGS 84 / UTM zone 10N") >= 0, "the report names the new system");

function listed(collection, property) {
    return names(collection, property).join(", ");
}
check(listed("colMissionAreas", "Areaname") === "North ridge, Zigzag creek drainage",
      "mission areas: " + listed("colMissionAreas", "Areaname"));
check(listed("colMissionRoutes", "TrailName") === "Ridge trail, Creek path",
      "mission routes: " + listed("colMissionRoutes", "TrailName"));
check(listed("colPointsOfInterest", "PntName") === "Trailhead", "point of interest");
check(listed("colDefaultAreas", "Areaname") === "Campground loop, Lake shore", "default areas");
check(listed("colCallAssignments", "CallName") === "Hasty 1, Dog team 2, Grid team 3",
      "call assignments: " + listed("colCallAssignments", "CallName"));
check(host.messages().length === 0, "no messages: " + host.messages().join(" | "));

// The menus in a planner's words: the title names mission and day, "+" zooms one step about
// the centre, About names the libraries, and a path that is no entry is refused.
check(host.title() === "Mission 1 - day 0 - fenmap", "window title: " + host.title());
host.setExtent(580000, 5030000, 620000, 5010000);
check(host.menu("Map/Zoom in one step"), "zoom in one step");
var e = host.extent();
check(Math.abs((e[2] - e[0]) - 20000) < 1 && Math.abs((e[0] + e[2]) / 2 - 600000) < 1,
      "half the width about the same centre: " + e);
var before = host.messages().length;
check(host.menu("Help/About fenmap"), "About");
check(host.messages().length === before + 1 && host.messages()[before].indexOf("GDAL") >= 0,
      "About names GDAL: " + host.messages()[before]);
check(!host.menu("Tasks/Print Map"), "no Tasks menu");

// Oregon and Washington around the incident (UTM zone 10N metres).
host.setExtent(100000, 5500000, 1100000, 4700000);
control.doTask("ZoomIn");
var shot = host.env("FENMAP_SCREENSHOT");
if (shot)
    check(host.screenshot(shot), "screenshot saved");
host.print("demo session passed");
host.quit(0);

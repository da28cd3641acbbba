// A planner's first minutes with the control, run by fenmap-host --script:
// add a layer through the file dialog, set UTM zone 10N (WGS 84), and check that the sample
// mission's objects and call assignments arrived. FENMAP_HOME is the demo installation;
// FENMAP_SCREENSHOT, when set, names the picture to save.
function check(condition, what) {
    if (!condition)
        throw new Error("check failed: " + what);
}

var sep = host.env("FENMAP_HOME").endsWith("/") ? "" : "/";
var gis = host.env("FENMAP_HOME") + sep + "GIS/Data/";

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

function names(collection, property) {
    return host.collection(collection).map(function (o) { return o[property]; }).join(", ");
}
check(names("colMissionAreas", "Areaname") === "North ridge, Zigzag creek drainage",
      "mission areas: " + names("colMissionAreas", "Areaname"));
check(names("colMissionRoutes", "TrailName") === "Ridge trail, Creek path",
      "mission routes: " + names("colMissionRoutes", "TrailName"));
check(names("colPointsOfInterest", "PntName") === "Trailhead", "point of interest");
check(names("colDefaultAreas", "Areaname") === "Campground loop, Lake shore", "default areas");
check(names("colCallAssignments", "CallName") === "Hasty 1, Dog team 2, Grid team 3",
      "call assignments: " + names("colCallAssignments", "CallName"));
check(host.messages().length === 0, "no messages: " + host.messages().join(" | "));

// Oregon and Washington around the incident (UTM zone 10N metres).
host.setExtent(100000, 5500000, 1100000, 4700000);
control.doTask("ZoomIn");
var shot = host.env("FENMAP_SCREENSHOT");
if (shot)
    check(host.screenshot(shot), "screenshot saved");
host.print("demo session passed");
host.quit(0);

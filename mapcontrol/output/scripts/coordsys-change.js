// The planner changes the map to the paper map's datum and then to geographic degrees, with a
// mission of every kind of object on it, run by fenmap-host --script (tests/mapcontrol/output/
// coordsys_e2e.sh reads its output): before any system, drawing is refused; then the demo
// mission is loaded in WGS 84 / UTM zone 10N, one object of each kind the demo lacks is added
// about its first area, and every position is printed ("POS before|middle|after collection
// part x y") before the changes, after the first (NAD27 / UTM zone 10N) and after the second
// (WGS 84 geographic); the mission is exported as GPX into FENMAP_OUTPUT.

host.newSession();
var out = host.env("FENMAP_OUTPUT");

// Without a system, the keys that draw are refused, from the Tasks menu as from the toolbar.
control.doTask("AddArea");
check(host.messages().length === 1 && host.messages()[0] === "Set the map's coordinate system first.",
      "drawing refused before the map has a system: " + host.messages().join(" | "));

host.answerFile(gisFolder() + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");
check(count("colMissionAreas") > 0 && count("colMissionRoutes") > 0 &&
      count("colPointsOfInterest") > 0 && count("colDefaultAreas") > 0,
      "the demo mission is loaded");

var first = host.positions("colMissionAreas")[0];
var x = first[1], y = first[2];
function at(dx, dy) { return [x + dx, y + dy]; }
host.addObject("colMissionAreas", {
    name: "Gridded", points: [at(0, 0), at(0, 1500), at(1500, 1500), at(1500, 0)],
    grid: [[at(0, 500), at(1500, 500)], [at(0, 1000), at(1500, 1000)]]});
host.addObject("colMissionRoutes", {
    name: "Buffered", points: [at(-2000, 0), at(-1000, 800), at(0, 2500)],
    buffer: [at(-2100, -100), at(-2100, 2600), at(100, 2600), at(100, -100)]});
host.addObject("colDefaultRoutes", {name: "Fire road", points: [at(-3000, -3000), at(3000, -2500)]});
host.addObject("colDrawnLines", {points: [at(2000, 0), at(3000, 700), at(4000, 0)]});
host.addObject("colDrawnPolygons", {points: [at(2000, 2000), at(2500, 3000), at(3000, 2000)]});
host.addObject("colTextLabels", {x: x + 300, y: y - 400, name: "Helispot"});
host.addObject("colBearings", {points: [at(0, 0), at(4000, 3000)], angle: 53.13});
host.addObject("colDistanceRings", {x: x + 700, y: y + 700, radius: 2500});
host.addObject("colProbabilityRings", {x: x + 700, y: y + 700, radius: 6000});
host.addObject("colSectors", {lines: [[at(0, 0), at(5000, 0)], [at(0, 0), at(3500, 3500)]],
                              angles: ["0", " 45"]});

var kinds = ["colDefaultAreas", "colDefaultRoutes", "colMissionAreas", "colDrawnPolygons",
             "colMissionRoutes", "colDrawnLines", "colPointsOfInterest", "colTextLabels",
             "colBearings", "colDistanceRings", "colProbabilityRings", "colSectors"];
function printPositions(when) {
    kinds.forEach(function (kind) {
        host.positions(kind).forEach(function (p) {
            host.print("POS " + when + " " + kind + " " + p[0] + " " + p[1].toFixed(9) + " " +
                       p[2].toFixed(9));
        });
    });
}
printPositions("before");

setSystem("NAD27 / UTM zone 10N[26710]");
check(host.coordSys().code === 26710, "the map is in NAD27 / UTM zone 10N");
printPositions("middle");
host.onNextDialog(function (d) {
    d.set("OptCS(1)", true);
    d.set("CboCS", "WGS 84[4326]");
    d.click("CmdSetMapCS");
    d.click("cmdClose");
});
control.doTask("CurrentProjection");
check(host.coordSys().code === 4326, "the map is in WGS 84 geographic");
check(host.messages().length === 1, "no further messages: " + host.messages().join(" | "));
printPositions("after");

// A bearing reads the angle of its converted points (degrees of a geographic map).
var b = host.positions("colBearings");
var angle = host.collection("colBearings")[0].BearingAngle;
var dx = b[1][1] - b[0][1], dy = b[1][2] - b[0][2];
var expected = Math.atan2(dx, dy) * 180 / Math.PI;
check(Math.abs(angle - expected) < 1e-3, "bearing angle " + angle + " against " + expected);

check(host.exportGpx(out + "/mission.gpx"), "GPX exported");
host.print("coordinate system changes passed");
host.quit(0);

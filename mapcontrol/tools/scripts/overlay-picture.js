// The picture of every kind of mission object over the map (docs/fenmap-overlay.png), run by
// fenmap-host --script on the demo installation: the sample incident's areas, routes, point,
// label and call assignments as loaded, plus rings, bearings, a sector, a gridded and a shaded
// area, a buffered route, a drawn line and polygon, a label, a point and a GPS track placed by
// host.addObject. FENMAP_HOME is the demo installation, FENMAP_SCREENSHOT the picture.

var gis = gisFolder();

// Start from an empty map, whatever session the installation kept (hosts that keep one).
if (typeof host.newSession === "function")
    host.newSession();
host.answerFile(gis + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");

// Everything loaded is shown: default areas and routes and call assignments start hidden.
["colDefaultAreas", "colDefaultRoutes", "colCallAssignments"].forEach(function (name) {
    host.collection(name).forEach(function (o) { o.Visible = true; });
});

// Colours are 0x00BBGGRR. The trailhead of the sample incident is at (597168, 5020358).
var cx = 597168, cy = 5020358;
[1000, 2000, 3500].forEach(function (r, i) {
    host.addObject("colProbabilityRings", {x: cx, y: cy, radius: r,
                                           color: [0x0000C0, 0x0080FF, 0x00C0C0][i]});
});
host.addObject("colDistanceRings", {x: cx + 3200, y: cy + 2600, radius: 1200, color: 0x800080});
host.addObject("colDistanceRings", {x: cx + 3200, y: cy + 2600, radius: 600, color: 0x800080,
                                    selected: true});
host.addObject("colBearings", {points: [[cx - 6500, cy - 4300], [cx - 1500, cy + 1200]],
                               angle: 42.27, color: 0x006000});
var rays = [], angles = [];
[20, 55, 90].forEach(function (deg) {
    var a = deg * Math.PI / 180;
    rays.push([[cx, cy], [cx + 4200 * Math.sin(a), cy + 4200 * Math.cos(a)]]);
    angles.push(String(deg));
});
host.addObject("colSectors", {lines: rays, angles: angles, color: 0xA00000});
// A search area with a grid of six lines, and a shaded one (POA 60, green scheme).
var gx = cx - 6200, gy = cy + 2600, grid = [];
for (var k = 1; k <= 6; ++k)
    grid.push([[gx + k * 400, gy], [gx + k * 400, gy + 2200]]);
host.addObject("colMissionAreas", {points: [[gx, gy], [gx + 2800, gy], [gx + 2800, gy + 2200],
                                            [gx, gy + 2200]],
                                   name: "Grid 7", color: 0x404040, poa: 15, pod: 0.7,
                                   pden: 3.2, pos: 10.5, shade: true, shadeValue: 5,
                                   grid: grid});
host.addObject("colMissionAreas", {points: [[cx + 1200, cy - 4800], [cx + 4200, cy - 4800],
                                            [cx + 4600, cy - 2800], [cx + 1400, cy - 2600]],
                                   name: "Saddle", color: 0x008000, poa: 60, pod: 0.5,
                                   pden: 9.1, pos: 30, shade: true, shadeValue: 1,
                                   shadeColor: 2});
host.addObject("colMissionRoutes", {points: [[cx - 5800, cy - 1200], [cx - 3500, cy - 2500],
                                             [cx - 900, cy - 3900]],
                                    name: "Old logging road", color: 0x0060C0,
                                    buffer: [[cx - 6000, cy - 900], [cx - 3500, cy - 2200],
                                             [cx - 800, cy - 3600], [cx - 1000, cy - 4200],
                                             [cx - 3500, cy - 2800], [cx - 5600, cy - 1500]],
                                    bufferColor: 0xC0C000});
host.addObject("colDrawnLines", {points: [[cx + 5200, cy - 1000], [cx + 6500, cy + 800],
                                          [cx + 7300, cy + 300]], color: 0x000000});
host.addObject("colDrawnPolygons", {points: [[cx + 5600, cy + 4000], [cx + 7200, cy + 4200],
                                             [cx + 6800, cy + 5200]], color: 0xC000C0});
host.addObject("colTextLabels", {x: cx - 6400, y: cy - 5200, name: "Staging area", color: 0x000080});
host.addObject("colPointsOfInterest", {x: cx + 2600, y: cy - 1500, name: "Jacket found",
                                       color: 0x0000FF});
// A played GPS log: WGS 84 degrees.
var fixes = [];
for (var i = 0; i <= 24; ++i)
    fixes.push([-121.815 + i * 0.0018, 45.300 + 0.012 * Math.sin(i / 4)]);
host.addObject("GPSTrackPoints", {points: fixes});

check(host.setExtent(cx - 8000, cy + 6000, cx + 8000, cy - 6000), "extent shown");
check(host.messages().length === 0, "no messages: " + host.messages().join(" | "));
var shot = host.env("FENMAP_SCREENSHOT");
if (shot)
    check(host.screenshot(shot), "screenshot saved");
host.print("overlay picture passed");
host.quit(0);

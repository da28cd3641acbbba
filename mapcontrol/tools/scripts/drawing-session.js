// Rings, bearings, sectors, grid, points, labels, drawn shapes, selection, templates and
// New Overlay end to end, run by fenmap-host --script on the demo installation (FENMAP_HOME):
// prints the number of drawn lines and polygons saved in the template "Team A" for the
// caller to compare with ogrinfo.

var gis = gisFolder();

host.newSession();
host.answerFile(gis + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");
check(host.coordSys() && host.coordSys().code === 32610, "map in UTM zone 10N");
check(host.setExtent(570000, 5040000, 630000, 5000000), "extent shown");
check(count("colMissionAreas") >= 1, "the demo mission has areas");
var said = host.messages().length;

// Probability rings of the first subject profile ("Hiker": 1, 2 and 4 km).
control.doTask("RingsDef");
host.answerChoice(0);
check(host.click(597000, 5020000), "click for the rings");
var rings = host.collection("colProbabilityRings");
check(rings.length === 3, "three rings: " + rings.length);
check(rings[0].AreaColor === 16761024 && rings[2].AreaColor === 14737632, "ring colours");

// A bearing to the north-east reads 45.
control.doTask("Bearing");
host.track([[597000, 5020000], [599000, 5022000]]);
host.answerColor(255);
host.click(597000, 5020000);
check(host.collection("colBearings")[0].BearingAngle === 45, "bearing 45");

// A sector of the second profile ("Child": 90, 60, 40, 20 degrees): 1 + 4 * 2 lines.
control.doTask("AngSector");
host.track([[597000, 5020000], [596000, 5023000]]);
host.answerChoice(1);
host.answerColor(65280);
host.click(597000, 5020000);
var sectors = host.collection("colSectors");
check(sectors.length === 1, "one sector");

// A grid over the first demo area, guide at 30 degrees.
control.doTask("Grid");
host.track([[590000, 5010000], [590000 + 866, 5010500]]);
host.answerChoice(0);
host.click(597000, 5020000);
var area = host.collection("colMissionAreas")[0];
check(area.GetGridCount() >= 5, "grid lines: " + area.GetGridCount());

// A point, a label, a drawn line and a drawn polygon.
control.doTask("PointI");
host.answerText("Trailhead");
host.answerColor(255);
host.click(598000, 5019000);
check(host.collection("colPointsOfInterest").pop().PntName === "Trailhead", "point name");
control.doTask("AddText");
host.answerColor(16711680);
host.answerText("Road closed beyond the bridge at the creek");
host.click(599000, 5019000);
check(host.collection("colTextLabels").pop().PntName ===
      "Road closed beyond the bridge at the creek", "label text");
var lines = count("colDrawnLines"), polygons = count("colDrawnPolygons");
control.doTask("AddArc");
host.track([[610000, 5030000], [612000, 5030000], [613000, 5031000]]);
host.answerColor(255);
host.click(610000, 5030000);
control.doTask("AddPoly");
host.track([[604000, 5025000], [606000, 5025000], [606000, 5027000]]);
host.answerColor(255);
host.click(604000, 5025000);
check(count("colDrawnLines") === lines + 1 && count("colDrawnPolygons") === polygons + 1,
      "drawn line and polygon");
check(host.messages().length === said, "no message so far: " + host.messages().join(" | "));

// Saved as the template "Team A" (the typed name is trimmed).
var savedLines = count("colDrawnLines"), savedPolygons = count("colDrawnPolygons");
control.doTask("CreatePreConfig");
host.answerText("  Team A ");
control.doTask("CreatePreConfig");
check(host.messages().length === said, "saved quietly: " + host.messages().join(" | "));
host.print("template lines " + savedLines + " polygons " + savedPolygons);
// A name that leaves the folder is refused, in OpenConfigfile too.
check(control.OpenConfigfile("../Mission1") === false, "no template outside the folder");
check(host.messages().length === said + 1, "refusal said");

// Another mission: New Overlay with day 0 loads its (empty) day; the template brings the
// drawn shapes back.
control.MissionID = 2;
host.answerText("0");
check(host.press("Command1"), "New Overlay pressed");
check(host.text("Text1") === "Map Overlay 1", "day box: " + host.text("Text1"));
check(count("colDrawnLines") === 0 && count("colMissionAreas") === 0, "mission 2 is empty");
check(count("colBearings") === 1 && count("colSectors") === 1, "bearings and sectors stay");
control.doTask("LoadPreConfig");
host.answerChoice(0);
control.doTask("LoadPreConfig");
check(count("colDrawnLines") === savedLines && count("colDrawnPolygons") === savedPolygons,
      "template loaded: " + count("colDrawnLines") + " " + count("colDrawnPolygons"));

// Change Color of the selected drawn line: the new colour, the highlight released.
control.doTask("SelectItem");
host.click(611000, 5030010);
var chosen = host.collection("colDrawnLines").filter(function (t) { return t.Selected; });
check(chosen.length === 1, "one line selected");
host.answerColor(4210752);
check(host.press("mnuChangeColor"), "Change Color");
check(chosen[0].AreaColor === 4210752 && !chosen[0].Selected, "recoloured and released");

// Select the drawn line and delete it twice: one goes, the second Delete removes nothing.
control.doTask("SelectItem");
host.click(611000, 5030010);
var drawn = host.collection("colDrawnLines");
check(drawn.filter(function (t) { return t.Selected; }).length === 1, "one line selected");
check(host.press("mnuDelete"), "Delete");
check(host.press("mnuDelete"), "Delete again");
check(count("colDrawnLines") === savedLines - 1, "one line deleted: " + count("colDrawnLines"));

// New Overlay with text and with a number.
host.answerText("day three");
host.press("Command1");
check(host.messages().pop() === "The input Day must be numeric.", "not numeric");
host.answerText("2.6");
host.press("Command1");
check(control.DayID === 3 && host.text("Text1") === "3", "day 3: " + host.text("Text1"));
host.print("drawing session passed");
host.quit(0);

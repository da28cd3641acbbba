// The Grid tool end to end on the demo installation, with guides shaped as the map window's
// own tracking returns them: a press where the guide starts and a double click where it ends
// give those two points; a double click where it starts gives an empty line. The area is a
// solid blue one, as the demo's second area is drawn; SHOT_BEFORE and SHOT_AFTER name the
// pictures taken before and after the grid, for the caller to compare.
host.newSession();
host.answerFile(gisFolder() + (host.env("FENMAP_DEMO_LAYER") || "DefaultTrails.shp"));
control.AddFile();
setSystem("WGS 84 / UTM zone 10N[32610]");
check(host.setExtent(588000, 5022000, 602000, 5008000), "extent shown");
var n = host.addObject("colMissionAreas", {
    points: [[591000, 5011000], [598000, 5011000], [598000, 5018000], [591000, 5018000]],
    name: "Blue", color: 0xC00000, poa: 20, pod: 0.5});
check(host.screenshot(host.env("SHOT_BEFORE")), "picture before");

// A double click where the guide starts: the map window gives an empty line.
control.doTask("Grid");
host.track([[589000, 5009000]]);
check(host.click(589000, 5009000), "press on the map");
var said = host.messages();
check(said.length === 1 && said[0].indexOf("the guide line needs two different points") >= 0,
      "a guide that is a point is said: " + JSON.stringify(said));
check(host.collection("colMissionAreas")[n - 1].GetGridCount() === 0, "no grid yet");

// A press, then a double click 30 degrees up to the right: the grid, drawn so that it shows.
control.doTask("Grid");
host.track([[589000, 5009000], [589000 + 1732, 5009000 + 1000]]);
host.answerChoice(n - 1);
check(host.click(589000, 5009000), "press on the map");
var lines = host.collection("colMissionAreas")[n - 1].GetGridCount();
check(lines >= 5, "grid lines: " + lines);
check(host.messages().length === 1, "nothing more said: " + JSON.stringify(host.messages()));
check(host.screenshot(host.env("SHOT_AFTER")), "picture after");
host.print("grid session passed: " + lines + " lines");

// Planner A of the team test (team_e2e.sh): draws a mission area through the record dialogs
// and a line on mission 4, day 1; waits until planner B has deleted the line, keeping its own
// selection meanwhile; once the server is stopped, says so and refuses a drawing; once it is
// back, draws a second area. Each object is on the map once.
host.newSession();
control.MissionID = 4;
control.DayID = 1;
host.answerFile(gisFolder() + host.env("FENMAP_DEMO_LAYER"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");
host.setExtent(495000, 4110000, 515000, 4090000);
check(host.waitFor(function () { return host.statusText(5) === "Team: connected"; }, 30000),
      "team status: " + host.statusText(5));

function drawArea(name, poa, points) {
    control.doTask("AddArea");
    host.track(points);
    host.onNextDialog(function (d) {
        d.click("cmdOK"); // no shading
    });
    host.onNextDialog(function (d) {
        check(d.title() === "Mission Areas", "area dialog: " + d.title());
        var boxes = {txtAreaName: name, txtBaselineDesc1: "fence", txtBaselineDesc2: "road",
                     txtBaselineDesc3: "creek", txtBaselineDesc4: "ridge", txtPOAEval1: poa};
        for (var box in boxes)
            check(d.set(box, boxes[box]), "box " + box);
        d.click("cmdOK");
    });
    host.answerColor(0x0000ff);
    check(host.click(505000, 4100000), "click on the map");
}

drawArea("Team north", "40", [[500000, 4100000], [500000, 4102000], [501000, 4102000],
                              [501000, 4100000]]);
control.doTask("AddArc");
host.track([[503000, 4095000], [504500, 4095000], [504500, 4096500]]);
host.answerColor(0x00ff00);
check(host.click(505000, 4100000), "click for the line");
check(count("colMissionAreas") === 1 && count("colDrawnLines") === 1,
      "drawn: " + count("colMissionAreas") + " areas, " + count("colDrawnLines") + " lines");
check(host.messages().length === 0, "messages: " + host.messages().join(" | "));
host.print("A drew the area and the line");

// The area stays selected while B's deletion arrives.
control.doTask("SelectItem");
host.click(500000, 4101000, 1);
check(host.collection("colMissionAreas")[0].Selected, "own area selected");
check(host.waitFor(function () { return count("colDrawnLines") === 0; }, 60000),
      "the line deleted by B is still here");
check(host.collection("colMissionAreas")[0].Selected, "own area still selected");
check(count("colMissionAreas") === 1, "areas: " + count("colMissionAreas"));
host.print("A lost the line");

// The server is stopped by the test.
check(host.waitFor(function () { return host.statusText(5).indexOf("lost") >= 0; }, 60000),
      "no word of the lost connection: " + host.statusText(5));
check(host.messages().join("|").indexOf("was lost") >= 0,
      "message log: " + host.messages().join(" | "));
control.doTask("AddPoly");
host.click(505000, 4100000, 1);
check(host.messages().join("|").indexOf("The team database cannot be reached") >= 0,
      "drawing refused: " + host.messages().join(" | "));
check(count("colDrawnPolygons") === 0, "nothing drawn while offline");
host.print("A saw the loss");

// Started again by the test: back, and the map brought up to date.
check(host.waitFor(function () { return host.statusText(5) === "Team: connected"; }, 90000),
      "not connected again: " + host.statusText(5));
check(host.messages().join("|").indexOf("is back") >= 0,
      "message log: " + host.messages().join(" | "));
drawArea("Team south", "25", [[500000, 4096000], [500000, 4097000], [501000, 4097000],
                              [501000, 4096000]]);
var areas = names("colMissionAreas", "Areaname").sort().join();
check(areas === "Team north,Team south", "areas: " + areas);
check(count("colDrawnLines") === 0, "lines: " + count("colDrawnLines"));
host.print("A done: " + areas);
host.quit(0);

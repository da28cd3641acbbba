// Planner B of the team test (team_e2e.sh): on mission 4, day 1, waits for planner A's area
// (name, POA and shape: each vertex within 1e-4 m of what A tracked, about 1e-9 degrees),
// deletes A's line; says when the server is stopped, reconnects once it is back, and gets A's
// second area; each object is on the map once.
host.newSession();
control.MissionID = 4;
control.DayID = 1;
host.answerFile(gisFolder() + host.env("FENMAP_DEMO_LAYER"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");
host.setExtent(495000, 4110000, 515000, 4090000);
check(host.waitFor(function () { return host.statusText(5) === "Team: connected"; }, 30000),
      "team status: " + host.statusText(5));
check(count("colMissionAreas") === 0, "nothing drawn yet");
host.print("B listening");

check(host.waitFor(function () { return count("colMissionAreas") === 1; }, 120000),
      "A's area did not arrive");
var area = host.collection("colMissionAreas")[0];
check(area.Areaname === "Team north", "name: " + area.Areaname);
check(Math.abs(area.POA - 40) < 1e-6, "POA: " + area.POA);
var tracked = [[500000, 4100000], [500000, 4102000], [501000, 4102000], [501000, 4100000]];
var got = host.positions("colMissionAreas");
got.forEach(function (p) {
    check(tracked.some(function (t) {
        return Math.abs(t[0] - p[1]) < 1e-4 && Math.abs(t[1] - p[2]) < 1e-4;
    }), "vertex " + JSON.stringify(p) + " not drawn by A");
});
tracked.forEach(function (t) {
    check(got.some(function (p) {
        return Math.abs(t[0] - p[1]) < 1e-4 && Math.abs(t[1] - p[2]) < 1e-4;
    }), "vertex " + JSON.stringify(t) + " missing: " + JSON.stringify(got));
});

check(host.waitFor(function () { return count("colDrawnLines") === 1; }, 60000),
      "A's line did not arrive");
control.doTask("SelectItem");
host.click(504500, 4095000, 1);
host.click(504500, 4095000, 2);
host.visibleMenu();
host.press("mnuDelete");
check(count("colDrawnLines") === 0, "line not deleted");
check(count("colMissionAreas") === 1, "areas: " + count("colMissionAreas"));
host.print("B deleted the line");

check(host.waitFor(function () { return host.statusText(5).indexOf("lost") >= 0; }, 60000),
      "no word of the lost connection: " + host.statusText(5));
check(host.messages().join("|").indexOf("was lost") >= 0,
      "message log: " + host.messages().join(" | "));
check(count("colMissionAreas") === 1, "the map keeps its area");
host.print("B saw the loss");

check(host.waitFor(function () { return count("colMissionAreas") === 2; }, 120000),
      "A's second area did not arrive: " + names("colMissionAreas", "Areaname").join());
check(host.statusText(5) === "Team: connected", "status: " + host.statusText(5));
var areas = names("colMissionAreas", "Areaname").sort().join();
check(areas === "Team north,Team south", "areas: " + areas);
check(count("colDrawnLines") === 0, "lines: " + count("colDrawnLines"));
host.print("B done: " + areas);
host.quit(0);

// A search manager's day in fenmap-host: two areas drawn around two teams' positions (from
// their real NMEA logs) with the planners' POA evaluations, ROW's estimate, an assignment per
// area created here, each team's returned log attached, the sorties marked done and the day's
// update applied. Prints what the areas' labels say for each choice of values, the search
// status table as the script reads it, and the status page (its table), and exports the page
// as CSV and PDF. The calling test compares them with fenmap-search on the same database.
var gis = gisFolder();
var centres = JSON.parse(host.env("CENTRES")); // [[x, y], [x, y]] in UTM zone 59S
var logs = host.env("LOGS");
var out = host.env("OUT");

host.newSession();
control.MissionID = 7;
control.DayID = 1;
host.answerFile(gis + host.env("FENMAP_DEMO_LAYER"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 59S[32759]");

// Two areas of 400 m x 400 m around the teams' positions, shaded in red.
function drawArea(c, name, evaluations, colour) {
    control.doTask("AddArea");
    var h = 200;
    host.track([[c[0] - h, c[1] - h], [c[0] - h, c[1] + h], [c[0] + h, c[1] + h],
                [c[0] + h, c[1] - h]]);
    host.onNextDialog(function (d) {
        d.click("chkShading");
        d.set("optValue(0)", true);
        d.set("optColor(0)", true);
        d.click("cmdOK");
    });
    host.onNextDialog(function (d) {
        var boxes = {txtAreaName: name, txtBaselineDesc1: "ridge", txtBaselineDesc2: "creek",
                     txtBaselineDesc3: "road", txtBaselineDesc4: "fence"};
        for (var i = 0; i < evaluations.length; ++i)
            boxes["txtPOAEval" + (i + 1)] = String(evaluations[i]);
        for (var box in boxes)
            check(d.set(box, boxes[box]), "box " + box);
        d.click("cmdOK");
    });
    host.answerColor(colour);
    check(host.click(c[0], c[1]), "click in the area");
}
drawArea(centres[0], "Waikato", [40, 50], 0x0000ff);
drawArea(centres[1], "Fiordland", [30], 0x0000ff);
var areas = host.collection("colMissionAreas");
check(areas.length === 2, "two areas drawn: " + areas.length);
var ids = areas.map(function (a) { return a.AreaID; });
check(ids[0] > 0 && ids[1] > 0 && ids[0] !== ids[1], "area ids " + ids);
var designLabels = host.areaLabels();
check(/POA = *40 /.test(designLabels[ids[0]]), "design label " + designLabels[ids[0]]);

// ROW holds 10 % of the planners' estimate.
check(host.setRowEstimate(10), "ROW's estimate");

// A dog team in the first area, measured from its log; a ground team in the second, whose
// receiver stood still, with the POD its leader reported.
var a1 = host.createAssignment({name: "Dog1", area: ids[0], searcher: "Dog team",
                                sweepWidth: 150});
var a2 = host.createAssignment({name: "Ground2", area: ids[1], searcher: "Ground searcher",
                                sweepWidth: 60, pod: 50});
check(a1 > 0 && a2 > 0 && a1 !== a2, "assignments " + a1 + " " + a2);
check(host.createAssignment({name: "", area: ids[0], sweepWidth: 10}) === 0, "no name refused");
check(host.attachTrack(a1, logs + "/bu353s4.log"), "log of team 1");
check(host.attachTrack(a2, logs + "/garmin48.log"), "log of team 2");
check(host.markSortieDone(a1) && host.markSortieDone(a2), "sorties done");
check(host.applyUpdate(), "update of day 1");

["currentPOA", "PDEN", "cumulativePOD"].forEach(function (values) {
    check(host.setAreaLabels(values), "labels " + values);
    var labels = host.areaLabels();
    for (var i = 0; i < ids.length; ++i)
        host.print("LABEL " + values + " " + ids[i] + " " + labels[ids[i]]);
});
check(!host.setAreaLabels("bogus"), "an unknown choice is refused");
host.print("STATUS " + JSON.stringify(host.searchStatus()));

// The status page: its table, exported as CSV and as PDF (the dialogs add the suffixes).
var page = "";
host.answerFile(out + "/page");
host.answerFile(out + "/page");
host.onNextDialog(function (d) {
    page = d.text("tblStatus");
    d.click("cmdExportCsv");
    d.click("cmdExportPdf");
    d.click("cmdClose");
});
check(host.menu("Mission/Search status..."), "the status page");
page.split("\n").forEach(function (line) { host.print("PAGE\t" + line); });

// The same page in the data console, beside the console's own tabs.
var consolePage = "";
host.onNextDialog(function (d) {
    consolePage = d.text("tblStatus");
});
check(host.menu("Plan/Data console..."), "the data console");
check(consolePage === page, "the data console's search status page shows the status page's table");

// The map as a planner sees it now, with the current POA on the areas.
check(host.menu("Plan/Areas show the current POA"), "menu entry");
check(host.areaLabels()[ids[0]].indexOf("POA now") >= 0, "labels follow the menu");
var x0 = Math.min(centres[0][0], centres[1][0]), x1 = Math.max(centres[0][0], centres[1][0]);
var y0 = Math.min(centres[0][1], centres[1][1]), y1 = Math.max(centres[0][1], centres[1][1]);
var m = 0.25 * (x1 - x0);
// Room on the right for the labels, which start at the areas.
host.setExtent(x0 - m, y1 + m, x1 + 3 * m, y0 - m);
if (host.env("PICTURE"))
    check(host.screenshot(host.env("PICTURE")), "picture");
// The planner was told what each call did: the refusal, and what each log gave.
var said = host.messages().join(" | ");
check(said.indexOf("An assignment needs a name of 1 to 60 characters.") >= 0 &&
      said.indexOf("25 fixes stored as logged positions") >= 0 &&
      said.indexOf("14 fixes stored as logged positions") >= 0, "messages: " + said);
host.print("search session passed");
host.quit(0);

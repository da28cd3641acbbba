// Draws one object of each of the four kinds in fenmap-host, filling the record dialogs by
// their widget names, then checks the collections. With RESTART set it only opens the same
// mission and day again and checks that the objects came back.
var name = "O'Hara \"Nord\" Äußere Höhe";
var gis = gisFolder();

host.newSession();
control.MissionID = 9;
control.DayID = 2;
host.answerFile(gis + host.env("FENMAP_DEMO_LAYER"));
control.doTask("addfile");
setSystem("WGS 72 / UTM zone 10N[32210]");
host.setExtent(495000, 4110000, 515000, 4090000);


if (host.env("RESTART")) {
    check(names("colMissionAreas", "Areaname").indexOf(name) >= 0, "area after restart");
    check(names("colMissionRoutes", "TrailName").indexOf(name) >= 0, "route after restart");
    check(names("colDefaultAreas", "Areaname").indexOf(name) >= 0, "default area after restart");
    check(names("colDefaultRoutes", "TrailName").indexOf(name) >= 0, "default route after restart");
    host.print("restart found the day's objects");
    host.quit(0);
}

function fill(d, boxes) {
    for (var box in boxes)
        check(d.set(box, boxes[box]), "box " + box);
}
var areaSize = "", lineNo = "", length = "", dtSize = "", dtLength = "";

// A mission area of 2.5 km² with POD shading in green.
control.doTask("AddArea");
host.track([[500000, 4100000], [500000, 4102500], [501000, 4102500], [501000, 4100000]]);
host.onNextDialog(function (d) {
    check(d.title() === "Data Shading ", "shading dialog first: " + d.title());
    d.click("chkShading");
    d.set("optValue(1)", true);
    d.set("optColor(1)", true);
    d.click("cmdOK");
});
host.onNextDialog(function (d) {
    check(d.title() === "Mission Areas", "area dialog: " + d.title());
    areaSize = d.text("txtAreaSize");
    fill(d, {txtAreaName: name, txtBaselineDesc1: "fence", txtBaselineDesc2: "road",
             txtBaselineDesc3: "creek", txtBaselineDesc4: "ridge", txtPOAEval1: "40"});
    d.click("cmdOK");
});
host.answerColor(0x00ff00);
check(host.click(505000, 4100000), "click on the map");

// A mission route of 3 km.
control.doTask("AddTrail");
host.track([[503000, 4095000], [504500, 4095000], [504500, 4096500]]);
host.onNextDialog(function (d) {
    check(d.title() === "New Trails ", "route dialog: " + d.title());
    lineNo = d.text("txtLineNo");
    length = d.text("txtLength");
    fill(d, {txtTrailName: name, txtDirection: "north", txtCondition: "dry"});
    d.click("cmdOK");
});
host.answerColor(0x0000ff);
host.click(505000, 4100000);

// A default area of 1 km².
control.doTask("DefaultArea");
host.track([[506000, 4100000], [506000, 4101000], [507000, 4101000], [507000, 4100000]]);
host.onNextDialog(function (d) {
    check(d.title() === "Default Route", "default area dialog: " + d.title());
    dtSize = d.text("txtSize");
    fill(d, {txtAreaName: name, txtBaselineDesc1: "a", txtBaselineDesc2: "b",
             txtBaselineDesc3: "c", txtBaselineDesc4: "d", txtComments: "camp"});
    d.click("cmdOK");
});
host.answerColor(0xff0000);
host.click(505000, 4100000);

// A default route of 1.5 km; the first OK with a blank name keeps the dialog open.
control.doTask("DefaultTrail");
host.track([[506000, 4095000], [507500, 4095000]]);
host.onNextDialog(function (d) {
    check(d.title() === "Default Route ", "default route dialog: " + d.title());
    dtLength = d.text("txtLength");
    d.click("cmdOK");
    fill(d, {txtTrailName: name, txtConditions: "wet", txtDirection: "east",
             txtComments: "steep"});
    d.click("cmdOK");
});
host.answerColor(0x00ffff);
host.click(505000, 4100000);

check(areaSize === " 2.5", "area size " + areaSize);
check(lineNo === "1" && length === "3.0", "route number and length " + lineNo + " " + length);
check(dtSize === " 1", "default area size " + dtSize);
check(dtLength === "1.5", "default route length " + dtLength);
check(host.messages().join("|") === "The Trail Name must filled be in.",
      "messages: " + host.messages().join(" | "));
var areas = host.collection("colMissionAreas");
check(areas.length === 1 && areas[0].Areaname === name && areas[0].PDEN === 16 &&
      areas[0].ShadeValue === 2 && areas[0].ShadeColor === 2, "the mission area");
check(names("colMissionRoutes", "TrailName").join() === name, "the mission route");
check(names("colDefaultAreas", "Areaname").indexOf(name) >= 0, "the default area");
check(names("colDefaultRoutes", "TrailName").indexOf(name) >= 0, "the default route");
host.print("four kinds drawn");
host.quit(0);

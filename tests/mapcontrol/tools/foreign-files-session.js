// Names in the local language and templates of other programs, in fenmap-host.
// PHASE=draw: a mission area named in Cyrillic, Polish and Chinese letters drawn through the
// shading and area dialogs; a name too long for the layers is refused first.
// PHASE=restart: the same mission and day opened again; the area comes back by its name.
// PHASE=template: control.OpenConfigfile on a template written by ogr2ogr whose layers have
// neither "Name" nor "Color".
var name = "Гора Łysica 北";
var phase = host.env("PHASE");

host.newSession();
control.MissionID = 11;
control.DayID = 1;
host.answerFile(gisFolder() + host.env("FENMAP_DEMO_LAYER"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");
host.setExtent(495000, 4110000, 515000, 4090000);

if (phase === "restart") {
    check(names("colMissionAreas", "Areaname").indexOf(name) >= 0,
          "area after restart: " + names("colMissionAreas", "Areaname").join(" | "));
    host.print("restart found " + name);
    host.quit(0);
}

if (phase === "template") {
    var before = count("colDrawnLines");
    check(control.OpenConfigfile("Foreign"), "OpenConfigfile answers true");
    var lines = host.collection("colDrawnLines");
    var polygons = host.collection("colDrawnPolygons");
    check(lines.length === before + 1, "one line loaded: " + lines.length);
    check(lines[lines.length - 1].TrailName === "", "no name: " + lines[lines.length - 1].TrailName);
    check(polygons.length === 1 && polygons[0].Areaname === "" && polygons[0].AreaColor === 0,
          "polygon without name, default colour: " + JSON.stringify(polygons));
    check(host.messages().length === 0, "messages: " + host.messages().join(" | "));
    host.print("template loaded with defaults");
    host.quit(0);
}

var refused = "";
control.doTask("AddArea");
host.track([[500000, 4100000], [500000, 4102000], [501000, 4102000], [501000, 4100000]]);
host.onNextDialog(function (d) {
    d.click("cmdOK"); // no shading
});
host.onNextDialog(function (d) {
    check(d.title() === "Mission Areas", "area dialog: " + d.title());
    var boxes = {txtBaselineDesc1: "Ручей", txtBaselineDesc2: "droga", txtBaselineDesc3: "溪",
                 txtBaselineDesc4: "grań", txtPOAEval1: "30",
                 // 31 Cyrillic letters: 62 bytes, more than the 60 the layers keep
                 txtAreaName: "ГГГГГГГГГГГГГГГГГГГГГГГГГГГГГГГ"};
    for (var box in boxes)
        check(d.set(box, boxes[box]), "box " + box);
    d.click("cmdOK");
    refused = host.messages().join("|");
    d.set("txtAreaName", name);
    d.click("cmdOK");
});
host.answerColor(0x0000ff);
check(host.click(505000, 4100000), "click on the map");

check(refused.indexOf("62 bytes") >= 0, "long name refused: " + refused);
check(host.messages().length === 1, "messages: " + host.messages().join(" | "));
check(names("colMissionAreas", "Areaname").join() === name,
      "the mission area: " + names("colMissionAreas", "Areaname").join());
host.print("area drawn as " + name);
host.quit(0);

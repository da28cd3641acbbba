// Mission and day in fenmap-host: objects drawn for two missions on two days through the record
// dialogs, then the map switched between them by the script calls and by the chooser of
// Mission > Mission and day...; each time only the chosen mission's objects are shown and the
// title names the mission, its name and the day. Objects kept only in memory go only when the
// planner says so. Then Mission > Incident database... switches to another SQLite file and
// the map keeps its layers. OTHER_DB names that file.
host.newSession();
host.answerFile(gisFolder() + "DefaultTrails.shp");
control.doTask("addfile");
setSystem("WGS 72 / UTM zone 10N[32210]");
host.setExtent(495000, 4110000, 515000, 4090000);
var layers = host.layerCount();

// A mission area through its dialogs, and a point of interest beside it.
function drawArea(name, x, y) {
    control.doTask("AddArea");
    host.track([[x, y], [x, y + 1000], [x + 1000, y + 1000], [x + 1000, y]]);
    host.onNextDialog(function (d) { d.click("cmdOK"); }); // shading: none
    host.onNextDialog(function (d) {
        check(d.title() === "Mission Areas", "area dialog: " + d.title());
        ["txtAreaName", name, "txtBaselineDesc1", "fence", "txtBaselineDesc2", "road",
         "txtBaselineDesc3", "creek", "txtBaselineDesc4", "ridge", "txtPOAEval1", "30"]
            .forEach(function (v, i, a) { if (i % 2 === 0) check(d.set(v, a[i + 1]), v); });
        d.click("cmdOK");
    });
    host.answerColor(0x00ff00);
    check(host.click(x + 500, y + 500), "click on the map");
}
function areas() { return names("colMissionAreas", "Areaname").join(","); }

check(host.chooseMission(21, 1), "mission 21 day 1");
check(host.title() === "Mission 21 - day 1 - fenmap", "title without a name: " + host.title());
drawArea("Ridge A", 500000, 4100000);
check(areas() === "Ridge A", "drawn on mission 21: " + areas());
check(host.chooseMission(22, 3), "mission 22 day 3");
check(areas() === "", "mission 22 starts empty: " + areas());
drawArea("Creek B", 503000, 4095000);
check(host.chooseMission(22, 4), "mission 22 day 4");
check(areas() === "", "day 4 of mission 22 is empty: " + areas());

// The list: both missions with their days; names are the planner's.
check(host.setMissionName(21, "Ridge O'Neil"), "mission 21 named");
var listed = {};
host.missions().forEach(function (m) { listed[m.id] = m; });
check(listed[21] && listed[21].name === "Ridge O'Neil" && listed[21].days.join() === "1",
      "mission 21 listed: " + JSON.stringify(listed[21]));
check(listed[22] && listed[22].name === "" && listed[22].days.join() === "3",
      "mission 22 listed: " + JSON.stringify(listed[22]));
check(listed[1], "the demo mission is listed");

// The chooser: mission 21 picked in the list, its only day taken, OK.
host.onNextDialog(function (d) {
    check(d.title() === "Mission and day", "chooser: " + d.title());
    var row = -1;
    host.missions().forEach(function (m, i) { if (m.id === 21) row = i; });
    check(d.set("lstMissions", row), "mission 21 in the list");
    check(d.text("txtMissionName") === "Ridge O'Neil", "its name: " + d.text("txtMissionName"));
    check(d.text("DayID") === "1", "its day: " + d.text("DayID"));
    d.click("cmdOK");
});
check(host.menu("Mission/Mission and day..."), "Mission/Mission and day... runs");
check(areas() === "Ridge A", "only mission 21's area: " + areas());
check(host.title() === "Mission 21 Ridge O'Neil - day 1 - fenmap", "title: " + host.title());

// A ring kept only in memory: kept when the planner says so, then dropped with the mission.
host.addObject("colDistanceRings", {x: 505000, y: 4100000, radius: 1000, color: 255});
host.answerChoice(1);
check(!host.chooseMission(22, 3), "kept the map");
check(control.MissionID === 21 && count("colDistanceRings") === 1 && areas() === "Ridge A",
      "mission 21 and its ring stay");
host.answerChoice(0);
check(host.chooseMission(22, 3), "mission 22 after dropping the ring");
check(count("colDistanceRings") === 0, "the ring went");
check(areas() === "Creek B", "only mission 22's area: " + areas());
check(host.title() === "Mission 22 - day 3 - fenmap", "title: " + host.title());

// A name given in the chooser goes into the title at once.
host.onNextDialog(function (d) {
    d.set("txtMissionName", "Creek \"B\" 山");
    d.click("cmdOK");
});
host.menu("Mission/Mission and day...");
check(host.title() === "Mission 22 Creek \"B\" 山 - day 3 - fenmap", "named: " + host.title());

// Another incident database: the layers stay, the names are that database's.
host.onNextDialog(function (d) {
    check(d.title() === "Incident database", "database dialog: " + d.title());
    d.set("optSqlite", true);
    d.set("txtFile", host.env("OTHER_DB"));
    d.click("cmdOK");
});
check(host.menu("Mission/Incident database..."), "Mission/Incident database... runs");
check(host.layerCount() === layers, "layers kept: " + host.layerCount());
check(control.MissionID === 22 && control.DayID === 3, "mission and day kept");
check(host.title() === "Mission 22 - day 3 - fenmap", "no name in the other database: " + host.title());
check(areas() === "Creek B", "the map shows mission 22 still: " + areas());
// A server that cannot be reached: the host says why and goes back to the database before,
// with the map as it was.
var said = host.messages().length;
check(!host.switchDatabase("postgresql://nobody@127.0.0.1:1/incident"), "unreachable server");
check(host.messages().length > said, "a message says why");
check(host.layerCount() === layers && areas() === "Creek B", "map kept: " + areas());
check(host.title() === "Mission 22 - day 3 - fenmap", "title kept: " + host.title());
host.print("missions switched");
host.quit(0);

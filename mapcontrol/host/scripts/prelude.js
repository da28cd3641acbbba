// Helpers every host script may use. fenmap-host evaluates this file once, before any script
// or console line, so scripts share one copy of them.

// Ends the script with an error naming what failed when the condition is false.
function check(condition, what) {
    if (!condition)
        throw new Error("check failed: " + what);
}

// The number of objects in a shared collection ("colMissionAreas").
function count(name) {
    return host.collection(name).length;
}

// One property of every object in a shared collection, in order.
function names(collection, property) {
    return host.collection(collection).map(function (o) { return o[property]; });
}

// The installation's GIS data folder (FENMAP_HOME + "GIS/Data/").
function gisFolder() {
    var home = host.env("FENMAP_HOME");
    return home + (home.endsWith("/") ? "" : "/") + "GIS/Data/";
}

// Sets the map's coordinate system through the coordinate system dialog, by the entry its list
// shows ("WGS 84 / UTM zone 10N[32610]"); the dialog's report of the system set.
function setSystem(entry) {
    var report = "";
    host.onNextDialog(function (d) {
        d.set("OptCS(0)", true);
        d.set("CboCS", entry);
        d.click("CmdSetMapCS");
        report = d.text("LabCSMap");
        d.click("cmdClose");
    });
    control.doTask("CurrentProjection");
    return report;
}

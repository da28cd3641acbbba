// The map tools end to end, run by fenmap-host --script on the demo installation: measure a
// line and a polygon, read the status panels under the pointer, open the shape menu with the
// right button. FENMAP_HOME is the demo installation.

var gis = gisFolder();

// Start from an empty map, whatever session the installation kept (hosts that keep one).
if (typeof host.newSession === "function")
    host.newSession();
host.answerFile(gis + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");
if (typeof host.coordSys === "function")
    check(host.coordSys() && host.coordSys().code === 32610, "map in UTM zone 10N");

// Around the sample incident (45.33 N, 121.76 W).
check(host.setExtent(570000, 5040000, 630000, 5000000), "extent shown");
var before = host.messages().length;

// A straight line of 12,345.6 m: 12.35 km, 7.67 statute miles.
control.doTask("CalcDistance");
host.track([[580000, 5020000], [592345.6, 5020000]]);
check(host.click(580000, 5020000), "click on the map");
var said = host.messages();
check(said.length === before + 1, "one message after CalcDistance: " + said.join(" | "));
check(said[said.length - 1] === "The distance is 12.35 Km 7.67 Miles", said[said.length - 1]);

// A square of 2.5 km2.
control.doTask("CalcArea");
host.track([[600000, 5010000], [602000, 5010000], [602000, 5011250], [600000, 5011250]]);
check(host.click(600000, 5010000), "click on the map");
said = host.messages();
check(said[said.length - 1] === "The area is 2.50KM Sqaured Units", said[said.length - 1]);

// The status panels follow the pointer.
check(host.move(597168.3, 5020358.1), "pointer over the map");
var p1 = host.statusText(1), p2 = host.statusText(2), p3 = host.statusText(3);
check(/^Lat: 45\.33\d\d N  Long: 121\.76\d\d W $/.test(p1), "panel 1: " + p1);
check(/^UTM: X 597\d\d\d\.\d W  Y: 50203\d\d\.\d N  Zone 10$/.test(p2), "panel 2: " + p2);
check(p3.length > 0, "panel 3 names the system");

// The right button opens the shape menu whatever tool is pressed.
control.doTask("AddArea");
check(host.click(597000, 5020000, 2), "right click");
var menu = host.visibleMenu();
check(menu.join("|") === "edshape|Delete|Change Color", "shape menu: " + menu.join("|"));
check(host.messages().length === before + 2, "no other message: " + host.messages().join(" | "));
host.print("measure session passed");
host.quit(0);

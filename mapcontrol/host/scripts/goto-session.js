// Map > Go to... as a planner uses it, run by fenmap-host --script (tests/mapcontrol/host/
// mgrs_e2e.sh reads its output): the demo map in NAD27 / UTM zone 10N; an MGRS reference
// typed into Map > Go to... centres the map on the marked point and the status bar reads the
// same reference there; on a map in NAD27 geographic each accepted form of GOTO_TEXTS
// ("text|text|...") is gone to and "GOTO text => <panel 4>" printed with the pointer on the
// mark; a UTM text that reads both
// as the southern hemisphere and as band S asks, and the answer decides; an unreadable text
// gets a message naming the forms and leaves the map and mark where they were.

host.newSession();

// Before the map has a layer and a system there is nowhere to go.
host.answerText("10T ER 97168 20358");
check(host.menu("Map/Go to..."), "Map/Go to... is an entry");
check(host.goToMark() === null, "no mark without a coordinate system");
check(host.messages().length === 1 && host.messages()[0].indexOf("coordinate system") >= 0,
      "Go to asks for the coordinate system: " + host.messages().join(" | "));

host.answerFile(gisFolder() + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");

setSystem("NAD27 / UTM zone 10N[26710]");
check(host.coordSys().code === 26710, "the map is in NAD27 / UTM zone 10N");

function centre() {
    var e = host.extent();
    return [(e[0] + e[2]) / 2, (e[1] + e[3]) / 2];
}
function atMark() {
    var m = host.goToMark();
    check(m !== null, "a mark is shown");
    var c = centre();
    check(Math.abs(c[0] - m[0]) < 0.01 && Math.abs(c[1] - m[1]) < 0.01,
          "the map is centred on the mark: " + c + " against " + m);
    check(host.move(m[0], m[1]), "pointer on the mark");
    return host.statusText(4);
}

// Typed into the menu's box.
var width = host.extent()[2] - host.extent()[0];
host.answerText("10T ER 97168 20358");
check(host.menu("Map/Go to..."), "Map/Go to... after the system is set");
check(atMark() === "MGRS: 10T ER 97168 20358", "the status bar reads the reference gone to: " + host.statusText(4));
check(Math.abs((host.extent()[2] - host.extent()[0]) - width) < 1e-6 * width, "the scale is kept");

// Every form, anywhere on the globe: on a map in NAD27 geographic, where all places show.
host.onNextDialog(function (d) {
    d.set("OptCS(1)", true);
    d.set("CboCS", "NAD27[4267]");
    d.click("CmdSetMapCS");
    d.click("cmdClose");
});
control.doTask("CurrentProjection");
check(host.coordSys().code === 4267, "the map is in NAD27 geographic");
host.env("GOTO_TEXTS").split("|").forEach(function (text) {
    check(host.goTo(text), "went to " + text + ": " + host.messages().join(" | "));
    host.print("GOTO " + text + " => " + atMark());
});

// The letter S reads as the southern hemisphere and as band S: the planner is asked. Back in
// NAD27 / UTM zone 10N, where both readings show.
setSystem("NAD27 / UTM zone 10N[26710]");
var before = host.messages().length;
host.answerChoice(1);
check(host.goTo("10S 597168 3800000"), "ambiguous UTM, band S chosen");
check(host.statusText(1).indexOf(" N ") > 0 && atMark().indexOf("MGRS: 10S") === 0,
      "band S is 34° N: " + host.statusText(1) + " / " + host.statusText(4));
host.answerChoice(0);
check(host.goTo("10S 597168 3800000"), "ambiguous UTM, southern hemisphere chosen");
check(atMark().indexOf("MGRS: 10F ED") === 0 && host.statusText(1).indexOf(" S ") > 0,
      "the southern reading: " + host.statusText(1) + " / " + host.statusText(4));
var mark = host.goToMark();
check(!host.goTo("10S 597168 3800000"), "a question cancelled moves nothing");
check(host.goToMark()[0] === mark[0] && host.goToMark()[1] === mark[1], "the mark stays");
check(host.messages().length === before, "no message for a question");

// Unreadable: a message naming the accepted forms; the map and the mark stay.
var extent = host.extent();
check(!host.goTo("Bear Creek trailhead"), "an unreadable text is refused");
var last = host.messages()[host.messages().length - 1];
check(last.indexOf("10N 597168 5020358") >= 0 && last.indexOf("10T ER 97168 20358") >= 0 &&
      last.indexOf("47.6062") >= 0, "the message names the forms: " + last);
check(host.extent()[0] === extent[0] && host.goToMark()[0] === mark[0], "nothing moved");
host.print("go to session passed");
host.quit(0);

// Records that outlive the control, end to end, run twice by fenmap-host --script on the demo
// installation's first start (FENMAP_HOME, its first-start session: mission 1, day 0, UTM
// zone 10N). RECORDS_PHASE "first": the demo areas come with their POA and POD; a distance
// ring selected and then released by Pan survives a right-click Delete; the mission route
// "Creek path" deleted. RECORDS_PHASE "restart": the probabilities are back, the route stays
// deleted. The caller reads the layer with ogrinfo in between.

var phase = host.env("RECORDS_PHASE");

function area(name) {
    return host.collection("colMissionAreas").filter(function (a) { return a.Areaname === name; })[0];
}

// The demo's rows: North ridge POA 30 (2.4 km²), Zigzag creek drainage POA 20 (3.1 km²); the
// first team searched North ridge with a POD of 0.65.
function checkProbabilities() {
    var north = area("North ridge"), creek = area("Zigzag creek drainage");
    check(north && creek, "both demo areas loaded");
    check(north.POA === 30 && creek.POA === 20, "POA " + north.POA + ", " + creek.POA);
    check(Math.abs(north.PDEN - 30 / 2.4) < 1e-4, "PDEN " + north.PDEN);
    check(north.POD > 0 && Math.abs(north.POS - north.POA * north.POD) < 1e-4,
          "POD " + north.POD + " POS " + north.POS);
    host.print("POA " + north.POA + " POD " + north.POD + " PDEN " + north.PDEN.toFixed(2) +
               " POS " + north.POS.toFixed(2));
}

check(host.coordSys() && host.coordSys().code === 32610, "the first-start session's system");
checkProbabilities();

if (phase === "first") {
    // A ring selected, then Pan pressed: the right-click Delete deletes nothing.
    host.addObject("colDistanceRings", {x: 601816.1, y: 5023765.0, radius: 300, color: 255});
    control.doTask("SelectItem");
    host.click(601816.1, 5023765.0, 1);
    check(host.collection("colDistanceRings")[0].Selected, "ring highlighted");
    control.doTask("Pan");
    host.click(601816.1, 5023765.0, 2);
    check(host.visibleMenu()[0] === "edshape", "shape menu");
    host.press("mnuDelete");
    check(count("colDistanceRings") === 1, "the released ring stays");

    // The mission route "Creek path" selected at one of its vertices and deleted.
    check(names("colMissionRoutes", "TrailName").indexOf("Creek path") >= 0, "Creek path loaded");
    control.doTask("SelectItem");
    host.click(597962.2, 5019703.7, 1);
    host.click(597962.2, 5019703.7, 2);
    host.visibleMenu();
    host.press("mnuDelete");
    check(names("colMissionRoutes", "TrailName").join() === "Ridge trail",
          "routes left: " + names("colMissionRoutes", "TrailName").join());
    check(host.messages().length === 0, "no message: " + host.messages().join(" | "));
} else {
    check(names("colMissionRoutes", "TrailName").join() === "Ridge trail",
          "after the restart: " + names("colMissionRoutes", "TrailName").join());
}
host.print("records session passed: " + phase);

// Run by the packaging test in the fenmap-host unpacked from the Debian package, on a
// demonstration installation made with the package's own fenmap-demo-install: the first-start
// session brings the Natural Earth and sample mission layers, and the sample mission's areas
// come back from them.
var layers = host.layers().map(function (l) { return l.name; });
check(layers.indexOf("states_provinces") >= 0, "the Natural Earth states are a layer: " + layers);
check(layers.indexOf("Mission1ply") >= 0, "the sample mission's areas are a layer: " + layers);
check(count("colMissionAreas") >= 2, "the sample mission areas are loaded: " + count("colMissionAreas"));
host.print("installed host: " + layers.length + " layers, " + count("colMissionAreas") +
           " mission areas");
host.quit(0);

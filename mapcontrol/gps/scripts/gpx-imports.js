// Two teams' handhelds both wrote "Current.gpx": importing the second through the GPS menu
// must not replace the first import's layer. Run by fenmap-host --script on the demo
// installation; TEAM_A and TEAM_B name the two files, SHOT where the picture of the two tracks
// goes (one drawn red, the other blue, every other layer hidden).
host.newSession();
host.answerFile(gisFolder() + "DefaultTrails.shp");
control.AddFile();
setSystem("WGS 84 / UTM zone 10N[32610]");
check(host.coordSys() && host.coordSys().code === 32610, "map in UTM zone 10N");

check(host.importGpx(host.env("TEAM_A")) === 1, "team A's track added: " + host.messages().join(" | "));
check(host.importGpx(host.env("TEAM_B")) === 1, "team B's track added: " + host.messages().join(" | "));
var layers = host.layers();
var byName = {};
layers.forEach(function (l, i) { byName[l.name] = i; });
check("Current_tracks" in byName, "team A's layer: " + JSON.stringify(layers));
check("Current_2_tracks" in byName, "team B's layer: " + JSON.stringify(layers));
var a = layers[byName["Current_tracks"]], b = layers[byName["Current_2_tracks"]];
check(a.file !== b.file, "two files: " + a.file + " " + b.file);
check(a.visible && b.visible, "both shown");
check(host.messages().length === 0, "messages: " + host.messages().join(" | "));

// Only the two tracks, in colours of their own, over the ground both teams walked.
layers.forEach(function (l, i) { host.setLayerVisible(i, i === byName["Current_tracks"] || i === byName["Current_2_tracks"]); });
host.setLayerColor(byName["Current_tracks"], 0x0000FF);
host.setLayerColor(byName["Current_2_tracks"], 0xFF0000);
check(host.setExtent(590000, 5026000, 612000, 5014000), "extent around both tracks");
check(host.screenshot(host.env("SHOT")), "picture saved");
host.print("gpx imports passed");

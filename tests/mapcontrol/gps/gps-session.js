// fenmap-host session of the GPS tasks: a route drawn in the demo map (UTM zone 10N) goes to a
// waypoint file on WGS 84 through the MapRoute task and its dialog, then the ReadNMEA task
// opens the playback form. GPS_OUT names the folder of the waypoint file.
var out = host.env("GPS_OUT");
var count = host.addObject("colMissionRoutes",
    {points: [[551316.5, 4178310.2], [560000, 4190000]], name: "Ridge Trail"});
host.answerFile(out + "/ridge");
var seen = "";
host.onNextDialog(function (d) {
  seen = d.title();
  d.set("Combo1", count + " Ridge Trail");
  d.click("Command1"); // browse: the save dialog answers out/ridge
  if (d.text("Text1") !== out + "/ridge.gps")
    throw new Error("Text1 shows " + d.text("Text1"));
  d.click("Option1(1)"); // WGS 84
  d.click("Command2");
});
control.doTask("MapRoute");
if (seen !== "Select Route for Output to Waypoint File")
  throw new Error("no export dialog: " + seen);
control.doTask("ReadNMEA");
if (host.messages().length !== 0)
  throw new Error("messages: " + JSON.stringify(host.messages()));
host.print("gps session passed");

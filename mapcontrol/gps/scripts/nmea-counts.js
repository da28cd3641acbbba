// A log whose RMC sentences are all rejected, played through the playback form: the end of
// playback gives the counts, not "Playback complete !" over an empty map; then an empty file
// chosen in the same form leaves that log loaded and says why. Run by fenmap-host --script;
// BAD_LOG and EMPTY_LOG name the two files.
host.newSession();
host.answerFile(gisFolder() + "DefaultTrails.shp");
control.AddFile();
setSystem("WGS 84 / UTM zone 10N[32610]");
control.doTask("ReadNMEA");
var form = host.window("NMEA");
check(form, "the playback form is shown");
host.answerFile(host.env("BAD_LOG"));
form.click("Command1");
check(form.text("Text1") === host.env("BAD_LOG"), "log loaded: " + form.text("Text1"));
form.set("CboSpeed", 0);
form.click("PlayBtn");
var want = "No position was drawn from " + host.env("BAD_LOG") + ".\n" +
    "4 lines, 0 fixes drawn, 3 lines rejected, 1 lines without a fix.";
check(host.waitFor(function () { return host.messages().length > 0; }, 20000), "an end message");
check(host.messages()[0] === want, "end message: " + JSON.stringify(host.messages()));
check(host.trackCount() === 0, "nothing drawn");

host.answerFile(host.env("EMPTY_LOG"));
form.click("Command1");
check(host.messages().length === 2 &&
      host.messages()[1] === "The file " + host.env("EMPTY_LOG") +
          " is empty: the log loaded before stays loaded.",
      "empty file: " + JSON.stringify(host.messages()));
check(form.text("Text1") === host.env("BAD_LOG"), "the first log stays: " + form.text("Text1"));
host.print("nmea counts passed");

// Printing and exporting the demo map, run by fenmap-host --script: the states layer in UTM
// zone 10N (WGS 84) around the sample incident's trailhead, printed into a PDF at 1:24,000
// and exported as a bitmap with its world file at scale factor 2; then Identify at the
// trailhead. FENMAP_HOME is the demo installation; FENMAP_OUTPUT names the folder the PDF and
// the bitmap are written into.

var gis = gisFolder();
var out = host.env("FENMAP_OUTPUT");
check(out !== "", "FENMAP_OUTPUT is set");

host.answerFile(gis + (host.env("FENMAP_DEMO_LAYER") || "states_provinces.shp"));
control.doTask("addfile");
setSystem("WGS 84 / UTM zone 10N[32610]");

// 2.5 km around the trailhead (121.76 W 45.33 N is 597168 mE 5020358 mN).
check(host.setExtent(595918, 5021608, 598418, 5019108), "extent set");

// Print to scale: the summary is answered Yes, the PDF file is chosen in the save dialog by
// a name without its suffix, which the dialog adds.
var before = host.messages().length;
var printed = false;
host.answerButton("Yes");
host.answerFile(out + "/map-24000");
host.onNextDialog(function (d) {
    check(d.title() === "Print the Map", "the print dialog opened: " + d.title());
    d.set("chkPdf", true);
    d.set("txtRatioScale", "24,000");
    d.click("cmdPrintNow(1)");
    printed = true;
});
control.doTask("PrintMap");
check(printed, "Print Now was pressed");
var printMessages = host.messages().slice(before);
check(printMessages.length === 1 && printMessages[0] === "The map was saved in " + out +
      "/map-24000.pdf.", "the message says where the PDF went: " + printMessages.join(" | "));
before = host.messages().length;

// Export at factor 2.
host.onNextDialog(function (d) {
    check(d.title() === "Export Map Image", "the export dialog opened: " + d.title());
    d.set("Text1", out + "/map.bmp");
    d.set("UpDown1", 2);
    check(d.text("Text2") === "2", "factor 2 shown");
    check(d.text("lblImageSize").endsWith(" Megabytes"), "size estimate shown");
    d.click("OKButton");
});
control.doTask("ExportImage");
check(host.messages().length === before,
      "no messages from the export: " + host.messages().slice(before).join(" | "));
// Identify: the tool's click opens the results for the features under the trailhead (the
// states layer and the mission layers).
var found = "", theme = "";
control.doTask("Identify");
host.onNextDialog(function (d) {
    check(d.title() === "Identify Results", "the identify dialog opened: " + d.title());
    found = d.text("lblFeatFound");
    theme = d.text("lblTheme");
});
check(host.click(597168, 5020358, 1), "clicked on the map");
check(/^[1-9][0-9]* features? found$/.test(found), "identify found: " + found);
check(theme.indexOf("Theme:  ") === 0, "identify theme: " + theme);
host.print("print and export passed");
host.quit(0);

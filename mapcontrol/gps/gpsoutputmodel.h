// The model of the waypoint export dialog frmGPSOutput ("Select Route for Output to Waypoint
// File"): the route list, the chosen route, file name and datum, the checks of OK and the
// writing that the "MapRoute" task does after the dialog returns.
//
// The file written is the one whose name the dialog shows (Text1): browsing opens a save
// dialog and puts the chosen path there, with ".gps" added when it has no extension.
#pragma once

#include "mission/missionobjects.h"
#include "mission/modulestate.h"
#include "frame/prompts.h"
#include "gps/waypointfile.h"

#include <QString>
#include <QStringList>

namespace fenmap {

class GpsOutputModel {
public:
    // SetTrails.
    void SetTrails(TrailCollectionPtr trails) { mTrails = std::move(trails); }
    // SetupForm: the entries of Combo1, one per route in collection order: its 1-based
    // position, a blank and its TrailName ("3 Ridge Trail").
    QStringList SetupForm() const;

    // Combo1's selection: the 0-based entry, -1 for none.
    int selectedRoute = -1;
    // Text1: the file name.
    QString fileName;
    // The option of the "Datum" frame; "WGS 72" at start.
    WaypointDatum datum = WaypointDatum::Wgs72;

    // Command1: a save dialog; the chosen path goes into fileName (".gps" added when the name
    // has no extension). Cancelled: nothing changes.
    void browse(FileChooser& files);
    // Command2: "You must choose a trail to export." without a route, "You must choose a file
    // name to export." for a blank name (info icon, the dialog stays, false); otherwise
    // ForwardProcess becomes true and the answer is true (the dialog closes).
    bool ok(MessageSink& messages);
    // Command3.
    void cancel() { mForwardProcess = false; }
    bool ForwardProcess() const { return mForwardProcess; }

    // The route of the selected entry (null when none or out of range).
    TrailPtr selectedTrail() const;
    // What the task does after the dialog returned with ForwardProcess: writes the selected
    // route, converted from `mapSystem`, to fileName (trimmed), whole or not at all. False
    // with `error` set on failure (nothing written).
    bool writeFile(const CoordSys* mapSystem, QString& error) const;

private:
    TrailCollectionPtr mTrails;
    bool mForwardProcess = false;
};

} // namespace fenmap

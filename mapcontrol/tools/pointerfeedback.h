// Pointer feedback: the three status panels under the mouse pointer and the readout zone.
//
// Panel 1: "Lat: " + |lat| "#0.0000" + NS + " Long: " + |lon| "##0.0000" + EW.
// Panel 2: "UTM: X " + |easting| "########0.0" + EW + " Y: " + |northing| "########0.0" + NS,
//          then " Zone " + zone when the pointer lies in a zone.
// Panel 3: the map's coordinate system name (MapCoordSysName).
// Panel 4: "MGRS: " + the MGRS reference at 1 m of the position converted to WGS 84, on
//          which MGRS is defined, whatever the map's system ("MGRS: 10T ER 97168 20358").
// EW is " E " for a longitude above 0, else " W "; NS " N " for a latitude of 0 and above,
// else " S ".
//
// UtmCoordSys becomes the zone under the pointer whenever the pointer lies in one; off the
// globe (longitude 180 or beyond) the last valid zone stays, for the readout and for every
// tool that still reads it, and panel 2 is written in it without a zone number.
#pragma once

#include "mission/modulestate.h"

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QString>

namespace fenmap {

inline const QString kMouseMoveFailure =
    QStringLiteral("An error has occured within the map mousemove function.");

struct PointerReadout {
    bool located = false; // panels 1 and 2 were computed (the map has a system, P converted)
    bool failed = false;  // a conversion failed: panels 1 and 2 keep what they had
    QString panel1;
    QString panel2;
    QString panel3;
    QString panel4; // empty when the position has no WGS 84 equivalent
};

// Panel texts of a geographic position (degrees) and its UTM coordinates (metres); zone 0
// leaves out the zone.
QString latLongText(double lonDeg, double latDeg);
QString utmText(double eastingM, double northingM, double lonDeg, double latDeg, int zone);

// The mouse-move computation for the map point `p` of a map in the system `mapCs` (null: only
// panel 3). Sets state.UtmCoordSys as described above. Never throws.
PointerReadout pointerReadout(const Point& p, const CoordSys* mapCs, ModuleState& state);

// Reports a failing pointer readout once: true for the first failure after a success (or
// since start), false for repeats, so a message is shown once and not on every move.
class FailureLatch {
public:
    bool shouldReport(bool failed) {
        if (!failed) {
            mReported = false;
            return false;
        }
        if (mReported)
            return false;
        mReported = true;
        return true;
    }

private:
    bool mReported = false;
};

} // namespace fenmap

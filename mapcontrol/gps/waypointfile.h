// Waypoint files for handheld GPS receivers: a datum line, then one line per route vertex
// in geographic coordinates of that datum, every line ended by CR LF:
//
//   WGS84, WGS84, 0, 0, 0, 0, 0
//   Waypoint,D,T00001, -122.41940, 37.77490,,,Point 1
//
// The vertices are converted from the map's coordinate system into the geographic system
// of the chosen datum before they are written (WGS 72 4322, WGS 84 4326, NAD 27 4267,
// NAD 83 4269), so the datum line tells the truth about the numbers below it.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QString>

namespace fenmap {

// The four options of the "Datum" frame, in their order.
enum class WaypointDatum : int { Wgs72 = 0, Wgs84 = 1, Nad27 = 2, Nad83 = 3 };

// The first line of the file (without its line end), e.g. "WGS84, WGS84, 0, 0, 0, 0, 0".
QString waypointDatumLine(WaypointDatum datum);
// The code of the datum's geographic system: 4322, 4326, 4267, 4269.
int waypointDatumCode(WaypointDatum datum);
// A coordinate in the form "##.00000": five decimals, no zero before the point below 1 in
// magnitude ("-.50000", "45.00000").
QString waypointCoordinate(double degrees);

// The most vertices a file holds: its numbers are five digits wide and the receivers count
// them in 16 bits.
constexpr int kMaxWaypoints = 32767;

// The whole file text of `route`, whose vertices are in `mapSystem` (null: already
// geographic on the datum). False with `error` set for an empty route, more than
// kMaxWaypoints vertices, a vertex that cannot be converted or one outside the datum's area
// of use (NAD 27 and NAD 83 cover North America only); the error names the vertex.
bool waypointFileText(const Line& route, const CoordSys* mapSystem, WaypointDatum datum,
                      QString& text, QString& error);

// Writes the file whole or not at all (a temporary file renamed over `path`); false with
// `error` set when the text cannot be made or the file not written (a missing or read-only
// folder is named).
bool writeWaypointFile(const QString& path, const Line& route, const CoordSys* mapSystem,
                       WaypointDatum datum, QString& error);

// The message of a file that was not written: its path and the `error` of the writer.
QString waypointFileProblem(const QString& path, const QString& error);

} // namespace fenmap

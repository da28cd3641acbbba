// Rings, bearings and sectors: the distance ring the user drags ("ConcentricRings"), the
// probability distance rings of a lost-subject profile around a clicked point ("RingsDef"),
// bearing lines ("Bearing") and the angular sector of a profile around a drawn line
// ("AngSector"). Their objects live in memory only (colDistanceRings, colProbabilityRings,
// colBearings, colSectors); the overlay draws them.
//
// Probability rings: a profile's distances npoa25, npoa50 and npoa75 (kilometres) hold 25, 50
// and 75 per cent of the subjects found, measured from the point last seen, so each is the
// radius of its ring. The radius is measured on the ellipsoid: the ring's bounds reach the
// points the geodesic of that length due north and due east of the centre arrives at, in the
// map's coordinate system. In a UTM map that is the distance times the local scale factor, in
// a geographic map a wider-than-tall ellipse in degrees. A map without a coordinate system is
// taken to be in metres.
#pragma once

#include "mission/incidentdb.h"
#include "mission/missionobjects.h"

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QString>

#include <vector>

namespace fenmap {

class ToolRegistry;

// Colours of the probability rings (RGB, red in the low byte).
constexpr qint32 kRingColor25 = 16761024; // FFC0C0, light blue
constexpr qint32 kRingColor50 = 16711680; // FF0000, blue
constexpr qint32 kRingColor75 = 14737632; // E0E0E0, light grey

// Captions of the profile chooser.
inline const QString kRingsProfileCaption =
    QStringLiteral("Select the Subject Probability Distance Record");
inline const QString kSectorProfileCaption =
    QStringLiteral("Select the Subject Sector Angle Record");

// A circle of `radiusKm` kilometres on the ground about `center` (map coordinates of
// `mapCoordSys`, or metres when it is null), as an ellipse in map coordinates. Null when the
// radius is not positive and finite or the centre cannot be converted (outside the domain of
// the map's projection).
EllipsePtr groundCircle(const Point& center, double radiusKm, const CoordSys* mapCoordSys);

// The probability rings of a profile about `center`: one per distance npoa25, npoa50, npoa75
// (in this order) that is greater than 0, with its fixed colour. Distances that are empty,
// not positive or cannot be drawn give no ring.
std::vector<ConRingPtr> makeProbabilityRings(const SubjectProfile& profile, const Point& center,
                                             const CoordSys* mapCoordSys);

// A bearing from p1 to p2: the points themselves (shared), the colour and the bearing in
// degrees (GetBearing, single precision).
BearingPtr makeBearing(const PointPtr& p1, const PointPtr& p2, qint32 color);

// The angular sector of a profile about the tracked line `line` (at least two points in its
// first part; null otherwise): the line itself with the text "0", then for each of the widths
// navgsecahi, navgseca75, navgseca50, navgseca25 that is not 0 the two rays from the line's
// start at the line's direction plus and minus half the width, as long as the line, each with
// the text of half the width.
SecAPtr makeSector(const LinePtr& line, const SubjectProfile& profile, qint32 color);

// Registers "ConcentricRings", "RingsDef", "Bearing" and "AngSector".
void registerRingTools(ToolRegistry& registry);

} // namespace fenmap

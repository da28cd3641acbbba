// UTM zones and measuring in metres.
//
// The control measures, labels and sizes every object in the UTM zone of that object's own
// centre: the readout zone under the pointer is only for the status bar. An object measured in
// a zone far from its own would come out stretched (the scale error of Transverse Mercator
// grows with the square of the distance from the central meridian), and a pointer that left
// the map would leave no zone at all.
//
// UTM systems are the map component's codes 32200 + zone (north) and 32300 + zone (south),
// the UTM zones on the WGS 72 datum; each is made once per process and shared.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QtGlobal>

namespace fenmap {

// The UTM zone 1 to 60 of a longitude in degrees; 0 outside (-180, 180) and for NaN.
// The zone is the whole part of (longitude + 180) / 6, plus 1.
quint8 GetUTMZone(double longitude);

// The UTM system of the zone under a geographic point (x longitude, y latitude, degrees):
// code 32200 + zone north of the equator, 32300 + zone on and south of it. Null outside
// every zone or when the system cannot be made.
CoordSysPtr GetUTMCoordSys(const Point& geographic);

// The UTM system (codes as above) of a zone; null for a zone outside 1 to 60.
CoordSysPtr utmCoordSysForZone(int zone, bool north);

// The UTM system of the zone under the centre of a shape's extent, the shape given in the
// system `mapCs`. Null for an empty shape, a centre that cannot be converted or one outside
// every zone.
CoordSysPtr utmCoordSysOf(const Shape& shape, const CoordSys& mapCs);

// The shape converted from `mapCs` into the UTM zone of its own centre; null on failure.
ShapePtr toOwnUtmZone(const Shape& shape, const CoordSys& mapCs);

// Length of a line in metres, measured in the UTM zone of its own centre; NaN on failure
// (empty line, conversion failed).
double lengthInOwnZoneM(const Line& line, const CoordSys& mapCs);

// Area of a polygon (or ellipse, taken as its polygon) in square metres, measured in the UTM
// zone of its own centre; NaN on failure.
double areaInOwnZoneM2(const Shape& polygonOrEllipse, const CoordSys& mapCs);

// Height of a shape's extent in metres, in the UTM zone of its own centre (a ring's
// north-south diameter); NaN on failure.
double extentHeightInOwnZoneM(const Shape& shape, const CoordSys& mapCs);

} // namespace fenmap

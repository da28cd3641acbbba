// The angle routines the ring, bearing, sector and grid tools share: the direction of a
// segment, its compass bearing, and a ray of a sector.
//
// Map coordinates: x grows to the east, y to the north. Every conversion between degrees and
// radians uses pi itself, so a segment to the north-east reads exactly 45 degrees.
// None of these throws or reports failure: bad input (NaN, infinite coordinates) gives 0 for
// an angle and a null line for a ray.
#pragma once

#include "mapcomponent/shapes.h"

namespace fenmap {

// Direction of the segment from p to q in radians, counter-clockwise from the +x axis, in
// [0, 2 pi): right 0, up pi/2, left pi, down 3 pi/2. Equal points and bad input give 0.
double GetLineAngle(const Point& p, const Point& q);

// Compass bearing of the segment from p to q in degrees, clockwise from the +y axis (map
// north), in [0, 360): north 0, east 90, south 180, west 270. Equal points and bad input
// give 0.
double GetBearing(const Point& p, const Point& q);

// A two-point line from `origin`, `length` map units long, in the direction `angleDeg`
// (degrees counter-clockwise from +x; any value, brought into [0, 360) first, so -30 points
// like 330 and 360 like 0). The axis directions 0, 90, 180 and 270 give exact offsets. Null
// for a non-finite origin, length or angle.
LinePtr MakeSectorRay(const Point& origin, float length, float angleDeg);

} // namespace fenmap

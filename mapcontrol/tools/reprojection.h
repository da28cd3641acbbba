// Mission objects following the map into a new coordinate system.
//
// Every mission object keeps its shapes in map coordinates, so when the map's system changes
// the objects must be converted with it, or everything that reads them "in the map's system"
// (the overlay, measuring, waypoint and GPX export, template save) reads metres as degrees or
// one datum as another. The module state records the system each group of collections is held
// in (ModuleState::MissionObjectsCoordSys for the collections a load fills,
// ModuleState::MemoryObjectsCoordSys for bearings, rings and sectors); this converts them from
// there into the new system:
// - areas and drawn polygons with their grid lines, routes and drawn lines with their buffers,
//   points of interest and text labels, sector rays: vertex by vertex;
// - bearings: both points, and the angle computed again from the converted points;
// - distance and probability rings: a ring is a circle on the ground, so its ground radius is
//   recovered as the geodesic from its centre to its north bound in the old system, and the
//   circle drawn anew (groundCircle) about the converted centre in the new one.
// Call assignments (kept in the storage system) and played GPS fixes (kept in WGS 84 degrees)
// are converted when they are drawn and need nothing here.
#pragma once

#include "mission/modulestate.h"

#include "mapcomponent/coordsys.h"

#include <QString>

namespace fenmap {

// Converts every mission collection of `state` into the system `to`. Each group is converted
// from the system recorded for it, or from `before` (the map's system before the change) while
// none is recorded; a group already in `to` is left as it is, and so is a group with no
// system to convert from. All or none: every shape is converted first and nothing is changed
// unless all of them succeed. On success both recorded systems become `to` and the answer is
// true; on failure every object stays as it was, a group without a recorded system gets the
// one it was converted from (`before`), `failure` (when given) names the first object that
// could not be converted, and the answer is false.
// A null `to` changes nothing and answers true.
bool followMapCoordinateSystem(ModuleState& state, const CoordSysPtr& before, const CoordSysPtr& to,
                               QString* failure = nullptr);

// The ground radius of a ring in metres: the geodesic on the ellipsoid of `coordSys` from the
// ellipse's centre to the middle of its north bound (map coordinates of `coordSys`). NaN when
// the ring is empty or either point cannot be converted to geographic coordinates.
double ringGroundRadiusM(const Ellipse& ring, const CoordSys& coordSys);

} // namespace fenmap

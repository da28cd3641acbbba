// The effort a team put into an area: the length of its track inside the area's outline, the
// area's size, and from them (with a sweep width) the coverage and POD of searchmath.h.
//
// Outlines and tracks are WGS 84 longitude and latitude in degrees. Sizes and lengths are
// measured on the ellipsoid (GeographicLib: the geodesic polygon area, and the geodesic
// lengths between points). Clipping a track to the outline is planar, so it runs with GEOS in
// the Transverse Mercator projection of the area's own UTM zone (the zone of the outline's mean
// vertex, whatever the hemisphere, without false origins, so an area across the equator stays
// in one piece); the pieces inside are then measured geodesically. Inside one zone a straight
// projected segment of a kilometre strays from the geodesic by centimetres, far below a
// track's own error.
//
// Each segment between two consecutive fixes is clipped on its own, so a team that walks the
// same path twice has its effort counted twice (an overlay of the whole line would merge the
// overlapping stretches), and the gap between two track segments (a receiver switched off) is
// no effort at all.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace fenmap::search {

struct LonLat {
    double lonDeg = 0;
    double latDeg = 0;
};

// One or more polygons, each a list of rings: the outer ring first, then its holes. Rings need
// not repeat their first point at the end.
struct AreaOutline {
    std::vector<std::vector<std::vector<LonLat>>> polygons;
    bool empty() const { return polygons.empty(); }
};

// Reads a POLYGON or MULTIPOLYGON in well-known text, longitude then latitude in degrees.
// False with `error` naming the problem for another geometry type, malformed text, a ring of
// fewer than three distinct points, or a coordinate outside [-180, 180] x [-90, 90].
bool parseAreaWkt(const std::string& wkt, AreaOutline& area, std::string& error);

// The area's size on the WGS 84 ellipsoid in square metres (holes subtracted); NaN when empty.
double geodesicAreaM2(const AreaOutline& area);

// The UTM zone (1 to 60) whose projection clips tracks against the area; 0 when empty.
int utmZoneOf(const AreaOutline& area);

// Geodesic length of a polyline in metres (the sum over its consecutive points).
double geodesicLengthM(std::span<const LonLat> line);

struct TrackEffort {
    double insideM = 0;           // track length inside the area, metres
    double totalM = 0;            // whole track length, metres
    std::size_t points = 0;       // points of every segment
    std::size_t pointsInside = 0; // points inside the area or on its outline
    std::size_t segments = 0;
};

// The length of the track segments inside the area. False with `error` set (effort untouched)
// for an empty area, an area wider than 20 degrees, or a point outside the valid range of
// longitude and latitude. Segments wholly beside the area's extent are not projected.
bool trackEffort(const AreaOutline& area, std::span<const std::vector<LonLat>> segments,
                 TrackEffort& effort, std::string& error);

} // namespace fenmap::search

// Sweep lines over a search area: parallel tracks a chosen distance apart on a chosen heading,
// clipped to the area, numbered, and handed out to teams as GPX routes.
//
// The rule follows the map's grid over an area (tools/grid.h) in metres instead of map units:
// in the Transverse Mercator plane of the area's UTM zone (coverage.h) the lines run along the
// heading and are spaced along its normal to the right. Projecting the outline onto the normal
// gives the span [smin, smax]; line k (k = 1, 2, ...) lies at smin + (k - 1/2) x spacing while that
// is below smax, so every strip of the area between two neighbouring lines is one spacing wide and
// the outermost lines keep half a spacing from the edge, as a team sweeping a strip of one spacing
// walks its middle. Each line crosses the whole outline and is clipped to it; a line that the
// outline cuts into pieces keeps one number for all of them.
//
// The heading is in degrees clockwise from true north at the area's centre (the grid
// convergence there is taken off); 0 and 180 give the same lines.
#pragma once

#include "gps/gpx.h"
#include "search/coverage.h"

#include <string>
#include <vector>

namespace fenmap::search {

struct SweepLine {
    int number = 0; // from 1, the leftmost line facing the heading, to the right
    std::vector<std::vector<LonLat>> pieces; // the line's pieces inside the area, in order
    double lengthM = 0;                      // geodesic length of its pieces
};

// The lines over the area. False with `error` set (lines untouched) unless spacing > 0 m and
// the heading is finite, for an empty area, or when more than kMaxSweepLines would be made.
constexpr int kMaxSweepLines = 5000;
bool sweepLines(const AreaOutline& area, double spacingM, double headingDeg,
                std::vector<SweepLine>& lines, std::string& error);

// The lines handed out to `teams` teams in runs of neighbouring lines (the first teams take one
// line more when they do not divide evenly), each run as one GPX route "<area> team k" that
// sweeps its lines back and forth: line ends named "<number>A" and "<number>B" in walking order.
// Teams beyond the number of lines get no route.
GpxDocument sweepRoutes(const std::vector<SweepLine>& lines, int teams,
                        const std::string& areaName);

} // namespace fenmap::search

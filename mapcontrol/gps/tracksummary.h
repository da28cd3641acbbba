// The figures of a played or converted track: number of fixes, time span and length along
// the ellipsoid (WGS 84 geodesics, GeographicLib).
#pragma once

#include "gps/nmealog.h"

#include <string>
#include <vector>

namespace fenmap {

struct TrackSummary {
    std::size_t fixes = 0;
    // First and last fix time in seconds since 1970; NaN when no fix has a date and time.
    double firstTimeUtc = 0;
    double lastTimeUtc = 0;
    double distanceM = 0; // sum of the geodesic distances between consecutive fixes
    // Lowest and highest altitude of the fixes that have one (GGA); NaN without any.
    double minAltitudeM = 0;
    double maxAltitudeM = 0;
    std::size_t untimedFixes = 0; // fixes whose time field was not a time
    std::size_t undatedFixes = 0; // fixes with a time of day but no date
    std::size_t waypoints = 0;    // set by the caller
};

TrackSummary summarise(const std::vector<NmeaFix>& fixes);

// The summary as the batch tool prints it, one "name: value" line each:
//   fixes: 25
//   first: 2014-12-31T03:07:19Z
//   last: 2014-12-31T03:07:43Z
//   span: 24 s
//   distance: 3.21 m
// first, last and span are "-" without timed fixes. Lines follow only when they apply:
//   altitude: 45.3 to 66.2 m
//   without time: 3 fix(es)
//   without date: 25 fix(es), the log has no date (--date YYYY-MM-DD gives one)
//   waypoints: 2
std::string summaryText(const TrackSummary& summary);

} // namespace fenmap

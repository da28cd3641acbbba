// A team's returned track from a file: GPX 1.0/1.1 (tracks, or routes when the file has no
// track) or an NMEA 0183 log (read by the GPS subsystem's tolerant log reader).
//
// The kind is told by the content, not the name: a file whose first non-blank character is
// "<" is GPX, anything else an NMEA log. Positions are WGS 84 degrees; times seconds since
// 1970 UTC, NaN for a point without one (a GPX point without <time>, an NMEA fix of a log
// without a date).
#pragma once

#include "search/coverage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fenmap::search {

struct TrackPoint {
    LonLat position;
    double timeUtc = 0; // seconds since 1970-01-01 UTC, NaN when unknown
};

struct TrackFile {
    enum class Kind { Gpx, Nmea };
    Kind kind = Kind::Gpx;
    // Each GPX track segment (or route) apart; an NMEA log is one segment in log order.
    std::vector<std::vector<TrackPoint>> segments;
    std::size_t points() const;
    std::size_t untimedPoints() const;
    // The positions alone, segment by segment, for trackEffort().
    std::vector<std::vector<LonLat>> lines() const;
};

// Reads the file. False with `error` naming the file and the problem when it cannot be read,
// is not well-formed GPX (with the line), has a point outside the range of longitude and
// latitude, or holds no position at all; `track` is then untouched.
bool readTrackFile(const std::string& path, TrackFile& track, std::string& error);

} // namespace fenmap::search

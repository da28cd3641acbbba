// GPX 1.1 writing: waypoints, routes and tracks in WGS 84 degrees, as GPSBabel, GDAL's GPX
// driver and handheld programs read them (https://www.topografix.com/GPX/1/1/).
//
// Coordinates are written with 9 decimals (about 0.1 mm), times as UTC in ISO 8601 with
// milliseconds when the second has a fraction ("2014-05-26T08:14:11.438Z"). Points without a
// time (NaN) or elevation (NaN) leave the element out. Names are escaped for XML.
#pragma once

#include "gps/nmealog.h"

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace fenmap {

struct GpxPoint {
    double latDeg = 0;
    double lonDeg = 0;
    double timeUtc = std::numeric_limits<double>::quiet_NaN(); // seconds since 1970
    double elevationM = std::numeric_limits<double>::quiet_NaN();
    std::string name;
};

struct GpxPath {
    std::string name;
    std::vector<GpxPoint> points;
};

struct GpxDocument {
    std::vector<GpxPoint> waypoints;
    std::vector<GpxPath> routes;
    std::vector<GpxPath> tracks; // each written as one track of one segment
};

// The document as GPX 1.1 text, with `creator` in the root element.
std::string gpxText(const GpxDocument& doc, const std::string& creator = "fenmap");
// Appends one track of the fixes to a text being built (the batch converter streams without
// building a document): position, time, and from the fix's GGA the altitude as <ele>, the
// geoid height, the fix type (<fix> "2d", "3d", "dgps" or "pps"), satellites and HDOP.
void appendGpxTrack(std::string& out, const std::string& name, const std::vector<NmeaFix>& fixes);
// Appends one <wpt> (to be written before any route or track, as GPX orders them).
void appendGpxWaypoint(std::string& out, const GpxPoint& point);
// The opening and closing of a GPX 1.1 document.
std::string gpxHeader(const std::string& creator = "fenmap");
std::string gpxFooter();

// A time in seconds since 1970 as ISO 8601 UTC ("2014-05-26T08:14:11Z", with ".438" when the
// second has a fraction, rounded to milliseconds).
std::string isoTime(double timeUtc);

// Writes `text` into `path` whole or not at all: into a temporary file beside it, then renamed
// over it. False with `error` set on any failure (nothing of the old file changed).
bool writeFileWhole(const std::string& path, const std::string& text, std::string& error);

} // namespace fenmap

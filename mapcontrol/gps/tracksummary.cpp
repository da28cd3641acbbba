// Fix count, time span and geodesic length of a track.
#include "gps/tracksummary.h"

#include "gps/gpx.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace fenmap {

TrackSummary summarise(const std::vector<NmeaFix>& fixes) {
    TrackSummary s;
    s.fixes = fixes.size();
    // NaN seeds mean "none seen yet". The loop replaces them at the first fix that has a value,
    // and they stay NaN when no fix has one.
    s.firstTimeUtc = std::numeric_limits<double>::quiet_NaN();
    s.lastTimeUtc = s.firstTimeUtc;
    s.minAltitudeM = s.firstTimeUtc;
    s.maxAltitudeM = s.firstTimeUtc;
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        const NmeaFix& f = fixes[i];
        if (std::isfinite(f.timeUtc)) {
            // First and last follow list order, not the smallest and largest time: the first timed
            // fix sets firstTimeUtc, and each later one overwrites lastTimeUtc.
            if (std::isnan(s.firstTimeUtc)) {
                s.firstTimeUtc = f.timeUtc;
            }
            s.lastTimeUtc = f.timeUtc;
        } else if (std::isnan(f.secondsOfDay)) {
            ++s.untimedFixes;
        } else {
            ++s.undatedFixes;
        }
        if (std::isfinite(f.altitudeM)) {
            s.minAltitudeM =
                std::isnan(s.minAltitudeM) ? f.altitudeM : std::min(s.minAltitudeM, f.altitudeM);
            s.maxAltitudeM =
                std::isnan(s.maxAltitudeM) ? f.altitudeM : std::max(s.maxAltitudeM, f.altitudeM);
        }
        if (i > 0) {
            double d = 0;
            // Every consecutive pair counts, fixes without time included. Inverse writes the
            // geodesic distance in metres on the WGS 84 ellipsoid into d.
            wgs84.Inverse(fixes[i - 1].latDeg, fixes[i - 1].lonDeg, f.latDeg, f.lonDeg, d);
            s.distanceM += d;
        }
    }
    return s;
}

namespace {

std::string fixed(double v, int decimals) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

} // namespace

std::string summaryText(const TrackSummary& s) {
    std::string out = "fixes: " + std::to_string(s.fixes) + "\n";
    if (std::isfinite(s.firstTimeUtc)) {
        out += "first: " + isoTime(s.firstTimeUtc) + "\n";
        out += "last: " + isoTime(s.lastTimeUtc) + "\n";
        std::string span = fixed(s.lastTimeUtc - s.firstTimeUtc, 3);
        // Trailing zeros and then the point are cut, so 24.000 becomes "24" and 1.500 becomes
        // "1.5". The point always stops the loop, since three decimals are written.
        while (span.back() == '0') {
            span.pop_back();
        }
        if (span.back() == '.') {
            span.pop_back();
        }
        out += "span: " + span + " s\n";
    } else {
        out += "first: -\nlast: -\nspan: -\n";
    }
    out += "distance: " + fixed(s.distanceM, 2) + " m\n";
    if (std::isfinite(s.minAltitudeM)) {
        // The minimum and maximum are set together, so testing the minimum alone is enough.
        out += "altitude: " + fixed(s.minAltitudeM, 1) + " to " + fixed(s.maxAltitudeM, 1) + " m\n";
    }
    if (s.untimedFixes > 0) {
        out += "without time: " + std::to_string(s.untimedFixes) + " fix(es)\n";
    }
    if (s.undatedFixes > 0) {
        out += "without date: " + std::to_string(s.undatedFixes) +
               " fix(es), the log has no date (--date YYYY-MM-DD gives one)\n";
    }
    if (s.waypoints > 0) {
        out += "waypoints: " + std::to_string(s.waypoints) + "\n";
    }
    return out;
}

} // namespace fenmap

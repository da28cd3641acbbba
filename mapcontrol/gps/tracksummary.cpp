// Fix count, time span and geodesic length of a track.
#include "tracksummary.h"

#include "gpx.h"

#include <GeographicLib/Geodesic.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace fenmap {

TrackSummary summarise(const std::vector<NmeaFix>& fixes) {
    TrackSummary s;
    s.fixes = fixes.size();
    s.firstTimeUtc = std::numeric_limits<double>::quiet_NaN();
    s.lastTimeUtc = s.firstTimeUtc;
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        const NmeaFix& f = fixes[i];
        if (std::isfinite(f.timeUtc)) {
            if (std::isnan(s.firstTimeUtc)) {
                s.firstTimeUtc = f.timeUtc;
            }
            s.lastTimeUtc = f.timeUtc;
        }
        if (i > 0) {
            double d = 0;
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
    return out;
}

} // namespace fenmap

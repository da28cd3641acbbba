// GPX 1.1 text of waypoints, routes and tracks, and the all-or-nothing file writer.
#include "gps/gpx.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace fenmap {

namespace {

// Writes value with exactly `decimals` digits after the point and no exponent: 47.5 with 9
// decimals gives "47.500000000".
void appendFixed(std::string& out, double value, int decimals) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, r.ptr);
}

// Escapes the characters with XML meaning in element text and double-quoted attributes; an
// apostrophe needs no escape there. Bytes from 0x80 up pass through, so UTF-8 keeps its multi-byte
// characters.
void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters other than tab and line ends are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
                out += c;
            }
        }
    }
}

// What a GGA adds to a point; null for points of other sources.
struct Receiver {
    // A NaN geoid height or HDOP, or a negative satellite count, leaves its element out. A quality
    // that fixType does not map leaves out <fix>.
    double geoidHeightM;
    int fixQuality;
    int satellites;
    double hdop;
};

// GPX's fix types for the GGA qualities: 1 is "3d" with an altitude, else "2d"; RTK fixed and
// float (4, 5) are differential solutions.
const char* fixType(int quality, bool hasAltitude) {
    switch (quality) {
    case 1:
        return hasAltitude ? "3d" : "2d";
    case 2:
    case 4:
    case 5:
        return "dgps";
    case 3:
        return "pps";
    default:
        return nullptr;
    }
}

// Writes one point element at `indent`. It is self-closing when it holds only its position, and
// otherwise has its children in schema order. Waypoints and route points pass no receiver, so only
// ele, time and name can appear for them.
void appendPoint(std::string& out, const char* tag, const char* indent, double lat, double lon,
                 double time, double elevation, const std::string& name,
                 const Receiver* receiver = nullptr) {
    out += indent;
    out += '<';
    out += tag;
    out += " lat=\"";
    appendFixed(out, lat, 9);
    out += "\" lon=\"";
    appendFixed(out, lon, 9);
    out += '"';
    const bool hasEle = std::isfinite(elevation);
    const bool hasTime = std::isfinite(time);
    const char* fix = receiver ? fixType(receiver->fixQuality, hasEle) : nullptr;
    const bool hasGeoid = receiver && std::isfinite(receiver->geoidHeightM);
    const bool hasSat = receiver && receiver->satellites >= 0;
    const bool hasHdop = receiver && std::isfinite(receiver->hdop);
    if (!hasEle && !hasTime && name.empty() && !fix && !hasGeoid && !hasSat && !hasHdop) {
        out += "/>\n";
        return;
    }
    out += '>';
    if (hasEle) {
        out += "<ele>";
        appendFixed(out, elevation, 3);
        out += "</ele>";
    }
    if (hasTime) {
        out += "<time>";
        out += isoTime(time);
        out += "</time>";
    }
    // The order of GPX 1.1's wptType: ele, time, geoidheight, name, fix, sat, hdop.
    if (hasGeoid) {
        out += "<geoidheight>";
        appendFixed(out, receiver->geoidHeightM, 1);
        out += "</geoidheight>";
    }
    if (!name.empty()) {
        out += "<name>";
        appendEscaped(out, name);
        out += "</name>";
    }
    if (fix) {
        out += "<fix>";
        out += fix;
        out += "</fix>";
    }
    if (hasSat) {
        char buffer[16];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, receiver->satellites);
        out += "<sat>";
        out.append(buffer, r.ptr);
        out += "</sat>";
    }
    if (hasHdop) {
        out += "<hdop>";
        appendFixed(out, receiver->hdop, 2);
        out += "</hdop>";
    }
    out += "</";
    out += tag;
    out += ">\n";
}

// Writes two decimal digits of v, which must lie in 0..99: 7 gives "07".
void appendTwo(std::string& out, long v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

} // namespace

std::string isoTime(double timeUtc) {
    // Rounding to whole milliseconds comes first, so 0.9996 s becomes 1000 ms and prints as second
    // 01 with no fraction.
    const double ms = std::round(timeUtc * 1000.0);
    const long long totalMs = static_cast<long long>(ms);
    long long seconds = totalMs / 1000;
    long long fraction = totalMs % 1000;
    // C++ division truncates toward zero, so negative times are floored by hand: -0.5 s gives
    // totalMs -500, then seconds -1 and fraction 500.
    if (fraction < 0) {
        fraction += 1000;
        seconds -= 1;
    }
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Continuing the example, seconds -1 gives days 0 and rest -1, which is corrected to day -1
    // and rest 86399, so the result is 1969-12-31T23:59:59.500Z.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    // civil_from_days (Howard Hinnant).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Day 0 traced: z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10 give day 1, month 1
    // and year 369 + 1600 + 1 = 1970.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long d = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
    // Months are counted from March, so mp 10 and 11 are January and February of the next year;
    // this is why the year gains 1 when m <= 2.
    const long m = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    std::string out;
    out.reserve(24);
    char year[24];
    const auto r = std::to_chars(year, year + sizeof year, y);
    // Years with fewer than four digits are zero-padded: 999 gives "0999".
    for (auto width = r.ptr - year; width < 4; ++width) {
        out += '0';
    }
    out.append(year, r.ptr);
    out += '-';
    appendTwo(out, m);
    out += '-';
    appendTwo(out, d);
    out += 'T';
    appendTwo(out, static_cast<long>(rest / 3600));
    out += ':';
    appendTwo(out, static_cast<long>(rest / 60 % 60));
    out += ':';
    appendTwo(out, static_cast<long>(rest % 60));
    // Whole seconds get no fraction. Otherwise the fraction always has three digits: 50 ms gives
    // ".050".
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 100);
        out += static_cast<char>('0' + fraction / 10 % 10);
        out += static_cast<char>('0' + fraction % 10);
    }
    out += 'Z';
    return out;
}

std::string gpxHeader(const std::string& creator) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"";
    appendEscaped(out, creator);
    out += "\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
           "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
    return out;
}

std::string gpxFooter() {
    return "</gpx>\n";
}

void appendGpxTrack(std::string& out, const std::string& name, const std::vector<NmeaFix>& fixes) {
    out += "  <trk>\n";
    if (!name.empty()) {
        out += "    <name>";
        appendEscaped(out, name);
        out += "</name>\n";
    }
    out += "    <trkseg>\n";
    // Track points from fixes never carry a name, and one shared empty string serves every call.
    static const std::string noName;
    for (const NmeaFix& f : fixes) {
        // The fix's GGA values go to appendPoint in a Receiver, which adds geoidheight, fix, sat
        // and hdop, elements that waypoints and route points never get.
        const Receiver receiver{f.geoidHeightM, f.fixQuality, f.satellites, f.hdop};
        appendPoint(out, "trkpt", "      ", f.latDeg, f.lonDeg, f.timeUtc, f.altitudeM, noName,
                    &receiver);
    }
    out += "    </trkseg>\n  </trk>\n";
}

void appendGpxWaypoint(std::string& out, const GpxPoint& p) {
    appendPoint(out, "wpt", "  ", p.latDeg, p.lonDeg, p.timeUtc, p.elevationM, p.name);
}

std::string gpxText(const GpxDocument& doc, const std::string& creator) {
    std::string out = gpxHeader(creator);
    // Waypoints come first, then routes, then tracks, the order GPX 1.1 requires for the root's
    // children.
    for (const GpxPoint& p : doc.waypoints) {
        appendGpxWaypoint(out, p);
    }
    for (const GpxPath& r : doc.routes) {
        out += "  <rte>\n";
        if (!r.name.empty()) {
            out += "    <name>";
            appendEscaped(out, r.name);
            out += "</name>\n";
        }
        for (const GpxPoint& p : r.points) {
            appendPoint(out, "rtept", "    ", p.latDeg, p.lonDeg, p.timeUtc, p.elevationM, p.name);
        }
        out += "  </rte>\n";
    }
    for (const GpxPath& t : doc.tracks) {
        out += "  <trk>\n";
        if (!t.name.empty()) {
            out += "    <name>";
            appendEscaped(out, t.name);
            out += "</name>\n";
        }
        out += "    <trkseg>\n";
        for (const GpxPoint& p : t.points) {
            appendPoint(out, "trkpt", "      ", p.latDeg, p.lonDeg, p.timeUtc, p.elevationM,
                        p.name);
        }
        out += "    </trkseg>\n  </trk>\n";
    }
    out += gpxFooter();
    return out;
}

bool writeFileWhole(const std::string& path, const std::string& text, std::string& error) {
    // The temporary file sits beside the target, so the rename stays on one file system. The
    // process id in its name keeps two processes writing the same path apart.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) {
            error = "cannot create " + temp + ": " + std::strerror(errno);
            return false;
        }
        // A short write, a failed flush and a failed close each count as failure, since buffered
        // data can still fail at close.
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        const bool flushed = std::fflush(f) == 0;
        // errno is saved before fclose, which may overwrite it.
        const int savedErrno = errno;
        const bool closed = std::fclose(f) == 0;
        if (!written || !flushed || !closed) {
            error = "cannot write " + temp + ": " + std::strerror(savedErrno);
            std::remove(temp.c_str());
            return false;
        }
    }
    // On POSIX, rename replaces an existing target in one step, so readers see either the old file
    // or the new one. On failure the temporary file is removed and the target is left unchanged.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace fenmap

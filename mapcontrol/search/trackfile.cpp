// Reading a team's track from GPX (Qt's XML stream reader) or an NMEA log (the GPS reader).
#include "search/trackfile.h"

#include "gps/nmealog.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace fenmap::search {

namespace {

// The time of a point until a time element gives it one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Streams the GPX and collects points into one list per trkseg and per rte. current points at the
// open list and is null outside one, so trkpt or rtept elements outside a segment or route are
// skipped.
bool readGpx(const QByteArray& bytes, TrackFile& out, std::string& error) {
    QXmlStreamReader xml(bytes);
    std::vector<std::vector<TrackPoint>> tracks, routes;
    std::vector<TrackPoint>* current = nullptr;
    TrackPoint* point = nullptr;
    bool inPoint = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("trkseg")) {
                tracks.emplace_back();
                current = &tracks.back();
            } else if (name == QLatin1String("rte")) {
                routes.emplace_back();
                current = &routes.back();
            } else if ((name == QLatin1String("trkpt") || name == QLatin1String("rtept")) &&
                       current) {
                bool okLat = false, okLon = false;
                const double lat = xml.attributes().value(QLatin1String("lat")).toDouble(&okLat);
                const double lon = xml.attributes().value(QLatin1String("lon")).toDouble(&okLon);
                // The negated range tests also reject NaN; the first bad point ends the whole
                // read.
                if (!okLat || !okLon || !(lat >= -90 && lat <= 90) ||
                    !(lon >= -180 && lon <= 180)) {
                    error = "line " + std::to_string(xml.lineNumber()) +
                            ": a point without a valid lat and lon";
                    return false;
                }
                current->push_back({{lon, lat}, kNaN});
                point = &current->back();
                inPoint = true;
            } else if (name == QLatin1String("time") && inPoint) {
                // readElementText reads through the closing time tag; text that does not parse as
                // an ISO date leaves the time NaN.
                const QString text = xml.readElementText().trimmed();
                const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
                if (t.isValid())
                    point->timeUtc = double(t.toMSecsSinceEpoch()) / 1000.0;
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("trkpt") || name == QLatin1String("rtept")) {
                inPoint = false;
                point = nullptr;
            } else if (name == QLatin1String("trkseg") || name == QLatin1String("rte")) {
                current = nullptr;
            }
        }
    }
    if (xml.hasError()) {
        error = "line " + std::to_string(xml.lineNumber()) +
                ": not well-formed GPX: " + xml.errorString().toStdString();
        return false;
    }
    out.kind = TrackFile::Kind::Gpx;
    // Routes are kept only when no trkseg element was seen at all, even an empty one.
    out.segments = tracks.empty() ? std::move(routes) : std::move(tracks);
    return true;
}

} // namespace

// Total number of points over all segments.
std::size_t TrackFile::points() const {
    std::size_t n = 0;
    for (const auto& s : segments)
        n += s.size();
    return n;
}

// Counts the points whose time is NaN.
std::size_t TrackFile::untimedPoints() const {
    std::size_t n = 0;
    for (const auto& s : segments)
        for (const TrackPoint& p : s)
            if (std::isnan(p.timeUtc))
                ++n;
    return n;
}

// One line per segment, empty segments included, in segment order.
std::vector<std::vector<LonLat>> TrackFile::lines() const {
    std::vector<std::vector<LonLat>> out;
    for (const auto& s : segments) {
        out.emplace_back();
        for (const TrackPoint& p : s)
            out.back().push_back(p.position);
    }
    return out;
}

bool readTrackFile(const std::string& path, TrackFile& track, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Cannot read the track file " + path + ": " + file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    TrackFile result;
    // trimmed drops leading whitespace, so blank lines before "<" still read as GPX; only the
    // first 256 bytes are looked at.
    const QByteArray head = bytes.left(256).trimmed();
    // A byte order mark before "<" still makes GPX.
    const bool gpx = head.startsWith('<') || head.startsWith("\xEF\xBB\xBF<");
    if (gpx) {
        std::string why;
        if (!readGpx(bytes, result, why)) {
            error = "The track file " + path + " cannot be read: " + why;
            return false;
        }
    } else {
        const NmeaLog log = readNmeaLog(std::string_view(bytes.constData(), bytes.size()));
        // Binary content is refused; any other content becomes one segment holding the log's fixes
        // in order, which may be empty.
        if (log.encoding == TextEncoding::Binary) {
            error = "The track file " + path + " holds binary data, not an NMEA log or GPX.";
            return false;
        }
        result.kind = TrackFile::Kind::Nmea;
        result.segments.emplace_back();
        for (const NmeaFix& fix : log.fixes)
            result.segments.back().push_back({{fix.lonDeg, fix.latDeg}, fix.timeUtc});
    }
    // Catches both a GPX without points and an NMEA log without fixes.
    if (result.points() == 0) {
        error = "The track file " + path + " holds no position.";
        return false;
    }
    // track is assigned only here, after every check has passed.
    track = std::move(result);
    return true;
}

} // namespace fenmap::search

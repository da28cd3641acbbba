// Waypoint file text and writing.
#include "gps/waypointfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace fenmap {

QString waypointDatumLine(WaypointDatum datum) {
    switch (datum) {
    case WaypointDatum::Wgs72:
        return QStringLiteral("WGS72, WGS72, 2, 0.0003121057, 0, 0, 5");
    case WaypointDatum::Wgs84:
        return QStringLiteral("WGS84, WGS84, 0, 0, 0, 0, 0");
    case WaypointDatum::Nad27:
        return QStringLiteral("North America 1927 mean,Clarke 1866,-69.4,-0.37264639,-8,160,176");
    case WaypointDatum::Nad83:
        return QStringLiteral("North America 1983,GRS 80,0,-1.6E-7,0,0,0");
    }
    return {};
}

int waypointDatumCode(WaypointDatum datum) {
    switch (datum) {
    case WaypointDatum::Wgs72:
        return 4322;
    case WaypointDatum::Wgs84:
        return 4326;
    case WaypointDatum::Nad27:
        return 4267;
    case WaypointDatum::Nad83:
        return 4269;
    }
    return 0;
}

QString waypointCoordinate(double degrees) {
    // Five decimals, then the zero before the point is removed: 0.5 gives ".50000", -0.5 gives
    // "-.50000", and 12.5 stays "12.50000".
    QString text = QString::number(degrees, 'f', 5);
    if (text.startsWith(QLatin1String("0."))) {
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("-0."))) {
        text.remove(1, 1);
    }
    return text;
}

bool waypointFileText(const Line& route, const CoordSys* mapSystem, WaypointDatum datum,
                      QString& text, QString& error) {
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<int> pointNumbers;
    // Vertices of all parts go into one list, but pointNumbers restarts at 1 in each part. A
    // two-part route therefore writes Point 1, 2, ... twice, while the T numbers keep counting.
    for (const Points& part : route.parts()) {
        int n = 0;
        for (const Point& p : part) {
            xs.push_back(p.x());
            ys.push_back(p.y());
            pointNumbers.push_back(++n);
        }
    }
    if (xs.empty()) {
        error = QStringLiteral("the route has no vertices");
        return false;
    }
    // The limit applies to the total over all parts and is checked before any conversion.
    if (xs.size() > static_cast<std::size_t>(kMaxWaypoints)) {
        error = QStringLiteral("the route has %1 vertices, more than the %2 a waypoint file holds")
                    .arg(xs.size())
                    .arg(kMaxWaypoints);
        return false;
    }
    // The datum name used in messages is the text before the first comma of the datum line, such
    // as "WGS84".
    const QString datumName = waypointDatumLine(datum).section(',', 0, 0);
    const CoordSysPtr target = CoordSys::geographic(waypointDatumCode(datum));
    if (mapSystem) {
        // The batch converts in place from the map's system into the datum's. Without a map
        // system, the vertices are taken as already geographic on the datum.
        if (!target || !target->convertCoordinates(xs.data(), ys.data(), xs.size(), *mapSystem)) {
            // Name the first vertex PROJ refuses, so that the planner can find it.
            std::size_t bad = 0;
            // Each vertex is retried on copies, so the arrays are not touched. bad stops at the
            // first refused vertex, or equals the count when every vertex converts on its own.
            for (; target && bad < xs.size(); ++bad) {
                double x = xs[bad], y = ys[bad];
                if (!target->convertCoordinates(&x, &y, 1, *mapSystem))
                    break;
            }
            // Vertex numbers are 1-based. When every vertex converts on its own, the message names
            // only the datum.
            error = bad < xs.size()
                        ? QStringLiteral("vertex %1 of the route cannot be converted into %2")
                              .arg(bad + 1)
                              .arg(datumName)
                        : QStringLiteral("the route cannot be converted into %1").arg(datumName);
            return false;
        }
    }
    // Outside the area a datum was surveyed for, PROJ falls back to a conversion without the
    // datum shift, so the numbers would be off by up to hundreds of metres without a word.
    const std::optional<std::array<double, 4>> area =
        target ? target->areaOfUseDegrees() : std::nullopt;
    // The check is skipped when the datum system has no known area of use. The area is in degrees,
    // ordered west, south, east, north.
    for (std::size_t i = 0; area && i < xs.size(); ++i) {
        const auto [west, south, east, north] = *area;
        const bool inLongitude =
            west <= east ? xs[i] >= west && xs[i] <= east : xs[i] >= west || xs[i] <= east;
        if (!(inLongitude && ys[i] >= south && ys[i] <= north)) {
            error = QStringLiteral("vertex %1 of the route (%2, %3) lies outside the area of %4 "
                                   "(longitude %5 to %6, latitude %7 to %8)")
                        .arg(i + 1)
                        .arg(waypointCoordinate(xs[i]).trimmed(),
                             waypointCoordinate(ys[i]).trimmed(), datumName)
                        .arg(west)
                        .arg(east)
                        .arg(south)
                        .arg(north);
            return false;
        }
    }
    QString out = waypointDatumLine(datum) + QStringLiteral("\r\n");
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Finiteness is checked only while the lines are written, so a NaN vertex fails the whole
        // text.
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            error = QStringLiteral("vertex %1 has no valid position").arg(i + 1);
            return false;
        }
        out += QStringLiteral("Waypoint,D,T") +
               QStringLiteral("%1").arg(static_cast<int>(i + 1), 5, 10, QLatin1Char('0')) +
               QStringLiteral(", ") + waypointCoordinate(xs[i]) + QStringLiteral(", ") +
               waypointCoordinate(ys[i]) + QStringLiteral(",,,Point ") +
               QString::number(pointNumbers[i]) + QStringLiteral("\r\n");
    }
    // text is set only on success, so the caller's string keeps its old value on any error.
    text = out;
    return true;
}

bool writeWaypointFile(const QString& path, const Line& route, const CoordSys* mapSystem,
                       WaypointDatum datum, QString& error) {
    QString text;
    if (!waypointFileText(route, mapSystem, datum, text, error)) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        const QFileInfo info(path);
        const QFileInfo folder(info.absolutePath());
        // The folder is checked only to word the message: first a missing folder, then an
        // unwritable one, and otherwise Qt's own error text.
        error = !folder.isDir() ? QStringLiteral("the folder %1 does not exist")
                                      .arg(QDir::toNativeSeparators(folder.filePath()))
                : !folder.isWritable() ? QStringLiteral("the folder %1 cannot be written")
                                             .arg(QDir::toNativeSeparators(folder.filePath()))
                                       : file.errorString();
        return false;
    }
    const QByteArray bytes = text.toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QString waypointFileProblem(const QString& path, const QString& error) {
    return QStringLiteral("The waypoint file %1 was not written: %2.")
        .arg(QDir::toNativeSeparators(path), error);
}

} // namespace fenmap

// Waypoint file text and writing.
#include "waypointfile.h"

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
    if (xs.size() > static_cast<std::size_t>(kMaxWaypoints)) {
        error = QStringLiteral("the route has %1 vertices, more than the %2 a waypoint file holds")
                    .arg(xs.size())
                    .arg(kMaxWaypoints);
        return false;
    }
    if (mapSystem) {
        const CoordSysPtr target = CoordSys::geographic(waypointDatumCode(datum));
        if (!target || !target->convertCoordinates(xs.data(), ys.data(), xs.size(), *mapSystem)) {
            error = QStringLiteral("the route cannot be converted into %1")
                        .arg(waypointDatumLine(datum).section(',', 0, 0));
            return false;
        }
    }
    QString out = waypointDatumLine(datum) + QStringLiteral("\r\n");
    for (std::size_t i = 0; i < xs.size(); ++i) {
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
    text = out;
    return true;
}

bool writeWaypointFile(const QString& path, const Line& route, const CoordSys* mapSystem,
                       WaypointDatum datum, QString& error) {
    QString text;
    if (!waypointFileText(route, mapSystem, datum, text, error)) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace fenmap

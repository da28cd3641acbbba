// Pointer feedback.
#include "tools/pointerfeedback.h"

#include "frame/positiontext.h"

#include "tools/numberformat.h"
#include "tools/utmzones.h"

#include <cmath>

namespace fenmap {

namespace {
// A longitude of exactly 0 gets " W " here, while ns below gives " N " for a latitude of exactly
// 0.
QString ew(double lonDeg) {
    return lonDeg > 0 ? QStringLiteral(" E ") : QStringLiteral(" W ");
}
QString ns(double latDeg) {
    return latDeg >= 0 ? QStringLiteral(" N ") : QStringLiteral(" S ");
}
} // namespace

QString latLongText(double lonDeg, double latDeg) {
    // Magnitudes are printed and the sign moves into the hemisphere text: latitude -33.5 and
    // longitude 151.2 give "Lat: 33.5000 S  Long: 151.2000 E ".
    return QStringLiteral("Lat: ") + formatNumber(std::fabs(latDeg), QStringLiteral("#0.0000")) +
           ns(latDeg) + QStringLiteral(" Long: ") +
           formatNumber(std::fabs(lonDeg), QStringLiteral("##0.0000")) + ew(lonDeg);
}

// The hemisphere texts come from the geographic position, not from the easting and northing, which
// are printed as magnitudes only.
QString utmText(double eastingM, double northingM, double lonDeg, double latDeg, int zone) {
    QString text = QStringLiteral("UTM: X ") +
                   formatNumber(std::fabs(eastingM), QStringLiteral("########0.0")) + ew(lonDeg) +
                   QStringLiteral(" Y: ") +
                   formatNumber(std::fabs(northingM), QStringLiteral("########0.0")) + ns(latDeg);
    if (zone != 0)
        text += QStringLiteral(" Zone ") + QString::number(zone);
    return text;
}

// Panel 3 is filled on every path; without a map system the readout returns neither located nor
// failed, so the caller's FailureLatch is reset rather than triggered.
PointerReadout pointerReadout(const Point& p, const CoordSys* mapCs, ModuleState& state) {
    PointerReadout r;
    r.panel3 = state.MapCoordSysName;
    if (!mapCs)
        return r;
    // From here on every early return reports a failure with panels 1, 2 and 4 left empty; only
    // the full path clears the flag again.
    r.failed = true;
    if (!state.StorageCoordSys)
        return r;
    const PointPtr g = state.StorageCoordSys->convertPoint(p, *mapCs);
    if (!g || !std::isfinite(g->x()) || !std::isfinite(g->y()))
        return r;
    // Off the globe no zone is found, so the zone kept from an earlier move stays in the shared
    // state and is used below.
    if (CoordSysPtr utm = GetUTMCoordSys(*g))
        state.UtmCoordSys = std::move(utm);
    if (!state.UtmCoordSys)
        return r;
    const PointPtr u = state.UtmCoordSys->convertPoint(p, *mapCs);
    if (!u || !std::isfinite(u->x()) || !std::isfinite(u->y()))
        return r;
    // The zone number comes from the longitude alone; when it is 0, utmText leaves it out, while
    // the coordinates are still those of the kept zone.
    r.panel2 = utmText(u->x(), u->y(), g->x(), g->y(), GetUTMZone(g->x()));
    r.panel1 = latLongText(g->x(), g->y());
    // MGRS is defined on WGS 84 alone: the reference of the datum-shifted position, never of
    // the storage system's latitude and longitude.
    static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    // The WGS 84 system is built once per process; a failure at any nested step leaves panel 4
    // empty without failing the readout.
    if (wgs84)
        if (const PointPtr w = wgs84->convertPoint(p, *mapCs))
            if (const QString mgrs = mgrsText(w->x(), w->y()); !mgrs.isEmpty())
                r.panel4 = QStringLiteral("MGRS: ") + mgrs;
    r.located = true;
    r.failed = false;
    return r;
}

} // namespace fenmap

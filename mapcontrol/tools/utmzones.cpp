// UTM zones and measuring in the zone of an object's own centre.
#include "tools/utmzones.h"

#include <array>
#include <cmath>
#include <limits>

namespace fenmap {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kNorthBase = 32200;
constexpr int kSouthBase = 32300;
// The geographic system under a map's system; the last one is kept, since the overlay asks
// for every object of a pass with the same map system.
CoordSysPtr geographicOf(const CoordSys& mapCs) {
    static QString lastWkt;
    static CoordSysPtr lastGeographic;
    const QString wkt = mapCs.toWkt();
    if (!lastGeographic || wkt != lastWkt) {
        lastGeographic = mapCs.geographicSystem();
        lastWkt = wkt;
    }
    return lastGeographic;
}
} // namespace

quint8 GetUTMZone(double longitude) {
    const double v = longitude + 180.0;
    if (!(v > 0.0 && v < 360.0))
        return 0;
    return static_cast<quint8>(static_cast<int>(v / 6.0) + 1);
}

CoordSysPtr utmCoordSysForZone(int zone, bool north) {
    if (!(zone >= 1 && zone <= 60))
        return nullptr;
    // Making a system searches PROJ's database; each of the 120 is made once.
    static std::array<CoordSysPtr, 120> cache;
    static std::array<bool, 120> tried{};
    const std::size_t slot = static_cast<std::size_t>((north ? 0 : 60) + zone - 1);
    if (!tried[slot]) {
        cache[slot] = CoordSys::projected((north ? kNorthBase : kSouthBase) + zone);
        tried[slot] = true;
    }
    return cache[slot];
}

CoordSysPtr GetUTMCoordSys(const Point& geographic) {
    const quint8 zone = GetUTMZone(geographic.x());
    if (zone == 0)
        return nullptr;
    // The equator counts as south.
    return utmCoordSysForZone(zone, geographic.y() > 0.0);
}

CoordSysPtr utmCoordSysOf(const Shape& shape, const CoordSys& mapCs) {
    if (shape.isEmpty())
        return nullptr;
    const Rectangle box = shape.extent();
    const Point centre = box.center();
    if (!mapCs.isProjected())
        return GetUTMCoordSys(centre);
    const CoordSysPtr geographic = geographicOf(mapCs);
    if (!geographic)
        return nullptr;
    const PointPtr g = geographic->convertPoint(centre, mapCs);
    if (!g)
        return nullptr;
    return GetUTMCoordSys(*g);
}

ShapePtr toOwnUtmZone(const Shape& shape, const CoordSys& mapCs) {
    const CoordSysPtr utm = utmCoordSysOf(shape, mapCs);
    if (!utm)
        return nullptr;
    return utm->convert(shape, mapCs);
}

double lengthInOwnZoneM(const Line& line, const CoordSys& mapCs) {
    const ShapePtr utm = toOwnUtmZone(line, mapCs);
    if (!utm || utm->shapeType() != ShapeType::Line)
        return kNaN;
    return static_cast<const Line&>(*utm).length();
}

double areaInOwnZoneM2(const Shape& polygonOrEllipse, const CoordSys& mapCs) {
    const ShapePtr utm = toOwnUtmZone(polygonOrEllipse, mapCs);
    if (!utm || utm->shapeType() != ShapeType::Polygon)
        return kNaN;
    return static_cast<const Polygon&>(*utm).area();
}

double extentHeightInOwnZoneM(const Shape& shape, const CoordSys& mapCs) {
    const ShapePtr utm = toOwnUtmZone(shape, mapCs);
    if (!utm || utm->isEmpty())
        return kNaN;
    return utm->extent().height();
}

} // namespace fenmap

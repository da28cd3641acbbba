// The measuring tools.
#include "tools/measuretools.h"

#include "tools/numberformat.h"
#include "tools/utmzones.h"

#include <cmath>
#include <stdexcept>

namespace fenmap {

QString distanceMessage(double metres) {
    const double km = metres / 1000.0;
    return QStringLiteral("The distance is ") + formatNumber(km, QStringLiteral("###,###,##0.00")) +
           QStringLiteral(" Km ") +
           formatNumber(km * kMilesPerKm, QStringLiteral("###,###,##0.00")) +
           QStringLiteral(" Miles");
}

// Divides by 1e6, the square metres in a square kilometre. For example, 2,500,000 m² gives "The
// area is 2.50KM Sqaured Units", with no space before "KM".
QString areaMessageKm2(double squareMetres) {
    return QStringLiteral("The area is ") +
           formatNumber(squareMetres / 1e6, QStringLiteral("##,##0.00")) +
           QStringLiteral("KM Sqaured Units");
}

// plainText puts a leading space before a value that is not negative. So 12.5 feet reads "The area
// is  12.5 Feet Squared", with two spaces after "is".
QString areaMessageUnits(double area, const QString& unitsName) {
    return QStringLiteral("The area is ") + plainText(area) + QStringLiteral(" ") + unitsName +
           QStringLiteral(" ") + QStringLiteral("Squared");
}

namespace {

// Only the exact unit name "Unknown" counts as a missing projection; any other name passes. When
// it is missing, the message is shown and true tells the caller to end the handler.
bool projectionMissing(ToolContext& ctx) {
    if (ctx.state.MapUnitsName != QLatin1String("Unknown"))
        return false;
    ctx.messages.showMessage(kProjectionNotSet, MessageIcon::Information);
    return true;
}

ToolResult calcDistance(ToolContext& ctx, const ToolClick&) {
    if (projectionMissing(ctx))
        return ToolResult::EndHandler;
    const LinePtr line = ctx.tracker.trackLine();
    // An abandoned or empty tracking ends quietly, with no message.
    if (!line || line->isEmpty())
        return ToolResult::Continue;
    const CoordSysPtr mapCs = ctx.map.coordinateSystem();
    if (!mapCs)
        throw std::runtime_error("the map has no coordinate system");
    // Measured in metres in the UTM zone of the line's own centre. A length that cannot be
    // converted comes back non-finite and is thrown as an error.
    const double m = lengthInOwnZoneM(*line, *mapCs);
    if (!std::isfinite(m))
        throw std::runtime_error("the line cannot be converted into UTM");
    ctx.messages.showMessage(distanceMessage(m), MessageIcon::None);
    return ToolResult::Continue;
}

ToolResult calcArea(ToolContext& ctx, const ToolClick&) {
    if (projectionMissing(ctx))
        return ToolResult::EndHandler;
    const PolygonPtr polygon = ctx.tracker.trackPolygon();
    if (!polygon || polygon->isEmpty())
        return ToolResult::Continue;
    const CoordSysPtr mapCs = ctx.map.coordinateSystem();
    const QString& units = ctx.state.MapUnitsName;
    // A map in "Meter" units or an unprojected (geographic) map is measured in square kilometres
    // through UTM. Any other unit reports polygon->area() in its own map units. A "Meter" map with
    // no coordinate system still takes the metric path and throws below.
    const bool metric = units == QLatin1String("Meter") || (mapCs && !mapCs->isProjected());
    if (!metric) {
        ctx.messages.showMessage(areaMessageUnits(polygon->area(), units), MessageIcon::None);
        return ToolResult::Continue;
    }
    if (!mapCs)
        throw std::runtime_error("the map has no coordinate system");
    const double a = areaInOwnZoneM2(*polygon, *mapCs);
    if (!std::isfinite(a))
        throw std::runtime_error("the polygon cannot be converted into UTM");
    ctx.messages.showMessage(areaMessageKm2(a), MessageIcon::None);
    return ToolResult::Continue;
}

} // namespace

void registerMeasureTools(ToolRegistry& registry) {
    registry.add(QStringLiteral("CalcDistance"), calcDistance);
    registry.add(QStringLiteral("CalcArea"), calcArea);
}

} // namespace fenmap

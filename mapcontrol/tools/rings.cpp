// Rings, bearings and sectors.
#include "tools/rings.h"

#include "tools/angles.h"
#include "tools/numberformat.h"
#include "tools/tooldispatch.h"

#include <geodesic.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace fenmap {

namespace {

// A missing picker or a cancelled choice gives the initial colour, 0 unless a caller passes
// another.
qint32 chosenColor(ToolContext& ctx, qint32 initial = 0) {
    if (!ctx.colors)
        return initial;
    return ctx.colors->chooseColor(initial).value_or(initial);
}

// The rows of the subject profile table; throws IncidentDbError when the database fails
// (the action is abandoned with its failure message).
QList<SubjectProfile> readProfiles(ToolContext& ctx) {
    // A missing connection throws the same error type as a database failure, so the action is
    // abandoned the same way.
    if (!ctx.state.IncidentConnection)
        throw IncidentDbError(IncidentDbError::Kind::Connection,
                              QStringLiteral("No incident database is open."));
    return ctx.state.IncidentConnection->subjectProfiles();
}

QStringList profileLabels(const QList<SubjectProfile>& profiles) {
    QStringList labels;
    for (const SubjectProfile& p : profiles)
        labels << p.iorder;
    return labels;
}

// The first two points of the first part; false for a line without them.
bool firstSegment(const Line& line, Point& p1, Point& p2) {
    // Only the first part's first segment is used; further vertices and parts are ignored here.
    if (line.partCount() < 1 || line.part(0).count() < 2)
        return false;
    p1 = line.part(0).item(0);
    p2 = line.part(0).item(1);
    return true;
}

ToolResult concentricRings(ToolContext& ctx, const ToolClick&) {
    // The ring keeps the tracked circle in map coordinates as drawn; no ground radius is computed.
    EllipsePtr circle = ctx.tracker.trackCircle();
    // A click without a drag gives an empty circle: there is no ring to keep.
    if (!circle || circle->isEmpty() || !(circle->width() > 0))
        return ToolResult::Continue;
    auto ring = std::make_shared<clsConRing>();
    ring->setConRing(circle);
    ring->setAreaColor(chosenColor(ctx));
    ctx.state.colDistanceRings->add(std::move(ring));
    ctx.refresh();
    return ToolResult::Continue;
}

ToolResult ringsDef(ToolContext& ctx, const ToolClick& click) {
    // The profiles are read before the chooser opens; a database failure throws out of the action
    // before anything is shown.
    const QList<SubjectProfile> profiles = readProfiles(ctx);
    const std::optional<int> k =
        ctx.choices ? ctx.choices->chooseItem(kRingsProfileCaption, profileLabels(profiles))
                    : std::nullopt;
    // A cancelled or out-of-range choice adds nothing and skips the refresh.
    if (k && *k >= 0 && *k < profiles.size()) {
        const Point center = ctx.toMapPoint(click.x, click.y);
        const CoordSysPtr cs = ctx.map.coordinateSystem();
        // A ring whose circle cannot be built is dropped silently by makeProbabilityRings.
        for (ConRingPtr& ring : makeProbabilityRings(profiles[*k], center, cs.get()))
            ctx.state.colProbabilityRings->add(std::move(ring));
        ctx.refresh();
    }
    return ToolResult::Continue;
}

ToolResult bearing(ToolContext& ctx, const ToolClick&) {
    LinePtr line = ctx.tracker.trackLine();
    Point p1;
    Point p2;
    if (!line || !firstSegment(*line, p1, p2))
        return ToolResult::Continue;
    const qint32 color = chosenColor(ctx);
    ctx.state.colBearings->add(
        makeBearing(std::make_shared<Point>(p1), std::make_shared<Point>(p2), color));
    ctx.refresh();
    return ToolResult::Continue;
}

ToolResult angSector(ToolContext& ctx, const ToolClick&) {
    LinePtr line = ctx.tracker.trackLine();
    Point p1;
    Point p2;
    if (!line || !firstSegment(*line, p1, p2))
        return ToolResult::Continue;
    const QList<SubjectProfile> profiles = readProfiles(ctx);
    const std::optional<int> k =
        ctx.choices ? ctx.choices->chooseItem(kSectorProfileCaption, profileLabels(profiles))
                    : std::nullopt;
    // With no profiles or a cancelled chooser nothing is added, but the map is still refreshed.
    if (!profiles.isEmpty() && k) {
        // Confirming without a choice takes the first row.
        const int row = (*k >= 0 && *k < profiles.size()) ? *k : 0;
        const qint32 color = chosenColor(ctx);
        if (SecAPtr sector = makeSector(line, profiles[row], color))
            ctx.state.colSectors->add(std::move(sector));
    }
    ctx.refresh();
    return ToolResult::Continue;
}

} // namespace

EllipsePtr groundCircle(const Point& center, double radiusKm, const CoordSys* mapCoordSys) {
    // The negated test rejects zero, negative and NaN radii as well as infinite coordinates.
    const double radiusM = radiusKm * 1000;
    if (!(radiusM > 0 && std::isfinite(radiusM) && std::isfinite(center.x()) &&
          std::isfinite(center.y())))
        return nullptr;
    // Without a map system the radius in metres is used directly as map units.
    double rx = radiusM;
    double ry = radiusM;
    if (mapCoordSys) {
        // Walk the geodesic of the radius due north and due east of the centre on the
        // ellipsoid of the map's datum, and take the map distances to where they arrive.
        const CoordSysPtr geographic = mapCoordSys->geographicSystem();
        if (!geographic || !(geographic->semiMajorAxisM() > 0))
            return nullptr;
        PointPtr lonLat = geographic->convertPoint(center, *mapCoordSys);
        if (!lonLat)
            return nullptr;
        geod_geodesic g;
        const double invF = geographic->inverseFlattening();
        geod_init(&g, geographic->semiMajorAxisM(), invF > 0 ? 1 / invF : 0);
        // A geodesic is walked from the centre along the azimuth (0 north, 90 east), and the
        // straight map distance to its end point is returned; geod_direct works in latitude before
        // longitude.
        auto reach = [&](double azimuthDeg) -> double {
            double lat2 = 0;
            double lon2 = 0;
            geod_direct(&g, lonLat->y(), lonLat->x(), azimuthDeg, radiusM, &lat2, &lon2, nullptr);
            PointPtr there = mapCoordSys->convertPoint(Point(lon2, lat2), *geographic);
            if (!there)
                return std::nan("");
            return std::hypot(there->x() - center.x(), there->y() - center.y());
        };
        // In a degree-based map at latitude 60, a 5 km radius gives ry of about 0.045 and rx of
        // about 0.09, since a degree of longitude there is about half as long.
        ry = reach(0);
        rx = reach(90);
        if (!(ry > 0 && rx > 0 && std::isfinite(rx) && std::isfinite(ry)))
            return nullptr;
    }
    // The box has half-width rx and half-height ry about the centre, so a ground circle may be a
    // non-circular ellipse on the map.
    return std::make_shared<Ellipse>(center.x() - rx, center.y() + ry, center.x() + rx,
                                     center.y() - ry);
}

std::vector<ConRingPtr> makeProbabilityRings(const SubjectProfile& profile, const Point& center,
                                             const CoordSys* mapCoordSys) {
    // The three columns are taken in 25, 50 and 75 order; zero, negative or NaN distances are
    // skipped with their colour.
    const std::pair<double, qint32> columns[] = {
        {profile.npoa25, kRingColor25},
        {profile.npoa50, kRingColor50},
        {profile.npoa75, kRingColor75},
    };
    std::vector<ConRingPtr> rings;
    for (const auto& [km, color] : columns) {
        if (!(km > 0))
            continue;
        EllipsePtr circle = groundCircle(center, km, mapCoordSys);
        if (!circle)
            continue;
        auto ring = std::make_shared<clsConRing>();
        ring->setConRing(std::move(circle));
        ring->setAreaColor(color);
        rings.push_back(std::move(ring));
    }
    return rings;
}

// Both points are dereferenced, so neither may be null. The angle is computed once here;
// reprojection recomputes it.
BearingPtr makeBearing(const PointPtr& p1, const PointPtr& p2, qint32 color) {
    auto b = std::make_shared<clsBearing>();
    b->setBearingColor(color);
    b->setBearingPoint1(p1);
    b->setBearingPoint2(p2);
    b->setBearingAngle(static_cast<float>(GetBearing(*p1, *p2)));
    return b;
}

SecAPtr makeSector(const LinePtr& line, const SubjectProfile& profile, qint32 color) {
    Point p1;
    Point p2;
    if (!line || !firstSegment(*line, p1, p2))
        return nullptr;
    auto sector = std::make_shared<clsSecA>();
    sector->SecColor = color;
    // The rays take the whole line's length, not the first segment's; a length beyond float range
    // gives no sector.
    const double lengthD = line->length();
    if (!(lengthD <= std::numeric_limits<float>::max()))
        return nullptr;
    // GetLineAngle's radians are turned into degrees for MakeSectorRay.
    const float a = static_cast<float>(GetLineAngle(p1, p2) * 180 / std::numbers::pi);
    const float length = static_cast<float>(lengthD);
    // The tracked line itself is the first ray, with angle text "0".
    sector->SectorLines->add(line);
    sector->SectorAngles->add(QStringLiteral("0"));
    // Each width adds two rays at plus and minus half the width about the centre line. Example: a
    // centre angle of 30 and a width of 40 give rays at 50 and 10, each labelled with the text of
    // 20.
    for (const double width :
         {profile.navgsecahi, profile.navgseca75, profile.navgseca50, profile.navgseca25}) {
        // Single precision, as the profile's columns are; a width beyond its range is no width.
        if (!(std::abs(width) <= std::numeric_limits<float>::max()))
            continue;
        const float w = static_cast<float>(width);
        // A width of 0 adds no rays; a sector whose widths are all skipped still holds its centre
        // line.
        if (w == 0)
            continue;
        const float h = w / 2;
        for (const float angle : {a + h, a - h}) {
            // A ray that cannot be made is skipped together with its angle text, so lines and
            // angles stay paired.
            if (LinePtr ray = MakeSectorRay(p1, length, angle)) {
                sector->SectorLines->add(std::move(ray));
                sector->SectorAngles->add(plainText(h));
            }
        }
    }
    return sector;
}

void registerRingTools(ToolRegistry& registry) {
    // The names are the tool keys the dispatcher looks up; each handler returns Continue whatever
    // happened.
    registry.add(QStringLiteral("ConcentricRings"), concentricRings);
    registry.add(QStringLiteral("RingsDef"), ringsDef);
    registry.add(QStringLiteral("Bearing"), bearing);
    registry.add(QStringLiteral("AngSector"), angSector);
}

} // namespace fenmap

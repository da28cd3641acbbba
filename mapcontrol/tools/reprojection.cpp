// Mission objects following the map into a new coordinate system.
#include "tools/reprojection.h"

#include "tools/angles.h"
#include "tools/rings.h"

#include <geodesic.h>

#include <cmath>
#include <functional>
#include <vector>

namespace fenmap {

namespace {

// Conversions of one change: every new shape is made first and kept with the assignment that
// puts it in place, so that nothing is assigned unless every shape could be made.
class Conversion {
public:
    // Only references are held, so both systems must outlive the Conversion;
    // followMapCoordinateSystem keeps them alive in its own locals.
    Conversion(const CoordSys& from, const CoordSys& to) : mFrom(from), mTo(to) {}

    bool failed() const { return !mFailure.isEmpty(); }
    const QString& failure() const { return mFailure; }
    // The assignments run in the order they were recorded; the caller commits only when no
    // conversion of either group failed.
    void commit() {
        for (const auto& assign : mAssignments)
            assign();
    }

    // A missing or empty polygon is neither converted nor a failure. Grid lines are converted even
    // when the polygon is missing, indexed from 1 to GetGridCount.
    void areas(const AreaCollectionPtr& areas, const QString& kind) {
        for (const AreaPtr& area : *areas) {
            const QString what = QStringLiteral("%1 \"%2\"").arg(kind, area->Areaname());
            if (const PolygonPtr polygon = area->AreaPolygon(); polygon && !polygon->isEmpty()) {
                if (PolygonPtr converted = mTo.convertPolygon(*polygon, mFrom))
                    mAssignments.push_back([area, converted] { area->setAreaPolygon(converted); });
                else
                    fail(what);
            }
            // Grid lines are held by the area alone; they are changed where they are.
            for (qint16 i = 1; i <= area->GetGridCount(); ++i)
                line(area->GetGridLine(i), what + QStringLiteral(" (grid)"));
        }
    }

    // The route's line and its buffer are converted independently, and a failure of either one is
    // reported with its own name.
    void route(const TrailPtr& route, const QString& kind) {
        const QString what = QStringLiteral("%1 \"%2\"").arg(kind, route->TrailName());
        if (const LinePtr l = route->AreaLine(); l && !l->isEmpty()) {
            if (LinePtr converted = mTo.convertLine(*l, mFrom))
                mAssignments.push_back([route, converted] { route->setAreaLine(converted); });
            else
                fail(what);
        }
        if (const PolygonPtr buffer = route->BufferPoly(); buffer && !buffer->isEmpty()) {
            if (PolygonPtr converted = mTo.convertPolygon(*buffer, mFrom))
                mAssignments.push_back([route, converted] { route->setBufferPoly(converted); });
            else
                fail(what + QStringLiteral(" (buffer)"));
        }
    }

    void routes(const TrailCollectionPtr& routes, const QString& kind) {
        for (const TrailPtr& route : *routes)
            this->route(route, kind);
    }

    // A point without MapPnt is skipped. On commit the pointer is replaced, so anything still
    // holding the old point keeps the old coordinates.
    void points(const PntIntCollectionPtr& points, const QString& kind) {
        for (const PntIntPtr& p : *points) {
            if (!p->MapPnt)
                continue;
            if (PointPtr converted = mTo.convertPoint(*p->MapPnt, mFrom))
                mAssignments.push_back([p, converted] { p->MapPnt = converted; });
            else
                fail(QStringLiteral("%1 \"%2\"").arg(kind, p->PntName));
        }
    }

    // A bearing is kept or failed as a whole: both points must convert. Its angle is recomputed at
    // commit from the converted points, so it is measured in the new system.
    void bearings(const BearingCollectionPtr& bearings) {
        for (const BearingPtr& b : *bearings) {
            PointPtr p1 = mTo.convertPoint(*b->BearingPoint1(), mFrom);
            PointPtr p2 = mTo.convertPoint(*b->BearingPoint2(), mFrom);
            if (!p1 || !p2) {
                fail(QStringLiteral("a bearing"));
                continue;
            }
            mAssignments.push_back([b, p1, p2] {
                b->setBearingPoint1(p1);
                b->setBearingPoint2(p2);
                b->setBearingAngle(static_cast<float>(GetBearing(*p1, *p2)));
            });
        }
    }

    // Converting the ellipse vertex by vertex would distort it, so the ring is rebuilt instead.
    // Example: in UTM, a ring whose north bound lies 2000 above its centre measures about 2000 m
    // and is redrawn as a 2 km ground circle about the moved centre. A NaN radius makes
    // groundCircle return null and counts as a failure.
    void rings(const ConRingCollectionPtr& rings, const QString& kind) {
        for (const ConRingPtr& ring : *rings) {
            const EllipsePtr e = ring->ConRing();
            if (!e || e->isEmpty())
                continue;
            const double radiusM = ringGroundRadiusM(*e, mFrom);
            const PointPtr centre = mTo.convertPoint(e->center(), mFrom);
            // groundCircle takes kilometres, hence the division by 1000.
            EllipsePtr circle = centre ? groundCircle(*centre, radiusM / 1000, &mTo) : nullptr;
            if (circle)
                mAssignments.push_back([ring, circle] { ring->setConRing(circle); });
            else
                fail(kind);
        }
    }

    // Every ray of a sector, the centre line included, is changed in place through line().
    void sectors(const SecACollectionPtr& sectors) {
        for (const SecAPtr& sector : *sectors)
            for (const LinePtr& ray : *sector->SectorLines)
                line(ray, QStringLiteral("a sector"));
    }

private:
    // A line held in a collection of lines, changed in place.
    void line(const LinePtr& l, const QString& what) {
        // The line object held by the collection is overwritten, not replaced, so every holder of
        // this LinePtr sees the new vertices on commit.
        if (!l || l->isEmpty())
            return;
        if (LinePtr converted = mTo.convertLine(*l, mFrom))
            mAssignments.push_back([l, converted] { *l = *converted; });
        else
            fail(what);
    }
    // Only the first failure is kept, so the message names the earliest object in conversion
    // order.
    void fail(const QString& what) {
        if (mFailure.isEmpty())
            mFailure = what;
    }

    const CoordSys& mFrom;
    const CoordSys& mTo;
    // Deferred setters, each capturing the object and its already-made shape.
    std::vector<std::function<void()>> mAssignments;
    QString mFailure;
};

// The system a group is converted from; null when it needs no conversion or has none.
CoordSysPtr sourceOf(const CoordSysPtr& held, const CoordSysPtr& before, const CoordSys& to) {
    // A recorded system takes precedence over `before`. The result is null when neither exists or
    // when the source equals `to`.
    const CoordSysPtr from = held ? held : before;
    return from && !from->isSame(to) ? from : nullptr;
}

} // namespace

// NaN also comes back when the system has no geographic counterpart or a non-positive semi-major
// axis.
double ringGroundRadiusM(const Ellipse& ring, const CoordSys& coordSys) {
    if (ring.isEmpty())
        return std::nan("");
    const CoordSysPtr geographic = coordSys.geographicSystem();
    if (!geographic || !(geographic->semiMajorAxisM() > 0))
        return std::nan("");
    const Point centre = ring.center();
    const PointPtr c = geographic->convertPoint(centre, coordSys);
    const PointPtr n = geographic->convertPoint(Point(centre.x(), ring.top()), coordSys);
    if (!c || !n)
        return std::nan("");
    geod_geodesic g;
    const double invF = geographic->inverseFlattening();
    // A non-positive inverse flattening is treated as a sphere, with flattening 0.
    geod_init(&g, geographic->semiMajorAxisM(), invF > 0 ? 1 / invF : 0);
    double s12 = std::nan("");
    // geod_inverse takes latitude before longitude, hence y before x; s12 stays NaN unless it is
    // written.
    geod_inverse(&g, c->y(), c->x(), n->y(), n->x(), &s12, nullptr, nullptr);
    return s12;
}

bool followMapCoordinateSystem(ModuleState& state, const CoordSysPtr& before, const CoordSysPtr& to,
                               QString* failure) {
    if (!to)
        return true;
    const CoordSysPtr missionFrom = sourceOf(state.MissionObjectsCoordSys, before, *to);
    const CoordSysPtr memoryFrom = sourceOf(state.MemoryObjectsCoordSys, before, *to);

    // There are at most two conversions, one per group, so no reallocation happens while `c` is in
    // use.
    std::vector<Conversion> conversions;
    conversions.reserve(2);
    // The collection order here decides which object a failure names first: default areas come
    // first, text labels last.
    if (missionFrom) {
        Conversion& c = conversions.emplace_back(*missionFrom, *to);
        c.areas(state.colDefaultAreas, QStringLiteral("the default area"));
        c.routes(state.colDefaultRoutes, QStringLiteral("the default route"));
        c.areas(state.colMissionAreas, QStringLiteral("the mission area"));
        c.areas(state.colDrawnPolygons, QStringLiteral("the polygon"));
        c.routes(state.colMissionRoutes, QStringLiteral("the mission route"));
        c.routes(state.colDrawnLines, QStringLiteral("the line"));
        c.points(state.colPointsOfInterest, QStringLiteral("the point of interest"));
        c.points(state.colTextLabels, QStringLiteral("the label"));
    }
    if (memoryFrom) {
        Conversion& c = conversions.emplace_back(*memoryFrom, *to);
        c.bearings(state.colBearings);
        c.rings(state.colDistanceRings, QStringLiteral("a distance ring"));
        c.rings(state.colProbabilityRings, QStringLiteral("a probability ring"));
        c.sectors(state.colSectors);
    }
    // A failure in either group stops both. The mission group is checked first, so its failure is
    // reported even when the memory group also failed.
    for (const Conversion& c : conversions) {
        if (c.failed()) {
            if (failure)
                *failure = c.failure();
            // The objects stay where they are; a group that had no system recorded keeps the
            // one it was found in, so that a later change still converts it from there.
            if (!state.MissionObjectsCoordSys)
                state.MissionObjectsCoordSys = missionFrom;
            if (!state.MemoryObjectsCoordSys)
                state.MemoryObjectsCoordSys = memoryFrom;
            return false;
        }
    }
    // Commit only runs once every shape of both groups has been made.
    for (Conversion& c : conversions)
        c.commit();
    // Both groups are recorded as `to`, including a group that needed no conversion.
    state.MissionObjectsCoordSys = to;
    state.MemoryObjectsCoordSys = to;
    return true;
}

} // namespace fenmap

// Mission objects following the map through two changes of its coordinate system: every
// collection kind ends where PROJ puts its original positions (PROJ's C API called directly,
// from the first system into the last), rings keep their ground radius (measured with
// GeographicLib), bearings their angle computed from the converted points; all or none when one
// shape cannot be converted; a group already in the new system is left alone.
#include "tools/reprojection.h"

#include "tools/angles.h"
#include "tools/rings.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace fenmap;

namespace {

// PROJ's conversion between two EPSG systems, x east and y north (degrees as lon, lat).
class ProjReference {
public:
    ProjReference(int from, int to) {
        mCtx = proj_context_create();
        PJ* raw = proj_create_crs_to_crs(mCtx, QStringLiteral("EPSG:%1").arg(from).toUtf8(),
                                         QStringLiteral("EPSG:%1").arg(to).toUtf8(), nullptr);
        mPj = raw ? proj_normalize_for_visualization(mCtx, raw) : nullptr;
        proj_destroy(raw);
    }
    ~ProjReference() {
        proj_destroy(mPj);
        proj_context_destroy(mCtx);
    }
    bool valid() const { return mPj != nullptr; }
    Point operator()(const Point& p) const {
        const PJ_COORD r = proj_trans(mPj, PJ_FWD, proj_coord(p.x(), p.y(), 0, 0));
        return {r.xy.x, r.xy.y};
    }

private:
    PJ_CONTEXT* mCtx = nullptr;
    PJ* mPj = nullptr;
};

struct Chain {
    const char* name;
    int first, second, last; // EPSG codes: held first, then two changes of the map
    double x0, y0;           // a place in the first system
    double unit;             // one kilometre in the first system's units, roughly
};

// The planner's example (WGS 84 / UTM 10N, then the paper map's NAD27 / UTM 10N, then WGS 84
// geographic); a geographic start through UTM into NAD83 / UTM 10N; NAD27 geographic to a
// neighbouring zone and back to UTM 10N on WGS 84.
const Chain kChains[] = {
    {"Wgs84Utm_Nad27Utm_Wgs84Geographic", 32610, 26710, 4326, 560000, 5016000, 1000},
    {"Wgs84Geographic_Wgs84Utm_Nad83Utm", 4326, 32610, 26910, -122.2, 45.3, 0.0127},
    {"Nad27Geographic_Utm11_Utm10", 4267, 26711, 32610, -120.4, 38.9, 0.0116},
};

// Every vertex a collection holds, in order, with where it came from.
using Visit = std::function<void(const QString& what, const Point& p)>;

void forEachVertex(const Line& l, const QString& what, const Visit& visit) {
    for (const Points& part : l.parts())
        for (const Point& p : part)
            visit(what, p);
}
void forEachVertex(const Polygon& poly, const QString& what, const Visit& visit) {
    for (int i = 0; i < poly.partCount(); ++i)
        for (const Point& p : poly.part(i))
            visit(what, p);
}

void forEachPosition(ModuleState& s, const Visit& visit) {
    auto areas = [&](const AreaCollectionPtr& c, const QString& kind) {
        for (const AreaPtr& a : *c) {
            forEachVertex(*a->AreaPolygon(), kind, visit);
            for (qint16 i = 1; i <= a->GetGridCount(); ++i)
                forEachVertex(*a->GetGridLine(i), kind + " grid", visit);
        }
    };
    auto routes = [&](const TrailCollectionPtr& c, const QString& kind) {
        for (const TrailPtr& t : *c) {
            forEachVertex(*t->AreaLine(), kind, visit);
            if (!t->BufferPoly()->isEmpty())
                forEachVertex(*t->BufferPoly(), kind + " buffer", visit);
        }
    };
    areas(s.colDefaultAreas, "default area");
    routes(s.colDefaultRoutes, "default route");
    areas(s.colMissionAreas, "mission area");
    areas(s.colDrawnPolygons, "drawn polygon");
    routes(s.colMissionRoutes, "mission route");
    routes(s.colDrawnLines, "drawn line");
    for (const PntIntPtr& p : *s.colPointsOfInterest)
        visit("point of interest", *p->MapPnt);
    for (const PntIntPtr& p : *s.colTextLabels)
        visit("text label", *p->MapPnt);
    for (const BearingPtr& b : *s.colBearings) {
        visit("bearing", *b->BearingPoint1());
        visit("bearing", *b->BearingPoint2());
    }
    for (const ConRingPtr& r : *s.colDistanceRings)
        visit("distance ring centre", r->ConRing()->center());
    for (const ConRingPtr& r : *s.colProbabilityRings)
        visit("probability ring centre", r->ConRing()->center());
    for (const SecAPtr& sector : *s.colSectors)
        for (const LinePtr& ray : *sector->SectorLines)
            forEachVertex(*ray, "sector", visit);
}

PolygonPtr square(double x, double y, double side) {
    return std::make_shared<Polygon>(
        std::vector<Points>{Points{{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}}});
}
LinePtr segment(double x1, double y1, double x2, double y2) {
    return std::make_shared<Line>(std::vector<Points>{Points{{x1, y1}, {x2, y2}}});
}

// One object of every kind about (x0, y0), `k` first-system units to the kilometre.
void fillEveryKind(ModuleState& s, double x0, double y0, double k) {
    auto area = [&](const AreaCollectionPtr& c, double dx, double dy, bool grid) {
        auto a = std::make_shared<clsArea>();
        a->setAreaname("A");
        a->setAreaPolygon(square(x0 + dx * k, y0 + dy * k, 2 * k));
        if (grid) {
            a->AddGridLine(
                segment(x0 + dx * k, y0 + (dy + 1) * k, x0 + (dx + 2) * k, y0 + (dy + 1) * k));
            a->AddGridLine(
                segment(x0 + (dx + 1) * k, y0 + dy * k, x0 + (dx + 1) * k, y0 + (dy + 2) * k));
        }
        c->add(a);
    };
    auto route = [&](const TrailCollectionPtr& c, double dy, bool buffer) {
        auto t = std::make_shared<clsTrail>();
        t->setTrailName("R");
        t->setAreaLine(std::make_shared<Line>(std::vector<Points>{Points{
            {x0, y0 + dy * k}, {x0 + 3 * k, y0 + (dy + 1) * k}, {x0 + 5 * k, y0 + dy * k}}}));
        if (buffer)
            t->setBufferPoly(square(x0 - 0.1 * k, y0 + (dy - 0.1) * k, 5.2 * k));
        c->add(t);
    };
    area(s.colDefaultAreas, -6, -6, false);
    route(s.colDefaultRoutes, -3, false);
    area(s.colMissionAreas, 0, 0, true);
    area(s.colDrawnPolygons, 4, 4, false);
    route(s.colMissionRoutes, 2, true);
    route(s.colDrawnLines, 6, false);
    auto point = [&](const PntIntCollectionPtr& c, double dx, double dy) {
        auto p = std::make_shared<clsPntInt>();
        p->PntName = "P";
        p->MapPnt = std::make_shared<Point>(x0 + dx * k, y0 + dy * k);
        c->add(p);
    };
    point(s.colPointsOfInterest, 1, 7);
    point(s.colTextLabels, -2, 5);
    s.colBearings->add(makeBearing(std::make_shared<Point>(x0, y0),
                                   std::make_shared<Point>(x0 + 3 * k, y0 + 4 * k), 255));
    auto ring = [&](const ConRingCollectionPtr& c, double radiusKm) {
        auto r = std::make_shared<clsConRing>();
        r->setConRing(std::make_shared<Ellipse>(Ellipse::circle(Point(x0, y0), radiusKm * k)));
        c->add(r);
    };
    ring(s.colDistanceRings, 2.5);
    ring(s.colProbabilityRings, 6);
    auto sector = std::make_shared<clsSecA>();
    sector->SectorLines->add(segment(x0, y0, x0 + 4 * k, y0 + 1 * k));
    sector->SectorLines->add(segment(x0, y0, x0 + 3 * k, y0 + 3 * k));
    sector->SectorAngles->add("0");
    sector->SectorAngles->add(" 22.5");
    s.colSectors->add(sector);
}

// Ground distance from a ring's centre to its north and east bounds, in metres, measured with
// GeographicLib on the system's ellipsoid after PROJ took the points to geographic degrees.
std::pair<double, double> groundRadii(const Ellipse& e, int code) {
    const CoordSysPtr cs = CoordSys::fromCode(code);
    const CoordSysPtr geo = cs->geographicSystem();
    const ProjReference toGeo(code, geo->typeCode());
    const GeographicLib::Geodesic g(geo->semiMajorAxisM(), 1 / geo->inverseFlattening());
    const Point c = toGeo(e.center());
    const Point n = toGeo(Point(e.center().x(), e.top()));
    const Point east = toGeo(Point(e.right(), e.center().y()));
    double sn = 0;
    double se = 0;
    g.Inverse(c.y(), c.x(), n.y(), n.x(), sn);
    g.Inverse(c.y(), c.x(), east.y(), east.x(), se);
    return {sn, se};
}

class FollowTheMap : public ::testing::TestWithParam<Chain> {};

TEST_P(FollowTheMap, EveryKindEndsWherePROJPutsItAfterTwoChanges) {
    const Chain& c = GetParam();
    const CoordSysPtr first = CoordSys::fromCode(c.first);
    const CoordSysPtr second = CoordSys::fromCode(c.second);
    const CoordSysPtr last = CoordSys::fromCode(c.last);
    ASSERT_TRUE(first && second && last);
    const ProjReference reference(c.first, c.last);
    ASSERT_TRUE(reference.valid());

    ModuleState s;
    fillEveryKind(s, c.x0, c.y0, c.unit);
    s.MissionObjectsCoordSys = first;
    std::vector<std::pair<QString, Point>> expected;
    forEachPosition(
        s, [&](const QString& what, const Point& p) { expected.emplace_back(what, reference(p)); });
    std::vector<double> radiiBefore;
    for (const auto& col : {s.colDistanceRings, s.colProbabilityRings})
        for (const ConRingPtr& r : *col)
            radiiBefore.push_back(groundRadii(*r->ConRing(), c.first).first);
    const AreaPtr area = s.colMissionAreas->item(1);

    // The memory-only group has no system of its own yet: it is in the map's, `first`.
    ASSERT_TRUE(followMapCoordinateSystem(s, first, second));
    ASSERT_TRUE(followMapCoordinateSystem(s, second, last));
    EXPECT_TRUE(s.MissionObjectsCoordSys->isSame(*last));
    EXPECT_TRUE(s.MemoryObjectsCoordSys->isSame(*last));
    EXPECT_EQ(s.colMissionAreas->item(1), area); // the same objects, converted

    // 2 cm, in metres or as degrees (1.8e-7 degrees of latitude): both changes pass through
    // geographic coordinates of the same datum shift, so PROJ's one step and our two agree to
    // millimetres.
    const double tolerance = last->isProjected() ? 0.02 : 1.8e-7;
    std::size_t i = 0;
    forEachPosition(s, [&](const QString& what, const Point& p) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(what, expected[i].first);
        EXPECT_NEAR(p.x(), expected[i].second.x(), tolerance) << what.toStdString();
        EXPECT_NEAR(p.y(), expected[i].second.y(), tolerance) << what.toStdString();
        ++i;
    });
    EXPECT_EQ(i, expected.size());

    // Rings stay circles of the same size on the ground: 0.05 %, the map scale's change across
    // the largest ring (6 km) in UTM.
    std::size_t k = 0;
    for (const auto& col : {s.colDistanceRings, s.colProbabilityRings})
        for (const ConRingPtr& r : *col) {
            const auto [north, east] = groundRadii(*r->ConRing(), c.last);
            EXPECT_NEAR(north, radiiBefore[k], radiiBefore[k] * 5e-4);
            EXPECT_NEAR(east, radiiBefore[k], radiiBefore[k] * 5e-4);
            ++k;
        }
    // A bearing reads the angle of its converted points.
    const BearingPtr b = s.colBearings->item(1);
    EXPECT_FLOAT_EQ(b->BearingAngle(),
                    static_cast<float>(GetBearing(*b->BearingPoint1(), *b->BearingPoint2())));
    EXPECT_EQ(s.colSectors->item(1)->SectorAngles->item(2), " 22.5");
}

INSTANTIATE_TEST_SUITE_P(Chains, FollowTheMap, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowTheMapAllOrNone, OneShapeThatCannotBeConvertedLeavesEverything) {
    ModuleState s;
    const CoordSysPtr geographic = CoordSys::fromCode(4326);
    const CoordSysPtr utm = CoordSys::fromCode(32610);
    fillEveryKind(s, -122.2, 45.3, 0.0127);
    // Past the pole: no projection takes it.
    auto lost = std::make_shared<clsPntInt>();
    lost->PntName = "Past the pole";
    lost->MapPnt = std::make_shared<Point>(-122.2, 91);
    s.colPointsOfInterest->add(lost);
    s.MissionObjectsCoordSys = geographic;
    s.MemoryObjectsCoordSys = geographic;
    const PolygonPtr polygon = s.colMissionAreas->item(1)->AreaPolygon();
    const Point gridStart = s.colMissionAreas->item(1)->GetGridLine(1)->part(0).item(0);
    const EllipsePtr ring = s.colDistanceRings->item(1)->ConRing();
    const Point sectorEnd = s.colSectors->item(1)->SectorLines->item(1)->part(0).item(1);

    QString failure;
    EXPECT_FALSE(followMapCoordinateSystem(s, geographic, utm, &failure));
    EXPECT_EQ(failure, "the point of interest \"Past the pole\"");
    EXPECT_EQ(s.colMissionAreas->item(1)->AreaPolygon(), polygon);
    EXPECT_EQ(s.colMissionAreas->item(1)->GetGridLine(1)->part(0).item(0).x(), gridStart.x());
    EXPECT_EQ(s.colDistanceRings->item(1)->ConRing(), ring);
    EXPECT_EQ(s.colSectors->item(1)->SectorLines->item(1)->part(0).item(1).y(), sectorEnd.y());
    EXPECT_TRUE(s.MissionObjectsCoordSys->isSame(*geographic));
    EXPECT_TRUE(s.MemoryObjectsCoordSys->isSame(*geographic));

    // A group that had no system recorded keeps the one it was found in.
    s.MemoryObjectsCoordSys.reset();
    EXPECT_FALSE(followMapCoordinateSystem(s, geographic, utm));
    ASSERT_TRUE(s.MemoryObjectsCoordSys);
    EXPECT_TRUE(s.MemoryObjectsCoordSys->isSame(*geographic));
}

// The first choice of a system loads the mission straight into it, while a ring drawn before
// is still in the system the first layer gave the map: each group from its own system.
TEST(FollowTheMapGroups, ALoadedGroupStaysAndTheOtherIsConverted) {
    ModuleState s;
    const CoordSysPtr storage = CoordSys::fromCode(4008);
    const CoordSysPtr utm = CoordSys::fromCode(32610);
    fillEveryKind(s, -122.2, 45.3, 0.0127);
    s.MissionObjectsCoordSys = utm; // as if the load had just put them there
    const PolygonPtr polygon = s.colMissionAreas->item(1)->AreaPolygon();
    const Point centre = s.colDistanceRings->item(1)->ConRing()->center();

    ASSERT_TRUE(followMapCoordinateSystem(s, storage, utm));
    EXPECT_EQ(s.colMissionAreas->item(1)->AreaPolygon(), polygon);
    const Point moved = s.colDistanceRings->item(1)->ConRing()->center();
    const ProjReference reference(4008, 32610);
    EXPECT_NEAR(moved.x(), reference(centre).x(), 0.02);
    EXPECT_NEAR(moved.y(), reference(centre).y(), 0.02);
    EXPECT_TRUE(s.MemoryObjectsCoordSys->isSame(*utm));
}

TEST(RingGroundRadius, IsTheGeodesicToTheNorthBound) {
    const CoordSysPtr utm = CoordSys::fromCode(32610);
    const Ellipse ring = Ellipse::circle(Point(560000, 5016000), 1500);
    const auto [north, east] = groundRadii(ring, 32610);
    EXPECT_NEAR(ringGroundRadiusM(ring, *utm), north, 1e-6);
    // UTM's scale 60 km off the meridian, 0.99964: 1,500 map metres are 1,500.53 m on the ground.
    EXPECT_NEAR(north, 1500.53, 0.05);
    EXPECT_TRUE(std::isnan(ringGroundRadiusM(Ellipse(), *utm)));
}

} // namespace

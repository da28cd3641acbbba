// Probability rings and sectors: ring radii measured back with GeographicLib's geodesics
// (independent of the PROJ geodesic the rings are built with) in a UTM map, a geographic map
// and a map in US survey feet; sector line counts and label texts for the profile examples.
#include "tools/rings.h"

#include "tools/angles.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace fenmap;

namespace {

struct RadiusCase {
    const char* what;
    int mapCode; // 0: no coordinate system (metres)
    double lon, lat;
    double radiusKm;
};

// Centres: near the central meridian of UTM 10N, near its edge, at high latitude; the
// California zone 3 state plane in US feet; WGS 84 geographic at mid and high latitude.
const RadiusCase kRadiusCases[] = {
    {"UTM 10N near its meridian", 32610, -122.9, 37.7, 1.5},
    {"UTM 10N near its edge", 32610, -125.6, 48.2, 6},
    {"UTM 33N at 70 N", 32633, 16.0, 70.0, 3},
    {"State plane feet", 2227, -122.0, 37.5, 2},
    {"geographic at 37 N", 4326, -122.0, 37.0, 2},
    {"geographic at 65 S", 4326, 150.0, -65.0, 4},
};

class RingRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(RingRadius, ReachesTheDistanceOnTheGround) {
    const RadiusCase& c = GetParam();
    CoordSysPtr map = CoordSys::fromCode(c.mapCode);
    ASSERT_TRUE(map);
    CoordSysPtr geo = map->geographicSystem();
    PointPtr center = map->convertPoint(Point(c.lon, c.lat), *geo);
    ASSERT_TRUE(center);
    EllipsePtr ring = groundCircle(*center, c.radiusKm, map.get());
    ASSERT_TRUE(ring);
    EXPECT_NEAR(ring->center().x(), center->x(), 1e-6 * std::abs(center->x()) + 1e-9);
    EXPECT_NEAR(ring->center().y(), center->y(), 1e-6 * std::abs(center->y()) + 1e-9);
    const GeographicLib::Geodesic geodesic(geo->semiMajorAxisM(), 1 / geo->inverseFlattening());
    const Point edges[] = {{ring->center().x(), ring->top()},
                           {ring->center().x(), ring->bottom()},
                           {ring->right(), ring->center().y()},
                           {ring->left(), ring->center().y()}};
    for (const Point& edge : edges) {
        PointPtr ll = geo->convertPoint(edge, *map);
        ASSERT_TRUE(ll);
        double s12 = 0;
        geodesic.Inverse(c.lat, c.lon, ll->y(), ll->x(), s12);
        // The ring is an ellipse about the centre, while the map scale changes across it:
        // in UTM by x / R^2 per metre, 3e-5 across a 6 km ring 190 km off the meridian,
        // so the far edges may miss by up to that part of the radius. An ellipse in degrees
        // departs from the geodesic circle by less.
        EXPECT_NEAR(s12, c.radiusKm * 1000, 3e-5 * c.radiusKm * 1000) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, RingRadius, ::testing::ValuesIn(kRadiusCases));

TEST(ProbabilityRings, ProfileDistancesAreRadiiInMetresWithoutACoordinateSystem) {
    SubjectProfile profile;
    profile.npoa25 = 1.5;
    profile.npoa50 = 0; // empty: no ring
    profile.npoa75 = 3;
    const auto rings = makeProbabilityRings(profile, Point(1000, 2000), nullptr);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0]->AreaColor(), kRingColor25);
    EXPECT_EQ(rings[1]->AreaColor(), kRingColor75);
    const Ellipse& first = *rings[0]->ConRing();
    EXPECT_DOUBLE_EQ(first.left(), -500);
    EXPECT_DOUBLE_EQ(first.right(), 2500);
    EXPECT_DOUBLE_EQ(first.top(), 3500);
    EXPECT_DOUBLE_EQ(first.bottom(), 500);
    EXPECT_DOUBLE_EQ(rings[1]->ConRing()->width(), 6000);
}

TEST(ProbabilityRings, NegativeOrNaNDistancesGiveNoRing) {
    SubjectProfile profile;
    profile.npoa25 = -1;
    profile.npoa50 = std::nan("");
    profile.npoa75 = 0.5;
    const auto rings = makeProbabilityRings(profile, Point(0, 0), nullptr);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->AreaColor(), kRingColor75);
}

TEST(ProbabilityRings, CentreOutsideTheProjectionGivesNoRing) {
    CoordSysPtr utm = CoordSys::fromCode(32610);
    ASSERT_TRUE(utm);
    SubjectProfile profile;
    profile.npoa25 = 1;
    EXPECT_TRUE(makeProbabilityRings(profile, Point(1e12, 1e12), utm.get()).empty());
}

std::shared_ptr<Line> line(std::initializer_list<Point> points) {
    auto l = std::make_shared<Line>();
    l->addPart(Points(points));
    return l;
}

double rayAngleDeg(const Line& ray) {
    return GetLineAngle(ray.part(0).item(0), ray.part(0).item(1)) * 180 / std::numbers::pi;
}

TEST(Sector, WidthsGiveTwoRaysEachAndHalfWidthTexts) {
    SubjectProfile profile; // widths 90, 0, 45, 20
    profile.navgsecahi = 90;
    profile.navgseca75 = 0;
    profile.navgseca50 = 45;
    profile.navgseca25 = 20;
    // A line to the north-west: direction 135 degrees, length 5 * sqrt(2).
    LinePtr tracked = line({{100, 100}, {95, 105}});
    SecAPtr sector = makeSector(tracked, profile, 255);
    ASSERT_TRUE(sector);
    EXPECT_EQ(sector->SecColor, 255);
    ASSERT_EQ(sector->SectorLines->count(), 7);
    const QStringList expectedTexts = {QStringLiteral("0"),     QStringLiteral(" 45"),
                                       QStringLiteral(" 45"),   QStringLiteral(" 22.5"),
                                       QStringLiteral(" 22.5"), QStringLiteral(" 10"),
                                       QStringLiteral(" 10")};
    QStringList texts;
    for (const QString& t : *sector->SectorAngles)
        texts << t;
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_EQ(sector->SectorLines->item(1), tracked) << "the tracked line itself comes first";
    EXPECT_EQ(sector->SectorLines->item(1).get(), tracked.get());
    // Rays at 135 +- 45, 135 +- 22.5, 135 +- 10, symmetric about the line, all as long.
    const double expectedAngles[] = {180, 90, 157.5, 112.5, 145, 125};
    for (int k = 2; k <= 7; ++k) {
        const Line& ray = *sector->SectorLines->item(k);
        EXPECT_NEAR(rayAngleDeg(ray), expectedAngles[k - 2], 1e-4) << k;
        EXPECT_NEAR(ray.length(), 5 * std::sqrt(2.0), 1e-5) << k;
        EXPECT_EQ(ray.part(0).item(0).x(), 100);
        EXPECT_EQ(ray.part(0).item(0).y(), 100);
    }
}

TEST(Sector, EastwardLineWithWidthCrossingZero) {
    // A line to the east (0 degrees) and a width of 60: the rays at 30 and -30 (330).
    SubjectProfile profile;
    profile.navgsecahi = 60;
    SecAPtr sector = makeSector(line({{0, 0}, {10, 0}}), profile, 0);
    ASSERT_TRUE(sector);
    ASSERT_EQ(sector->SectorLines->count(), 3);
    EXPECT_NEAR(rayAngleDeg(*sector->SectorLines->item(2)), 30, 1e-4);
    EXPECT_NEAR(rayAngleDeg(*sector->SectorLines->item(3)), 330, 1e-4);
    EXPECT_EQ(sector->SectorAngles->item(2), QStringLiteral(" 30"));
}

TEST(Sector, NoSectorForALineWithoutTwoPoints) {
    SubjectProfile profile;
    profile.navgsecahi = 60;
    EXPECT_FALSE(makeSector(std::make_shared<Line>(), profile, 0));
    EXPECT_FALSE(makeSector(nullptr, profile, 0));
}

TEST(Bearing, NorthEastReads45) {
    BearingPtr b = makeBearing(std::make_shared<Point>(0, 0), std::make_shared<Point>(7, 7), 42);
    EXPECT_EQ(b->BearingAngle(), 45.0f);
    EXPECT_EQ(b->BearingColor(), 42);
}

} // namespace

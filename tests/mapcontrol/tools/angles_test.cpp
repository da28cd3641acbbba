// Tables of the angle routines: every quadrant, the axes and equal points, against values
// worked by hand (exact directions) and against atan2, which shares no code with the
// quadrant rules.
#include "tools/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace fenmap;
using std::numbers::pi;

namespace {

struct AngleCase {
    const char* what;
    double dx, dy;     // q - p
    double lineAngle;  // radians, counter-clockwise from +x
    double bearingDeg; // clockwise from north
};

// Exact directions: axes, diagonals and the 30/60 degree directions of a 1 : sqrt(3) triangle.
const AngleCase kAngleCases[] = {
    {"north-east", 1, 1, pi / 4, 45},
    {"north-west", -1, 1, 3 * pi / 4, 315},
    {"south-west", -1, -1, 5 * pi / 4, 225},
    {"south-east", 1, -1, 7 * pi / 4, 135},
    {"east", 5, 0, 0, 90},
    {"north", 0, 5, pi / 2, 0},
    {"west", -5, 0, pi, 270},
    {"south", 0, -5, 3 * pi / 2, 180},
    {"30 degrees above east", std::sqrt(3.0), 1, pi / 6, 60},
    {"60 degrees above west", -1, std::sqrt(3.0), 2 * pi / 3, 330},
    {"30 degrees below west", -std::sqrt(3.0), -1, 7 * pi / 6, 240},
    {"60 degrees below east", 1, -std::sqrt(3.0), 5 * pi / 3, 150},
    {"equal points", 0, 0, 0, 0},
};

class AngleTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleTable, LineAngleAndBearing) {
    const AngleCase& c = GetParam();
    const Point p(500000, 4000000);
    const Point q(p.x() + c.dx, p.y() + c.dy);
    // Offsets of at least 1 on coordinates of 4e6 carry about 1e-10 of rounding.
    const double tol = 1e-9;
    EXPECT_NEAR(GetLineAngle(p, q), c.lineAngle, tol) << c.what;
    EXPECT_NEAR(GetBearing(p, q), c.bearingDeg, tol * 180 / pi) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Directions, AngleTable, ::testing::ValuesIn(kAngleCases));

// A sweep round the circle against atan2: results stay in [0, 2 pi) and [0, 360).
TEST(Angles, SweepAgreesWithAtan2) {
    const Point p(-120.5, 37.25);
    for (int k = 0; k < 720; ++k) {
        const double t = k * pi / 360 + 0.001;
        const Point q(p.x() + 3 * std::cos(t), p.y() + 3 * std::sin(t));
        const double expected =
            std::fmod(std::atan2(q.y() - p.y(), q.x() - p.x()) + 2 * pi, 2 * pi);
        const double angle = GetLineAngle(p, q);
        EXPECT_NEAR(angle, expected, 1e-12) << k;
        EXPECT_TRUE(angle >= 0 && angle < 2 * pi);
        const double bearing = GetBearing(p, q);
        const double expectedBearing =
            std::fmod(std::atan2(q.x() - p.x(), q.y() - p.y()) * 180 / pi + 360, 360);
        EXPECT_NEAR(bearing, expectedBearing, 1e-9) << k;
        EXPECT_TRUE(bearing >= 0 && bearing < 360);
    }
}

TEST(Angles, BadInputGivesZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(GetLineAngle(Point(0, 0), Point(nan, 1)), 0);
    EXPECT_EQ(GetBearing(Point(0, 0), Point(1, nan)), 0);
    EXPECT_EQ(GetLineAngle(Point(inf, 0), Point(1, 1)), 0);
    EXPECT_EQ(GetBearing(Point(0, 0), Point(inf, inf)), 0);
}

struct RayCase {
    float angleDeg;
    double ex, ey; // end point for origin (10, 20), length 2
};

// Axis directions are exact; others from cos and sin of the angle worked by hand.
const RayCase kRayCases[] = {
    {0, 12, 20},
    {90, 10, 22},
    {180, 8, 20},
    {270, 10, 18},
    {360, 12, 20},                  // like 0
    {-90, 10, 18},                  // like 270
    {-30, 10 + std::sqrt(3.0), 19}, // like 330
    {45, 10 + std::sqrt(2.0), 20 + std::sqrt(2.0)},
    {150, 10 - std::sqrt(3.0), 21},
    {225, 10 - std::sqrt(2.0), 20 - std::sqrt(2.0)},
    {300, 11, 20 - std::sqrt(3.0)},
    {750, 10 + std::sqrt(3.0), 21}, // two turns and 30
};

class RayTable : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayTable, EndPoint) {
    const RayCase& c = GetParam();
    LinePtr ray = MakeSectorRay(Point(10, 20), 2, c.angleDeg);
    ASSERT_TRUE(ray);
    ASSERT_EQ(ray->partCount(), 1);
    ASSERT_EQ(ray->part(0).count(), 2);
    EXPECT_EQ(ray->part(0).item(0).x(), 10);
    EXPECT_EQ(ray->part(0).item(0).y(), 20);
    // The angle is single precision: 1e-7 relative of 750 degrees is 1.3e-6 rad.
    EXPECT_NEAR(ray->part(0).item(1).x(), c.ex, 4e-6) << c.angleDeg;
    EXPECT_NEAR(ray->part(0).item(1).y(), c.ey, 4e-6) << c.angleDeg;
}

INSTANTIATE_TEST_SUITE_P(Angles, RayTable, ::testing::ValuesIn(kRayCases));

TEST(SectorRay, NonFiniteInputGivesNoLine) {
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(MakeSectorRay(Point(0, 0), 1, nanF));
    EXPECT_FALSE(MakeSectorRay(Point(0, 0), nanF, 10));
    EXPECT_FALSE(MakeSectorRay(Point(std::numeric_limits<double>::infinity(), 0), 1, 10));
}

} // namespace

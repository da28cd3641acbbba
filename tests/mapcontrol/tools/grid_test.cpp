// The grid over an area, clipped by GEOS: on a convex and a concave area at guide angles 0,
// 30, 90 and 135 degrees (and the same guides drawn backwards) the lines run parallel to the
// guide, lie W / 7 apart across it, and leave no strip of the area wider than that without
// a line.
#include "tools/grid.h"

#include "tools/angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace fenmap;
using std::numbers::pi;

namespace {

PolygonPtr polygon(std::initializer_list<Point> ring) {
    auto p = std::make_shared<Polygon>();
    p->addPart(Points(ring));
    return p;
}

// Convex pentagon, extent -500 to 7000 wide (W = 7500).
PolygonPtr convexArea() {
    return polygon({{0, 0}, {7000, 1000}, {6000, 5000}, {2000, 6000}, {-500, 3000}});
}

// A "U": two arms rising from a base; lines crossing the arms meet the area twice.
PolygonPtr concaveArea() {
    return polygon({{0, 0},
                    {7000, 0},
                    {7000, 6000},
                    {5000, 6000},
                    {5000, 2500},
                    {2000, 2500},
                    {2000, 6000},
                    {0, 6000}});
}

struct GridCase {
    const char* area;
    double guideDeg;
    bool reversed; // guide drawn from its far end back
};

class GridTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridTable, ParallelSpacedAndCovering) {
    const GridCase& c = GetParam();
    clsArea area;
    area.setAreaPolygon(std::string(c.area) == "convex" ? convexArea() : concaveArea());
    const Polygon& shape = *area.AreaPolygon();
    const double t = c.guideDeg * pi / 180;
    Point a(300, 400);
    Point b(300 + 50 * std::cos(t), 400 + 50 * std::sin(t));
    if (c.reversed)
        std::swap(a, b);
    double angle = GetLineAngle(a, b);
    addGrid(area, angle);
    EXPECT_NEAR(angle, t, 1e-12) << "reduced into [0, pi)";

    const double ux = std::cos(t), uy = std::sin(t), nx = -uy, ny = ux;
    const double d = shape.extent().width() / 7;
    std::vector<double> offsets;
    for (int i = 1; i <= area.GetGridCount(); ++i) {
        const Line& line = *area.GetGridLine(static_cast<qint16>(i));
        ASSERT_GT(line.partCount(), 0);
        const double s = line.part(0).item(0).x() * nx + line.part(0).item(0).y() * ny;
        for (const Points& part : line.parts()) {
            for (const Point& p : part) // every vertex on the same line across the guide
                EXPECT_NEAR(p.x() * nx + p.y() * ny, s, 1e-6) << c.area << " " << c.guideDeg;
            const Point& p0 = part.item(0);
            const Point& p1 = part.item(part.count() - 1);
            const double len = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
            EXPECT_GT(len, 0);
            EXPECT_NEAR(std::abs((p1.x() - p0.x()) * ux + (p1.y() - p0.y()) * uy), len, 1e-6)
                << "parallel to the guide";
            // The piece lies inside the area (its middle is inside or on the boundary).
            EXPECT_TRUE(shape.contains(Point((p0.x() + p1.x()) / 2, (p0.y() + p1.y()) / 2)));
        }
        offsets.push_back(s);
    }
    ASSERT_GE(offsets.size(), 5u) << c.area << " " << c.guideDeg;
    std::sort(offsets.begin(), offsets.end());
    for (std::size_t i = 1; i < offsets.size(); ++i)
        EXPECT_NEAR(offsets[i] - offsets[i - 1], d, 1e-6) << "W / 7 apart";
    // The area's own span across the lines: no strip wider than d is left without a line.
    double lo = INFINITY, hi = -INFINITY;
    for (const Point& p : shape.part(0)) {
        lo = std::min(lo, p.x() * nx + p.y() * ny);
        hi = std::max(hi, p.x() * nx + p.y() * ny);
    }
    EXPECT_LE(offsets.front() - lo, d + 1e-6);
    EXPECT_LE(hi - offsets.back(), d + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, GridTable,
    ::testing::Values(GridCase{"convex", 0, false}, GridCase{"convex", 30, false},
                      GridCase{"convex", 90, false}, GridCase{"convex", 135, false},
                      GridCase{"concave", 0, false}, GridCase{"concave", 30, false},
                      GridCase{"concave", 90, false}, GridCase{"concave", 135, false},
                      GridCase{"convex", 30, true}, GridCase{"concave", 135, true},
                      GridCase{"concave", 90, true}));

TEST(Grid, SquareOf7000GetsSixHorizontalLines1000Apart) {
    clsArea area;
    area.setAreaPolygon(polygon({{0, 0}, {7000, 0}, {7000, 7000}, {0, 7000}}));
    double angle = 0;
    const GridResult made = addGrid(area, angle);
    EXPECT_EQ(made.stored, 6);
    ASSERT_EQ(area.GetGridCount(), 6);
    for (int i = 1; i <= 6; ++i) {
        const Line& line = *area.GetGridLine(static_cast<qint16>(i));
        ASSERT_EQ(line.partCount(), 1);
        EXPECT_NEAR(line.part(0).item(0).y(), 1000.0 * i, 1e-6);
        EXPECT_NEAR(line.length(), 7000, 1e-6);
    }
}

TEST(Grid, ConcaveAreaGivesOneGridLineOfTwoParts) {
    clsArea area;
    area.setAreaPolygon(concaveArea());
    double angle = 0; // horizontal, 1000 apart: y = 1000 to 5000
    addGrid(area, angle);
    ASSERT_EQ(area.GetGridCount(), 5);
    // y = 1000 and 2000 cross the base; 3000, 4000 and 5000 both arms.
    const int expectedParts[] = {1, 1, 2, 2, 2};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(area.GetGridLine(static_cast<qint16>(i))->partCount(), expectedParts[i - 1]) << i;
}

TEST(Grid, UsingItTwiceDoublesTheLines) {
    clsArea area;
    area.setAreaPolygon(convexArea());
    double angle = pi / 3;
    addGrid(area, angle);
    const int once = area.GetGridCount();
    addGrid(area, angle);
    EXPECT_EQ(area.GetGridCount(), 2 * once);
}

TEST(Grid, NoGridWithoutPolygonOrWidth) {
    clsArea empty;
    double angle = 1;
    EXPECT_EQ(addGrid(empty, angle).candidates, 0);
    clsArea sliver;
    sliver.setAreaPolygon(polygon({{5, 0}, {5, 10}, {5, 20}}));
    EXPECT_EQ(addGrid(sliver, angle).candidates, 0);
}

TEST(Grid, CandidatesAreCappedAt500) {
    // 100 wide, 10,000 tall, horizontal lines every 100/7: 700 would be needed.
    clsArea tall;
    tall.setAreaPolygon(polygon({{0, 0}, {100, 0}, {100, 10000}, {0, 10000}}));
    double angle = 0;
    const GridResult made = addGrid(tall, angle);
    EXPECT_EQ(made.candidates, kGridCandidates);
    EXPECT_EQ(made.stored, kGridCandidates);
}

TEST(MakeGridLine, ReducesTheCallersAngleAndRefusesBadInput) {
    double angle = pi + pi / 4;
    LinePtr line = MakeGridLine(Point(0, 0), 10, angle);
    EXPECT_NEAR(angle, pi / 4, 1e-15);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->part(0).item(1).x(), 10 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(line->part(0).item(1).y(), 10 / std::sqrt(2.0), 1e-12);
    double a2 = 0.5;
    EXPECT_FALSE(MakeGridLine(Point(0, 0), INFINITY, a2));
    EXPECT_FALSE(MakeGridLine(Point(NAN, 0), 1, a2));
}

} // namespace

// Shapes: measures, GEOS operations and ring handling on cases with exact answers.
#include "mapcomponent/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace fenmap {
namespace {

Points ring(std::initializer_list<Point> pts) {
    return Points(pts);
}

Points reversed(Points p) {
    std::reverse(p.points().begin(), p.points().end());
    return p;
}

// Area of a regular n-gon inscribed in a circle of radius r: n/2 r^2 sin(2 pi/n).
double inscribedArea(int n, double r) {
    return n / 2.0 * r * r * std::sin(2 * std::numbers::pi / n);
}

const Points kSquare100 = ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}}); // clockwise
const Points kSquare60 = ring({{20, 20}, {20, 80}, {80, 80}, {80, 20}});  // inside it
const Points kSquare20 = ring({{40, 40}, {40, 60}, {60, 60}, {60, 40}});  // inside that
const Points kFar = ring({{200, 0}, {200, 10}, {210, 10}, {210, 0}});     // disjoint

struct AreaCase {
    const char* name;
    std::vector<Points> rings;
    double area;
};

class PolygonArea : public ::testing::TestWithParam<AreaCase> {};

// Holes are found by nesting, whatever the orientation the source gave the rings.
TEST_P(PolygonArea, NestingDecidesHoles) {
    const AreaCase& c = GetParam();
    Polygon p(c.rings);
    EXPECT_DOUBLE_EQ(p.area(), c.area);
    // The GEOS form of the polygon agrees (buffer 0 rebuilds it through GEOS).
    EXPECT_NEAR(p.buffer(0)->area(), c.area, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, PolygonArea,
    ::testing::Values(
        AreaCase{"clockwise", {kSquare100}, 10000},
        AreaCase{"counterclockwise", {reversed(kSquare100)}, 10000},
        AreaCase{"hole_same_orientation", {kSquare100, kSquare60}, 6400},
        AreaCase{"hole_listed_first", {kSquare60, reversed(kSquare100)}, 6400},
        AreaCase{"island_in_hole", {kSquare100, kSquare60, kSquare20}, 6800},
        AreaCase{"two_parts", {kSquare100, kFar}, 10100},
        AreaCase{"closed_ring_repeats_first_point", {ring({{0, 0}, {0, 3}, {4, 0}, {0, 0}})}, 6},
        AreaCase{"degenerate_ring_ignored", {kSquare100, ring({{1, 1}, {2, 2}})}, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

// A U-shaped polygon (arms x 0..10 and 20..30, joined below y = 10) cut by lines.
struct CutCase {
    const char* name;
    Points line;
    int parts;
    double length;
};

class ConcaveCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ConcaveCut, GivesThePartsInside) {
    const Polygon u(
        {ring({{0, 0}, {0, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 30}, {30, 30}, {30, 0}})});
    const CutCase& c = GetParam();
    Line line({c.line});
    LinePtr inside = u.intersectLine(line);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->partCount(), c.parts);
    EXPECT_NEAR(inside->length(), c.length, 1e-9);
    for (const Points& part : inside->parts()) {
        for (const Point& p : part) {
            EXPECT_TRUE(u.contains(p)) << p.x() << " " << p.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConcaveCut,
    ::testing::Values(CutCase{"through_both_arms", ring({{-5, 20}, {35, 20}}), 2, 20},
                      CutCase{"through_the_base", ring({{-5, 5}, {35, 5}}), 1, 30},
                      // Bends at a polygon vertex: the pieces are merged back into one part.
                      CutCase{"bent_inside", ring({{5, -5}, {5, 5}, {15, 5}, {25, 5}, {25, 40}}), 1,
                              5 + 20 + 25},
                      CutCase{"in_and_out_three_times",
                              ring({{-5, 25}, {35, 25}, {35, 5}, {-5, 5}}), 3, 10 + 10 + 30},
                      CutCase{"outside", ring({{-5, 40}, {35, 40}}), 0, 0},
                      CutCase{"in_the_notch", ring({{12, 20}, {18, 25}}), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty answer tells why: a line that misses the area, or an outline GEOS cannot take (a
// vertex that is not a number stands for any input its overlay refuses).
TEST(IntersectLine, RefusalIsToldFromAMiss) {
    const Line across({ring({{-5, 5}, {35, 5}})});
    bool refused = true;
    const Polygon square({ring({{0, 0}, {30, 0}, {30, 30}, {0, 30}})});
    EXPECT_EQ(square.intersectLine(Line({ring({{-5, 40}, {35, 40}})}), &refused)->partCount(), 0);
    EXPECT_FALSE(refused);
    EXPECT_EQ(square.intersectLine(across, &refused)->partCount(), 1);
    EXPECT_FALSE(refused);
    const Polygon broken({ring({{0, 0}, {30, 0}, {NAN, 30}, {0, 30}})});
    EXPECT_EQ(broken.intersectLine(across, &refused)->partCount(), 0);
    EXPECT_TRUE(refused);
    const Polygon sliver({ring({{0, 0}, {30, 0}})}); // no area: nothing to clip, not refused
    EXPECT_EQ(sliver.intersectLine(across, &refused)->partCount(), 0);
    EXPECT_FALSE(refused);
}

TEST(ShapeMeasures, DistanceKnownCases) {
    const Polygon square({kSquare100});
    const Line diagonal({ring({{200, 0}, {300, 100}})});
    struct Case {
        const Shape& a;
        const Shape& b;
        double distance;
    };
    const Point p0(0, 0), p34(3, 4), inside(50, 50), right(103, 50), corner(103, 104);
    const Case cases[] = {
        {p0, p34, 5},
        {inside, square, 0},     // inside counts as touching
        {right, square, 3},      // to the nearest edge
        {corner, square, 5},     // to the nearest corner (3-4-5)
        {square, diagonal, 100}, // edge x = 100 to the line's start
        {Point(300, 0), diagonal, 100 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.a.distanceTo(c.b), c.distance, 1e-12);
        EXPECT_NEAR(c.b.distanceTo(c.a), c.distance, 1e-12);
    }
    EXPECT_TRUE(std::isnan(Polygon().distanceTo(p0)));
    EXPECT_TRUE(std::isnan(p0.distanceTo(Line())));
}

TEST(ShapeMeasures, LengthAndPerimeter) {
    const Line twoParts({ring({{0, 0}, {3, 4}}), ring({{10, 0}, {10, 6}, {18, 12}})});
    EXPECT_DOUBLE_EQ(twoParts.length(), 5 + 6 + 10);
    EXPECT_DOUBLE_EQ(Polygon({kSquare100, kSquare60}).perimeter(), 400 + 240);
}

// GEOS buffers with 8 segments per quarter circle: the round ends of a buffered segment make
// one inscribed 32-gon, so the areas are known exactly.
TEST(ShapeBuffer, AreasOfPointAndSegmentBuffers) {
    const double r = 250.0;
    EXPECT_NEAR(Point(500000, 4000000).buffer(r)->area(), inscribedArea(32, r), 1e-6);
    const Line segment({ring({{0, 0}, {1000, 0}})});
    EXPECT_NEAR(segment.buffer(r)->area(), 2 * r * 1000 + inscribedArea(32, r), 1e-6);
    // A right-angle bend: two strips overlapping in an r by r square at the inner corner, a
    // quarter of the 32-gon at the outer corner, and the two half 32-gons of the ends.
    const Line bend({ring({{0, 0}, {1000, 0}, {1000, 1000}})});
    EXPECT_NEAR(bend.buffer(r)->area(), 2 * (2 * r * 1000) - r * r + 1.25 * inscribedArea(32, r),
                1e-6);
    // Negative distance shrinks a polygon; shrinking past nothing leaves an empty polygon.
    EXPECT_NEAR(Polygon({kSquare100}).buffer(-10)->area(), 80.0 * 80.0, 1e-9);
    EXPECT_TRUE(Polygon({kSquare100}).buffer(-60)->isEmpty());
    EXPECT_TRUE(Line().buffer(10)->isEmpty());
    EXPECT_TRUE(segment.buffer(std::nan(""))->isEmpty());
}

TEST(ShapeBuffer, BufferRingsAreStoredClockwiseWithCounterClockwiseHoles) {
    // A square ring line buffered inwards and outwards gives a polygon with one hole.
    const Line squareLine({ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}})});
    PolygonPtr band = squareLine.buffer(5);
    ASSERT_EQ(band->partCount(), 2);
    auto signedArea = [](const Points& p) {
        double s = 0;
        for (int i = 0; i < p.count(); ++i) {
            const Point& a = p.item(i);
            const Point& b = p.item((i + 1) % p.count());
            s += a.x() * b.y() - b.x() * a.y();
        }
        return s / 2;
    };
    EXPECT_LT(signedArea(band->part(0)), 0); // outer clockwise
    EXPECT_GT(signedArea(band->part(1)), 0); // hole counter-clockwise
    // A closed line is buffered as a ring: the outside is the 100 square grown by strips of 5
    // with a quarter 32-gon at each corner; the hole is the sharp 90 square.
    EXPECT_NEAR(band->area(), 100.0 * 100 + 4 * 500 + inscribedArea(32, 5) - 90.0 * 90, 1e-6);
}

TEST(ShapeEllipse, BoundsCentreAndPolygon) {
    const Ellipse circle = Ellipse::circle(Point(1000, 2000), 300);
    EXPECT_DOUBLE_EQ(circle.left(), 700);
    EXPECT_DOUBLE_EQ(circle.top(), 2300);
    EXPECT_DOUBLE_EQ(circle.center().x(), 1000);
    EXPECT_DOUBLE_EQ(circle.center().y(), 2000);
    EXPECT_NEAR(circle.toPolygon(90)->area(), inscribedArea(90, 300), 1e-6);
    // Buffer 0 of an ellipse is its polygon, as the ring labels use it.
    EXPECT_NEAR(circle.buffer(0)->area(), circle.toPolygon()->area(), 1e-9);
    const Ellipse flat(0, 2, 8, 0); // semi-axes 4 and 1
    EXPECT_DOUBLE_EQ(flat.area(), 4 * std::numbers::pi);
    EXPECT_NEAR(flat.toPolygon(720)->area(), 4 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(Point(4, 3).distanceTo(flat), 1, 1e-12); // the top of the ellipse is (4, 2)
}

TEST(ShapeRectangle, EdgesSizeAndUnion) {
    Rectangle r(10, 5, 0, 25); // given upside down
    r.normalise();
    EXPECT_DOUBLE_EQ(r.left(), 0);
    EXPECT_DOUBLE_EQ(r.right(), 10);
    EXPECT_DOUBLE_EQ(r.top(), 25);
    EXPECT_DOUBLE_EQ(r.bottom(), 5);
    EXPECT_DOUBLE_EQ(r.width(), 10);
    EXPECT_DOUBLE_EQ(r.height(), 20);
    EXPECT_DOUBLE_EQ(r.toPolygon()->area(), 200);
    const Rectangle u = r.united(Rectangle()).united(Point(-5, 50).extent());
    EXPECT_DOUBLE_EQ(u.left(), -5);
    EXPECT_DOUBLE_EQ(u.top(), 50);
    EXPECT_TRUE(Rectangle().isEmpty());
    EXPECT_TRUE(Line().extent().isEmpty());
    const Polygon p({kSquare60});
    const Rectangle e = p.extent();
    EXPECT_DOUBLE_EQ(e.center().x(), 50);
    EXPECT_DOUBLE_EQ(e.width(), 60);
    EXPECT_DOUBLE_EQ(p.centroid().y(), 50);
}

} // namespace
} // namespace fenmap

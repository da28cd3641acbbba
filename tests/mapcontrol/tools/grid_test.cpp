// The grid over an area, clipped by GEOS: on a convex and a concave area at guide angles 0,
// 30, 90 and 135 degrees (and the same guides drawn backwards) the lines run parallel to the
// guide, lie W / 7 apart across it, and leave no strip of the area wider than that without
// a line.
#include "tools/grid.h"

#include "toolfixture.h"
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

// Tall narrow areas are covered end to end: the lines follow the area's span across the
// guide, W / 7 apart, up to kGridMaxLines; past that they spread over the whole span.
struct TallCase {
    double width; // of a rectangle 10,000 tall, with horizontal lines
    int lines;    // grid lines expected
    bool widened; // the bound was reached
};

class GridTall : public ::testing::TestWithParam<TallCase> {};

TEST_P(GridTall, CoveredEndToEnd) {
    const TallCase& c = GetParam();
    clsArea tall;
    tall.setAreaPolygon(polygon({{0, 0}, {c.width, 0}, {c.width, 10000}, {0, 10000}}));
    double angle = 0;
    const GridResult made = addGrid(tall, angle);
    EXPECT_EQ(made.stored, c.lines);
    EXPECT_EQ(made.widened, c.widened);
    ASSERT_EQ(tall.GetGridCount(), c.lines);
    // 10,000 / (lines + 1) when widened, else W / 7.
    const double d = c.widened ? 10000.0 / (c.lines + 1) : c.width / 7;
    EXPECT_NEAR(made.spacing, d, 1e-9);
    double lowest = INFINITY, highest = -INFINITY;
    for (int i = 1; i <= tall.GetGridCount(); ++i) {
        const double y = tall.GetGridLine(static_cast<qint16>(i))->part(0).item(0).y();
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_NEAR(lowest, d, 1e-6) << "from the bottom";
    EXPECT_NEAR(10000 - highest, d, 1e-6) << "to the top";
}

INSTANTIATE_TEST_SUITE_P(Areas, GridTall,
                         ::testing::Values(TallCase{100, 699, false}, // 10,000 / (100 / 7) - 1
                                           TallCase{35, 1999, false}, // 10,000 / 5 - 1
                                           TallCase{10, kGridMaxLines, true}));

// The tool as the map window hands it guides: a guide that repeats its first point (the press
// that started the tool and a second press on the same spot) takes its direction from the
// first point that differs; a guide without two different points, and an area no line
// crosses, are said in a message instead of ending in silence.
struct ToolCase {
    const char* name;
    std::vector<Point> area;
    std::vector<Point> guide; // as tracked; fewer than 2 points: the empty line tracking gives
    QString message;          // the one message expected, empty for none
    int minLines;             // grid lines at least
    double angleDeg;          // of the lines, when there are any
};

struct AnswerFirst : ChoicePrompt {
    int asked = 0;
    std::optional<int> chooseItem(const QString&, const QStringList&) override {
        ++asked;
        return 0;
    }
};

class GridTool : public fenmap::testing::ToolFixture,
                 public ::testing::WithParamInterface<ToolCase> {
protected:
    void SetUp() override {
        useMap(32610, Rectangle(540000, 4160000, 560000, 4140000));
        ctx.choices = &chooser;
    }
    AnswerFirst chooser;
};

TEST_P(GridTool, GridOrMessage) {
    const ToolCase& c = GetParam();
    auto area = std::make_shared<clsArea>();
    std::vector<Point> ring;
    for (const Point& p : c.area)
        ring.emplace_back(550000 + p.x(), 4150000 + p.y());
    area->setAreaPolygon(std::make_shared<Polygon>(std::vector<Points>{Points(ring)}));
    area->Visible = true;
    state.colMissionAreas->add(area);
    auto guide = std::make_shared<Line>();
    if (c.guide.size() >= 2) {
        std::vector<Point> g;
        for (const Point& p : c.guide)
            g.emplace_back(550000 + p.x(), 4150000 + p.y());
        guide->addPart(Points(g));
    }
    tracker.queue(guide);
    press("Grid");
    clickAt(550000, 4150000);
    EXPECT_EQ(sink.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.name;
    EXPECT_GE(area->GetGridCount(), c.minLines) << c.name;
    if (c.minLines == 0) {
        EXPECT_EQ(area->GetGridCount(), 0) << c.name;
        return;
    }
    const double t = c.angleDeg * pi / 180;
    for (int i = 1; i <= area->GetGridCount(); ++i) {
        const Points& part = area->GetGridLine(static_cast<qint16>(i))->part(0);
        const Point& a = part.item(0);
        const Point& b = part.item(part.count() - 1);
        // parallel to the guide: no extent across its direction (tolerance 1e-6 map units)
        EXPECT_NEAR((b.x() - a.x()) * -std::sin(t) + (b.y() - a.y()) * std::cos(t), 0, 1e-6)
            << c.name << " line " << i;
    }
}

const std::vector<Point> kSquare{{0, 0}, {7000, 0}, {7000, 7000}, {0, 7000}};

INSTANTIATE_TEST_SUITE_P(
    Guides, GridTool,
    ::testing::Values(
        ToolCase{"first point repeated",
                 kSquare,
                 {{10, 10}, {10, 10}, {10 + 1732.0508075688772, 10 + 1000}},
                 {},
                 5,
                 30},
        ToolCase{
            "one point, pressed twice", kSquare, {{10, 10}, {10, 10}}, kGridNoGuideMessage, 0, 0},
        ToolCase{
            "abandoned (Escape, a double click to start)", kSquare, {}, kGridNoGuideMessage, 0, 0},
        // 10 m wide and 7 km long along the guide: the lines, 1 km apart across it, all miss.
        ToolCase{"a sliver along the guide",
                 {{0, 0}, {7000, 7000}, {7000, 7010}, {0, 10}},
                 {{0, 0}, {1000, 1000}},
                 kGridNothingInsideMessage.arg(1),
                 0,
                 0},
        // A bow-tie: GEOS takes it as its two lobes, and both get lines.
        ToolCase{
            "bow-tie", {{0, 0}, {7000, 7000}, {7000, 0}, {0, 7000}}, {{0, 0}, {1000, 0}}, {}, 6, 0},
        // 10 m by 10 km: 6,999 lines a seventh of the width apart would be needed.
        ToolCase{"needle",
                 {{0, 0}, {10, 0}, {10, 10000}, {0, 10000}},
                 {{0, 0}, {1000, 0}},
                 kGridWidenedMessage.arg(kGridMaxLines)
                     .arg(10000.0 / 2001, 0, 'f', 1)
                     .arg(10.0 / 7, 0, 'f', 1),
                 kGridMaxLines,
                 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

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

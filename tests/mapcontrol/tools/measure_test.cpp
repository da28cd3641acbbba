// The measuring tools: their messages, their precondition, and their figures against PROJ's
// own UTM conversion of the same shapes, in a geographic and in a UTM map.
#include "toolfixture.h"
#include "tools/measuretools.h"
#include "tools/numberformat.h"

#include <proj.h>

#include <cmath>

namespace fenmap::testing {
namespace {

// Messages of known lengths and areas (1 statute mile = 1.609344 km).
TEST(MeasureMessages, Table) {
    // distanceMessage divides by 1000 for kilometres and multiplies by 0.621371192237334 for
    // miles, both through the "###,###,##0.00" pattern: 12345.6 m gives 12.3456 -> "12.35" and
    // 7.671 -> "7.67"; 1500000 m gives "1,500.00" and 932.057 -> "932.06".
    EXPECT_EQ(distanceMessage(12345.6), QStringLiteral("The distance is 12.35 Km 7.67 Miles"));
    EXPECT_EQ(distanceMessage(1500000), QStringLiteral("The distance is 1,500.00 Km 932.06 Miles"));
    EXPECT_EQ(distanceMessage(0), QStringLiteral("The distance is 0.00 Km 0.00 Miles"));
    // The fraction of the square kilometres is kept, also above 2,147 km2.
    EXPECT_EQ(areaMessageKm2(2500000), QStringLiteral("The area is 2.50KM Sqaured Units"));
    // 999999.6 m2 is 0.9999996 km2, which rounds up to "1.00"; 994999.4 m2 is 0.9949994 and stays
    // below the half, so "0.99"; 3.2e9 m2 shows the grouping as "3,200.00".
    EXPECT_EQ(areaMessageKm2(999999.6), QStringLiteral("The area is 1.00KM Sqaured Units"));
    EXPECT_EQ(areaMessageKm2(994999.4), QStringLiteral("The area is 0.99KM Sqaured Units"));
    EXPECT_EQ(areaMessageKm2(3.2e9), QStringLiteral("The area is 3,200.00KM Sqaured Units"));
    // The value goes through plainText, whose leading space for a non-negative value makes the two
    // spaces after "is".
    EXPECT_EQ(areaMessageUnits(1234.5, QStringLiteral("Foot")),
              QStringLiteral("The area is  1234.5 Foot Squared"));
}

// PROJ's reference: the points converted from the map's system into the UTM system by PROJ
// itself, then the planar length or area.
std::vector<QPointF> projConvert(const char* from, const char* to,
                                 const std::vector<QPointF>& pts) {
    // proj_normalize_for_visualization puts the axes in x = longitude or easting, y = latitude or
    // northing order, matching how the points are stored; it returns a new object, so both it and
    // the raw transformation are destroyed before the context.
    PJ_CONTEXT* c = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(c, from, to, nullptr);
    PJ* pj = proj_normalize_for_visualization(c, raw);
    std::vector<QPointF> out;
    for (const QPointF& p : pts) {
        const PJ_COORD r = proj_trans(pj, PJ_FWD, proj_coord(p.x(), p.y(), 0, 0));
        out.emplace_back(r.xy.x, r.xy.y);
    }
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(c);
    return out;
}
// Sum of the straight segment lengths between consecutive points; fewer than two points gives 0.
// For (0,0),(3,4) the sum is 5.
double planarLength(const std::vector<QPointF>& p) {
    double l = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        l += std::hypot(p[i].x() - p[i - 1].x(), p[i].y() - p[i - 1].y());
    return l;
}
// Shoelace formula over the ring; the modulo closes it from the last point back to the first, so
// the first point need not be repeated, and fabs makes the winding order irrelevant. Unit square
// (0,0),(1,0),(1,1),(0,1): terms 0+1+1+0 = 2, area 1. An empty list skips the loop and gives 0.
double planarArea(const std::vector<QPointF>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const QPointF& u = p[i];
        const QPointF& v = p[(i + 1) % p.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return std::fabs(a) / 2;
}
// One-part line and, below, one-ring polygon built from the same points, to be handed to the
// scripted tracker.
LinePtr lineOf(const std::vector<QPointF>& pts) {
    Points part;
    for (const QPointF& p : pts)
        part.add(p.x(), p.y());
    return std::make_shared<Line>(std::vector<Points>{part});
}
PolygonPtr polygonOf(const std::vector<QPointF>& pts) {
    Points ring;
    for (const QPointF& p : pts)
        ring.add(p.x(), p.y());
    return std::make_shared<Polygon>(std::vector<Points>{ring});
}

// mapCode is used twice: for the fixture's map and as the "EPSG:" source code of the reference
// conversion; name becomes the test name suffix.
struct MeasureCase {
    const char* name;
    int mapCode;
    Rectangle extent;
    std::vector<QPointF> line;
    std::vector<QPointF> polygon;
};

class MeasureAgainstProj : public ToolFixture, public ::testing::WithParamInterface<MeasureCase> {};

// The line and polygon lie around 12.5 E, 47.2 N: UTM zone 33 north (code 32233).
TEST_P(MeasureAgainstProj, DistanceAndAreaEqualProjsUtmFigures) {
    const MeasureCase c = GetParam();
    useMap(c.mapCode, c.extent);
    const QByteArray from = "EPSG:" + QByteArray::number(c.mapCode);
    const double m = planarLength(projConvert(from.constData(), "EPSG:32233", c.line));
    const double a = planarArea(projConvert(from.constData(), "EPSG:32233", c.polygon));
    // Ensures the reference line is over a kilometre, so the kilometre figure compared below is
    // not a trivial 0.00.
    ASSERT_GT(m, 1000);

    // Each shape must be queued before its click: the click starts tracking, which takes the
    // queued shape; without one the tool reports nothing, as the abandoned-tracking test shows.
    press("CalcDistance");
    tracker.queue(lineOf(c.line));
    clickAt(c.line[0].x(), c.line[0].y());
    press("CalcArea");
    tracker.queue(polygonOf(c.polygon));
    clickAt(c.polygon[0].x(), c.polygon[0].y());

    // Exactly one message per tool; on failure all texts are joined with '|' for the diagnostic.
    ASSERT_EQ(sink.count(), 2) << sink.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sink.texts()[0], distanceMessage(m));
    EXPECT_EQ(sink.texts()[1], areaMessageKm2(a));
    EXPECT_EQ(sink.messages()[0].icon, MessageIcon::None);
    // The figures themselves, to the shown decimals.
    const QString km = formatNumber(m / 1000, QStringLiteral("###,###,##0.00"));
    // Checks the kilometre figure independently of distanceMessage, computed from the PROJ
    // reference length.
    EXPECT_TRUE(sink.texts()[0].contains(QStringLiteral(" ") + km + QStringLiteral(" Km")));
}

INSTANTIATE_TEST_SUITE_P(
    Maps, MeasureAgainstProj,
    ::testing::Values(
        MeasureCase{"Geographic",
                    4008,
                    Rectangle(11.5, 48, 13.5, 46.5),
                    {{12.0, 47.0}, {12.6, 47.3}, {13.0, 47.5}},
                    {{12.0, 47.0}, {12.5, 47.0}, {12.5, 47.3}, {12.0, 47.3}}},
        MeasureCase{"Utm",
                    32233,
                    Rectangle(480000, 5300000, 560000, 5180000),
                    {{500000, 5200000}, {512345.6, 5200000}, {530000, 5250000}},
                    {{500000, 5200000}, {550000, 5200000}, {550000, 5250000}, {500000, 5250000}}}),
    [](const auto& info) { return std::string(info.param.name); });

class MeasureTool : public ToolFixture {};

// setExtent without useMap leaves the map without a projection. The SelectItem handler counts
// calls and would continue; a count of 0 shows the measure tool's message stops dispatch before
// later handlers. A pending count of 1 shows the queued line was never taken, and the tracker is
// replaced so that line does not carry into the next key.
TEST_F(MeasureTool, UnknownProjectionEndsTheHandlerWithItsMessage) {
    view.setExtent(Rectangle(0, 100, 100, 0));
    int later = 0;
    registry.add(QStringLiteral("SelectItem"), [&](ToolContext&, const ToolClick&) {
        ++later;
        return ToolResult::Continue;
    });
    for (const char* key : {"CalcDistance", "CalcArea"}) {
        sink.clear();
        toolbar.releaseAll();
        toolbar.setPressed(QString::fromLatin1(key), true);
        toolbar.setPressed(QStringLiteral("SelectItem"), true);
        tracker.queue(lineOf({{0, 0}, {10, 10}}));
        dispatcher.mouseDown(kLeftButton, 0, 10, 10);
        EXPECT_EQ(sink.texts(), QStringList{kProjectionNotSet}) << key;
        EXPECT_EQ(sink.messages()[0].icon, MessageIcon::Information);
        EXPECT_EQ(tracker.pending(), 1) << key; // nothing tracked
        tracker = ScriptedTracker();
    }
    EXPECT_EQ(later, 0);
}

// No shape is queued, so tracking ends empty and neither tool shows a message.
TEST_F(MeasureTool, AbandonedTrackingSaysNothing) {
    useMap(32233, Rectangle(480000, 5300000, 560000, 5180000));
    press("CalcDistance");
    clickAt(500000, 5200000);
    press("CalcArea");
    clickAt(500000, 5200000);
    EXPECT_EQ(sink.count(), 0);
}

// Units other than metres and degrees report the map's own square units; the unit name is
// compared exactly, so "meter" is not "Meter".
TEST_F(MeasureTool, OtherUnitsReportSquareMapUnits) {
    useMap(32233, Rectangle(480000, 5300000, 560000, 5180000));
    state.MapUnitsName = QStringLiteral("meter");
    press("CalcArea");
    // Right triangle with legs 100 m and 50 m: 100 x 50 / 2 = 2500, shown by plainText as " 2500",
    // hence the double space.
    tracker.queue(polygonOf({{500000, 5200000}, {500100, 5200000}, {500100, 5200050}}));
    clickAt(500000, 5200000);
    EXPECT_EQ(sink.texts(), QStringList{QStringLiteral("The area is  2500 meter Squared")});
}

} // namespace
} // namespace fenmap::testing

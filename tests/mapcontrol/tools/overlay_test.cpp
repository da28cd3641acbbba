// The mission overlay: label texts of each group, and pixels of each group on a small map
// (200 x 200 pixels over 2 km x 2 km of UTM zone 33 north: 10 m a pixel).
#include "toolfixture.h"
#include "tools/pointerfeedback.h"

#include <QPainter>

namespace fenmap::testing {
namespace {

TEST(OverlayLabels, Table) {
    EXPECT_EQ(pointOfInterestLabel(QStringLiteral("Car")), QStringLiteral("-PI Car>"));
    // Bearings use "##0.##": 45 keeps the point as "45.", 123.456 rounds to "123.46".
    EXPECT_EQ(bearingLabel(45), QString::fromUtf8("-BT 45. º > "));
    EXPECT_EQ(bearingLabel(123.456), QString::fromUtf8("-BT 123.46 º > "));
    // The figure is the value over 2000 in kilometres: 2000 -> "1.00", 3333 -> 1.6665 -> "1.67".
    EXPECT_EQ(ringLabel(2000), QStringLiteral("1.00 Km"));
    EXPECT_EQ(ringLabel(3333), QStringLiteral("1.67 Km"));
    // 2.5 km2 = 0.965 square miles.
    EXPECT_EQ(defaultAreaLabel(QStringLiteral("North"), 2.5e6),
              QStringLiteral("North 2.5Km Sq. 1.0Sq. miles"));
    // Each value follows its "=" through plainText, so PDEN 12.5 gives "=  12.5", POD 0.8 gives "=
    // .8" without a leading zero, and POS 40 gives "=  40"; POA has one space before its "=".
    clsArea a;
    a.setAreaname(QStringLiteral("Ridge"));
    a.POA = 50;
    a.PDEN = 12.5f;
    a.POD = 0.8f;
    a.POS = 40;
    EXPECT_EQ(missionAreaLabel(3, a),
              QStringLiteral("-A # 3 =Ridge> POA = 50 PDEN=  12.5 POD=  .8 POS=  40>"));
    // 12,345.6 m: 12.3 km and 7.7 statute miles.
    EXPECT_EQ(defaultRouteLabel(QStringLiteral("Creek"), 12345.6),
              QStringLiteral("Creek 12.3Km/ 7.7 miles"));
    // 5000 m is "5.0" km and 3.107 miles "3.1". The name "None", compared without regard to case,
    // is dropped, leaving the leading space.
    EXPECT_EQ(missionRouteLabel(QStringLiteral("Trail A"), 5000),
              QStringLiteral("Trail A 5.0Km/3.1 miles"));
    EXPECT_EQ(missionRouteLabel(QStringLiteral("None"), 5000), QStringLiteral(" 5.0Km/3.1 miles"));
    EXPECT_EQ(missionRouteLabel(QStringLiteral("nONe"), 5000), QStringLiteral(" 5.0Km/3.1 miles"));
}

// Shading: the intensity from the chosen value, the colour scheme, the selection outline.
TEST(OverlayShading, MissionAreaFill) {
    // Unshaded: style 0 and the area's own colour. ShadeValue picks the value (1 POA over 100, 2
    // POD over 1, 3 PDEN over 1) and ShadeColor the channel (1 red, 2 green, 3 blue): POA 50 ->
    // 127.5 -> 128 green, style 6, outline at full 255 in that channel.
    clsArea a;
    a.setAreaColor(0x123456);
    EXPECT_EQ(missionAreaFill(a).style, 0);
    EXPECT_EQ(missionAreaFill(a).color, 0x123456u);
    a.ShadeBool = true;
    a.ShadeValue = 1;
    a.ShadeColor = 2;
    a.POA = 50; // 127.5 -> 128
    AreaFill f = missionAreaFill(a);
    EXPECT_EQ(f.style, 6);
    EXPECT_EQ(f.color, rgb(0, 128, 0));
    EXPECT_EQ(f.outline, rgb(0, 255, 0));
    a.ShadeValue = 2;
    // 1.2 x 255 = 306, clamped to 255.
    a.POD = 1.2f; // 306: drawn at full strength
    a.ShadeColor = 1;
    EXPECT_EQ(missionAreaFill(a).color, rgb(255, 0, 0));
    a.ShadeValue = 3;
    // 0.2 x 255 = 51 in the blue channel.
    a.PDEN = 0.2f;
    a.ShadeColor = 3;
    EXPECT_EQ(missionAreaFill(a).color, rgb(0, 0, 51));
    EXPECT_EQ(missionAreaFill(a).outline, rgb(0, 0, 255));
    a.ShadeValue = 4;
    a.POS = 100;
    a.ShadeColor = 9; // any other scheme: own colour, white outline
    EXPECT_EQ(missionAreaFill(a).color, 0x123456u);
    EXPECT_EQ(missionAreaFill(a).outline, rgb(255, 255, 255));
    a.ShadeValue = 7; // any other value: intensity 0
    a.ShadeColor = 1;
    EXPECT_EQ(missionAreaFill(a).color, rgb(0, 0, 0));
    // Selection changes only the outline; the fill computed from the shading stays as it was.
    a.Selected = true;
    EXPECT_EQ(missionAreaFill(a).outline, kSelectionColor);
    EXPECT_EQ(missionAreaFill(a).color, rgb(0, 0, 0));
}

// Values a host puts on an area: its label text in place of the area's values, its shading
// strength in the area's own colour scheme; an unshaded area stays unshaded, an area the
// display does not name keeps its own label and shading.
TEST(OverlayShading, HostValuesReplaceTheAreasOwn) {
    clsArea a;
    a.setAreaname(QStringLiteral("Ridge"));
    a.setAreaID(12);
    a.setAreaColor(0x123456);
    a.POA = 50;
    a.ShadeBool = true;
    a.ShadeValue = 1; // POA
    a.ShadeColor = 3; // blue
    AreaDisplay display;
    // Area 12 gets a host label and strength 0.2 -> 51 in its blue scheme; display.find(7) finds
    // nothing, so the area's own POA 50 gives 128 and its own label.
    display.byArea[12] = {QStringLiteral("POA now 20.00 %"), 0.2};
    EXPECT_EQ(missionAreaLabel(2, a, display.find(12)),
              QStringLiteral("-A # 2 =Ridge> POA now 20.00 %>"));
    EXPECT_EQ(missionAreaFill(a, display.find(12)).color, rgb(0, 0, 51)); // 0.2 x 255
    EXPECT_EQ(missionAreaFill(a, display.find(7)).color, rgb(0, 0, 128)); // its own POA 50
    EXPECT_EQ(missionAreaLabel(2, a, display.find(7)), missionAreaLabel(2, a));
    // A label without a shading strength, and the reverse.
    display.byArea[12].shade = NAN;
    EXPECT_EQ(missionAreaFill(a, display.find(12)).color, rgb(0, 0, 128));
    display.byArea[12] = {QString(), 1.0};
    EXPECT_EQ(missionAreaLabel(2, a, display.find(12)), missionAreaLabel(2, a));
    EXPECT_EQ(missionAreaFill(a, display.find(12)).color, rgb(0, 0, 255));
    // With shading off, the host strength is ignored and the own colour is used.
    a.ShadeBool = false;
    EXPECT_EQ(missionAreaFill(a, display.find(12)).color, 0x123456u);
}

constexpr double X0 = 500000;
constexpr double Y0 = 5200000;

class OverlayPixels : public ToolFixture {
protected:
    // Extent given as left, top, right, bottom: 2 km square starting at X0, Y0 in zone 33 north.
    OverlayPixels() { useMap(32233, Rectangle(X0, Y0 + 2000, X0 + 2000, Y0)); }

    // True when a pixel within `radius` of the map point has the colour (each channel within
    // `tolerance`).
    bool colourNear(const QImage& img, double x, double y, OleColor colour, int radius = 2,
                    int tolerance = 30) const {
        // Converts the map point to a pixel, truncates it, and scans the (2 x radius + 1) square
        // around it, skipping pixels outside the image; radius 2 checks 25 pixels, radius 0 with
        // tolerance 0 demands the exact colour at one pixel.
        const QColor want = toQColor(colour);
        const QPointF at = view.fromMapPoint(Point(x, y));
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = static_cast<int>(at.x()) + dx;
                const int py = static_cast<int>(at.y()) + dy;
                if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
                    continue;
                const QColor c = img.pixelColor(px, py);
                if (std::abs(c.red() - want.red()) <= tolerance &&
                    std::abs(c.green() - want.green()) <= tolerance &&
                    std::abs(c.blue() - want.blue()) <= tolerance)
                    return true;
            }
        return false;
    }
    int countColour(const QImage& img, OleColor colour) const {
        // Compares only the colour bits, masking alpha with 0xFFFFFF, and counts exact matches
        // over the whole image.
        const QRgb want = toQColor(colour).rgb();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        return n;
    }
    // Four corners, not closed; the first point is not repeated.
    static PolygonPtr square(double x, double y, double side) {
        return std::make_shared<Polygon>(std::vector<Points>{
            Points{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}});
    }
    static LinePtr segment(double x1, double y1, double x2, double y2) {
        return std::make_shared<Line>(std::vector<Points>{Points{{x1, y1}, {x2, y2}}});
    }
};

constexpr OleColor kRed = 0x0000FF;
constexpr OleColor kBlue = 0xFF0000;
constexpr OleColor kGreen = 0x00FF00;
constexpr OleColor kMagenta = 0xFF00FF;

TEST_F(OverlayPixels, PointsOfInterestInOwnColourSelectedInCyan) {
    auto p = std::make_shared<clsPntInt>();
    p->MapPnt = std::make_shared<Point>(X0 + 1000, Y0 + 1000);
    p->PntColor = static_cast<qint32>(kRed);
    p->PntName = QStringLiteral("Car");
    state.colPointsOfInterest->add(p);
    QImage img = render();
    // A tight check (radius 1, tolerance 10) at the point itself; after selection the same pixel
    // must show kSelectionColor. lastPass.failed() being false means no object failed in the pass.
    EXPECT_TRUE(colourNear(img, X0 + 1000, Y0 + 1000, kRed, 1, 10));
    p->Selected = true;
    img = render();
    EXPECT_TRUE(colourNear(img, X0 + 1000, Y0 + 1000, kSelectionColor, 1, 10));
    EXPECT_FALSE(lastPass.failed());
}

TEST_F(OverlayPixels, BearingsDrawnBetweenTheirPoints) {
    auto b = std::make_shared<clsBearing>();
    b->setBearingPoint1(std::make_shared<Point>(X0 + 200, Y0 + 505));
    b->setBearingPoint2(std::make_shared<Point>(X0 + 1800, Y0 + 505));
    b->setBearingColor(static_cast<qint32>(kBlue));
    b->setBearingAngle(90);
    state.colBearings->add(b);
    const QImage img = render();
    EXPECT_TRUE(colourNear(img, X0 + 1500, Y0 + 505, kBlue, 1));
    // The line runs 1000 m (100 pixels) below this point, so nothing blue should be near it.
    EXPECT_FALSE(colourNear(img, X0 + 1500, Y0 + 1500, kBlue, 3));
}

// Rings are outlined in their colour (a selected distance ring in cyan) and hollow.
TEST_F(OverlayPixels, RingsOutlinedHollowSelectedInCyan) {
    auto prob = std::make_shared<clsConRing>();
    prob->setConRing(std::make_shared<Ellipse>(Ellipse::circle(Point(X0 + 1000, Y0 + 1000), 505)));
    prob->setAreaColor(static_cast<qint32>(kMagenta));
    state.colProbabilityRings->add(prob);
    auto dist = std::make_shared<clsConRing>();
    dist->setConRing(std::make_shared<Ellipse>(Ellipse::circle(Point(X0 + 1000, Y0 + 1000), 805)));
    dist->setAreaColor(static_cast<qint32>(kGreen));
    state.colDistanceRings->add(dist);
    QImage img = render();
    // Points on each circle 505 m and 805 m east of the centre; pixel (100, 100) is the centre of
    // the image and must stay white, showing the rings are not filled.
    EXPECT_TRUE(colourNear(img, X0 + 1505, Y0 + 1000, kMagenta, 2));
    EXPECT_TRUE(colourNear(img, X0 + 1805, Y0 + 1000, kGreen, 2));
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::white)); // centre not filled
    dist->Selected = true;
    img = render();
    EXPECT_TRUE(colourNear(img, X0 + 1805, Y0 + 1000, kSelectionColor, 2));
    // While selected, the ring's own green must be gone, and it must come back once the selection
    // is cleared.
    EXPECT_FALSE(colourNear(img, X0 + 1805, Y0 + 1000, kGreen, 1, 10));
    dist->Selected = false;
    img = render();
    EXPECT_TRUE(colourNear(img, X0 + 1805, Y0 + 1000, kGreen, 2));
    EXPECT_FALSE(lastPass.failed());
}

TEST_F(OverlayPixels, RouteBuffersAndRoutes) {
    auto route = std::make_shared<clsTrail>();
    route->setAreaLine(segment(X0 + 200, Y0 + 1005, X0 + 1800, Y0 + 1005));
    route->setAreaColor(static_cast<qint32>(kBlue));
    route->Visible = true;
    route->setTrailName(QStringLiteral("None"));
    route->setBufferPoly(square(X0 + 100, Y0 + 305, 1400));
    route->setBufferColor(static_cast<qint32>(kMagenta));
    state.colMissionRoutes->add(route);
    // The hidden default route is left with its default Visible and, as its count of green pixels
    // shows, is not drawn.
    auto hidden = std::make_shared<clsTrail>();
    hidden->setAreaLine(segment(X0 + 200, Y0 + 1605, X0 + 1800, Y0 + 1605));
    hidden->setAreaColor(static_cast<qint32>(kGreen));
    state.colDefaultRoutes->add(hidden);
    const QImage img = render();
    // The buffer's left edge is at X0 + 100 and spans Y0 + 305 to Y0 + 1705, so this point lies on
    // it.
    EXPECT_TRUE(colourNear(img, X0 + 100, Y0 + 1000, kMagenta, 2)); // buffer outline
    EXPECT_TRUE(colourNear(img, X0 + 300, Y0 + 1005, kBlue, 3));    // dash-dot route
    EXPECT_EQ(countColour(img, kGreen), 0);                         // invisible default route
    EXPECT_FALSE(lastPass.failed());
}

TEST_F(OverlayPixels, DefaultAndMissionAreas) {
    auto def = std::make_shared<clsArea>();
    def->setAreaPolygon(square(X0 + 105, Y0 + 105, 600));
    def->setAreaColor(static_cast<qint32>(kGreen));
    def->Visible = true;
    state.colDefaultAreas->add(def);
    auto plain = std::make_shared<clsArea>();
    plain->setAreaPolygon(square(X0 + 1005, Y0 + 1005, 800));
    plain->setAreaColor(static_cast<qint32>(kBlue));
    plain->Visible = true;
    state.colMissionAreas->add(plain);
    auto shaded = std::make_shared<clsArea>();
    shaded->setAreaPolygon(square(X0 + 1005, Y0 + 105, 800));
    shaded->setAreaColor(static_cast<qint32>(kMagenta));
    shaded->Visible = true;
    shaded->ShadeBool = true;
    shaded->ShadeValue = 1;
    shaded->ShadeColor = 2;
    shaded->POA = 50;
    state.colMissionAreas->add(shaded);
    QImage img = render();
    // The default area spans 105 to 705 m; this point is on its left edge, and the point (300,
    // 300) inside stays white, so default areas are hollow.
    EXPECT_TRUE(colourNear(img, X0 + 105, Y0 + 400, kGreen, 2)); // default area outline
    EXPECT_EQ(img.pixelColor(view.fromMapPoint(Point(X0 + 300, Y0 + 300)).toPoint()),
              QColor(Qt::white));                                    // hollow
    // The plain mission area spans 1005 to 1805 m in both axes, and an interior pixel must be
    // exactly its colour: a solid fill.
    EXPECT_TRUE(colourNear(img, X0 + 1300, Y0 + 1500, kBlue, 0, 0)); // solid mission area
    EXPECT_GT(countColour(img, rgb(0, 128, 0)), 50);                 // cross hatch of intensity 128
    // The shaded area's left edge at X0 + 1005 carries the full-strength green outline while its
    // hatch uses intensity 128.
    EXPECT_TRUE(colourNear(img, X0 + 1005, Y0 + 500, rgb(0, 255, 0), 2, 0)); // its outline
    // Selection: outline cyan, fill unchanged.
    plain->Selected = true;
    img = render();
    // After selection the left edge turns cyan while the interior stays blue and the stored
    // AreaColor is unchanged.
    EXPECT_TRUE(colourNear(img, X0 + 1005, Y0 + 1400, kSelectionColor, 2, 0));
    EXPECT_TRUE(colourNear(img, X0 + 1300, Y0 + 1500, kBlue, 0, 0));
    EXPECT_EQ(plain->AreaColor(), static_cast<qint32>(kBlue));
    // Invisible areas are neither drawn nor labelled.
    def->Visible = plain->Visible = shaded->Visible = false;
    img = render();
    EXPECT_EQ(countColour(img, kBlue) + countColour(img, kGreen) + countColour(img, rgb(0, 128, 0)),
              0);
}

TEST_F(OverlayPixels, GridLinesOfAVisibleArea) {
    auto area = std::make_shared<clsArea>();
    area->setAreaPolygon(square(X0 + 105, Y0 + 105, 10)); // tiny, far from the grid line
    area->setAreaColor(static_cast<qint32>(kRed));
    area->Visible = true;
    area->ShadeBool = true; // hatch, so the tiny area does not matter
    // The grid line lies about 900 m from the tiny area and must be drawn in the area's red.
    area->AddGridLine(segment(X0 + 1005, Y0 + 200, X0 + 1005, Y0 + 1800));
    state.colMissionAreas->add(area);
    const QImage img = render();
    EXPECT_TRUE(colourNear(img, X0 + 1005, Y0 + 1000, kRed, 1));
}

// One fix: drawn small and black, then large and red; with two the first stays black. Fixes
// are WGS 84 degrees, drawn converted into the map's system.
TEST_F(OverlayPixels, GpsTrack) {
    const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    // Map points converted to WGS 84, so the fixes land back on the map points when drawn.
    const PointPtr g1 = wgs84->convertPoint(Point(X0 + 500, Y0 + 500), *view.coordinateSystem());
    const PointPtr g2 = wgs84->convertPoint(Point(X0 + 1500, Y0 + 1500), *view.coordinateSystem());
    ASSERT_TRUE(g1 && g2);
    state.GPSTrackPoints.push_back({g1->x(), g1->y()});
    QImage img = render();
    // 255 is the same value as kRed and 0 is black; tolerance 60 allows for the drawing's edges.
    EXPECT_TRUE(colourNear(img, X0 + 500, Y0 + 500, 255, 2, 60));
    state.GPSTrackPoints.push_back({g2->x(), g2->y()});
    img = render();
    EXPECT_TRUE(colourNear(img, X0 + 500, Y0 + 500, 0, 2, 60));
    EXPECT_TRUE(colourNear(img, X0 + 1500, Y0 + 1500, 255, 2, 60));
    state.GPSTrackPoints.clear();
    img = render();
    // With no fixes left, no black pixel may remain anywhere.
    EXPECT_EQ(countColour(img, 0), 0);
}

TEST_F(OverlayPixels, TextsLinesPolygonsSectors) {
    auto label = std::make_shared<clsPntInt>();
    label->MapPnt = std::make_shared<Point>(X0 + 400, Y0 + 1600);
    label->PntName = QStringLiteral("Base");
    label->PntColor = static_cast<qint32>(kMagenta);
    state.colTextLabels->add(label);
    auto line = std::make_shared<clsTrail>();
    line->setAreaLine(segment(X0 + 105, Y0 + 1205, X0 + 905, Y0 + 1205));
    line->setAreaColor(static_cast<qint32>(kBlue)); // drawn lines have no visibility switch
    state.colDrawnLines->add(line);
    auto poly = std::make_shared<clsArea>();
    poly->setAreaPolygon(square(X0 + 1205, Y0 + 1205, 500));
    poly->setAreaColor(static_cast<qint32>(kGreen));
    state.colDrawnPolygons->add(poly);
    auto sector = std::make_shared<clsSecA>();
    sector->SecColor = static_cast<qint32>(kRed);
    sector->SectorLines->add(segment(X0 + 1005, Y0 + 105, X0 + 1805, Y0 + 105));
    sector->SectorAngles->add(QStringLiteral("30"));
    state.colSectors->add(sector);
    const QImage img = render();
    EXPECT_GT(countColour(img, kMagenta), 0);
    EXPECT_TRUE(colourNear(img, X0 + 500, Y0 + 1205, kBlue, 1));
    EXPECT_TRUE(colourNear(img, X0 + 1205, Y0 + 1400, kGreen, 1));
    EXPECT_TRUE(colourNear(img, X0 + 1400, Y0 + 105, kRed, 1));
    EXPECT_FALSE(lastPass.failed());
}

// Logged positions are stored geographic (code 4008) and drawn converted into the projected
// map; invisible assignments are not drawn.
TEST_F(OverlayPixels, CallAssignments) {
    // The call point is stored in the storage system, converted from the map point so it draws at
    // X0 + 1000, Y0 + 1000.
    const PointPtr g =
        state.StorageCoordSys->convertPoint(Point(X0 + 1000, Y0 + 1000), *view.coordinateSystem());
    ASSERT_TRUE(g);
    auto call = std::make_shared<clsCallAss>();
    call->CallColor = static_cast<qint32>(kRed);
    call->CallPoints->add(std::make_shared<clsCallPoint>(g->x(), g->y()));
    state.colCallAssignments->add(call);
    QImage img = render();
    // The assignment is left with its default Visible, which draws nothing; only after Visible is
    // set does its red appear.
    EXPECT_EQ(countColour(img, kRed), 0);
    call->Visible = true;
    img = render();
    EXPECT_TRUE(colourNear(img, X0 + 1000, Y0 + 1000, kRed, 1, 10));
}

// A shading intensity above 255 no longer ends the pass: later groups are drawn.
TEST_F(OverlayPixels, IntensityAboveRangeDrawsOn) {
    auto area = std::make_shared<clsArea>();
    area->setAreaPolygon(square(X0 + 105, Y0 + 105, 500));
    area->Visible = true;
    area->ShadeBool = true;
    area->ShadeValue = 2;
    // POD 1.2 gives 306, clamped to 255 red; the line added after the area must still be drawn.
    area->POD = 1.2f;
    area->ShadeColor = 1;
    state.colMissionAreas->add(area);
    auto line = std::make_shared<clsTrail>();
    line->setAreaLine(segment(X0 + 105, Y0 + 1505, X0 + 1905, Y0 + 1505));
    line->setAreaColor(static_cast<qint32>(kBlue));
    state.colDrawnLines->add(line);
    const QImage img = render();
    EXPECT_GT(countColour(img, rgb(255, 0, 0)), 50);
    EXPECT_TRUE(colourNear(img, X0 + 1000, Y0 + 1505, kBlue, 1));
    EXPECT_FALSE(lastPass.failed());
}

// A default area whose label cannot be measured (its centre lies off the globe, in a
// geographic map) is counted once per pass; every other object is drawn, and over repeated
// refreshes the failure is reported once.
TEST_F(OverlayPixels, OneBrokenObjectDrawsTheRestAndReportsOnce) {
    // A geographic map from 170 to 200 degrees of longitude; the broken square spans 185 to 195,
    // so its centre at 190 lies beyond 180.
    useMap(4008, Rectangle(170, 10, 200, -10));
    auto broken = std::make_shared<clsArea>();
    broken->setAreaPolygon(square(185, -5, 10));
    broken->Visible = true;
    broken->setAreaColor(static_cast<qint32>(kGreen));
    state.colDefaultAreas->add(broken);
    auto good = std::make_shared<clsArea>();
    good->setAreaPolygon(square(171, 1, 5));
    good->Visible = true;
    good->setAreaColor(static_cast<qint32>(kBlue));
    state.colDefaultAreas->add(good);
    auto line = std::make_shared<clsTrail>();
    line->setAreaLine(segment(171, -8, 199, -8));
    line->setAreaColor(static_cast<qint32>(kRed));
    state.colDrawnLines->add(line);

    FailureLatch latch;
    int reports = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const QImage img = render();
        // Each pass skips exactly the broken area while the good area and the line are still
        // drawn.
        EXPECT_EQ(lastPass.skipped, 1);
        EXPECT_TRUE(colourNear(img, 171, 3, kBlue, 2));
        EXPECT_TRUE(colourNear(img, 185, -8, kRed, 2, 100));
        // The latch reports only the first failed pass, so three failing passes leave a single
        // message.
        if (latch.shouldReport(lastPass.failed()))
            sink.showMessage(kRefreshFailure, MessageIcon::Information);
        ++reports;
    }
    EXPECT_EQ(sink.texts(), QStringList{kRefreshFailure});
}

} // namespace
} // namespace fenmap::testing

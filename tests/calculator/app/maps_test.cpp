// The world-quarter maps, the map picking with its marker, and the compass, checked on pixels.
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <set>

namespace kestrin::testing {
namespace {

constexpr QRgb Sea = qRgb(102, 204, 255);
constexpr QRgb Land = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Red = qRgb(255, 0, 0);

QImage resourceMap(const char* name) {
    return QImage(QString(":/maps/") + name).convertToFormat(QImage::Format_RGB32);
}

// Pixel of a longitude and latitude on a quarter map whose top-left corner is (west, north).
QPoint pixelOf(double lon, double lat, double west, double north) {
    return QPoint(static_cast<int>(3 * (lon - west)), static_cast<int>(3 * (north - lat)));
}

struct MapCase {
    const char* file;
    double west, north;
    double seaLon, seaLat;   // open ocean
    double landLon, landLat; // inland, away from any border
};

class QuarterMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(QuarterMap, ColoursGridAndSize) {
    const MapCase& c = GetParam();
    const QImage map = resourceMap(c.file);
    ASSERT_EQ(map.size(), QSize(540, 240));
    EXPECT_EQ(map.pixel(pixelOf(c.seaLon, c.seaLat, c.west, c.north)), Sea);
    EXPECT_EQ(map.pixel(pixelOf(c.landLon, c.landLat, c.west, c.north)), Land);
    // Zone boundaries every 6 degrees, latitude bands every 8 degrees, over the whole map.
    for (int x = 0; x < 540; x += 18)
        for (int y = 0; y < 240; ++y)
            ASSERT_EQ(map.pixel(x, y), Black) << x << "," << y;
    for (int y = 0; y < 240; y += 24)
        for (int x = 0; x < 540; ++x)
            ASSERT_EQ(map.pixel(x, y), Black) << x << "," << y;
    // Drawn without smoothing: only the three colours of the map.
    std::set<QRgb> colours;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 540; ++x)
            colours.insert(map.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{Sea, Land, Black}));
    // The zone numbers sit in the bottom row of cells: black pixels inside each cell.
    for (int cell = 0; cell < 30; ++cell) {
        int black = 0;
        for (int y = 217; y < 240; ++y)
            for (int x = cell * 18 + 1; x < cell * 18 + 18; ++x)
                black += map.pixel(x, y) == Black;
        EXPECT_GT(black, 5) << "zone label of column " << cell;
    }
}

// Sea: North Pacific, South Pacific, Indian Ocean. Land: Saskatchewan, Siberia, the Pampas,
// central Australia.
INSTANTIATE_TEST_SUITE_P(Maps, QuarterMap,
                         ::testing::Values(MapCase{"utm_nw.png", -180, 80, -140, 30, -106, 54},
                                           MapCase{"utm_ne.png", 0, 80, 170, 30, 100, 62},
                                           MapCase{"utm_sw.png", -180, 0, -125, -30, -65, -25},
                                           MapCase{"utm_se.png", 0, 0, 80, -30, 133, -25}));

using MapPicking = WindowTest;

QImage squareOf(const MapImage* m, int cx, int cy) {
    return m->image().copy(cx - 2, cy - 2, 5, 5);
}

// A click turns its pixel into a position; the marker is painted there and the pixels under it
// are kept.
TEST_F(MapPicking, ClickSetsPositionAndMarker) {
    const struct {
        int quarter; // ContinentSwitch item
        MapImage* TMainForm::*map;
        int x, y;
        double lon, lat;
    } cases[] = {
        {2, &TMainForm::UTM_NW, 270, 120, -90, 40},
        {1, &TMainForm::UTM_SE, 270, 120, 90, -40},
        {3, &TMainForm::UTM_NE, 30, 60, 10, 60},
        {0, &TMainForm::UTM_SW, 300, 30, -80, -10},
    };
    for (const auto& c : cases) {
        open();
        if (form->ContinentSwitch->currentIndex() != c.quarter)
            choose(form->ContinentSwitch, c.quarter);
        MapImage* map = (*form).*c.map;
        ASSERT_FALSE(map->isHidden());
        const QImage before = map->image();
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(c.x, c.y));
        EXPECT_DOUBLE_EQ(form->Longitude * RadToDeg, c.lon);
        EXPECT_DOUBLE_EQ(form->Latitude * RadToDeg, c.lat);
        EXPECT_TRUE(form->MarkerShown);
        EXPECT_FALSE(form->MarkerSuspended);
        EXPECT_TRUE(form->NoSkipFlagSet());
        // The map handlers do not touch the quarter.
        EXPECT_EQ(form->ContinentSwitch->currentIndex(), c.quarter);
        QImage red(5, 5, QImage::Format_RGB32);
        red.fill(Red);
        EXPECT_EQ(squareOf(map, c.x, c.y), red);
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(form->SavedPixels[i], before.pixel(c.x - 2 + i % 5, c.y - 2 + i / 5));
        // Fields follow the position.
        EXPECT_EQ(form->LonDecimal->text(),
                  QString::asprintf("%.5f° %s", std::fabs(c.lon), c.lon < 0 ? "W" : "E"));
    }
}

// The next recomputation puts back what the marker covered and paints it at the new place.
TEST_F(MapPicking, MarkerMovesAndRestores) {
    open(); // 90 W, 45 N on the north-west map: pixel (270, 105)
    const QImage original = resourceMap("utm_nw.png");
    EXPECT_EQ(squareOf(form->UTM_NW, 270, 105).pixel(2, 2), Red);
    type(form->LatEdit, "30"); // pixel (270, 150)
    EXPECT_EQ(squareOf(form->UTM_NW, 270, 105), original.copy(268, 103, 5, 5));
    EXPECT_EQ(squareOf(form->UTM_NW, 270, 150).pixel(0, 0), Red);
    // Every pixel but the marker's is the map's own.
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 540; ++x)
            differing += form->UTM_NW->image().pixel(x, y) != original.pixel(x, y);
    EXPECT_LE(differing, 25);
    // Switching the quarter takes the marker off the old map.
    choose(form->ContinentSwitch, 3);
    EXPECT_EQ(form->UTM_NW->image(), original);
}

// At the map's edges the marker is clipped; above the map nothing is painted or kept.
TEST_F(MapPicking, MarkerClippedAtEdges) {
    open();
    const QImage original = resourceMap("utm_nw.png");
    // QTest takes the point (0, 0) for "the widget's centre", so the corner pixel's press and
    // release are sent as plain mouse events.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(
            type, QPointF(0, 0), form->UTM_NW->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->UTM_NW, &event);
    }
    EXPECT_DOUBLE_EQ(form->Longitude * RadToDeg, -180);
    EXPECT_DOUBLE_EQ(form->Latitude * RadToDeg, 80);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(form->UTM_NW->image().pixel(x, y), Red);
    EXPECT_EQ(form->UTM_NW->image().pixel(3, 0), original.pixel(3, 0));
    EXPECT_EQ(form->SavedPixels[0], 0u); // (-2, -2) lies outside: nothing read

    type(form->LatEdit, "85"); // marker 15 pixels above the map
    EXPECT_EQ(form->UTM_NW->image(), original);
    type(form->LatEdit, "45"); // the marker's right part at the left edge
    for (int y = 103; y <= 107; ++y)
        for (int x = 0; x <= 2; ++x)
            EXPECT_EQ(form->UTM_NW->image().pixel(x, y), Red);
    EXPECT_EQ(form->UTM_NW->image().pixel(3, 105), original.pixel(3, 105));
}

// Dragging sets the position under the pointer without a marker; beyond the map's edges the
// longitude and latitude stop at their limits and the quarter stays.
TEST_F(MapPicking, DragBeyondEdges) {
    open({10, 60});
    ASSERT_FALSE(form->UTM_NE->isHidden());
    const QImage original = resourceMap("utm_ne.png");
    QTest::mousePress(form->UTM_NE, Qt::LeftButton, {}, QPoint(30, 60));
    EXPECT_TRUE(form->MarkerSuspended);
    EXPECT_FALSE(form->MarkerShown);
    EXPECT_EQ(form->UTM_NE->image(), original); // the press took the marker off
    EXPECT_TRUE(form->UTM_NE->toolTip().isEmpty());
    const struct {
        QPoint at;
        double lon, lat;
    } moves[] = {{{-30, 60}, -10, 60},
                 {{-700, 60}, -180, 60},
                 {{100, -300}, 100.0 / 3, 90},
                 {{900, 900}, 180, -220}};
    for (const auto& m : moves) {
        QTest::mouseMove(form->UTM_NE, m.at);
        EXPECT_NEAR(form->Longitude * RadToDeg, m.lon, 1e-12);
        EXPECT_NEAR(form->Latitude * RadToDeg, std::max(m.lat, -90.0), 1e-12);
        EXPECT_EQ(form->UTM_NE->image(), original); // no marker while dragging
        EXPECT_EQ(form->ContinentSwitch->currentText(), "Europa/Asia");
        EXPECT_TRUE(form->NoSkipFlagSet());
    }
    QTest::mouseRelease(form->UTM_NE, Qt::LeftButton, {}, QPoint(-30, 60));
    EXPECT_FALSE(form->MarkerSuspended);
    EXPECT_DOUBLE_EQ(form->Longitude * RadToDeg, -10);
    EXPECT_EQ(form->UTM_NE->image(), original); // released off the map: marker clipped away
}

// Without a pressed button the map does nothing.
TEST_F(MapPicking, HoverChangesNothing) {
    open();
    const double lon = form->Longitude;
    const QString lonText = form->LonEdit->text();
    QTest::mouseMove(form->UTM_NW, QPoint(100, 100));
    form->UTM_MapMouseMove(form->UTM_NW, 100, 100); // even if a move arrived
    EXPECT_EQ(form->Longitude, lon);
    EXPECT_EQ(form->LonEdit->text(), lonText);
    EXPECT_EQ(form->UTM_NW->toolTip(), "Click or drag mouse on map");
}

struct CompassCase {
    double declinationDeg;
    QPoint onNeedle; // a pixel two thirds along the needle
    QPoint offNeedle;
};

class CompassNeedle : public WindowTest, public ::testing::WithParamInterface<CompassCase> {};

// The needle runs from the centre (35, 35) 30 pixels toward the declination, clockwise from
// north; ring, letters and background around it.
TEST_P(CompassNeedle, Pixels) {
    const CompassCase& c = GetParam();
    open();
    form->Magnet->declination = static_cast<float>(c.declinationDeg * DegToRad);
    form->ModelComputed = true;
    form->DrawCompass();
    const QImage& img = form->Compass->image();
    ASSERT_EQ(img.size(), QSize(70, 70));
    EXPECT_EQ(img.pixel(35, 35), Red);
    EXPECT_EQ(img.pixel(c.onNeedle), Red);
    EXPECT_NE(img.pixel(c.offNeedle), Red);
    // Ring: its leftmost, rightmost, top and bottom points are black.
    EXPECT_EQ(img.pixel(2, 35), Black);
    EXPECT_EQ(img.pixel(67, 35), Black);
    EXPECT_EQ(img.pixel(35, 2), Black);
    EXPECT_EQ(img.pixel(35, 67), Black);
    // Corners outside the ring stay white.
    EXPECT_EQ(img.pixel(0, 0), Land);
    EXPECT_EQ(img.pixel(69, 69), Land);
    // Each letter leaves black pixels in its box.
    for (QPoint corner : {QPoint(30, 4), QPoint(30, 50), QPoint(6, 27), QPoint(55, 27)}) {
        int black = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 10; ++x)
                black += img.pixel(corner + QPoint(x, y)) == Black;
        EXPECT_GT(black, 5) << corner.x() << "," << corner.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Compass, CompassNeedle,
                         ::testing::Values(CompassCase{0, {35, 15}, {35, 55}},
                                           CompassCase{90, {55, 35}, {15, 35}},
                                           CompassCase{-90, {15, 35}, {55, 35}},
                                           CompassCase{180, {35, 55}, {35, 15}},
                                           CompassCase{45, {49, 21}, {21, 49}}));

// Before any model computed, the declination stays empty and the compass has no needle; a
// window made on a day the models cover has its model for that day at once.
TEST_F(MapPicking, NoNeedleWithoutModelResult) {
    open({-90, 45, 2031.0f}); // a date no model covers: no result at all
    EXPECT_FALSE(form->ModelComputed);
    EXPECT_EQ(form->DecValue->text(), "");
    for (int y = 5; y < 35; ++y)
        EXPECT_NE(form->Compass->image().pixel(35, y), Red);
    const FixedClock clock(1797249600); // 2026-12-14 12:00 UTC
    setProgramClock(&clock);
    TMainForm fresh;
    setProgramClock(nullptr);
    EXPECT_TRUE(fresh.ModelComputed);
    EXPECT_FALSE(fresh.DecValue->text().isEmpty());
}

// The program shows its window at a typed position; the picture goes into the documentation
// when KESTRIN_SCREENSHOT names a file.
TEST_F(MapPicking, ScreenshotAtTypedPosition) {
    open({-100, 40, 2003.5f});
    type(form->LonEdit, "122");
    type(form->LonEditMinutes, "25");
    type(form->LatEdit, "37");
    type(form->LatEditMinutes, "46");
    EXPECT_EQ(form->ZoneEdit->text(), "  10");
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The marker at 122.42 W, 37.77 N: map pixel (172, 126), the map at (10, 0) of the client.
    const QPoint inClient = form->centralWidget()->mapTo(form.get(), QPoint(10 + 172, 126));
    EXPECT_EQ(shot.pixel(inClient), Red);
    const QString out = qEnvironmentVariable("KESTRIN_SCREENSHOT");
    if (!out.isEmpty()) {
        EXPECT_TRUE(shot.save(out));
    }
}

} // namespace
} // namespace kestrin::testing

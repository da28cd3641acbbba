// The map painter: where known geometry lands, conversion of layers into the map's system,
// renderers, the kept picture after a pan, and the after-draw pass.
#include "mapcomponent/mapwindow/mapview.h"
#include "testsupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <proj.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <functional>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Checks a map view rendered off screen: shapes drawn as layers or from the after-draw handler
// land on hand-worked pixels, a requested extent is widened to the viewport's shape, geographic
// layers and images land where PROJ puts them, renderers pick each feature's colour, a picture
// kept after a pan matches a full redraw, and the after-draw signal follows each drawing pass.
// Each test builds its own view and writes its data into a temporary folder through the shared
// helpers. kWhite is the background against which ink is found and the colour expected where
// nothing is drawn.
const QColor kWhite(255, 255, 255);

// 200 x 100 pixels showing x 0..100, y 0..50: 2 pixels per unit, device y = 2 * (50 - y).
struct Canvas {
    MapView view;
    Canvas() {
        // The viewport size is set before the extent because the shown extent is fitted to it;
        // here both are 2:1, so the extent stays exactly as asked.
        view.setViewportSize(QSize(200, 100));
        view.setExtent(Rectangle(0, 50, 100, 0));
    }
};

struct Placement {
    const char* name;
    QString type; // shapefile geometry type
    QString wkt;
    SymbolType symbolType;
    QRectF expected; // device rectangle the ink must cover, within a pixel
};

// Each parameter pairs a placement with whether the shape is drawn immediately from the after-draw
// handler (true) or as a layer (false); both must ink the same pixels.
class KnownGeometry : public testing::TestWithParam<std::tuple<Placement, bool>> {};

TEST_P(KnownGeometry, LandsOnExpectedPixels) {
    const auto& [c, immediate] = GetParam();
    Symbol symbol(c.symbolType);
    symbol.setColor(rgb(0, 0, 0));
    symbol.setOutline(false);
    // Markers get size 10 and lines width 1, the sizes the expected rectangles are worked from.
    symbol.setSize(c.symbolType == SymbolType::Marker ? 10 : 1);
    Canvas canvas;
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "g", c.type, 0, {}, {{c.wkt}}));
    MapLayerPtr layer = openLayer(dir.path(), "g");
    ASSERT_NE(layer, nullptr);
    // The file holds one record, whose geometry is read here for immediate drawing.
    const ShapePtr shape = layer->records()->field("Shape")->shape();
    ASSERT_NE(shape, nullptr);
    if (immediate) {
        // drawShape is called from within the after-draw handler, where it is expected to succeed;
        // outside a pass it returns false, as the AfterDraw test checks.
        QObject::connect(&canvas.view, &MapView::afterDraw,
                         [&] { EXPECT_TRUE(canvas.view.drawShape(*shape, symbol)); });
    } else {
        // Added as a layer instead, the shape is drawn with the test's symbol copied over layer
        // 0's.
        ASSERT_TRUE(canvas.view.addLayer(layer));
        *canvas.view.layerSymbol(0) = symbol;
    }
    // renderImage is expected to run the after-draw pass, so both modes show up in this image.
    const QImage image = canvas.view.renderImage();
    const QRect ink = inkBox(image, kWhite, 100);
    ASSERT_FALSE(ink.isNull());
    // Pixel i covers device x from i to i + 1.
    EXPECT_NEAR(ink.left(), c.expected.left(), 1.0);
    // ink.right() is the index of the last inked pixel, so adding one gives its right edge; e.g.
    // the square's x 10..20 maps to device 20..40, inking pixels 20 to 39, and 39 + 1 = 40.
    EXPECT_NEAR(ink.right() + 1, c.expected.right(), 1.0);
    EXPECT_NEAR(ink.top(), c.expected.top(), 1.0);
    EXPECT_NEAR(ink.bottom() + 1, c.expected.bottom(), 1.0);
}

// Expected rectangles from the transform above; a one-pixel line covers y +- 0.5, a marker of
// size 10 covers its centre +- 5.
const Placement kPlacements[] = {
    {"square", "polygon", "POLYGON ((10 10,20 10,20 20,10 20,10 10))", SymbolType::Fill,
     QRectF(QPointF(20, 60), QPointF(40, 80))},
    {"square_with_hole", "polygon",
     "POLYGON ((60 5,90 5,90 45,60 45,60 5),(70 15,80 15,80 35,70 35,70 15))", SymbolType::Fill,
     QRectF(QPointF(120, 10), QPointF(180, 90))},
    {"horizontal_line", "line", "LINESTRING (10 25,90 25)", SymbolType::Line,
     QRectF(QPointF(20, 49.5), QPointF(180, 50.5))},
    {"vertical_line", "line", "LINESTRING (75 40,75 5)", SymbolType::Line,
     QRectF(QPointF(149.5, 20), QPointF(150.5, 90))},
    {"point", "point", "POINT (50 25)", SymbolType::Marker, QRectF(95, 45, 10, 10)},
    {"point_near_corner", "point", "POINT (5 45)", SymbolType::Marker, QRectF(5, 5, 10, 10)},
};

// Every placement runs in both modes, named like square_immediate or square_layer.
INSTANTIATE_TEST_SUITE_P(LayerAndImmediate, KnownGeometry,
                         testing::Combine(testing::ValuesIn(kPlacements), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_immediate" : "_layer");
                         });

TEST(KnownGeometry, HoleStaysEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(
        dir.path(), "h", "polygon", 0, {},
        {{"POLYGON ((60 5,90 5,90 45,60 45,60 5),(70 15,80 15,80 35,70 35,70 15))"}}));
    Canvas canvas;
    ASSERT_TRUE(canvas.view.addLayer(openLayer(dir.path(), "h")));
    canvas.view.layerSymbol(0)->setColor(rgb(0, 0, 0));
    // Pixel (150, 50) is map (75, 25), inside the hole's 70..80 by 15..35; pixel (130, 50) is map
    // (65, 25), in the ring between x 60 and 70.
    const QImage image = canvas.view.layerImage();
    EXPECT_EQ(QColor(image.pixel(150, 50)), kWhite);            // inside the hole
    EXPECT_EQ(QColor(image.pixel(130, 50)), QColor(Qt::black)); // in the ring
}

TEST(Extent, RequestedRectangleIsShownWholeAndCentred) {
    struct Case {
        QSize viewport;
        Rectangle asked;
        Rectangle shown; // worked by hand: the larger of the two scales wins
    };
    // The map units per pixel needed on each axis are compared and the larger is used for both.
    // For a 200 x 200 viewport asked 100 x 50: x needs 0.5, y 0.25, so 0.5 wins and the 200-pixel
    // height shows 100 units centred on y 25, that is -25..75. For 400 x 100 asked 20 x 20: 0.05
    // against 0.2, so the width shows 80 units, -40..40.
    const Case cases[] = {
        {QSize(200, 100), Rectangle(0, 50, 100, 0), Rectangle(0, 50, 100, 0)},
        {QSize(200, 200), Rectangle(0, 50, 100, 0), Rectangle(0, 75, 100, -25)},
        {QSize(100, 200), Rectangle(0, 50, 100, 0), Rectangle(0, 125, 100, -75)},
        {QSize(400, 100), Rectangle(-10, 10, 10, -10), Rectangle(-40, 10, 40, -10)},
    };
    for (const Case& c : cases) {
        MapView view;
        view.setViewportSize(c.viewport);
        ASSERT_TRUE(view.setExtent(c.asked));
        const Rectangle e = view.extent();
        EXPECT_NEAR(e.left(), c.shown.left(), 1e-9);
        EXPECT_NEAR(e.right(), c.shown.right(), 1e-9);
        EXPECT_NEAR(e.top(), c.shown.top(), 1e-9);
        EXPECT_NEAR(e.bottom(), c.shown.bottom(), 1e-9);
        // Control positions and map points convert both ways; the corner is the extent's.
        const Point corner = view.toMapPoint(0, 0);
        EXPECT_NEAR(corner.x(), c.shown.left(), 1e-9);
        EXPECT_NEAR(corner.y(), c.shown.top(), 1e-9);
        // Fractional positions survive the round trip, so the conversions do not round to whole
        // pixels.
        const QPointF back = view.fromMapPoint(view.toMapPoint(37.5, 12.25));
        EXPECT_NEAR(back.x(), 37.5, 1e-9);
        EXPECT_NEAR(back.y(), 12.25, 1e-9);
        EXPECT_NEAR(view.toMapDistance(view.fromMapDistance(3.0)), 3.0, 1e-12);
    }
}

// Reference positions from PROJ itself, in x = easting, y = northing order.
Point projForward(const char* from, const char* to, double x, double y) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, from, to, nullptr);
    // Normalizing for visualization puts longitude or easting first whatever axis order the CRS
    // declares; EPSG:4326 declares latitude first, so without it x and y would be swapped.
    PJ* pj = proj_normalize_for_visualization(ctx, raw);
    const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(x, y, 0, 0));
    // The normalized and the original transformation are separate objects, and both are destroyed
    // before their context.
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(ctx);
    return {out.xy.x, out.xy.y};
}

TEST(Reprojection, GeographicLayerLandsWherePROJPutsItInUtm) {
    struct Case {
        int mapCode;
        const char* mapCrs;
        std::vector<std::pair<double, double>> lonLat;
    };
    const Case cases[] = {
        {32633, "EPSG:32633", {{15.0, 47.0}, {12.3, 45.1}, {17.9, 48.7}}},       // WGS 84 / UTM 33N
        {32210, "EPSG:32210", {{-123.1, 49.2}, {-121.5, 47.6}, {-125.0, 48.4}}}, // WGS 72 / 10N
        {32733, "EPSG:32733", {{15.5, -33.9}, {13.0, -30.2}}},                   // WGS 84 / 33S
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        std::vector<Row> rows;
        for (const auto& [lon, lat] : c.lonLat) {
            rows.push_back(
                {QStringLiteral("POINT (%1 %2)").arg(lon, 0, 'g', 17).arg(lat, 0, 'g', 17)});
        }
        // The points are written in code 4326, geographic WGS 84, while the map is in a projected
        // system, so the view must convert them.
        ASSERT_TRUE(writeShapefile(dir.path(), "pts", "point", 4326, {}, rows));
        MapView view;
        view.setViewportSize(QSize(400, 400));
        view.setCoordinateSystem(CoordSys::fromCode(c.mapCode));
        // Stops the case if the code did not resolve to a coordinate system.
        ASSERT_NE(view.coordinateSystem(), nullptr);
        ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "pts")));
        Symbol* s = view.layerSymbol(0);
        s->setColor(rgb(255, 0, 0));
        s->setSize(6);
        s->setOutline(false);
        Rectangle box;
        std::vector<Point> expected;
        for (const auto& [lon, lat] : c.lonLat) {
            expected.push_back(projForward("EPSG:4326", c.mapCrs, lon, lat));
            const Point& p = expected.back();
            box = box.united(Rectangle(p.x(), p.y(), p.x(), p.y()));
        }
        // The box is grown so the outermost markers do not sit on the picture's edge.
        box.scale(1.4);
        ASSERT_TRUE(view.setExtent(box));
        // Converted to RGB32 so each pixel reads as plain red, green and blue.
        const QImage image = view.layerImage().convertToFormat(QImage::Format_RGB32);
        for (const Point& p : expected) {
            const QPointF at = view.fromMapPoint(p);
            // Centre of the red pixels near the expected position.
            double sx = 0, sy = 0, n = 0;
            // A 17 by 17 pixel window around the expected position; pixels strongly red and weakly
            // green count as marker, which includes blended edge pixels as long as they stay
            // mostly red.
            for (int y = int(at.y()) - 8; y <= int(at.y()) + 8; ++y) {
                for (int x = int(at.x()) - 8; x <= int(at.x()) + 8; ++x) {
                    const QRgb px = image.pixel(x, y);
                    if (qRed(px) > 200 && qGreen(px) < 120) {
                        sx += x + 0.5;
                        sy += y + 0.5;
                        ++n;
                    }
                }
            }
            ASSERT_GT(n, 10) << c.mapCrs << " no marker near " << at.x() << "," << at.y();
            // The centroid of those pixels must lie within one pixel of where PROJ puts the point.
            EXPECT_NEAR(sx / n, at.x(), 1.0) << c.mapCrs;
            EXPECT_NEAR(sy / n, at.y(), 1.0) << c.mapCrs;
        }
    }
}

TEST(Reprojection, TransverseMercatorKeepsTheHemisphereOfItsCentralMeridian) {
    // UTM zone 10N (central meridian 123 W): a square near it, one on the far side of the
    // world, and one straddling 90 degrees from it (33 W), which is left out whole.
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "world", "polygon", 4326, {{"name"}},
                               {{"POLYGON ((-125 45,-121 45,-121 49,-125 49,-125 45))", {"near"}},
                                {"POLYGON ((60 40,70 40,70 50,60 50,60 40))", {"far"}},
                                {"POLYGON ((-35 0,-30 0,-30 5,-35 5,-35 0))", {"straddling"}}}));
    MapView view;
    view.setViewportSize(QSize(200, 200));
    view.setCoordinateSystem(CoordSys::fromCode(32210));
    ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "world")));
    // Only the near square is expected to contribute to the full extent, so it must equal the
    // bounds of that square's projected corners.
    const Rectangle full = view.fullExtent();
    // The layer holds the square's four corners only: they bound what is drawn.
    Rectangle corners;
    for (const auto& [lon, lat] : {std::pair(-125, 45), {-121, 45}, {-121, 49}, {-125, 49}}) {
        const Point p = projForward("EPSG:4326", "EPSG:32210", lon, lat);
        corners = corners.united(Rectangle(p.x(), p.y(), p.x(), p.y()));
    }
    EXPECT_NEAR(full.left(), corners.left(), 0.01); // metres
    EXPECT_NEAR(full.right(), corners.right(), 0.01);
    EXPECT_NEAR(full.top(), corners.top(), 0.01);
    EXPECT_NEAR(full.bottom(), corners.bottom(), 0.01);
}

// A GeoTIFF in geographic coordinates, lon 14..16, lat 46..48, one colour per quadrant.
QString writeQuadrantTiff(const QString& folder) {
    GDALAllRegister();
    QString path = folder + "/quadrants.tif";
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* ds = driver->Create(path.toUtf8().constData(), 200, 200, 3, GDT_Byte, nullptr);
    // Origin 14 E, 48 N with 0.01-degree pixels and a negative row step, so the 200 rows run south
    // to 46 N and the 200 columns east to 16 E.
    double gt[6] = {14.0, 0.01, 0, 48.0, 0, -0.01};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    ds->SetSpatialRef(&srs);
    // Rows 0 to 99 are the northern half: red west, green east; the southern half is blue west,
    // yellow east.
    const QColor colours[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::yellow}}; // [row][col]
    std::vector<GByte> band(200 * 200);
    for (int b = 0; b < 3; ++b) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Each band takes one channel of the quadrant colour: band 1 red, 2 green, 3 blue.
                const QColor c = colours[y / 100][x / 100];
                band[static_cast<std::size_t>(y * 200 + x)] =
                    static_cast<GByte>(b == 0   ? c.red()
                                       : b == 1 ? c.green()
                                                : c.blue());
            }
        }
        if (ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, 200, 200, band.data(), 200, 200,
                                               GDT_Byte, 0, 0, nullptr) != CE_None) {
            // A failed write returns an empty path instead of the file's.
            path.clear();
        }
    }
    // GDALClose writes the dataset out and releases it before the file is opened as a layer.
    GDALClose(ds);
    return path;
}

TEST(Reprojection, GeographicImageIsWarpedIntoTheMapSystem) {
    QTemporaryDir dir;
    const QString tiff = writeQuadrantTiff(dir.path());
    auto image = std::make_shared<ImageLayer>(tiff);
    ASSERT_TRUE(image->valid());
    // The same image layer is shown once in its own geographic system and once warped into UTM
    // zone 33N.
    for (int code : {4326, 32633}) {
        MapView view;
        view.setViewportSize(QSize(300, 300));
        view.setCoordinateSystem(CoordSys::fromCode(code));
        view.setBackColor(rgb(255, 255, 255));
        ASSERT_TRUE(view.addLayer(image));
        const char* crs = code == 4326 ? "EPSG:4326" : "EPSG:32633";
        const Point sw = projForward("EPSG:4326", crs, 13.5, 45.5);
        const Point ne = projForward("EPSG:4326", crs, 16.5, 48.5);
        // The extent is half a degree wider than the image on every side, so probes at 13.7 E and
        // 16.3 E fall outside it and show the white back colour.
        ASSERT_TRUE(view.setExtent(Rectangle(sw.x(), ne.y(), ne.x(), sw.y())));
        const QImage picture = view.layerImage();
        struct Probe {
            double lon, lat;
            QColor colour;
        };
        // Each coloured probe sits in the middle of one quadrant: 14.5 E, 47.5 N is north-west,
        // hence red.
        const Probe probes[] = {{14.5, 47.5, Qt::red},   {15.5, 47.5, Qt::green},
                                {14.5, 46.5, Qt::blue},  {15.5, 46.5, Qt::yellow},
                                {13.7, 47.0, Qt::white}, {16.3, 46.0, Qt::white}};
        for (const Probe& p : probes) {
            const QPointF at = view.fromMapPoint(projForward("EPSG:4326", crs, p.lon, p.lat));
            EXPECT_EQ(QColor(picture.pixel(at.toPoint())), p.colour)
                << crs << " at " << p.lon << "," << p.lat;
        }
        // The quadrants' common corner lands where PROJ puts 15 E, 47 N, within a pixel.
        const QPointF corner = view.fromMapPoint(projForward("EPSG:4326", crs, 15.0, 47.0));
        // Device y grows downward, so two pixels up and left of the corner is the north-west (red)
        // quadrant and two down and right the south-east (yellow).
        EXPECT_EQ(QColor(picture.pixel(QPoint(int(corner.x()) - 2, int(corner.y()) - 2))),
                  QColor(Qt::red));
        EXPECT_EQ(QColor(picture.pixel(QPoint(int(corner.x()) + 2, int(corner.y()) + 2))),
                  QColor(Qt::yellow));
    }
}

// Three squares side by side with a text field, a number and a Z value each.
struct Squares {
    QTemporaryDir dir;
    MapView view;
    MapLayerPtr layer;
    Squares() {
        std::vector<Row> rows;
        const char* kinds[] = {"a", "b", "c"};
        const double values[] = {5, 20, 35};
        const double zs[] = {100, 500, 900};
        for (int i = 0; i < 3; ++i) {
            // Squares start at x 5, 35 and 65, are 20 wide and span y 10..40, with values 5, 20,
            // 35 and Z 100, 500, 900.
            const double x = 5 + 30 * i;
            rows.push_back(
                {QStringLiteral("POLYGON Z ((%1 10 %3,%2 10 %3,%2 40 %3,%1 40 %3,%1 10 %3))")
                     .arg(x)
                     .arg(x + 20)
                     .arg(zs[i]),
                 {kinds[i], values[i]}});
        }
        // A polygonz file keeps the Z values that the Z renderer classifies.
        writeShapefile(dir.path(), "sq", "polygonz", 0, {{"kind"}, {"value", true}}, rows);
        layer = openLayer(dir.path(), "sq");
        view.setViewportSize(QSize(200, 100));
        view.addLayer(layer);
        // Same transform as Canvas, 2 pixels per unit, so probe pixel (15 + 60 i, 30) is map (7.5
        // + 30 i, 35), inside square i but off its centre (15 + 30 i, 25).
        view.setExtent(Rectangle(0, 50, 100, 0));
        view.layerSymbol(0)->setColor(rgb(0, 0, 0));
    }
    // A pixel inside square i, away from its centre (where labels go).
    QColor at(int square) { return QColor(view.layerImage().pixel(15 + 60 * square, 30)); }
};

TEST(Renderers, ChooseSymbolsPerFeature) {
    // White means the feature was not drawn and the background shows.
    const QColor none = kWhite;
    struct Case {
        const char* name;
        std::function<RendererPtr()> make;
        QColor expected[3];
    };
    const Case cases[] = {
        {"unique values; c not listed",
         [] {
             auto r = std::make_shared<ValueMapRenderer>();
             r->setField("KIND"); // field names ignore case
             r->setValueCount(2);
             r->setValue(0, "b");
             r->setValue(1, "a");
             // symbol(0) belongs to value b and symbol(1) to a, so a is red and b blue; c matches
             // no value and, without a default symbol, is not drawn.
             r->symbol(0).setColor(rgb(0, 0, 255));
             r->symbol(1).setColor(rgb(255, 0, 0));
             return r;
         },
         {QColor(255, 0, 0), QColor(0, 0, 255), none}},
        {"unique values with the default symbol",
         [] {
             auto r = std::make_shared<ValueMapRenderer>();
             r->setField("kind");
             r->setValueCount(1);
             r->setValue(0, "a");
             r->symbol(0).setColor(rgb(255, 0, 0));
             r->setUseDefault(true);
             r->defaultSymbol().setColor(rgb(0, 255, 0));
             return r;
         },
         {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 255, 0)}},
        // Breaks 20 and 30: 5 is below the first, 20 starts the second class, 35 the third.
        {"class breaks",
         [] {
             auto r = std::make_shared<ClassBreaksRenderer>();
             r->setField("value");
             r->setBreakCount(2);
             r->setBreak(0, 20);
             r->setBreak(1, 30);
             // Ramping red to blue over three classes puts the middle class at (128, 0, 128).
             r->rampColors(rgb(255, 0, 0), rgb(0, 0, 255));
             return r;
         },
         {QColor(255, 0, 0), QColor(128, 0, 128), QColor(0, 0, 255)}},
        {"Z classes",
         [] {
             auto r = std::make_shared<ZRenderer>();
             r->setBreakCount(2);
             // Z 100 is below 300, 500 lies between the breaks and 900 is above 600, giving green,
             // the midpoint (0, 128, 128) and blue.
             r->setBreak(0, 300);
             r->setBreak(1, 600);
             r->rampColors(rgb(0, 255, 0), rgb(0, 0, 255));
             return r;
         },
         {QColor(0, 255, 0), QColor(0, 128, 128), QColor(0, 0, 255)}},
        {"labels without drawing the features",
         [] {
             auto r = std::make_shared<LabelRenderer>();
             r->setField("kind");
             // Labels go at each square's centre, away from the probe pixel, so with no background
             // drawn the probes are expected to stay white.
             r->setDrawBackground(false);
             return r;
         },
         {none, none, none}},
    };
    for (const Case& c : cases) {
        Squares squares;
        // A fresh Squares per case, so no renderer carries over from the previous one.
        squares.view.setRenderer(0, c.make());
        for (int i = 0; i < 3; ++i) {
            const QColor got = squares.at(i);
            // A summed channel difference of up to 6 allows for rounding in the colour ramps.
            EXPECT_LE(std::abs(got.red() - c.expected[i].red()) +
                          std::abs(got.green() - c.expected[i].green()) +
                          std::abs(got.blue() - c.expected[i].blue()),
                      6)
                << c.name << ", square " << i << ": got " << got.name().toStdString();
        }
    }
}

TEST(Renderers, RendererChangesShowAfterRefresh) {
    Squares squares;
    auto r = std::make_shared<ValueMapRenderer>();
    r->setField("kind");
    r->setValueCount(1);
    r->setValue(0, "a");
    r->symbol(0).setColor(rgb(255, 0, 0));
    squares.view.setRenderer(0, r);
    EXPECT_EQ(squares.at(0), QColor(255, 0, 0));
    r->symbol(0).setColor(rgb(0, 0, 255)); // through the shared renderer
    // The view is refreshed before the new colour is expected in the next image.
    squares.view.refresh();
    EXPECT_EQ(squares.at(0), QColor(0, 0, 255));
}

// Many small polygons of several colours, so a misplaced strip shows.
void writeMosaic(const QString& folder) {
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 20; ++j) {
            // The offsets j % 3 and i % 4 break the regular grid, and each cell is a right
            // triangle 9 wide and 8 high.
            const double x = i * 10 + (j % 3), y = j * 10 + (i % 4);
            rows.push_back({QStringLiteral("POLYGON ((%1 %2,%3 %2,%1 %4,%1 %2))")
                                .arg(x)
                                .arg(y)
                                .arg(x + 9)
                                .arg(y + 8),
                            {QString::number((i * 7 + j) % 5)}});
        }
    }
    // Values (i * 7 + j) % 5 spread five classes, which the pan test colours with a renderer.
    writeShapefile(folder, "mosaic", "polygon", 0, {{"k"}}, rows);
}

TEST(KeptPicture, PanByWholePixelsGivesTheSamePictureAsAFullRedraw) {
    QTemporaryDir dir;
    writeMosaic(dir.path());
    auto makeView = [&](MapView& view) {
        view.setViewportSize(QSize(300, 200));
        ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "mosaic")));
        auto r = std::make_shared<ValueMapRenderer>();
        r->setField("k");
        r->setValueCount(5);
        for (int i = 0; i < 5; ++i) {
            r->setValue(i, QString::number(i));
        }
        view.setRenderer(0, r);
        view.setExtent(Rectangle(20, 180, 260, 20));
    };
    // Pans are whole pixels, from small ones to almost the full width (-299), where little of the
    // kept picture remains.
    const QPoint pans[] = {{37, -23}, {-5, 0}, {0, 150}, {-299, 10}, {120, 80}};
    for (const QPoint pan : pans) {
        MapView moved;
        makeView(moved);
        // Drawing once first gives this view a picture to keep before the extent moves.
        moved.layerImage();
        Rectangle e = moved.extent();
        // toMapDistance(1) is the units per pixel, 0.8 here (240 units over 300 pixels). Content
        // moving right or down by the pan means the extent moves left or up, hence the signs: a
        // pan of (37, -23) shifts it by -29.6 and -18.4.
        e.offset(-pan.x() * moved.toMapDistance(1), pan.y() * moved.toMapDistance(1));
        ASSERT_TRUE(moved.setExtent(e));
        const QImage panned = moved.layerImage();

        MapView fresh;
        makeView(fresh);
        ASSERT_TRUE(fresh.setExtent(e));
        const QImage full = fresh.layerImage();
        int differing = 0;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                const QRgb a = panned.pixel(x, y), b = full.pixel(x, y);
                // A pixel counts as differing when its summed channel difference exceeds 24; up to
                // 20 such pixels are allowed.
                differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                 std::abs(qBlue(a) - qBlue(b)) >
                             24;
            }
        }
        EXPECT_LE(differing, 20) << "pan " << pan.x() << "," << pan.y();
    }
}

TEST(KeptPicture, ChangedDataFileIsReadAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "g", "polygon", 0, {},
                               {{"POLYGON ((10 10,20 10,20 20,10 20,10 10))"}}));
    Canvas canvas;
    ASSERT_TRUE(canvas.view.addLayer(openLayer(dir.path(), "g")));
    canvas.view.layerSymbol(0)->setColor(rgb(0, 0, 0));
    // Pixel (30, 70) is map (15, 15), inside the first square.
    EXPECT_EQ(QColor(canvas.view.layerImage().pixel(30, 70)), QColor(Qt::black));
    // Another program (or a record written by a tool) replaces the file in place.
    for (const char* ext : {"shp", "shx", "dbf"}) {
        // All three parts are removed so the new file is written from scratch.
        QFile::remove(dir.filePath(QStringLiteral("g.") + ext));
    }
    ASSERT_TRUE(writeShapefile(dir.path(), "g", "polygon", 0, {},
                               {{"POLYGON ((60 10,70 10,70 20,60 20,60 10))"},
                                {"POLYGON ((80 10,90 10,90 20,80 20,80 10))"}}));
    // After refresh the view is expected to read the replaced file: the old square is gone and
    // pixel (130, 70), map (65, 15), is inside a new one.
    canvas.view.refresh();
    const QImage after = canvas.view.layerImage();
    EXPECT_EQ(QColor(after.pixel(30, 70)), kWhite);
    EXPECT_EQ(QColor(after.pixel(130, 70)), QColor(Qt::black));
}

TEST(AfterDraw, FollowsEveryPassAndImmediateDrawingWorksOnlyInside) {
    Canvas canvas;
    Symbol fill(SymbolType::Fill);
    fill.setColor(rgb(0, 0, 255));
    int passes = 0;
    bool drewInside = false;
    QObject::connect(&canvas.view, &MapView::afterDraw, [&] {
        ++passes;
        drewInside = canvas.view.drawShape(Rectangle(10, 40, 20, 30), fill);
    });
    // Outside a drawing pass drawShape returns false.
    EXPECT_FALSE(canvas.view.drawShape(Rectangle(10, 40, 20, 30), fill));
    const QImage screen = canvas.view.renderImage();
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(drewInside);
    // Pixel (30, 30) is map (15, 35), inside the rectangle x 10..20, y 30..40.
    EXPECT_EQ(QColor(screen.pixel(30, 30)), QColor(0, 0, 255));
    // Another device: the same overlay is drawn into its rectangle, scaled to fit.
    QImage page(400, 200, QImage::Format_RGB32);
    page.fill(Qt::gray);
    {
        QPainter p(&page);
        // render runs a second pass into the given rectangle; 400 x 200 is twice the viewport, so
        // page pixel (60, 60) matches view pixel (30, 30).
        canvas.view.render(p, QRectF(0, 0, 400, 200));
    }
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(QColor(page.pixel(60, 60)), QColor(0, 0, 255));
    // No pass is left open once rendering returns.
    EXPECT_FALSE(canvas.view.isDrawing());
}

} // namespace

// Bad input for the map painter: extents without size or with NaN, a data file that vanishes
// after its layer was added, images GDAL cannot read, a polygon of a million vertices, and
// zooms so deep that device coordinates leave the rasteriser's range.
#include "mapcomponent/mapwindow/mapview.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Each test makes its own MapView and sets a viewport size before drawing. It checks the answer to
// the bad call, and also that the view still gives a usable image afterwards. Extra shapes and
// texts are drawn from a slot on the afterDraw signal, so they land on the same picture as the
// layers. Results are judged by counting pixels of one colour with countColour.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BadExtent, RefusedRectanglesLeaveTheExtentAlone) {
    struct Case {
        const char* name;
        Rectangle r;
        bool accepted;
    };
    // Each case starts from the extent 0..100 on a fresh view. Rectangles with NaN or infinite
    // edges, and a single point, must be refused. A rectangle flat in only one direction, or with
    // swapped edges, must be accepted.
    const Case cases[] = {
        {"NaN left", Rectangle(kNaN, 10, 10, 0), false},
        {"NaN everywhere", Rectangle(), false},
        {"infinite right", Rectangle(0, 10, kInf, 0), false},
        {"a point", Rectangle(5, 5, 5, 5), false},
        {"zero width", Rectangle(5, 10, 5, 0), true},
        {"zero height", Rectangle(0, 5, 10, 5), true},
        {"edges swapped", Rectangle(10, 0, 0, 10), true},
    };
    for (const Case& c : cases) {
        MapView view;
        view.setViewportSize(QSize(100, 100));
        // Rectangle takes left, top, right and bottom, as the getters below read them. A known
        // start lets a refused case be checked against these edges.
        ASSERT_TRUE(view.setExtent(Rectangle(0, 100, 100, 0)));
        EXPECT_EQ(view.setExtent(c.r), c.accepted) << c.name;
        const Rectangle e = view.extent();
        EXPECT_TRUE(std::isfinite(e.left()) && std::isfinite(e.right()) && std::isfinite(e.top()) &&
                    std::isfinite(e.bottom()))
            << c.name;
        // Even accepted flat or swapped rectangles must leave an extent of positive width and
        // height, so the view cannot keep them exactly as given.
        EXPECT_GT(e.width(), 0) << c.name;
        EXPECT_GT(e.height(), 0) << c.name;
        // Only refused cases must keep the starting edges, since accepted ones may be widened or
        // reordered.
        if (!c.accepted) {
            EXPECT_DOUBLE_EQ(e.left(), 0) << c.name;
            EXPECT_DOUBLE_EQ(e.right(), 100) << c.name;
        }
        EXPECT_FALSE(view.renderImage().isNull()) << c.name;
    }
}

TEST(BadExtent, MapWithoutExtentOrViewportDrawsNothingAndAnswersNaN) {
    MapView view;
    // layerImage is null until a viewport exists. After that, renderImage with no extent must
    // still give all 2000 pixels white, and conversions to map units answer NaN.
    EXPECT_TRUE(view.layerImage().isNull()); // no viewport yet
    view.setViewportSize(QSize(50, 40));
    const QImage image = view.renderImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(countColour(image, Qt::white), 50 * 40);
    EXPECT_TRUE(std::isnan(view.toMapPoint(1, 1).x()));
    EXPECT_TRUE(std::isnan(view.toMapDistance(1)));
}

TEST(VanishedData, LayerWhoseFilesAreGoneDrawsNothingAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "gone", "polygon", 0, {},
                               {{"POLYGON ((10 10,40 10,40 40,10 40,10 10))"}}));
    MapView view;
    view.setViewportSize(QSize(100, 100));
    ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "gone")));
    view.setExtent(Rectangle(0, 50, 50, 0));
    view.layerSymbol(0)->setColor(rgb(0, 0, 0));
    // Over 0..50 on 100 pixels, the square 10..40 covers device 20..80, so about 3600 black
    // pixels. More than 1000 proves the layer was read while its files existed.
    EXPECT_GT(countColour(view.layerImage(), Qt::black), 1000);
    EXPECT_TRUE(view.layerError(0).isEmpty());
    // All three parts of the shapefile are deleted. refresh then forces a new read that must fail,
    // give no black and record an error.
    for (const char* ext : {"shp", "shx", "dbf"}) {
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("gone.") + ext)));
    }
    view.refresh();
    const QImage after = view.renderImage();
    EXPECT_EQ(countColour(after, Qt::black), 0);
    EXPECT_FALSE(view.layerError(0).isEmpty());
    // The rest of the map keeps working: a pan and the full extent answer.
    Rectangle e = view.extent();
    // A pan of 5 map units must still be accepted after the failed read.
    e.offset(5, 0);
    EXPECT_TRUE(view.setExtent(e));
    EXPECT_FALSE(view.layerImage().isNull());
    (void)view.fullExtent();
}

TEST(BadImages, UnreadableImagesAreRefusedOrSkipped) {
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.tif");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes start with a TIFF byte-order header and go on with text, so the file looks
        // like a TIFF but is not one. The length of 30 is given because the literal holds a NUL.
        f.write("II*\0 this is not a TIFF at all", 30);
    }
    MapView view;
    view.setViewportSize(QSize(64, 64));
    // A corrupt file, a missing file and a directory must each be refused, so no layer is added.
    for (const QString& path : {garbage, dir.filePath("missing.png"), dir.path()}) {
        EXPECT_FALSE(view.addLayer(std::make_shared<ImageLayer>(path))) << path.toStdString();
    }
    EXPECT_EQ(view.layerCount(), 0);

    // A good picture replaced by garbage after it was added.
    const QString png = dir.filePath("pic.png");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(view.addLayer(std::make_shared<ImageLayer>(png)));
    // The 16 x 16 red picture must cover more than 1000 of the 4096 viewport pixels.
    EXPECT_GT(countColour(view.layerImage(), Qt::red), 1000);
    {
        QFile f(png);
        // Truncate overwrites the picture at the same path, after its layer was added.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a png");
    }
    view.refresh();
    const QImage after = view.renderImage();
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(countColour(after, Qt::red), 0);
    EXPECT_FALSE(view.layerError(0).isEmpty());
}

// A circle of a million vertices.
Polygon millionVertexCircle(double cx, double cy, double r) {
    std::vector<Point> ring;
    const int n = 1000000;
    ring.reserve(n);
    // i stops before n, so the ring is left open. The negative angle orders the vertices
    // clockwise.
    for (int i = 0; i < n; ++i) {
        const double a = -2 * M_PI * i / n; // clockwise
        ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return Polygon({Points(std::move(ring))});
}

TEST(HugeGeometry, MillionVertexPolygonDrawsInBoundedTime) {
    QTemporaryDir dir;
    const Polygon circle = millionVertexCircle(50, 50, 40);
    QString wkt = "POLYGON ((";
    // Reserves 40 characters for each of the million vertices. That is more than the roughly 20
    // each takes with six decimals.
    wkt.reserve(40 * 1000000);
    for (const Point& p : circle.part(0)) {
        wkt += QString::number(p.x(), 'f', 6) + ' ' + QString::number(p.y(), 'f', 6) + ',';
    }
    // Repeats the first vertex, because a WKT ring must be closed.
    wkt += QString::number(circle.part(0).item(0).x(), 'f', 6) + ' ' +
           QString::number(circle.part(0).item(0).y(), 'f', 6) + "))";
    ASSERT_TRUE(writeShapefile(dir.path(), "big", "polygon", 0, {}, {{wkt}}));

    MapView view;
    view.setViewportSize(QSize(300, 300));
    Symbol fill(SymbolType::Fill);
    fill.setColor(rgb(0, 0, 255));
    // The same circle is drawn again in blue after each layer draw. This tests drawShape on the
    // million vertices as well as the layer path.
    QObject::connect(&view, &MapView::afterDraw, [&] { view.drawShape(circle, fill); });
    ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "big")));
    view.layerSymbol(0)->setColor(rgb(0, 0, 0));
    QElapsedTimer timer;
    timer.start();
    // Whole, then zoomed so deep into the edge that the circle spans billions of pixels.
    const Rectangle extents[] = {Rectangle(0, 100, 100, 0),
                                 Rectangle(89.999, 50.0005, 90.0, 49.9995)};
    for (const Rectangle& e : extents) {
        ASSERT_TRUE(view.setExtent(e));
        const QImage image = view.renderImage();
        ASSERT_FALSE(image.isNull());
        // At least 30000 of the 90000 pixels must be blue.
        EXPECT_GT(countColour(image, QColor(0, 0, 255), 10), 300 * 100);
    }
    // Generous: the sanitizer build is slow; a hang or a quadratic path would take minutes.
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST(HugeGeometry, DeepZoomKeepsFillsAndLinesWhereTheyBelong) {
    // Device coordinates far beyond 2^23 pixels: clipping keeps the picture right.
    MapView view;
    view.setViewportSize(QSize(100, 100));
    // This is 1e-6 map units over 100 pixels, or 1e8 pixels per unit. The circle of radius 1e4
    // then spans about 1e12 pixels, and the square about 2e11.
    ASSERT_TRUE(view.setExtent(Rectangle(0, 1e-6, 1e-6, 0)));
    Symbol fill(SymbolType::Fill);
    fill.setColor(rgb(0, 0, 255));
    fill.setOutline(false);
    Symbol line(SymbolType::Line);
    line.setColor(rgb(255, 0, 0));
    line.setSize(3);
    const Polygon big(
        {Points{Point(-1e3, -1e3), Point(-1e3, 1e3), Point(1e3, 1e3), Point(1e3, -1e3)}});
    // y 0.5e-6 is the middle of the extent, so the line runs along device row 50.
    const Line across({Points{Point(-1e3, 0.5e-6), Point(1e3, 0.5e-6)}});
    QObject::connect(&view, &MapView::afterDraw, [&] {
        EXPECT_TRUE(view.drawShape(Ellipse::circle(Point(0, 0), 1e4), fill));
        EXPECT_TRUE(view.drawShape(big, fill));
        EXPECT_TRUE(view.drawShape(across, line));
    });
    const QImage image = view.renderImage();
    EXPECT_GT(countColour(image, QColor(0, 0, 255), 10), 100 * 90);
    // The 3-pixel red line must fill more than two full rows of the 100-wide band of rows 48..51.
    EXPECT_GT(countColour(image, QColor(255, 0, 0), 10, QRect(0, 48, 100, 4)), 199);
}

} // namespace

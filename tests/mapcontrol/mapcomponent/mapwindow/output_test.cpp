// Output of the map window: Windows bitmaps at a scale factor, drawing into a rectangle of
// another device, and one-page printing.
#include "mapcomponent/mapwindow/mapwindow.h"
#include "testsupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Fixture window of 200 by 100 pixels showing x 0..100 and y 0..50 at 2 pixels per unit, with one
// square at x 10..20, y 10..20 filled black. A pixel row is (50 - y) * 2, so the square covers
// pixels x 20..40 and y 60..80 on a white background.
struct Window {
    QTemporaryDir dir;
    MapWindow map;
    Window() {
        writeShapefile(dir.path(), "sq", "polygon", 0, {},
                       {{"POLYGON ((10 10,20 10,20 20,10 20,10 10))"}});
        map.resize(200, 100);
        map.show();
        map.addLayer(openLayer(dir.path(), "sq"));
        map.view().layerSymbol(0)->setColor(rgb(0, 0, 0));
        map.setExtent(Rectangle(0, 50, 100, 0));
    }
};

// Reads the unsigned 32-bit little-endian field at a byte offset. The caller checks that the file
// is longer than 54 bytes, so offsets 18 and 22 stay in range.
quint32 le32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Factor 3 expects a 600 by 300 bitmap with the square's left edge near 60 and top near 180. Each
// bound may be off by up to one factor's worth of pixels. Factors 0, -2 and 100000 must fail and
// must leave no file behind.
TEST(ExportMap, BitmapIsTheWindowTimesTheFactorWithTheMapScaled) {
    Window w;
    for (int factor : {1, 3}) {
        const QString path = w.dir.filePath(QStringLiteral("map%1.bmp").arg(factor));
        ASSERT_TRUE(w.map.exportMap(path, factor));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // BITMAPFILEHEADER "BM", then BITMAPINFOHEADER: width at 18, height at 22, bits at 28.
        ASSERT_GT(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(le32(bytes, 18), 200u * factor);
        EXPECT_EQ(le32(bytes, 22), 100u * factor);
        // The 16-bit bits-per-pixel field must read 24.
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
        const QImage image(path);
        const QRect ink = inkBox(image, Qt::white, 100);
        EXPECT_NEAR(ink.left(), 20 * factor, factor);
        // QRect::right() is inclusive: a square ending at pixel 40 has its last inked column at
        // 39, hence the + 1.
        EXPECT_NEAR(ink.right() + 1, 40 * factor, factor);
        EXPECT_NEAR(ink.top(), 60 * factor, factor);
    }
    for (int bad : {0, -2, 100000}) {
        const QString path = w.dir.filePath(QStringLiteral("bad%1.bmp").arg(bad));
        EXPECT_FALSE(w.map.exportMap(path, bad)) << bad;
        EXPECT_FALSE(QFile::exists(path)) << bad;
    }
    // A path whose folder does not exist is refused.
    EXPECT_FALSE(w.map.exportMap(w.dir.filePath("no/such/folder/map.bmp"), 1));
}

// The target rectangle is the window's own size, so the scale stays at 1 and the square moves by
// (100, 50) to device pixels 120..140, 110..130. Pixels 99 and 300 lie just outside the rectangle
// (its right edge is 299) and keep the gray fill. Pixel (150, 60) lies inside it but off the
// square, so it shows the white background.
TEST(OutputMap, DrawsTheExtentIntoThePixelRectangleOnly) {
    Window w;
    QImage device(400, 300, QImage::Format_RGB32);
    device.fill(Qt::gray);
    ASSERT_TRUE(w.map.outputMap(&device, QRect(100, 50, 200, 100)));
    EXPECT_EQ(QColor(device.pixel(99, 100)), QColor(Qt::gray));
    EXPECT_EQ(QColor(device.pixel(300, 100)), QColor(Qt::gray));
    EXPECT_EQ(QColor(device.pixel(150, 60)), QColor(Qt::white));
    // The square (device 20..40, 60..80 in the window) moved by the rectangle's corner.
    EXPECT_EQ(QColor(device.pixel(130, 120)), QColor(Qt::black));
    const QRect ink = inkBox(device.copy(100, 50, 200, 100), Qt::white, 100);
    EXPECT_NEAR(ink.left(), 20, 1);
    EXPECT_NEAR(ink.top(), 60, 1);
    // An empty rectangle and a null device are both refused.
    EXPECT_FALSE(w.map.outputMap(&device, QRect()));
    EXPECT_FALSE(w.map.outputMap(nullptr, QRect(0, 0, 10, 10)));
}

// Prints once in landscape and once in portrait. The pattern "/Type /Page" followed by a newline,
// a carriage return or a space leaves out the "/Type /Pages" tree node, so the count is that of
// real pages. afterDraw is connected only after the fixture is built, so only the two prints'
// passes are counted.
TEST(PrintMap, OnePageIntoAFile) {
    Window w;
    int passes = 0;
    QObject::connect(&w.map, &MapWindow::afterDraw, [&] { ++passes; });
    for (bool landscape : {true, false}) {
        const QString pdf = w.dir.filePath(landscape ? "land.pdf" : "portrait.pdf");
        ASSERT_TRUE(w.map.printMap("MyMap", pdf, landscape));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                      bytes.count("/Type /Page "),
                  1)
            << "one page";
    }
    EXPECT_EQ(passes, 2); // the mission overlay is printed too
}

} // namespace

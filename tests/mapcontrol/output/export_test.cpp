// Image export: world file name, text and size estimate; bitmaps, GeoTIFFs and PDFs read back
// by gdalinfo.
#include "output/export/exportgeoimage.h"
#include "outputtestsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// Only the extension of the last path part becomes .bpw, and .BMP in capitals is matched too. A
// dot in a folder name is kept. A name with no extension gains .bpw. Of two extensions, only the
// last is changed.
TEST(WorldFile, NameReplacesOnlyTheFileNamesExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:/my.maps/site.bmp", "C:/my.maps/site.bpw"},
        {"/tmp/a.b/map", "/tmp/a.b/map.bpw"},
        {"/tmp/x.BMP", "/tmp/x.bpw"},
        {"/tmp/a.tar.bmp", "/tmp/a.tar.bpw"},
        {"myimage.bmp", "myimage.bpw"},
    };
    for (auto [image, world] : cases)
        EXPECT_EQ(worldFilePath(QString::fromLatin1(image)), QString::fromLatin1(world)) << image;
}

// The fourth line is the negated pixel size. Lines five and six move the corner by half a pixel:
// 500000 + 5/2 = 500002.5 and 4104000 - 5/2 = 4103997.5. Positive values have a blank before and
// after them, and every line ends in CR LF.
TEST(WorldFile, TextGivesTheCentreOfTheFirstPixel) {
    EXPECT_EQ(
        worldFileText(5, 500000, 4104000),
        " 5 \r\n0.00000000000000\r\n0.00000000000000\r\n-5 \r\n 500002.5 \r\n 4103997.5 \r\n");
    // A negative x keeps its sign and has no blank in front.
    EXPECT_EQ(worldFileText(0.001, -122.5, 37.5),
              " 0.001 \r\n0.00000000000000\r\n0.00000000000000\r\n-0.001 \r\n-122.4995 \r\n"
              " 37.4995 \r\n");
}

TEST(ImageSize, ThreeBytesPerPixel) {
    // 800 x 600 at factor 5: 4000 * 3000 * 3 bytes = 34.33 MB.
    EXPECT_EQ(imageSizeText(imageSizeMegabytes(QSize(800, 600), 5)), "34.33 Megabytes");
    // 300 x 200 x 3 = 180000 bytes, and divided by 1048576 that gives 0.17, printed without the
    // leading zero. A whole 12.0 keeps its point but shows no decimals.
    EXPECT_EQ(imageSizeText(imageSizeMegabytes(QSize(300, 200), 1)), ".17 Megabytes");
    EXPECT_EQ(imageSizeText(12.0), "12. Megabytes");
    // 1280 x 10 = 12800 pixels wide is allowed. A factor of 0 is refused outright.
    EXPECT_TRUE(exportSizeAllowed(QSize(1280, 800), 10));
    EXPECT_FALSE(exportSizeAllowed(QSize(1280, 800), 26)); // 33280 pixels wide
    EXPECT_FALSE(exportSizeAllowed(QSize(1280, 800), 0));
}

class Export : public ::testing::Test {
protected:
    // The block from 501000 to 505000 east lies inside the 500000 to 506400 extent, so every
    // export has drawn content.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::writeShapefile(
            dir.path(), "block", "polygon", 32610, {},
            {{"POLYGON ((501000 4101000,501000 4103000,505000 4103000,505000 4101000,"
              "501000 4101000))"}}));
        MapLayerPtr layer = test::openLayer(dir.path(), "block");
        ASSERT_TRUE(layer);
        view.setCoordinateSystem(CoordSys::projected(32610));
        view.setViewportSize(QSize(640, 400));
        ASSERT_TRUE(view.addLayer(layer));
        // 6400 m x 4000 m in 640 x 400 pixels: 10 m a pixel.
        ASSERT_TRUE(view.setExtent(Rectangle(500000, 4104000, 506400, 4100000)));
    }
    // Returns gdalinfo's geoTransform numbers in order, or an empty vector when the key is absent.
    static std::vector<double> geoTransform(const QJsonObject& info) {
        std::vector<double> gt;
        for (const QJsonValue& v : info.value("geoTransform").toArray())
            gt.push_back(v.toDouble());
        return gt;
    }
    QTemporaryDir dir;
    MapView view;
};

TEST_F(Export, BitmapAndWorldFileReadByGdalinfoMatchTheExtent) {
    if (!test::haveTool("gdalinfo"))
        GTEST_SKIP() << "gdalinfo is not installed";
    // Each factor multiplies the pixel count and divides the pixel size: factor 5 gives 3200 x
    // 2000 pixels of 2 m each.
    for (int factor : {1, 2, 5}) {
        const QString path = dir.filePath(QStringLiteral("map%1.bmp").arg(factor));
        const ExportResult r = exportGeoImage(view, path, factor);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.worldFile, dir.filePath(QStringLiteral("map%1.bpw").arg(factor)));
        const QJsonObject info = test::gdalInfo(path);
        ASSERT_FALSE(info.isEmpty());
        const QJsonArray size = info.value("size").toArray();
        EXPECT_EQ(size.at(0).toInt(), 640 * factor);
        EXPECT_EQ(size.at(1).toInt(), 400 * factor);
        const std::vector<double> gt = geoTransform(info);
        ASSERT_EQ(gt.size(), 6u);
        const double pixel = 10.0 / factor;
        // GDAL turns the world file's pixel centre back into the corner: the map's corner.
        EXPECT_NEAR(gt[0], 500000, 1e-6);
        EXPECT_NEAR(gt[3], 4104000, 1e-6);
        EXPECT_NEAR(gt[1], pixel, 1e-9);
        EXPECT_NEAR(gt[5], -pixel, 1e-9);
        // Both rotation terms are zero, so the image is north-up.
        EXPECT_EQ(gt[2], 0);
        EXPECT_EQ(gt[4], 0);
    }
}

// The world file must land beside the image inside my.maps, named site.bpw. At 10 m a pixel its
// last two lines are 500000 + 5 and 4104000 - 5.
TEST_F(Export, AFolderWithADotKeepsItsName) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("my.maps"));
    const QString path = dir.filePath("my.maps/site.bmp");
    const ExportResult r = exportGeoImage(view, path, 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QFile world(dir.filePath("my.maps/site.bpw"));
    ASSERT_TRUE(world.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(world.readAll()),
              " 10 \r\n0.00000000000000\r\n0.00000000000000\r\n-10 \r\n 500005 \r\n 4103995 \r\n");
}

// There are three refusals here. A folder that does not exist leaves no world file behind. Factor
// 60 makes the image 640 x 60 = 38400 pixels wide, past the 32767 limit the error names. A view
// with no layers cannot be exported.
TEST_F(Export, AFailedExportIsReported) {
    ExportResult r = exportGeoImage(view, dir.filePath("missing/folder/map.bmp"), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/folder/map.bpw")));
    r = exportGeoImage(view, dir.filePath("huge.bmp"), 60);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("32767"));
    MapView empty;
    r = exportGeoImage(empty, dir.filePath("empty.bmp"), 1);
    EXPECT_FALSE(r.ok);
}

// At factor 2 each pixel is 5 m. Both formats must carry EPSG 32610, which gdalinfo reports as UTM
// zone 10N, and corners matching the view's extent.
TEST_F(Export, GeoTiffAndPdfCarryTheSystemAndCorners) {
    if (!test::haveTool("gdalinfo"))
        GTEST_SKIP() << "gdalinfo is not installed";
    for (const char* name : {"map.tif", "map.pdf"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const ExportResult r = exportGeoImage(view, path, 2);
        ASSERT_TRUE(r.ok) << name << ": " << r.error.toStdString();
        const QJsonObject info = test::gdalInfo(path);
        ASSERT_FALSE(info.isEmpty()) << name;
        const QString wkt = info.value("coordinateSystem").toObject().value("wkt").toString();
        EXPECT_TRUE(wkt.contains("UTM zone 10N")) << name << wkt.toStdString();
        const QJsonObject corners = info.value("cornerCoordinates").toObject();
        const QJsonArray ul = corners.value("upperLeft").toArray();
        const QJsonArray lr = corners.value("lowerRight").toArray();
        // Within half a pixel of 5 m.
        EXPECT_NEAR(ul.at(0).toDouble(), 500000, 2.5) << name;
        EXPECT_NEAR(ul.at(1).toDouble(), 4104000, 2.5) << name;
        EXPECT_NEAR(lr.at(0).toDouble(), 506400, 2.5) << name;
        EXPECT_NEAR(lr.at(1).toDouble(), 4100000, 2.5) << name;
    }
}

} // namespace
} // namespace fenmap

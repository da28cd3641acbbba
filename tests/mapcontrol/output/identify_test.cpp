// Identify: features within three pixels over the visible vector layers, labels, attributes,
// the location text.
#include "output/identify/identifymodel.h"
#include "outputtestsupport.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

TEST(IdentifyLocation, CutAboveAThousand) {
    EXPECT_EQ(identifyLocationText(512345.67, 4123456.78), "Location:  (512345,4123456)");
    EXPECT_EQ(identifyLocationText(-122.4194, 37.7749), "Location:  (-122.4194,37.7749)");
    EXPECT_EQ(identifyLocationText(999.5, 1000.5), "Location:  (999,1000)");
    EXPECT_EQ(identifyLocationText(-5000.5, 4000000.2), "Location:  (-5001,4000000)");
}

// A map of 200 x 200 pixels, one metre a pixel, from (500000, 4100000) in UTM zone 10N.
class Identify : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path();
        // Two overlapping parcels (records 0 and 1), the second without a name.
        ASSERT_TRUE(test::writeShapefile(
            d, "parcels", "polygon", 32610, {{"NAME"}, {"AREA", true}},
            {{"POLYGON ((500010 4100010,500010 4100100,500100 4100100,500100 4100010,"
              "500010 4100010))",
              {"North parcel", 8100.0}},
             {"POLYGON ((500050 4100050,500050 4100150,500150 4100150,500150 4100050,"
              "500050 4100050))",
              {"", 10000.0}}}));
        // Points without any text field.
        ASSERT_TRUE(test::writeShapefile(
            d, "posts", "point", 32610, {{"HEIGHT", true}},
            {{"POINT (500060 4100140)", {12.5}}, {"POINT (500180 4100180)", {3.0}}}));
        // The same kind of point, in geographic coordinates (converted from UTM by PROJ):
        // (500020, 4100020) in zone 10N.
        ASSERT_TRUE(test::writeShapefile(d, "hidden", "point", 32610, {{"NAME"}},
                                         {{"POINT (500060 4100140)", {"under a hidden layer"}}}));
        parcels = test::openLayer(d, "parcels");
        posts = test::openLayer(d, "posts");
        hidden = test::openLayer(d, "hidden");
        ASSERT_TRUE(parcels && posts && hidden);
        view.setCoordinateSystem(CoordSys::projected(32610));
        view.setViewportSize(QSize(200, 200));
        ASSERT_TRUE(view.addLayer(parcels));
        ASSERT_TRUE(view.addLayer(posts));
        hidden->setVisible(false);
        ASSERT_TRUE(view.addLayer(hidden));
        ASSERT_TRUE(view.setExtent(Rectangle(500000, 4100200, 500200, 4100000)));
        model.SetMap(&view);
    }
    // Window position of a map point.
    QPointF at(double e, double n) const { return view.fromMapPoint(Point(e, n)); }

    QTemporaryDir dir;
    MapView view;
    MapLayerPtr parcels, posts, hidden;
    IdentifyModel model;
};

TEST_F(Identify, NothingUnderTheClick) {
    const QPointF p = at(500190, 4100020);
    model.Identify(p.x(), p.y());
    EXPECT_EQ(model.lblFeatFound, "0 features found");
    EXPECT_TRUE(model.cboIDList.isEmpty());
    EXPECT_TRUE(model.lstFeatList.isEmpty());
    EXPECT_EQ(model.lblLocation, "Location:  (500190,4100020)");
}

TEST_F(Identify, OverlappingFeaturesOfSeveralLayersInLayerAndRecordOrder) {
    // Inside both parcels and 2 m (2 pixels) from the post at (500060, 4100140)? No: the
    // click is at (500060, 4100138), in parcel 1 only, and 2 pixels from the post.
    QPointF p = at(500060, 4100138);
    model.Identify(p.x(), p.y());
    // Layers are searched from the top: posts (the hidden layer on top is skipped), parcels.
    ASSERT_EQ(model.searchedLayers().size(), 2u);
    EXPECT_EQ(model.searchedLayers()[0].name, "posts");
    EXPECT_EQ(model.searchedLayers()[1].name, "parcels");
    // Posts have no text field: labelled by FeatureId. Parcel 1 has an empty name: its id.
    EXPECT_EQ(model.cboIDList, QStringList({"0", "1"}));
    EXPECT_EQ(model.lblFeatFound, "2 features found");
    EXPECT_EQ(model.lblTheme, "Theme:  posts");
    EXPECT_EQ(model.lblShapeType, "Shape Type:  Point");
    EXPECT_EQ(model.lstFeatList, QStringList({"FeatureId = 0", "HEIGHT = 12.5"}));

    model.Identify_list(1);
    EXPECT_EQ(model.lblTheme, "Theme:  parcels");
    EXPECT_EQ(model.lblShapeType, "Shape Type:  Polygon");
    EXPECT_EQ(model.lstFeatList, QStringList({"FeatureId = 1", "NAME = ", "AREA = 10000"}));

    // In both parcels: two entries in record order, each with its own attributes.
    p = at(500070, 4100070);
    model.Identify(p.x(), p.y());
    EXPECT_EQ(model.cboIDList, QStringList({"North parcel", "1"}));
    EXPECT_EQ(model.lstFeatList,
              QStringList({"FeatureId = 0", "NAME = North parcel", "AREA = 8100"}));
    model.Identify_list(1);
    EXPECT_EQ(model.lstFeatList, QStringList({"FeatureId = 1", "NAME = ", "AREA = 10000"}));
}

TEST_F(Identify, WithinThreePixels) {
    // The post at (500180, 4100180), one metre a pixel.
    QPointF p = at(500182.9, 4100180);
    model.Identify(p.x(), p.y());
    EXPECT_EQ(model.lblFeatFound, "1 feature found");
    p = at(500183.2, 4100180);
    model.Identify(p.x(), p.y());
    EXPECT_EQ(model.lblFeatFound, "0 features found");
}

TEST_F(Identify, ALayerInAnotherSystemIsSearchedInItsOwn) {
    // The post at (500180, 4100180) written again in geographic coordinates (PROJ's
    // conversion of that point from EPSG:32610 to EPSG:4326).
    const CoordSysPtr utm = CoordSys::projected(32610);
    const CoordSysPtr geo = CoordSys::geographic(4326);
    const PointPtr g = geo->convertPoint(Point(500180, 4100180), *utm);
    ASSERT_TRUE(g);
    ASSERT_TRUE(test::writeShapefile(
        dir.path(), "geopost", "point", 4326, {{"NAME"}},
        {{QStringLiteral("POINT (%1 %2)").arg(g->x(), 0, 'f', 10).arg(g->y(), 0, 'f', 10),
          {"geographic post"}}}));
    MapLayerPtr layer = test::openLayer(dir.path(), "geopost");
    ASSERT_TRUE(layer);
    ASSERT_TRUE(view.addLayer(layer));
    QPointF p = at(500181, 4100181);
    model.Identify(p.x(), p.y());
    EXPECT_TRUE(model.cboIDList.contains("geographic post"))
        << model.cboIDList.join("|").toStdString();
    p = at(500186, 4100180);
    model.Identify(p.x(), p.y());
    EXPECT_FALSE(model.cboIDList.contains("geographic post"));
}

TEST_F(Identify, ImageLayersAreNotSearched) {
    auto image =
        std::make_shared<ImageLayer>(QStringLiteral(SHARED_DATA_DIR) + "/grid/ndvi/hdr.adf");
    // The grid is part of the shared test data: one that does not open is a failure.
    ASSERT_TRUE(image->valid()) << "the grid fixture grid/ndvi/hdr.adf does not open";
    ASSERT_TRUE(view.addLayer(image));
    const QPointF p = at(500070, 4100070);
    model.Identify(p.x(), p.y());
    EXPECT_EQ(model.searchedLayers().size(), 2u);
}

} // namespace
} // namespace fenmap

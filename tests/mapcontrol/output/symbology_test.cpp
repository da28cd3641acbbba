// Layer symbology: each tab's settings applied to a real layer change the drawn map, and show
// again when the dialog is opened anew.
#include "output/symbology/symbologymodel.h"
#include "outputtestsupport.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

QString square(double x, double y, double s, const char* z = nullptr) {
    if (z)
        return QStringLiteral("POLYGON Z ((%1 %2 %5,%1 %4 %5,%3 %4 %5,%3 %2 %5,%1 %2 %5))")
            .arg(x)
            .arg(y)
            .arg(x + s)
            .arg(y + s)
            .arg(QString::fromLatin1(z));
    return QStringLiteral("POLYGON ((%1 %2,%1 %4,%3 %4,%3 %2,%1 %2))")
        .arg(x)
        .arg(y)
        .arg(x + s)
        .arg(y + s);
}

// Five 16 m squares in a row, values 0, 25, 50, 75, 100, names A A B B C; one metre a pixel
// in a 100 x 40 pixel map.
class Symbology : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::vector<test::Row> rows;
        const char* names[] = {"A", "A", "B", "B", "C"};
        for (int i = 0; i < 5; ++i)
            rows.push_back({square(2 + 20 * i, 12, 16), {QString::fromLatin1(names[i]), 25.0 * i}});
        ASSERT_TRUE(test::writeShapefile(dir.path(), "blocks", "polygon", 32610,
                                         {{"NAME"}, {"VALUE", true}}, rows));
        view.setCoordinateSystem(CoordSys::projected(32610));
        view.setViewportSize(QSize(100, 40));
        ASSERT_TRUE(view.addLayer(test::openLayer(dir.path(), "blocks")));
        ASSERT_TRUE(view.setExtent(Rectangle(0, 40, 100, 0)));
        open();
    }
    void open() {
        model = LayerSymbologyModel();
        model.SetMap(&view);
        model.setLayerIndex(0);
        ASSERT_TRUE(model.Startup());
    }
    // Colour at the centre of block i, and just inside its left edge.
    QColor centre(int i) { return QColor(image.pixel(10 + 20 * i, 20)); }
    QColor edge(int i) { return QColor(image.pixel(2 + 20 * i, 20)); }
    void draw() { image = view.renderImage(); }

    QTemporaryDir dir;
    MapView view;
    LayerSymbologyModel model;
    QImage image;
};

TEST_F(Symbology, SingleSymbolOpensFromTheLayersSymbolAndAppliesIt) {
    EXPECT_EQ(model.tab, LayerSymbologyModel::SingleTab);
    EXPECT_EQ(model.caption, "Symbol properties for the BLOCKS layer.");
    EXPECT_EQ(model.single.color, view.symbolOf(0)->color());
    EXPECT_FALSE(model.elevationEnabled);
    model.single.color = rgb(200, 0, 0);
    model.single.style = static_cast<int>(FillStyle::Solid);
    model.single.drawOutlines = false;
    model.single.size = QStringLiteral("x"); // not numeric: outline width 1
    model.txtLayerName = QStringLiteral("Blocks");
    model.apply();
    draw();
    EXPECT_EQ(centre(2), QColor(200, 0, 0));
    EXPECT_EQ(edge(2), QColor(200, 0, 0)); // no outline: the edge has the fill colour
    EXPECT_EQ(view.layer(0)->name(), "Blocks");
    EXPECT_EQ(view.symbolOf(0)->size(), 1.0);
    open();
    EXPECT_EQ(model.tab, LayerSymbologyModel::SingleTab);
    EXPECT_EQ(model.single.color, rgb(200, 0, 0));
    EXPECT_FALSE(model.single.drawOutlines);
}

TEST_F(Symbology, UniqueValuesColourEachNameAndReopen) {
    model.selectTab(LayerSymbologyModel::UniqueTab);
    EXPECT_FALSE(model.applyEnabled); // until the legend is built
    model.unique.field = QStringLiteral("NAME");
    test::ScriptedYesNo question;
    ASSERT_TRUE(model.resetUniqueLegend(question));
    EXPECT_TRUE(question.questions.isEmpty());
    EXPECT_EQ(model.unique.legendCaption, "BLOCKS - NAME");
    EXPECT_EQ(model.unique.legend, QStringList({"A", "B", "C"}));
    model.apply();
    draw();
    EXPECT_EQ(centre(0), centre(1));
    EXPECT_EQ(centre(2), centre(3));
    EXPECT_NE(centre(0), centre(2));
    EXPECT_NE(centre(2), centre(4));
    EXPECT_EQ(centre(0), toQColor(generatedColor(0)));
    open();
    EXPECT_EQ(model.tab, LayerSymbologyModel::UniqueTab);
    EXPECT_EQ(model.unique.field, "NAME");
    EXPECT_EQ(model.unique.legend, QStringList({"A", "B", "C"}));
    // A field the layer lacks leaves the legend as it was.
    model.unique.field = QStringLiteral("NOPE");
    EXPECT_FALSE(model.resetUniqueLegend(question));
    EXPECT_EQ(model.unique.legend, QStringList({"A", "B", "C"}));
}

TEST_F(Symbology, MoreThanAHundredUniqueValuesAsk) {
    for (int n : {100, 101}) {
        std::vector<test::Row> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back({QStringLiteral("POINT (%1 5)").arg(i), {QStringLiteral("v%1").arg(i)}});
        const QString name = QStringLiteral("points%1").arg(n);
        ASSERT_TRUE(test::writeShapefile(dir.path(), name, "point", 32610, {{"NAME"}}, rows));
        ASSERT_TRUE(view.addLayer(test::openLayer(dir.path(), name)));
        model.setLayerIndex(0);
        ASSERT_TRUE(model.Startup());
        EXPECT_EQ(model.symbolType, SymbolType::Marker);
        EXPECT_EQ(model.single.color, view.symbolOf(0)->color());
        model.selectTab(LayerSymbologyModel::UniqueTab);
        model.unique.field = QStringLiteral("NAME");
        test::ScriptedYesNo question; // answers No
        EXPECT_EQ(model.resetUniqueLegend(question), n == 100) << n;
        EXPECT_EQ(question.questions.size(), n == 100 ? 0 : 1) << n;
        if (n == 101) {
            EXPECT_EQ(question.questions[0], "Number of unique values is greater than 100.  Would "
                                             "you like to continue?");
        }
    }
}

TEST_F(Symbology, ClassBreaksOverZeroToAHundredWithoutOutlines) {
    model.selectTab(LayerSymbologyModel::ClassesTab);
    EXPECT_EQ(model.numericFields, QStringList({"FeatureID", "VALUE"}));
    model.classes.field = QStringLiteral("VALUE");
    model.classes.classes = 5;
    model.classes.drawOutlines = false;
    model.resetClassLegend();
    EXPECT_EQ(model.classes.legend, QStringList({"Less than 20.00", "20.00 - 40.00",
                                                 "40.00 - 60.00", "60.00 - 80.00", ">= 80.00"}));
    model.apply();
    draw();
    // Values 0 .. 100 fall into classes 0 .. 4: first and last ramp colours at the ends.
    EXPECT_EQ(centre(0), toQColor(0xC0C0FF));
    EXPECT_EQ(centre(4), toQColor(0x000080));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(edge(i), centre(i)) << "class " << i << " has an outline";
    open();
    EXPECT_EQ(model.tab, LayerSymbologyModel::ClassesTab);
    EXPECT_EQ(model.classes.classes, 5);
    EXPECT_EQ(model.classes.start, 0xC0C0FFu);
    EXPECT_EQ(model.classes.end, 0x000080u);
    EXPECT_FALSE(model.classes.drawOutlines);
    EXPECT_EQ(model.classes.legend.size(), 5);
}

TEST_F(Symbology, LabelsDrawTextAndReopen) {
    model.selectTab(LayerSymbologyModel::LabelsTab);
    model.labels.field = QStringLiteral("NAME");
    model.labels.drawFeatures = false;
    model.labels.color = rgb(0, 0, 255);
    model.apply();
    draw();
    EXPECT_GT(test::countColour(image, QColor(0, 0, 255), 90), 10);
    open();
    EXPECT_EQ(model.tab, LayerSymbologyModel::LabelsTab);
    EXPECT_EQ(model.labels.field, "NAME");
    EXPECT_EQ(model.labels.color, rgb(0, 0, 255));

    model.selectTab(LayerSymbologyModel::PlacerTab);
    // One tenth of the layer's width (96 m) at 1, one ten-thousandth at 1000.
    EXPECT_DOUBLE_EQ(model.labelHeightFor(1), 9.6);
    EXPECT_DOUBLE_EQ(model.labelHeightFor(1000), 0.0096);
    model.placer.field = QStringLiteral("NAME");
    model.placer.height = 900;
    model.placer.mask = true;
    model.placer.maskColor = rgb(255, 255, 0);
    model.apply();
    open();
    EXPECT_EQ(model.tab, LayerSymbologyModel::PlacerTab);
    EXPECT_EQ(model.placer.height, 900);
    EXPECT_TRUE(model.placer.mask);
    EXPECT_EQ(model.placer.maskColor, rgb(255, 255, 0));
}

TEST_F(Symbology, ElevationClassesSpreadOverTheLayersZRange) {
    std::vector<test::Row> rows;
    const char* z[] = {"100", "200", "300", "400", "500"};
    for (int i = 0; i < 5; ++i)
        rows.push_back({square(2 + 20 * i, 12, 16, z[i]), {}});
    ASSERT_TRUE(test::writeShapefile(dir.path(), "terrain", "polygonz", 32610, {}, rows));
    view.removeLayer(0);
    ASSERT_TRUE(view.addLayer(test::openLayer(dir.path(), "terrain")));
    open();
    ASSERT_TRUE(model.elevationEnabled);
    model.selectTab(LayerSymbologyModel::ElevationTab);
    EXPECT_FALSE(model.applyEnabled);
    model.elevation.classes = 4;
    model.resetElevationLegend();
    // 100 .. 500 in four classes: breaks 200, 300, 400.
    EXPECT_EQ(model.elevation.legend, QStringList({"Less Than 200.00", "200.00 - 300.00",
                                                   "300.00 - 400.00", "Greater Than 400.00"}));
    model.apply();
    draw();
    EXPECT_EQ(centre(0), toQColor(0xC0C0FF));
    EXPECT_EQ(centre(4), toQColor(0x000080));
    EXPECT_NE(centre(1), centre(2));
    open();
    EXPECT_EQ(model.tab, LayerSymbologyModel::ElevationTab);
    EXPECT_EQ(model.elevation.classes, 4);
}

} // namespace
} // namespace fenmap

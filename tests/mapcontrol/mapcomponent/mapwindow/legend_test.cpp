// The legend bound to a map window: entries, visibility check boxes, classes, and the entry
// a right-button press lands on.
#include "mapcomponent/mapwindow/legend.h"
#include "mapcomponent/mapwindow/mapwindow.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Builds a frame with the legend on its left and a map window on its right, writes a polygon file
// "areas" and a line file "roads" into a temporary folder, adds them to the map in that order,
// then binds and loads the legend so its first load already sees both layers. The tests work the
// legend's tree widget directly or with simulated clicks and check the signals, map layers and
// entries that follow. Because dir is declared before frame, the widgets are destroyed before the
// temporary folder is removed.
struct Bound {
    QTemporaryDir dir;
    QWidget frame;
    // Both widgets are children of frame, which deletes them; the fixture never deletes them
    // itself.
    MapWindow* map = new MapWindow(&frame);
    Legend* legend = new Legend(&frame);
    Bound() {
        writeShapefile(dir.path(), "areas", "polygon", 0, {{"kind"}, {"value", true}},
                       {{"POLYGON ((0 0,10 0,10 10,0 0))", {"a", 5.0}},
                        {"POLYGON ((20 0,30 0,30 10,20 0))", {"b", 25.0}}});
        writeShapefile(dir.path(), "roads", "line", 0, {}, {{"LINESTRING (0 0,30 10)"}});
        frame.resize(400, 300);
        legend->setGeometry(0, 0, 150, 300);
        map->setGeometry(150, 0, 250, 300);
        // Shown so the tree lays out its items and they get on-screen rectangles for the mouse
        // test to click.
        frame.show();
        map->addLayer(openLayer(dir.path(), "areas"));
        map->addLayer(openLayer(dir.path(), "roads"));
        legend->setMapSource(map);
        legend->loadLegend();
    }
    QTreeWidget* list() { return legend->list(); }
};

TEST(Legend, OneEntryPerLayerTopFirstWithItsCheckBox) {
    Bound b;
    // roads, added last, is entry 0: the legend lists the top layer first, and entry i matches map
    // layer i, as unchecking entry 1 hides layer 1.
    ASSERT_EQ(b.legend->entryCount(), 2);
    EXPECT_EQ(b.list()->topLevelItem(0)->text(0), "roads");
    EXPECT_EQ(b.list()->topLevelItem(1)->text(0), "areas");
    EXPECT_FALSE(b.list()->topLevelItem(0)->icon(0).isNull()); // the symbol swatch

    // -2 is neither a valid index nor the -1 used for no entry, so a missing signal fails the
    // checks.
    int reported = -2;
    bool reportedVisible = true;
    QObject::connect(b.legend, &Legend::afterSetLayerVisible, [&](int index, bool visible) {
        reported = index;
        reportedVisible = visible;
    });
    b.list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(reportedVisible);
    EXPECT_FALSE(b.map->layer(1)->visible());
    EXPECT_TRUE(b.map->layer(0)->visible());

    b.map->removeLayer(0); // the legend follows the map's layers
    ASSERT_EQ(b.legend->entryCount(), 1);
    EXPECT_EQ(b.list()->topLevelItem(0)->text(0), "areas");
    // The remaining entry keeps the unchecked state it had before the removal.
    EXPECT_EQ(b.list()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST(Legend, ClassifyingRenderersListTheirClasses) {
    Bound b;
    auto unique = std::make_shared<ValueMapRenderer>();
    unique->setField("kind");
    unique->setValueCount(2);
    unique->setValue(0, "a");
    unique->setValue(1, "b");
    b.map->view().setRenderer(1, unique);
    auto breaks = std::make_shared<ClassBreaksRenderer>();
    breaks->setField("value");
    breaks->setBreakCount(2);
    breaks->setBreak(0, 20);
    breaks->setBreak(1, 30);
    b.map->view().setRenderer(0, breaks);
    // The entries are checked only after this refresh that follows the renderer changes.
    b.legend->refresh(true);
    const QTreeWidgetItem* areas = b.list()->topLevelItem(1);
    ASSERT_EQ(areas->childCount(), 2);
    EXPECT_EQ(areas->child(0)->text(0), "a");
    EXPECT_EQ(areas->child(1)->text(0), "b");
    const QTreeWidgetItem* roads = b.list()->topLevelItem(0);
    ASSERT_EQ(roads->childCount(), 3);
    // Two breaks, 20 and 30, make three classes: below 20, from 20 to 30, and 30 or more, each
    // labelled with two decimals.
    EXPECT_EQ(roads->child(0)->text(0), "Less than 20.00");
    EXPECT_EQ(roads->child(1)->text(0), "20.00 - 30.00");
    EXPECT_EQ(roads->child(2)->text(0), ">= 30.00");
    b.legend->setLegendVisible(1, true);
    EXPECT_TRUE(b.legend->legendVisible(1));
    b.legend->setLegendVisible(1, false);
    EXPECT_FALSE(b.legend->legendVisible(1));
}

TEST(Legend, MousePressReportsTheEntryItLandedOn) {
    Bound b;
    // Right presses are expected to report button 2 and left presses 1; -2 marks that no signal
    // has arrived yet.
    int index = -2, button = 0;
    QObject::connect(b.legend, &Legend::layerMouseDown, [&](int i, int bt, QPoint) {
        index = i;
        button = bt;
    });
    QWidget* viewport = b.list()->viewport();
    for (int entry : {0, 1}) {
        const QRect r = b.list()->visualItemRect(b.list()->topLevelItem(entry));
        QTest::mouseClick(viewport, Qt::RightButton, {}, r.center());
        EXPECT_EQ(index, entry);
        EXPECT_EQ(button, 2);
    }
    // Five pixels above the bottom of a 300-pixel-high list lies below both entries, which reports
    // index -1.
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(10, viewport->height() - 5));
    EXPECT_EQ(index, -1);
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      b.list()->visualItemRect(b.list()->topLevelItem(1)).center());
    EXPECT_EQ(index, 1);
    EXPECT_EQ(button, 1);
}

} // namespace

// Labels: placement without overlaps, duplicates, masks, heights in map units, texts at
// points by their alignment.
#include "mapcomponent/mapwindow/mapview.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Tests labels placed by LabelPlacer and LabelRenderer, and texts drawn directly with drawText,
// judged by placedLabels and by ink in the image. Labels are placed only during a draw, so each
// test calls layerImage before reading placedLabels. expectNoOverlap is the shared check: every
// placed box lies inside the viewport and no pair of boxes intersects, so n labels take n(n-1)/2
// comparisons. Crowd builds a throwaway shapefile of named points with a view on it, dense enough
// that some labels must be refused.
void expectNoOverlap(const std::vector<PlacedLabel>& labels, QSize viewport) {
    for (std::size_t a = 0; a < labels.size(); ++a) {
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(viewport)).contains(labels[a].box))
            << labels[a].text.toStdString();
        for (std::size_t b = a + 1; b < labels.size(); ++b) {
            EXPECT_FALSE(labels[a].box.intersects(labels[b].box))
                << labels[a].text.toStdString() << " overlaps " << labels[b].text.toStdString();
        }
    }
}

// A dense grid of points whose labels cannot all fit (rows 10 map units apart).
struct Crowd {
    // Declared before the view, so the view is destroyed first and the temporary files outlive its
    // use of them.
    QTemporaryDir dir;
    MapView view;
    // A running number for the names, ending at 20 times rowCount: 300 points for 15 rows.
    int count = 0;
    explicit Crowd(int rowCount) {
        std::vector<Row> rows;
        for (int i = 0; i < 20; ++i) {
            for (int j = 0; j < rowCount; ++j) {
                // Columns are 5 units apart and odd rows are shifted right by 2. A single row sits
                // at y 70, and 15 rows run from y 0 to 140.
                rows.push_back({QStringLiteral("POINT (%1 %2)")
                                    .arg(i * 5 + (j % 2) * 2)
                                    .arg(rowCount == 1 ? 70 : j * 10),
                                {QStringLiteral("Place %1").arg(count++)}});
            }
        }
        writeShapefile(dir.path(), "crowd", "point", 0, {{"name"}}, rows);
        view.setViewportSize(QSize(400, 300));
        view.addLayer(openLayer(dir.path(), "crowd"));
        view.setExtent(Rectangle(-5, 150, 100, -5));
    }
};

struct Placement {
    // Turns on the candidate places: on the point, above it and below it.
    bool on, above, below;
};

TEST(LabelPlacer, PlacedLabelsNeverOverlap) {
    // Order matters. The on-only case comes first, so onOnly is set before the third case is
    // compared with it on a single row.
    const Placement placements[] = {
        {true, false, false}, {false, true, true}, {true, true, true}, {false, false, true}};
    // 300 points in 15 rows, then 20 points in one row.
    for (int rowCount : {15, 1}) {
        std::size_t onOnly = 0;
        for (const Placement& pl : placements) {
            Crowd crowd(rowCount);
            auto r = std::make_shared<LabelPlacer>();
            r->setField("name");
            r->setPlaceOn(pl.on);
            r->setPlaceAbove(pl.above);
            r->setPlaceBelow(pl.below);
            r->defaultSymbol().setHeight(5.0); // map units: about 10 pixels here
            crowd.view.setRenderer(0, r);
            crowd.view.layerImage();
            const auto& labels = crowd.view.placedLabels();
            EXPECT_GT(labels.size(), rowCount == 1 ? 2u : 10u);
            // Fewer than all points must be labelled, which proves some candidates were refused.
            EXPECT_LT(labels.size(), static_cast<std::size_t>(crowd.count));
            expectNoOverlap(labels, crowd.view.viewportSize());
            // On a single row the places above and below are free: more candidates place more.
            if (pl.on && !pl.above && !pl.below) {
                onOnly = labels.size();
            } else if (pl.on && rowCount == 1) {
                EXPECT_GT(labels.size(), onOnly);
            }
        }
    }
}

TEST(LabelPlacer, CountriesOfNaturalEarthDoNotOverlap) {
    const QString shp = naturalEarth("countries.shp");
    if (shp.isEmpty()) {
        // The test is skipped, not failed, when the Natural Earth data is absent.
        GTEST_SKIP() << "Natural Earth shapefiles missing";
    }
    MapView view;
    view.setViewportSize(QSize(1280, 800));
    ASSERT_TRUE(view.addLayer(openLayer(QFileInfo(shp).path(), "countries")));
    auto r = std::make_shared<LabelPlacer>();
    r->setField("name");
    r->defaultSymbol().setHeight(2.0);
    view.setRenderer(0, r);
    view.layerImage();
    EXPECT_GT(view.placedLabels().size(), 50u);
    expectNoOverlap(view.placedLabels(), view.viewportSize());
}

TEST(LabelPlacer, DuplicatesAndMasks) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "twins", "point", 0, {{"name"}},
                               {{"POINT (20 25)", {"Same"}}, {"POINT (80 25)", {"Same"}}}));
    for (bool duplicates : {false, true}) {
        for (bool mask : {false, true}) {
            MapView view;
            view.setViewportSize(QSize(200, 100));
            ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "twins")));
            view.setExtent(Rectangle(0, 50, 100, 0));
            // The black background and white text make the green mask the only green in the
            // picture.
            view.setBackColor(rgb(0, 0, 0));
            auto r = std::make_shared<LabelPlacer>();
            r->setField("name");
            r->setAllowDuplicates(duplicates);
            r->setDrawBackground(false);
            r->setMaskLabels(mask);
            r->setMaskColor(rgb(0, 255, 0));
            r->defaultSymbol().setColor(rgb(255, 255, 255));
            r->defaultSymbol().setHeight(8);
            view.setRenderer(0, r);
            const QImage image = view.layerImage();
            EXPECT_EQ(view.placedLabels().size(), duplicates ? 2u : 1u);
            const int green = countColour(image, QColor(0, 255, 0), 60);
            if (mask) {
                EXPECT_GT(green, 20);
            } else {
                EXPECT_EQ(green, 0);
            }
        }
    }
}

TEST(LabelPlacer, HeightInMapUnitsScalesWithTheMap) {
    QTemporaryDir dir;
    ASSERT_TRUE(
        writeShapefile(dir.path(), "one", "point", 0, {{"name"}}, {{"POINT (50 25)", {"HHHH"}}}));
    int heights[2] = {0, 0};
    for (int zoom = 0; zoom < 2; ++zoom) {
        MapView view;
        view.setViewportSize(QSize(400, 200));
        ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "one")));
        // The second extent is half as wide: twice the pixels per map unit.
        view.setExtent(zoom == 0 ? Rectangle(0, 50, 100, 0) : Rectangle(25, 37.5, 75, 12.5));
        auto r = std::make_shared<LabelPlacer>();
        r->setField("name");
        r->setDrawBackground(false);
        r->defaultSymbol().setHeight(5); // map units
        view.setRenderer(0, r);
        heights[zoom] = inkBox(view.layerImage(), Qt::white).height();
    }
    EXPECT_GT(heights[0], 5);
    // The second extent is half as wide, so its label must be about twice as tall, within 3
    // pixels. The height is measured by inkBox against white.
    EXPECT_NEAR(heights[1], 2.0 * heights[0], 3.0);
}

TEST(ImmediateText, AlignmentCodesPlaceTheTextAroundItsPoint) {
    struct Case {
        TextAlignment h, v;
        int side;  // -1 the text lies left of the point, 0 across it, 1 right of it
        int level; // -1 above the point, 0 across it, 1 below it
    };
    // Left and Top, like Default, put the text right of and below the point. Baseline puts it
    // above the point.
    const Case cases[] = {
        {TextAlignment::Left, TextAlignment::Top, 1, 1},
        {TextAlignment::Right, TextAlignment::Bottom, -1, -1},
        {TextAlignment::Center, TextAlignment::Center, 0, 0},
        {TextAlignment::Default, TextAlignment::Default, 1, 1}, // left and top
        {TextAlignment::Center, TextAlignment::Baseline, 0, -1},
    };
    for (const Case& c : cases) {
        MapView view;
        view.setViewportSize(QSize(200, 100));
        view.setExtent(Rectangle(0, 50, 100, 0));
        TextSymbol ts;
        ts.setHorizontalAlignment(static_cast<int>(c.h));
        ts.setVerticalAlignment(static_cast<int>(c.v));
        ts.setFont(QFont("DejaVu Sans", 12));
        QObject::connect(&view, &MapView::afterDraw, [&] {
            // With 2 pixels per unit and y counted from the top, map (50, 25) maps to device (100,
            // 50).
            EXPECT_TRUE(view.drawText("EEEE", Point(50, 25), ts)); // device (100, 50)
        });
        const QRect box = inkBox(view.renderImage(), Qt::white);
        ASSERT_FALSE(box.isNull());
        const double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
        // One pixel of slack is allowed, so ink that starts at column 99 still counts as right of
        // the point.
        const int side = box.left() >= 99 ? 1 : box.right() <= 100 ? -1 : 0;
        const int level = box.top() >= 49 ? 1 : box.bottom() <= 51 ? -1 : 0;
        EXPECT_EQ(side, c.side) << static_cast<int>(c.h) << " box " << cx;
        EXPECT_EQ(level, c.level) << static_cast<int>(c.v) << " box " << cy;
    }
}

TEST(ImmediateText, TextAlongALineFollowsIt) {
    MapView view;
    view.setViewportSize(QSize(200, 200));
    view.setExtent(Rectangle(0, 100, 100, 0));
    TextSymbol ts;
    ts.setFont(QFont("DejaVu Sans", 9));
    // In device pixels this runs from (20, 180) to (180, 20). The two corner squares tested below
    // lie off the diagonal.
    Line diagonal({Points{Point(10, 10), Point(90, 90)}});
    QObject::connect(&view, &MapView::afterDraw,
                     [&] { EXPECT_TRUE(view.drawText("ALONG THE LINE", diagonal, ts)); });
    const QImage image = view.renderImage();
    // Ink only near the diagonal (device y = 200 - x): none in the far corners.
    const QRect box = inkBox(image, Qt::white);
    ASSERT_FALSE(box.isNull());
    EXPECT_GT(box.height(), 40); // turned, not horizontal
    EXPECT_EQ(countColour(image, Qt::black, 100, QRect(0, 0, 60, 60)), 0);
    EXPECT_EQ(countColour(image, Qt::black, 100, QRect(140, 140, 60, 60)), 0);
}

TEST(StandardLabels, OneTextPerFeatureUnlessDuplicatesAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "p", "point", 0, {{"name"}},
                               {{"POINT (20 25)", {"A"}}, {"POINT (80 25)", {"A"}}}));
    for (bool duplicates : {true, false}) {
        MapView view;
        view.setViewportSize(QSize(200, 100));
        ASSERT_TRUE(view.addLayer(openLayer(dir.path(), "p")));
        view.setExtent(Rectangle(0, 50, 100, 0));
        auto r = std::make_shared<LabelRenderer>();
        r->setField("name");
        r->setDrawBackground(false);
        r->setAllowDuplicates(duplicates);
        r->symbol().setFont(QFont("DejaVu Sans", 14));
        view.setRenderer(0, r);
        const QImage image = view.layerImage();
        EXPECT_GT(countColour(image, Qt::black, 100, QRect(20, 30, 40, 40)), 0);
        // Ink near the second point must appear exactly when duplicates are allowed.
        EXPECT_EQ(countColour(image, Qt::black, 100, QRect(140, 30, 40, 40)) > 0, duplicates);
    }
}

} // namespace

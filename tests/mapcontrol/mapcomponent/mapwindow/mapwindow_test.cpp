// The map window: tracking and pan driven by QTest mouse and key events, mouse events with
// their codes, pointer shapes, the after-draw event after each kind of redraw, and drawings
// that go on in the background.
#include "mapcomponent/mapwindow/mapwindow.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// 200 x 100 pixels showing x 0..100, y 0..50 (2 pixels per unit).
struct Window {
    MapWindow map;
    Window() {
        map.resize(200, 100);
        map.show();
        QCoreApplication::processEvents();
        map.setExtent(Rectangle(0, 50, 100, 0));
    }
};

// Runs the steps one after another from the event loop, each in its own turn, so that the
// loop of a tracking call in progress handles everything in between.
void schedule(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto index = std::make_shared<std::size_t>(0);
    auto next = std::make_shared<std::function<void()>>();
    *next = [shared, index, next] {
        if (*index < shared->size()) {
            (*shared)[(*index)++]();
            QTimer::singleShot(0, *next);
        } else {
            *next = nullptr; // break the cycle
        }
    };
    QTimer::singleShot(0, *next);
}

void expectPoints(const Points& got, const std::vector<QPoint>& clicks, const MapWindow& map) {
    ASSERT_EQ(got.count(), static_cast<int>(clicks.size()));
    for (int i = 0; i < got.count(); ++i) {
        // 2 pixels per map unit, (0, 0) at the top-left corner (0, 50).
        EXPECT_NEAR(got.item(i).x(), clicks[static_cast<std::size_t>(i)].x() / 2.0, 1e-9);
        EXPECT_NEAR(got.item(i).y(), 50 - clicks[static_cast<std::size_t>(i)].y() / 2.0, 1e-9);
        const Point expected = map.toMapPoint(clicks[static_cast<std::size_t>(i)].x(),
                                              clicks[static_cast<std::size_t>(i)].y());
        EXPECT_NEAR(got.item(i).x(), expected.x(), 1e-9);
    }
}

enum class Finish { DoubleClick, Enter, Escape };

struct TrackCase {
    const char* name;
    bool polygon;
    Finish finish;
    std::vector<QPoint> clicks; // the first is the press that starts the tool
};

class Tracking : public testing::TestWithParam<TrackCase> {};

TEST_P(Tracking, ClickedVerticesComeBackInMapCoordinates) {
    const TrackCase& c = GetParam();
    Window w;
    ShapePtr result;
    bool handlerReturned = false;
    QObject::connect(&w.map, &MapWindow::mouseDown, [&](int button, int, double, double) {
        ASSERT_EQ(button, 1);
        if (c.polygon) {
            result = w.map.trackPolygon();
        } else {
            result = w.map.trackLine();
        }
        handlerReturned = true;
    });
    std::vector<std::function<void()>> steps;
    steps.push_back([&] { QTest::mouseRelease(&w.map, Qt::LeftButton, {}, c.clicks[0]); });
    const std::size_t last = c.clicks.size() - 1;
    for (std::size_t i = 1; i < c.clicks.size(); ++i) {
        const QPoint p = c.clicks[i];
        steps.push_back([&w, p] { QTest::mouseMove(&w.map, p); });
        if (i == last && c.finish == Finish::DoubleClick) {
            steps.push_back([&w, p] { QTest::mouseDClick(&w.map, Qt::LeftButton, {}, p); });
        } else {
            steps.push_back([&w, p] { QTest::mouseClick(&w.map, Qt::LeftButton, {}, p); });
        }
    }
    if (c.finish == Finish::Enter) {
        steps.push_back([&] { QTest::keyClick(&w.map, Qt::Key_Return); });
    } else if (c.finish == Finish::Escape) {
        steps.push_back([&] { QTest::keyClick(&w.map, Qt::Key_Escape); });
    }
    schedule(std::move(steps));
    QTest::mousePress(&w.map, Qt::LeftButton, {}, c.clicks[0]);
    ASSERT_TRUE(handlerReturned);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(w.map.isTracking());
    if (c.finish == Finish::Escape || (c.polygon && c.clicks.size() < 3)) {
        EXPECT_TRUE(result->isEmpty());
        return;
    }
    if (c.polygon) {
        auto polygon = std::static_pointer_cast<Polygon>(result);
        ASSERT_EQ(polygon->partCount(), 1);
        expectPoints(polygon->part(0), c.clicks, w.map);
    } else {
        auto line = std::static_pointer_cast<Line>(result);
        ASSERT_EQ(line->partCount(), 1);
        expectPoints(line->part(0), c.clicks, w.map);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LinesAndPolygons, Tracking,
    testing::Values(
        TrackCase{"line_double_click", false, Finish::DoubleClick, {{10, 10}, {60, 30}, {150, 80}}},
        TrackCase{"line_enter", false, Finish::Enter, {{20, 90}, {40, 10}, {120, 50}, {190, 5}}},
        TrackCase{"line_escape", false, Finish::Escape, {{10, 10}, {60, 30}, {100, 90}}},
        TrackCase{"polygon_double_click",
                  true,
                  Finish::DoubleClick,
                  {{10, 10}, {100, 10}, {100, 90}, {10, 90}}},
        TrackCase{"polygon_enter", true, Finish::Enter, {{50, 50}, {150, 20}, {180, 80}}},
        TrackCase{"polygon_escape", true, Finish::Escape, {{50, 50}, {150, 20}, {180, 80}}},
        TrackCase{"polygon_of_two_points_is_empty", true, Finish::DoubleClick, {{5, 5}, {60, 60}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tracking, RectangleAndCircleFollowTheDragOfThePressedButton) {
    Window w;
    ShapePtr result;
    bool circle = false;
    QObject::connect(&w.map, &MapWindow::mouseDown, [&](int, int, double, double) {
        result = circle ? ShapePtr(w.map.trackCircle()) : ShapePtr(w.map.trackRectangle());
    });
    for (bool c : {false, true}) {
        circle = c;
        schedule({[&] { QTest::mouseMove(&w.map, QPoint(70, 30)); },
                  [&] { QTest::mouseMove(&w.map, QPoint(130, 70)); },
                  [&] { QTest::mouseRelease(&w.map, Qt::LeftButton, {}, QPoint(130, 70)); }});
        QTest::mousePress(&w.map, Qt::LeftButton, {}, QPoint(50, 20));
        ASSERT_NE(result, nullptr);
        if (!c) {
            const auto& r = static_cast<const Rectangle&>(*result);
            // Pixels (50, 20) and (130, 70) are map points (25, 40) and (65, 15).
            EXPECT_DOUBLE_EQ(r.left(), 25);
            EXPECT_DOUBLE_EQ(r.top(), 40);
            EXPECT_DOUBLE_EQ(r.right(), 65);
            EXPECT_DOUBLE_EQ(r.bottom(), 15);
        } else {
            const auto& e = static_cast<const Ellipse&>(*result);
            const double radius = std::hypot(80, 50) / 2; // pixels to map units
            EXPECT_DOUBLE_EQ(e.center().x(), 25);
            EXPECT_DOUBLE_EQ(e.center().y(), 40);
            EXPECT_NEAR(e.width(), 2 * radius, 1e-9);
            EXPECT_NEAR(e.height(), 2 * radius, 1e-9);
        }
    }
}

TEST(Tracking, WindowKeepsPaintingAndRunningEventsDuringTheCall) {
    Window w;
    PolygonPtr result;
    // An event from elsewhere, queued before the call: it runs while the tracking goes on.
    bool otherRanDuringTracking = false;
    QImage during;
    QTimer::singleShot(0, [&] { otherRanDuringTracking = w.map.isTracking(); });
    // Started without a pressed button: the first click is the first vertex.
    schedule({[&] { QTest::mouseClick(&w.map, Qt::LeftButton, {}, QPoint(20, 20)); },
              [&] { QTest::mouseClick(&w.map, Qt::LeftButton, {}, QPoint(180, 20)); },
              [&] { QTest::mouseMove(&w.map, QPoint(180, 80)); },
              [&] { during = w.map.grab().toImage(); },
              [&] { QTest::mouseDClick(&w.map, Qt::LeftButton, {}, QPoint(180, 80)); }});
    result = w.map.trackPolygon();
    EXPECT_TRUE(otherRanDuringTracking);
    ASSERT_EQ(result->partCount(), 1);
    expectPoints(result->part(0), {{20, 20}, {180, 20}, {180, 80}}, w.map);
    // The rubber band was on screen between the clicked vertices.
    ASSERT_FALSE(during.isNull());
    auto dark = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                n += qGray(during.pixel(x, y)) < 128;
            }
        }
        return n;
    };
    EXPECT_GT(dark(QRect(30, 19, 140, 3)), 30); // from the first vertex to the second
    EXPECT_GT(dark(QRect(179, 25, 3, 50)), 10); // from the second to the pointer
    EXPECT_GT(dark(QRect(95, 45, 10, 10)), 0);  // the closing edge back to the first
    EXPECT_EQ(dark(QRect(20, 60, 40, 35)), 0);  // nothing elsewhere
    // A second tracking while one runs is refused with an empty shape.
    schedule({[&] { EXPECT_TRUE(w.map.trackLine()->isEmpty()); },
              [&] { QTest::keyClick(&w.map, Qt::Key_Escape); }});
    EXPECT_TRUE(w.map.trackLine()->isEmpty());
}

TEST(Tracking, WindowClosedOrDestroyedDuringTheCallGivesAnEmptyShape) {
    auto* map = new MapWindow;
    map->resize(200, 100);
    map->show();
    map->setExtent(Rectangle(0, 50, 100, 0));
    schedule({[&] { QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(10, 10)); },
              [&] { map->hide(); }});
    EXPECT_TRUE(map->trackPolygon()->isEmpty());
    EXPECT_FALSE(map->isTracking());
    map->show();
    schedule({[&] { QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(10, 10)); },
              [&] { QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(90, 10)); },
              [&] { delete map; }});
    EXPECT_TRUE(map->trackLine()->isEmpty());
}

TEST(Tracking, ScriptedTrackerHandsOutQueuedShapesThenEmptyOnes) {
    ScriptedTracker t;
    t.queue(std::make_shared<Line>(std::vector<Points>{Points{Point(0, 0), Point(1, 1)}}));
    t.queue(std::make_shared<Rectangle>(0, 1, 1, 0));
    EXPECT_EQ(t.trackLine()->partCount(), 1);
    EXPECT_TRUE(t.trackPolygon()->isEmpty()); // a rectangle was queued, not a polygon
    EXPECT_TRUE(t.trackCircle()->isEmpty());
    t.pan();
    EXPECT_EQ(t.panCount(), 1);
}

TEST(Pan, ExtentMovesWithTheDraggedPicture) {
    Window w;
    QObject::connect(&w.map, &MapWindow::mouseDown, [&](int, int, double, double) { w.map.pan(); });
    const Rectangle before = w.map.extent();
    schedule({[&] { QTest::mouseMove(&w.map, QPoint(100, 40)); },
              [&] { QTest::mouseMove(&w.map, QPoint(130, 30)); },
              [&] { QTest::mouseRelease(&w.map, Qt::LeftButton, {}, QPoint(130, 30)); }});
    QTest::mousePress(&w.map, Qt::LeftButton, {}, QPoint(100, 40));
    // Dragged 30 pixels right and 10 up: the map shows what lay 15 units left, 5 down.
    const Rectangle after = w.map.extent();
    EXPECT_DOUBLE_EQ(after.left(), before.left() - 15);
    EXPECT_DOUBLE_EQ(after.top(), before.top() - 5);
    EXPECT_DOUBLE_EQ(after.width(), before.width());
}

TEST(MouseEvents, ButtonShiftAndPositionAreReported) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int buttonCode;
        int shiftCode;
    };
    const Case cases[] = {
        {Qt::LeftButton, {}, 1, 0},
        {Qt::RightButton, Qt::ShiftModifier, 2, 1},
        {Qt::MiddleButton, Qt::ControlModifier, 4, 2},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, 1, 5},
    };
    Window w;
    int button = -1, shift = -1;
    double x = -1, y = -1;
    QObject::connect(&w.map, &MapWindow::mouseDown, [&](int b, int s, double px, double py) {
        button = b;
        shift = s;
        x = px;
        y = py;
    });
    for (const Case& c : cases) {
        QTest::mouseClick(&w.map, c.button, c.modifiers, QPoint(37, 61));
        EXPECT_EQ(button, c.buttonCode);
        EXPECT_EQ(shift, c.shiftCode);
        EXPECT_DOUBLE_EQ(x, 37);
        EXPECT_DOUBLE_EQ(y, 61);
    }
    double mx = -1, my = -1;
    QObject::connect(&w.map, &MapWindow::mouseMove, [&](int, int, double px, double py) {
        mx = px;
        my = py;
    });
    QTest::mouseMove(&w.map, QPoint(150, 12));
    EXPECT_DOUBLE_EQ(mx, 150);
    EXPECT_DOUBLE_EQ(my, 12);
}

TEST(Pointer, CodesGiveTheirCursors) {
    struct Case {
        int code;
        Qt::CursorShape shape;
    };
    const Case cases[] = {{0, Qt::ArrowCursor},       {2, Qt::CrossCursor},
                          {7, Qt::SizeVerCursor},     {50, Qt::BitmapCursor},
                          {51, Qt::BitmapCursor},     {52, Qt::BitmapCursor},
                          {54, Qt::ClosedHandCursor}, {55, Qt::WhatsThisCursor},
                          {58, Qt::CrossCursor},      {12345, Qt::ArrowCursor}};
    Window w;
    for (const Case& c : cases) {
        w.map.setMousePointer(c.code);
        EXPECT_EQ(w.map.mousePointer(), c.code);
        EXPECT_EQ(w.map.cursor().shape(), c.shape) << c.code;
    }
    // Zoom in and zoom out are told apart by their pictures.
    EXPECT_NE(cursorForPointerCode(51).pixmap().toImage(),
              cursorForPointerCode(52).pixmap().toImage());
}

TEST(AfterDraw, FollowsRefreshZoomPanLayerChangesAndResize) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "sq", "polygon", 0, {},
                               {{"POLYGON ((10 10,20 10,20 20,10 20,10 10))"}}));
    Window w;
    int passes = 0;
    QObject::connect(&w.map, &MapWindow::afterDraw, [&] { ++passes; });
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"refresh", [&] { w.map.refresh(); }},
        {"zoom", [&] { w.map.setExtent(Rectangle(0, 25, 50, 0)); }},
        {"pan", [&] { w.map.setExtent(Rectangle(10, 25, 60, 0)); }},
        {"add layer", [&] { w.map.addLayer(openLayer(dir.path(), "sq")); }},
        {"remove layer", [&] { w.map.removeLayer(0); }},
        {"resize",
         [&] {
             w.map.resize(220, 120);
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& [name, action] : actions) {
        const int before = passes;
        action();
        EXPECT_GE(passes, before + 1) << name;
    }
    // A refresh asked for from inside the event runs once more, and does not recurse.
    int inner = 0;
    auto c = QObject::connect(&w.map, &MapWindow::afterDraw, [&] {
        if (++inner == 1) {
            w.map.refresh();
        }
    });
    w.map.refresh();
    EXPECT_EQ(inner, 2);
    QObject::disconnect(c);
}

} // namespace

// Holds the drawing thread at the start of each layer until the test opens it.
class DrawGate {
public:
    DrawGate() {
        MapView::setLayerDrawHook([this](const Layer&) {
            std::unique_lock<std::mutex> lock(mLock);
            ++mEntered;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mOpen; });
        });
    }
    ~DrawGate() {
        open();
        MapView::setLayerDrawHook(nullptr);
    }
    void open() {
        const std::lock_guard<std::mutex> lock(mLock);
        mOpen = true;
        mChanged.notify_all();
    }
    // Waits until the drawing thread stands at the gate (no time limit: it gets there).
    void waitEntered(int count) {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [&] { return mEntered >= count; });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    int mEntered = 0;
    bool mOpen = false;
};

struct SlowWindow : Window {
    QTemporaryDir dir;
    SlowWindow() {
        EXPECT_TRUE(writeShapefile(dir.path(), "sq", "polygon", 0, {},
                                   {{"POLYGON ((10 10,20 10,20 20,10 20,10 10))"}}));
        map.addLayer(openLayer(dir.path(), "sq"));
        map.view().layerSymbol(0)->setColor(rgb(0, 0, 255));
        map.refresh();
    }
};

TEST(BackgroundDrawing, SlowDrawingKeepsTheWindowAnsweringAndANewerViewReplacesIt) {
    SlowWindow w;
    ASSERT_TRUE(w.map.isDrawn());
    std::vector<Rectangle> shown; // the layer picture's extent at each after-draw pass
    QObject::connect(&w.map, &MapWindow::afterDraw,
                     [&] { shown.push_back(w.map.view().keptImageExtent()); });
    DrawGate gate;

    // Held at the gate, the drawing goes on in the background and the call returns.
    w.map.setExtent(Rectangle(0, 25, 50, 0));
    gate.waitEntered(1);
    EXPECT_FALSE(w.map.isDrawn());
    EXPECT_TRUE(shown.empty());

    // The event loop runs meanwhile: a timer fires, the mouse is answered, the window paints.
    bool fired = false;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        fired = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(fired);
    int moves = 0;
    QObject::connect(&w.map, &MapWindow::mouseMove, [&] { ++moves; });
    QTest::mouseMove(&w.map, QPoint(50, 50));
    EXPECT_EQ(moves, 1);
    EXPECT_FALSE(w.map.grab().isNull());
    EXPECT_FALSE(w.map.isDrawn());

    // A newer view cancels the older drawing: only the newer one is ever shown.
    const Rectangle newer(5, 25, 55, 0);
    w.map.setExtent(newer);
    gate.open();
    ASSERT_TRUE(w.map.waitDrawn());
    QCoreApplication::processEvents(); // the drawing thread's late notices change nothing
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_DOUBLE_EQ(shown[0].left(), w.map.extent().left());
    EXPECT_DOUBLE_EQ(w.map.extent().left(), newer.left());
    // The square (x 10..20) at 4 pixels per unit from x 5: pixels 20..60 are blue.
    const QImage picture = w.map.grab().toImage();
    EXPECT_GT(countColour(picture, QColor(0, 0, 255), 10, QRect(25, 25, 30, 30)), 800);
    EXPECT_EQ(countColour(picture, QColor(0, 0, 255), 10, QRect(0, 0, 15, 100)), 0);
}

TEST(BackgroundDrawing, ExportWaitsForTheWholeDrawingAndTheWindowShowsItToo) {
    SlowWindow w;
    QTemporaryDir out;
    {
        DrawGate gate;
        w.map.setExtent(Rectangle(0, 25, 50, 0));
        gate.waitEntered(1);
        ASSERT_FALSE(w.map.isDrawn());
        gate.open();
        const QString file = out.filePath("map.bmp");
        ASSERT_TRUE(w.map.exportMap(file, 1));
        const QImage exported(file);
        EXPECT_GT(countColour(exported, QColor(0, 0, 255), 10), 1200);
    }
    EXPECT_TRUE(w.map.isDrawn());
    EXPECT_GT(countColour(w.map.grab().toImage(), QColor(0, 0, 255), 10), 1200);
}

// A long drawing shows the layers it has finished, with the after-draw pass over them, while
// the others are drawn; the whole picture follows.
TEST(BackgroundDrawing, WindowShowsTheLayersFinishedSoFar) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapefile(dir.path(), "low", "polygon", 0, {},
                               {{"POLYGON ((10 10,20 10,20 20,10 20,10 10))"}}));
    ASSERT_TRUE(writeShapefile(dir.path(), "top", "polygon", 0, {},
                               {{"POLYGON ((30 10,40 10,40 20,30 20,30 10))"}}));
    Window w;
    w.map.addLayer(openLayer(dir.path(), "low"));
    w.map.addLayer(openLayer(dir.path(), "top")); // index 0: drawn last
    w.map.view().layerSymbol(1)->setColor(rgb(255, 0, 0));
    w.map.view().layerSymbol(0)->setColor(rgb(0, 0, 255));
    Symbol mark(SymbolType::Fill);
    mark.setColor(rgb(0, 255, 0));
    QObject::connect(&w.map, &MapWindow::afterDraw, [&] {
        w.map.view().drawShape(Polygon({Points{{42, 10}, {48, 10}, {48, 20}, {42, 20}}}), mark);
    });
    w.map.refresh();
    ASSERT_TRUE(w.map.isDrawn());

    // The drawing stops before its second layer until the test lets it go on.
    std::mutex lock;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
    MapView::setProgressInterval(0);
    MapView::setLayerDrawHook([&](const Layer&) {
        std::unique_lock<std::mutex> held(lock);
        if (++entered == 2) {
            changed.notify_all();
            changed.wait(held, [&] { return open; });
        }
    });
    w.map.setExtent(Rectangle(0, 25, 50, 0)); // 4 pixels per unit
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return entered >= 2; });
    }
    // The first layer's picture was offered before the second began: one turn delivers it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.map.isDrawn());
    QImage picture = w.map.grab().toImage();
    EXPECT_GT(countColour(picture, QColor(255, 0, 0), 10, QRect(45, 25, 30, 30)), 800);
    EXPECT_EQ(countColour(picture, QColor(0, 0, 255), 10), 0);
    EXPECT_GT(countColour(picture, QColor(0, 255, 0), 10, QRect(170, 25, 20, 30)), 400);

    {
        const std::lock_guard<std::mutex> held(lock);
        open = true;
        changed.notify_all();
    }
    ASSERT_TRUE(w.map.waitDrawn());
    MapView::setLayerDrawHook(nullptr);
    MapView::setProgressInterval(150);
    picture = w.map.grab().toImage();
    EXPECT_GT(countColour(picture, QColor(255, 0, 0), 10, QRect(45, 25, 30, 30)), 800);
    EXPECT_GT(countColour(picture, QColor(0, 0, 255), 10, QRect(125, 25, 30, 30)), 800);
    EXPECT_GT(countColour(picture, QColor(0, 255, 0), 10, QRect(170, 25, 20, 30)), 400);
}

// A window shown and given its extent while drawing is held back (a session being put back)
// converts window positions at once: the status bar reads the map's centre before the drawing.
TEST(HeldDrawing, WindowPositionsConvertBeforeTheHeldDrawing) {
    MapWindow map;
    map.holdDrawing();
    map.resize(200, 100);
    map.show();
    QCoreApplication::processEvents();
    map.setExtent(Rectangle(0, 50, 100, 0));
    const Point centre = map.toMapPoint(100, 50);
    EXPECT_DOUBLE_EQ(centre.x(), 50);
    EXPECT_DOUBLE_EQ(centre.y(), 25);
    map.releaseDrawing();
    EXPECT_TRUE(map.waitDrawn());
    EXPECT_DOUBLE_EQ(map.toMapPoint(100, 50).x(), 50);
}

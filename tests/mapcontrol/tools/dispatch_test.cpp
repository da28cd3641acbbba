// The mouse-down dispatch: right button, key order, navigation, abandoned tracking, failures
// and presses while an action runs.
#include "toolfixture.h"
#include "tools/navigationtools.h"

#include <stdexcept>

namespace fenmap::testing {
namespace {

class DispatchTest : public ToolFixture {
protected:
    DispatchTest() {
        useMap(32633, Rectangle(0, 1000, 1000, 0));
        ctx.showShapeMenu = [this](double x, double y) {
            ++menus;
            menuAt = QPointF(x, y);
        };
        ctx.identify = [this](double x, double y) { identified.emplace_back(x, y); };
    }
    int menus = 0;
    QPointF menuAt;
    std::vector<QPointF> identified;
};

TEST_F(DispatchTest, RightButtonOnlyOpensTheShapeMenu) {
    press("AddArea");
    registry.add(QStringLiteral("AddArea"), [](ToolContext& c, const ToolClick&) {
        c.tracker.trackPolygon();
        return ToolResult::Continue;
    });
    tracker.queue(std::make_shared<Polygon>());
    dispatcher.mouseDown(kRightButton, 0, 40, 60);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menuAt, QPointF(40, 60));
    EXPECT_EQ(tracker.pending(), 1); // no tracking started
    // With no tool pressed the menu opens all the same.
    toolbar.releaseAll();
    dispatcher.mouseDown(kRightButton, 0, 1, 1);
    EXPECT_EQ(menus, 2);
}

TEST_F(DispatchTest, NoToolPressedDoesNothing) {
    const Rectangle before = surface.extent();
    dispatcher.mouseDown(kLeftButton, 0, 100, 100);
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(surface.extent().left(), before.left());
    EXPECT_EQ(surface.refreshCount(), 0);
    EXPECT_EQ(sink.count(), 0);
}

// ZoomOut at map point (100, 200) with an extent 50 wide and 30 high: left 50, right 150,
// top 230, bottom 170 (twice as wide and high, centred on the point).
TEST(ZoomOutExtent, CentredOnTheClickTwiceAsLarge) {
    const Rectangle r = zoomOutExtent(Point(100, 200), Rectangle(0, 30, 50, 0));
    EXPECT_EQ(r.left(), 50);
    EXPECT_EQ(r.right(), 150);
    EXPECT_EQ(r.top(), 230);
    EXPECT_EQ(r.bottom(), 170);
}

TEST_F(DispatchTest, MiddleButtonZoomsOutLikeTheLeft) {
    for (int button : {kLeftButton, kMiddleButton}) {
        ASSERT_TRUE(view.setExtent(Rectangle(0, 1000, 1000, 0)));
        press("ZoomOut");
        clickAt(250, 750, button);
        const Rectangle e = surface.extent();
        EXPECT_NEAR(e.width(), 2000, 1e-6) << button;
        EXPECT_NEAR(e.height(), 2000, 1e-6) << button;
        EXPECT_NEAR(e.center().x(), 250, 1e-6) << button;
        EXPECT_NEAR(e.center().y(), 750, 1e-6) << button;
    }
}

TEST_F(DispatchTest, ZoomInTakesTheTrackedRectangleAndIgnoresAnAbandonedOne) {
    press("ZoomIn");
    tracker.queue(std::make_shared<Rectangle>(100, 400, 300, 200));
    clickAt(100, 400);
    EXPECT_NEAR(surface.extent().left(), 100, 1e-6);
    EXPECT_NEAR(surface.extent().right(), 300, 1e-6);
    const Rectangle before = surface.extent();
    clickAt(150, 300); // the queue is empty: an abandoned tracking
    EXPECT_EQ(surface.extent().left(), before.left());
    EXPECT_EQ(surface.extent().top(), before.top());
}

TEST_F(DispatchTest, PanAndIdentify) {
    press("Pan");
    clickAt(500, 500);
    EXPECT_EQ(tracker.panCount(), 1);
    press("Identify");
    dispatcher.mouseDown(kLeftButton, 0, 10, 20);
    dispatcher.mouseDown(kLeftButton, 0, 30, 40);
    ASSERT_EQ(identified.size(), 2u); // each click opens a new identify form at its position
    EXPECT_EQ(identified[1], QPointF(30, 40));
}

// The keys are tested in their fixed order, each pressed key's action runs (the test presses
// two, which the toolbar never does, to see the order), and EndHandler stops at once.
TEST_F(DispatchTest, KeyOrderAndEndHandler) {
    std::vector<QString> ran;
    auto record = [&ran](const char* key, ToolResult result) {
        return [&ran, key, result](ToolContext&, const ToolClick&) {
            ran.push_back(QString::fromLatin1(key));
            return result;
        };
    };
    registry.add(QStringLiteral("SelectItem"), record("SelectItem", ToolResult::Continue));
    registry.add(QStringLiteral("DefaultArea"), record("DefaultArea", ToolResult::Continue));
    toolbar.releaseAll();
    toolbar.setPressed(QStringLiteral("SelectItem"), true);
    toolbar.setPressed(QStringLiteral("DefaultArea"), true);
    dispatcher.mouseDown(kLeftButton, 0, 5, 5);
    EXPECT_EQ(ran, (std::vector<QString>{"DefaultArea", "SelectItem"}));

    ran.clear();
    registry.add(QStringLiteral("DefaultArea"), record("DefaultArea", ToolResult::EndHandler));
    dispatcher.mouseDown(kLeftButton, 0, 5, 5);
    EXPECT_EQ(ran, (std::vector<QString>{"DefaultArea"}));
}

// A failing action is abandoned with its message; what it did before stays; the handler
// returns normally and the next click works.
TEST_F(DispatchTest, AFailingActionIsAbandonedWithItsMessage) {
    registry.add(QStringLiteral("AddText"), [](ToolContext& c, const ToolClick&) -> ToolResult {
        c.state.colTextLabels->add(std::make_shared<clsPntInt>());
        throw std::runtime_error("component call failed");
    });
    press("AddText");
    EXPECT_NO_THROW(dispatcher.mouseDown(kLeftButton, 0, 5, 5));
    EXPECT_EQ(sink.texts(), QStringList{kMouseDownFailure});
    EXPECT_EQ(sink.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(state.colTextLabels->count(), 1);
    EXPECT_FALSE(dispatcher.busy());

    registry.add(
        QStringLiteral("AddText"), [](ToolContext&, const ToolClick&) -> ToolResult { throw 42; },
        QStringLiteral("Own message"), MessageIcon::Error);
    dispatcher.mouseDown(kLeftButton, 0, 5, 5);
    EXPECT_EQ(sink.texts().last(), QStringLiteral("Own message"));
}

// A press that arrives while an action runs (tracking and dialogs run nested event loops) is
// ignored, right button included.
TEST_F(DispatchTest, PressesDuringAnActionAreIgnored) {
    int runs = 0;
    registry.add(QStringLiteral("AddArc"), [&](ToolContext&, const ToolClick&) {
        ++runs;
        EXPECT_TRUE(dispatcher.busy());
        dispatcher.mouseDown(kLeftButton, 0, 1, 1);
        dispatcher.mouseDown(kRightButton, 0, 1, 1);
        return ToolResult::Continue;
    });
    press("AddArc");
    dispatcher.mouseDown(kLeftButton, 0, 5, 5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(dispatcher.busy());
}

} // namespace
} // namespace fenmap::testing

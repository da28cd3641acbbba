// Shading, route buffer and data console models.
#include "dialogs/displaymodels.h"

#include <gtest/gtest.h>

#include <deque>

namespace fenmap {
namespace {

// Stands in for the colour dialog by answering each chooseColor call from a queue and counting the
// calls; the current colour passed in is ignored.
class QueuedColors : public ColorChooser {
public:
    std::deque<std::optional<qint32>> answers;
    int asked = 0;
    std::optional<qint32> chooseColor(qint32) override {
        ++asked;
        // Once the queue is empty the answer is nullopt, which the models treat as a cancelled
        // choice (see the second chooseColor call at the end of the data console test).
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// One row of the shading table: the check box state, the display and colour option indices to
// select (-1 skips selecting), and the two bytes ok() must hand back.
struct ShadingCase {
    bool on;
    int display; // -1: leave the default
    int color;
    quint8 valueByte;
    quint8 colorByte;
};
class ShadingTest : public ::testing::TestWithParam<ShadingCase> {};
// After ok() the model always sets ForwardPro. The bytes are 0 whenever shading is off, even if
// options were selected. With shading on, display index i gives byte i+1 and colour index c gives
// c+1. The default selections give 1 and 1.
TEST_P(ShadingTest, OkHandsBackTheCodesOfTheSelectedOptions) {
    const ShadingCase& c = GetParam();
    ShadingModel m;
    m.setShadingOn(c.on);
    if (c.display >= 0)
        m.selectDisplay(c.display);
    if (c.color >= 0)
        m.selectColor(c.color);
    m.ok();
    EXPECT_TRUE(m.ForwardPro);
    EXPECT_EQ(m.ValueByte, c.valueByte);
    EXPECT_EQ(m.ColorByte, c.colorByte);
}
// Worked row {true, 3, 0, 4, 1}: display 3 becomes value byte 4, and colour 0 becomes colour byte
// 1. Row {false, 2, 1, 0, 0} shows that selections made while the box is clear are ignored.
INSTANTIATE_TEST_SUITE_P(Codes, ShadingTest,
                         ::testing::Values(ShadingCase{false, -1, -1, 0, 0},
                                           ShadingCase{false, 2, 1, 0, 0},  // disabled options
                                           ShadingCase{true, -1, -1, 1, 1}, // POA, RED
                                           ShadingCase{true, 1, 1, 2, 2},
                                           ShadingCase{true, 2, 2, 3, 3},
                                           ShadingCase{true, 3, 0, 4, 1}));

// Options start disabled. Clearing the box after a selection resets both indices to -1, and
// cancel() leaves ForwardPro false.
TEST(Shading, ClearingShadingOnDisablesAndClearsTheOptions) {
    ShadingModel m;
    EXPECT_FALSE(m.optionsEnabled());
    m.setShadingOn(true);
    m.selectDisplay(3);
    m.setShadingOn(false);
    EXPECT_EQ(m.displayIndex(), -1);
    EXPECT_EQ(m.colorIndex(), -1);
    m.cancel();
    EXPECT_FALSE(m.ForwardPro);
}

class BufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        trails = makeCollection<TrailPtr>();
        for (const char* name : {"Creek", "North ridge"}) {
            auto t = std::make_shared<clsTrail>();
            t->setTrailName(QString::fromLatin1(name));
            t->setAreaLine(std::make_shared<Line>(
                std::vector<Points>{Points{{500000, 4100000}, {502000, 4100000}}}));
            trails->add(t);
        }
        m.GetTrails(trails);
        m.setBufferOperation([this](const Line& line, double widthKm) {
            lastWidthKm = widthKm;
            // The dialog's width is the total width in km, so the operation buffers by half of it
            // in metres: 1 km gives 500 m on each side.
            return line.buffer(widthKm * 1000 / 2);
        });
        // UpdateValues builds the list of route labels from the collection GetTrails handed over,
        // so it has to come after GetTrails.
        m.UpdateValues();
    }
    TrailCollectionPtr trails;
    BufferTrailsModel m;
    double lastWidthKm = -1;
};

// Labels are the 1-based position plus the name. Nothing is enabled until a row is chosen.
TEST_F(BufferTest, ListsRoutesByPositionAndName) {
    EXPECT_EQ(m.items, QStringList({"1 Creek", "2 North ridge"}));
    EXPECT_FALSE(m.bufferEnabled);
    m.chooseRow(1);
    EXPECT_TRUE(m.showBufferEnabled && m.widthEnabled && m.bufferEnabled);
    EXPECT_FALSE(m.ShowBuffer); // no buffer yet
}

TEST_F(BufferTest, BufferIsTheTotalWidthAroundTheRoute) {
    m.chooseRow(1);
    // The leading space is accepted, and the width reaches the operation as 1.0.
    m.widthText = " 1";
    m.ShowBuffer = true;
    m.bufferClicked();
    EXPECT_EQ(lastWidthKm, 1.0);
    // 2 km route, 1 km total width: 2 km x 1 km plus two half discs of 0.5 km radius.
    const double expected = 2000.0 * 1000.0 + 3.14159265358979 * 500.0 * 500.0;
    // Row 1 is item 2 because the collection is 1-based. Expected area is 2,000,000 + π·250,000 ≈
    // 2,785,398 m²; the 1% tolerance allows for round ends drawn as polygons.
    EXPECT_NEAR(trails->item(2)->BufferPoly()->area(), expected, expected * 0.01);
    QueuedColors colors;
    colors.answers.push_back(0x00FF00);
    // apply takes the first queued answer as the buffer colour and keeps the buffer polygon.
    m.apply(&colors);
    EXPECT_EQ(trails->item(2)->BufferColor(), 0x00FF00);
    EXPECT_GT(trails->item(2)->BufferPoly()->area(), 0);
    // Choosing the route again finds its buffer.
    m.chooseRow(1);
    EXPECT_TRUE(m.ShowBuffer);
}

TEST_F(BufferTest, NonNumericWidthOrClearedBoxRemovesTheBuffer) {
    m.chooseRow(0);
    m.widthText = "1";
    m.ShowBuffer = true;
    m.bufferClicked();
    // With no chooser, apply still stores the buffer computed by bufferClicked.
    m.apply(nullptr);
    ASSERT_GT(trails->item(1)->BufferPoly()->area(), 0);

    // A second model over the same collection, as when the dialog is opened again.
    BufferTrailsModel again;
    again.GetTrails(trails);
    again.UpdateValues();
    again.chooseRow(0);
    // A width that is not a number makes apply remove the route's buffer, leaving an empty
    // polygon.
    again.widthText = "wide";
    again.bufferClicked();
    again.apply(nullptr);
    EXPECT_EQ(trails->item(1)->BufferPoly()->area(), 0);

    // Gives the route a buffer directly, so the next model finds one on choosing the row.
    trails->item(1)->setBufferPoly(trails->item(1)->AreaLine()->buffer(10));
    BufferTrailsModel closed; // closed without "Buffer " but with " Show Buffer" cleared
    closed.GetTrails(trails);
    closed.chooseRow(0);
    // chooseRow alone turns ShowBuffer on for a route that already has a buffer; UpdateValues is
    // not needed for this.
    ASSERT_TRUE(closed.ShowBuffer);
    closed.ShowBuffer = false;
    closed.apply(nullptr);
    EXPECT_EQ(trails->item(1)->BufferPoly()->area(), 0);
}

class DataConTest : public ::testing::Test {
protected:
    // Adds the given numbers of assignments, routes and areas to the model's three collections,
    // then runs Setup to build the rows. Setup must come last, because it reads what the
    // collections hold.
    void fill(int calls, int trails, int areas) {
        for (int i = 1; i <= calls; ++i) {
            auto c = std::make_shared<clsCallAss>();
            c->CallName = QStringLiteral("Team %1").arg(i);
            c->CallColor = 0x0000FF;
            m.pCallCol->add(c);
        }
        for (int i = 1; i <= trails; ++i) {
            auto t = std::make_shared<clsTrail>();
            t->setTrailName(QStringLiteral("Route %1").arg(i));
            m.pDefTail->add(t);
        }
        for (int i = 1; i <= areas; ++i) {
            auto a = std::make_shared<clsArea>();
            a->setAreaname(QStringLiteral("Area %1").arg(i));
            // Only Area 2 starts visible; its row shows as checked.
            a->Visible = i == 2;
            m.pDefArea->add(a);
        }
        m.Setup();
    }
    DataConModel m;
};

// With four assignments every call row is visible, yet the call scroll bar stays shown with a
// maximum of -1.
TEST_F(DataConTest, FourAssignmentsShowAllRowsWithAScrollMaximumOfMinusOne) {
    fill(4, 0, 0);
    for (const auto& row : m.callRows)
        EXPECT_TRUE(row.visible);
    EXPECT_EQ(m.callRows[3].caption, "Team 4");
    EXPECT_TRUE(m.callScroll.visible);
    EXPECT_EQ(m.callScroll.maximum, -1);
}

// When there are fewer objects than rows, the surplus rows and the scroll bars are hidden.
TEST_F(DataConTest, FewObjectsHideTheRemainingRowsAndTheScrollBar) {
    fill(2, 1, 2);
    EXPECT_TRUE(m.callRows[1].visible);
    EXPECT_FALSE(m.callRows[2].visible);
    EXPECT_FALSE(m.callScroll.visible);
    EXPECT_TRUE(m.trailRows[0].visible);
    EXPECT_FALSE(m.trailRows[1].visible);
    EXPECT_FALSE(m.areaRows[2].visible);
    EXPECT_FALSE(m.areaRows[4].visible);
    EXPECT_FALSE(m.areaScroll.visible);
    EXPECT_TRUE(m.areaRows[1].checked);
}

TEST_F(DataConTest, TickingARowSwitchesThatObjectAndRebuildsItsCollection) {
    fill(1, 1, 8);
    const AreaCollectionPtr before = m.pDefArea;
    // Scroll value v makes row r show item v+r+1. With v = 3, row 0 shows Area 4 and row 4 shows
    // Area 8.
    m.scrollAreas(3);
    EXPECT_EQ(m.areaRows[0].caption, "Area 4");
    EXPECT_EQ(m.areaRows[4].caption, "Area 8");
    // Row 1 at scroll value 3 is item 3+1+1 = 5.
    m.setAreaVisible(1, true); // area 5
    EXPECT_TRUE(m.pDefArea->item(5)->Visible);
    // Switching an area replaces pDefArea with a new collection that holds the same objects: still
    // 8 of them, with item 5 the same pointer.
    EXPECT_NE(m.pDefArea, before);
    EXPECT_EQ(m.pDefArea->count(), 8);
    EXPECT_EQ(m.pDefArea->item(5), before->item(5));
    // The value is clamped to the maximum, 8 areas minus 5 rows = 3.
    m.scrollAreas(4); // beyond the maximum of 8 - 5
    EXPECT_EQ(m.areaScroll.value, 3);

    const TrailCollectionPtr trails = m.pDefTail;
    // A route's flag is set on the object itself, and the route collection pointer does not
    // change.
    m.setTrailVisible(0, true);
    EXPECT_TRUE(m.pDefTail->item(1)->Visible);
    EXPECT_EQ(m.pDefTail, trails); // the route collection stays

    QueuedColors colors;
    colors.answers.push_back(0x00FF00);
    m.setCallVisible(0, true);
    // The chosen colour goes both to the assignment and to its row.
    m.chooseCallColor(0, colors);
    EXPECT_TRUE(m.pCallCol->item(1)->Visible);
    EXPECT_EQ(m.pCallCol->item(1)->CallColor, 0x00FF00);
    EXPECT_EQ(m.callRows[0].color, 0x00FF00);
    m.chooseCallColor(0, colors); // cancelled: the colour stays
    EXPECT_EQ(m.pCallCol->item(1)->CallColor, 0x00FF00);
}

} // namespace
} // namespace fenmap

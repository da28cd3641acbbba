// The task table of every toolbar key, unknown keys and failing actions, and the toolbar
// model's buttons and texts.
#include "frame/taskdispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace fenmap {
namespace {

// Records each message's text and icon in call order and ignores the third argument, so a test can
// compare the whole list of texts, or check that it stayed empty.
struct RecordingMessages : MessageSink {
    std::vector<QString> texts;
    std::vector<MessageIcon> icons;
    void showMessage(const QString& text, MessageIcon icon, const QString&) override {
        texts.push_back(text);
        icons.push_back(icon);
    }
};

// Each action handler appends its own name to calls, so a test can check which actions ran and in
// what order; pointer writes are kept apart in pointer.
struct RecordingHandlers : TaskHandlers {
    std::vector<QString> calls;
    int pointer = 99; // a value no key writes, to see "unchanged"
    // When set, currentProjection records its call and then throws, which drives the dispatcher's
    // error path after the action has started.
    bool failCurrentProjection = false;
    void addFile() override { calls.push_back("addFile"); }
    void zoomFull() override { calls.push_back("zoomFull"); }
    void exportImage() override { calls.push_back("exportImage"); }
    void readNmea() override { calls.push_back("readNmea"); }
    void printMap() override { calls.push_back("printMap"); }
    void currentProjection() override {
        calls.push_back("currentProjection");
        if (failCurrentProjection)
            throw std::runtime_error("dialog failed");
    }
    void bufferTrail() override { calls.push_back("bufferTrail"); }
    void mapRoute() override { calls.push_back("mapRoute"); }
    void createPreConfig() override { calls.push_back("createPreConfig"); }
    void loadPreConfig() override { calls.push_back("loadPreConfig"); }
    void dataCon() override { calls.push_back("dataCon"); }
    void refreshMap() override { calls.push_back("refreshMap"); }
    // Stores the code instead of logging a call, so comparisons of calls are not affected by
    // pointer writes.
    void setMousePointer(int code) override { pointer = code; }
    void clearSelection() override { calls.push_back("clearSelection"); }
    // Defaults to true, so every test except the coordinate-system one runs as if the map had a
    // system.
    bool hasMapSystem = true;
    bool mapHasCoordinateSystem() const override { return hasMapSystem; }
};

// One row of the dispatch table. For example, {"ZoomFull", "Pan", 50, "zoomFull"} means Pan stays
// pressed, the pointer becomes 50 and zoomFull runs.
struct DispatchCase {
    const char* key;
    const char* pressed; // key of the pressed button afterwards; "" for none
    int pointer;         // 99: unchanged
    // The check only looks for this name among the calls, so a release's clearSelection may also
    // appear there.
    const char* action;  // handler called; "" for none besides release
};

// Runs once for each DispatchCase row of the Table suite.
class DispatchTableTest : public ::testing::TestWithParam<DispatchCase> {};

// Every key runs from a state where another tool ("Pan") is pressed, so the row shows
// whether the key releases it.
TEST_P(DispatchTableTest, PressedButtonPointerAndAction) {
    const DispatchCase& c = GetParam();
    ToolbarModel toolbar;
    RecordingHandlers handlers;
    RecordingMessages messages;
    // The test reads toolbar, handlers and messages after doTask, so the dispatcher must act on
    // these same objects.
    TaskDispatcher dispatcher(toolbar, handlers, messages);
    toolbar.setPressed("Pan", true);
    dispatcher.doTask(QString::fromLatin1(c.key));
    EXPECT_EQ(toolbar.pressedKey(), QString::fromLatin1(c.pressed));
    EXPECT_EQ(handlers.pointer, c.pointer);
    // An empty action skips the search, as for the pure tool keys such as ZoomIn, which only press
    // a button and write a pointer code.
    if (*c.action) {
        EXPECT_NE(
            std::find(handlers.calls.begin(), handlers.calls.end(), QString::fromLatin1(c.action)),
            handlers.calls.end());
    }
    // No key in the table produces a message when the map has a coordinate system.
    EXPECT_TRUE(messages.texts.empty());
}

// The dispatch table of the control: key, pressed button, pointer code, action.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchTableTest,
    ::testing::Values(
        DispatchCase{"addfile", "Pan", 99, "addFile"},
        DispatchCase{"ZoomFull", "Pan", 50, "zoomFull"}, DispatchCase{"ZoomIn", "ZoomIn", 51, ""},
        DispatchCase{"ZoomOut", "ZoomOut", 52, ""}, DispatchCase{"Pan", "Pan", 54, ""},
        DispatchCase{"Identify", "Identify", 55, ""}, DispatchCase{"AddTrail", "AddTrail", 58, ""},
        DispatchCase{"AddArea", "AddArea", 58, ""},
        DispatchCase{"CalcDistance", "CalcDistance", 58, ""},
        DispatchCase{"CalcArea", "CalcArea", 58, ""},
        DispatchCase{"DefaultTrail", "DefaultTrail", 58, ""},
        DispatchCase{"DefaultArea", "DefaultArea", 58, ""},
        DispatchCase{"PointI", "PointI", 58, ""}, DispatchCase{"AddText", "AddText", 58, ""},
        DispatchCase{"AddArc", "AddArc", 58, ""}, DispatchCase{"AddPoly", "AddPoly", 58, ""},
        DispatchCase{"ConcentricRings", "ConcentricRings", 2, ""},
        DispatchCase{"RingsDef", "RingsDef", 2, ""}, DispatchCase{"AngSector", "AngSector", 2, ""},
        DispatchCase{"Bearing", "Bearing", 7, ""}, DispatchCase{"Grid", "Grid", 7, ""},
        DispatchCase{"SelectItem", "SelectItem", 99, ""},
        DispatchCase{"ExportImage", "", 0, "exportImage"},
        DispatchCase{"ReadNMEA", "", 0, "readNmea"}, DispatchCase{"PrintMap", "", 0, "printMap"},
        DispatchCase{"CurrentProjection", "", 0, "currentProjection"},
        DispatchCase{"BufferTrial", "", 0, "bufferTrail"},
        DispatchCase{"MapRoute", "", 58, "mapRoute"},
        DispatchCase{"CreatePreConfig", "CreatePreConfig", 99, "createPreConfig"},
        DispatchCase{"LoadPreConfig", "LoadPreConfig", 99, "loadPreConfig"},
        DispatchCase{"DataCon", "Pan", 99, "dataCon"}));

// Keys match exactly and case-sensitively. "zoomin", "ZOOMFULL", "AddFile" (the button's key is
// "addfile") and " Pan" with a leading space all leave Grid pressed, the pointer at 99, no calls
// and no message.
TEST(TaskDispatch, UnknownKeysChangeNothingAndShowNothing) {
    for (const char* key : {"", "zoomin", "ZOOMFULL", "AddFile", "Nothing", " Pan"}) {
        ToolbarModel toolbar;
        RecordingHandlers handlers;
        RecordingMessages messages;
        TaskDispatcher dispatcher(toolbar, handlers, messages);
        toolbar.setPressed("Grid", true);
        dispatcher.doTask(QString::fromLatin1(key));
        EXPECT_EQ(toolbar.pressedKey(), "Grid") << key;
        EXPECT_EQ(handlers.pointer, 99) << key;
        EXPECT_TRUE(handlers.calls.empty()) << key;
        EXPECT_TRUE(messages.texts.empty()) << key;
    }
}

// "Print" has no button: positionOf gives 0. The dispatcher still releases the pressed tool first,
// then fails and shows the toolbar error once, with the Information icon.
TEST(TaskDispatch, PrintEndsInTheToolbarErrorAfterReleasingTools) {
    ToolbarModel toolbar;
    RecordingHandlers handlers;
    RecordingMessages messages;
    TaskDispatcher dispatcher(toolbar, handlers, messages);
    toolbar.setPressed("AddArea", true);
    // 58 is the code the table gives for AddArea, so the state matches what a pressed AddArea
    // leaves behind.
    handlers.pointer = 58;
    dispatcher.doTask("Print");
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "An error has occured accessing the toolbar.");
    EXPECT_EQ(messages.icons[0], MessageIcon::Information);
    // The release before the failing press stays; the pointer is not written.
    EXPECT_EQ(toolbar.pressedKey(), "");
    EXPECT_EQ(handlers.pointer, 58);
}

// The exception from currentProjection is caught and becomes one toolbar error message. The table
// writes pointer 0 for this key, but here it stays 99, so that write must come after the action
// returns.
TEST(TaskDispatch, FailingActionShowsToolbarErrorAndKeepsEarlierSteps) {
    ToolbarModel toolbar;
    RecordingHandlers handlers;
    RecordingMessages messages;
    handlers.failCurrentProjection = true;
    TaskDispatcher dispatcher(toolbar, handlers, messages);
    toolbar.setPressed("Bearing", true);
    dispatcher.doTask("CurrentProjection");
    EXPECT_EQ(messages.texts, std::vector<QString>{"An error has occured accessing the toolbar."});
    EXPECT_EQ(toolbar.pressedKey(), "");
    EXPECT_EQ(handlers.pointer, 99);
}

// Before the map has a coordinate system, the keys whose tools draw, store or measure in map
// coordinates are refused with a message and change nothing; every other key (navigation, the
// dialogs, NMEA playback, waypoint export, templates) runs exactly as it does with a system.
TEST(TaskDispatch, WithoutAMapSystemOnlyTheDrawingKeysAreRefused) {
    // The fifteen refused keys are the tools that write pointer 58, 2 or 7 in the table. MapRoute
    // also writes 58 but is not refused.
    const std::vector<QString> refused = {
        "AddTrail",        "AddArea",  "CalcDistance", "CalcArea", "DefaultTrail",
        "DefaultArea",     "PointI",   "AddText",      "AddArc",   "AddPoly",
        "ConcentricRings", "RingsDef", "AngSector",    "Bearing",  "Grid"};
    // Positions run from 1 to buttonCount. Separators give an empty key and are skipped, leaving
    // 31 keys out of 35 positions.
    for (int position = 1; position <= ToolbarModel::buttonCount(); ++position) {
        const QString key = ToolbarModel::keyAt(position);
        if (key.isEmpty())
            continue;
        SCOPED_TRACE(key.toStdString());
        // Each key gets two fresh states that differ only in hasMapSystem, so any difference in
        // outcome comes from the missing system.
        struct Run {
            ToolbarModel toolbar;
            RecordingHandlers handlers;
            RecordingMessages messages;
        } with, without;
        without.handlers.hasMapSystem = false;
        for (Run* r : {&with, &without}) {
            r->toolbar.setPressed("Pan", true);
            // A temporary dispatcher is enough, since all results are read from the Run's own
            // objects.
            TaskDispatcher(r->toolbar, r->handlers, r->messages).doTask(key);
        }
        const bool isRefused = std::find(refused.begin(), refused.end(), key) != refused.end();
        // The predicate must agree with the list, so what the dispatcher refuses and what
        // needsMapCoordinateSystem reports stay in step.
        EXPECT_EQ(needsMapCoordinateSystem(key), isRefused);
        if (isRefused) {
            EXPECT_EQ(without.messages.texts,
                      std::vector<QString>{"Set the map's coordinate system first."});
            EXPECT_EQ(without.toolbar.pressedKey(), "Pan");
            EXPECT_EQ(without.handlers.pointer, 99);
            EXPECT_TRUE(without.handlers.calls.empty());
            // Each refused key is a tool that presses its own button, as the dispatch table shows.
            EXPECT_EQ(with.toolbar.pressedKey(), key); // and with a system it is pressed
        } else {
            // Keys that are not refused are compared with the run that has a system, rather than
            // with fixed values, so the table need not be restated.
            EXPECT_EQ(without.messages.texts, with.messages.texts);
            EXPECT_EQ(without.toolbar.pressedKey(), with.toolbar.pressedKey());
            EXPECT_EQ(without.handlers.pointer, with.handlers.pointer);
            EXPECT_EQ(without.handlers.calls, with.handlers.calls);
        }
    }
}

// ZoomIn releases with nothing pressed and still clears the selection (count 1). ZoomFull does not
// release. Pan releases again (count 2).
TEST(TaskDispatch, ReleaseToolsClearsSelectionEveryTime) {
    ToolbarModel toolbar;
    RecordingHandlers handlers;
    RecordingMessages messages;
    TaskDispatcher dispatcher(toolbar, handlers, messages);
    dispatcher.doTask("ZoomIn");
    dispatcher.doTask("ZoomFull"); // no release
    dispatcher.doTask("Pan");
    EXPECT_EQ(std::count(handlers.calls.begin(), handlers.calls.end(), "clearSelection"), 2);
}

// There are 35 one-based positions, with separators at 6, 13, 17 and 20. positionOf returns a
// key's position, or 0 for a key with no button.
TEST(ToolbarModel, ButtonsSeparatorsAndTexts) {
    EXPECT_EQ(ToolbarModel::buttonCount(), 35);
    std::vector<int> separators;
    for (int p = 1; p <= 35; ++p)
        if (ToolbarModel::isSeparator(p))
            separators.push_back(p);
    EXPECT_EQ(separators, (std::vector<int>{6, 13, 17, 20}));
    EXPECT_EQ(ToolbarModel::positionOf("CurrentProjection"), 2);
    EXPECT_EQ(ToolbarModel::positionOf("MapRoute"), 35);
    EXPECT_EQ(ToolbarModel::positionOf("Print"), 0);
}

// Every button's key, pop-up text and second text as the control's users see them, trailing
// spaces and all; a separator has empty texts.
TEST(ToolbarModel, TextsOfEveryButton) {
    struct Row {
        int position;
        const char* key;
        const char* toolTip;
        const char* description;
    };
    // The rows give every position from 1 to 35 in order. The texts keep their spellings and
    // trailing spaces exactly, since each is compared character for character.
    const Row rows[] = {
        {1, "addfile", "Add File ", "Add File"},
        {2, "CurrentProjection", "Set the selected Datum/Projection as Default", ""},
        {3, "DataCon", "Data Display", ""},
        {4, "ExportImage", "Export the Map to a Bitmap ", "Export image to bitmap"},
        {5, "PrintMap", "Print Map", "Print Map"},
        {6, "", "", ""},
        {7, "ZoomFull", "Zoom to Map Limits", ""},
        {8, "ZoomIn", "Zoom In ", ""},
        {9, "ZoomOut", "Zoom Out", ""},
        {10, "Pan", "Pan", "Pan"},
        {11, "Identify", "Identity Tool ", "Identify"},
        {12, "SelectItem", "Select/Edit Feature", ""},
        {13, "", "", ""},
        {14, "AddText", "Place Text on the Map", ""},
        {15, "AddArc", "Draw a Line", ""},
        {16, "AddPoly", "Add Polygon ", "Draw a Polygon"},
        {17, "", "", ""},
        {18, "CreatePreConfig", "Create Default Map", ""},
        {19, "LoadPreConfig", "Load a Pre Config File ", "Open Default Map"},
        {20, "", "", ""},
        {21, "AddTrail", "Create Mission Route", "Add Trail"},
        {22, "DefaultTrail", "Create Default Route", ""},
        {23, "BufferTrial", "Buffer a Route", ""},
        {24, "AddArea", "Create Mission Area", "Add Area"},
        {25, "DefaultArea", "Create Default Area ", ""},
        {26, "CalcDistance", "Measure Distance", "Calc Distance "},
        {27, "CalcArea", "Draw an polygon and determine its area", ""},
        {28, "ConcentricRings", "Draw Distance Circles", ""},
        {29, "PointI", "Add a Point of Interest ", ""},
        {30, "RingsDef", "Display Subject Probability Distance Circles", ""},
        {31, "Bearing", "Draw Bearing on the map", "Draw Bearing on the map"},
        {32, "Grid", "Grid Over Area", ""},
        {33, "AngSector", "Draw Subject Sector Angles", ""},
        {34, "ReadNMEA", "Play NMEA File (GPS File)", ""},
        {35, "MapRoute", "Create a Waypoint File from a Route", ""},
    };
    // Requiring as many rows as kToolButtons makes a button added without a row fail here.
    ASSERT_EQ(std::size(rows), kToolButtons.size());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        // kToolButtons is indexed from 0 while positions start at 1, hence the minus one.
        const ToolButtonDef& b = kToolButtons[static_cast<std::size_t>(r.position - 1)];
        // EXPECT_STREQ compares string contents, so a lost trailing space fails the test.
        EXPECT_STREQ(b.key, r.key);
        EXPECT_STREQ(b.toolTip, r.toolTip);
        EXPECT_STREQ(b.description, r.description);
        // keyAt must agree with the table, including the empty key at a separator.
        EXPECT_EQ(ToolbarModel::keyAt(r.position), QString::fromLatin1(r.key));
    }
}

} // namespace
} // namespace fenmap

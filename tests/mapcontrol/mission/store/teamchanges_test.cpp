// Another planner's change applied to the collections one object at a time: each layer's
// records join the collection the load puts them in, a second notice of the same record never
// doubles it, an update changes the object on the map in place (a selection of it stays), a
// delete or a move to another day takes it off, and the selection follows objects removed
// before it. The records come from a table in the test, standing in for the store.
#include "mission/store/teamchanges.h"

#include <QMap>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// Builds a one-part polygon 0.01 degrees on a side, listed north, east, then south from its
// south-west corner.
PolygonPtr square(double lon, double lat) {
    return std::make_shared<Polygon>(std::vector<Points>{
        Points{{lon, lat}, {lon, lat + 0.01}, {lon + 0.01, lat + 0.01}, {lon + 0.01, lat}}});
}
// Builds a single two-point line running 0.01 degrees east.
LinePtr segment(double lon, double lat) {
    return std::make_shared<Line>(std::vector<Points>{Points{{lon, lat}, {lon + 0.01, lat}}});
}

// Applies changes as for mission 7, day 2. The objects are held in the storage system, so stored
// coordinates come through unchanged and can be compared as given.
class TeamChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.initialise();
        state.MissionID = 7;
        state.DayID = 2;
        state.MissionObjectsCoordSys = state.StorageCoordSys; // held as stored: no conversion
    }
    // Keys records by (layer, IDRec), so storing the same key again replaces the record. That is
    // how an update by another writer is set up before it is applied.
    void store(const QString& layer, qint32 idRec, ShapePtr shape, const QString& name,
               const QString& desc, qint32 day = 2, qint32 color = 255) {
        StoredRecord r;
        r.shape = std::move(shape);
        r.fields.name = name;
        r.fields.desc = desc;
        r.fields.color = color;
        r.fields.idRec = idRec;
        r.fields.day = day;
        records[{layer, idRec}] = r;
    }
    // The mission is taken from the layer name and the day defaults to 2. The lookup returns
    // nullopt for a key that has no record, as for a record deleted before it could be read.
    TeamApplyResult apply(const QString& layer, TeamOp op, qint32 idRec, qint32 day = 2) {
        TeamChange c;
        c.layer = layer;
        c.op = op;
        c.idRec = idRec;
        c.mission = missionOfLayer(layer);
        c.day = day;
        return applyTeamChange(state, c, [this](const QString& l, qint32 id) {
            const auto it = records.find({l, id});
            return it == records.end() ? std::nullopt : std::optional<StoredRecord>(*it);
        });
    }
    static QStringList names(const TrailCollectionPtr& c) {
        QStringList out;
        for (const TrailPtr& t : *c)
            out << t->TrailName();
        return out;
    }

    ModuleState state;
    QMap<std::pair<QString, qint32>, StoredRecord> records;
};

// The collection depends on the layer and the Desc field. On polygons, "Area" goes to mission
// areas and an empty Desc to drawn polygons. On lines, "Trail" goes to routes and an empty Desc to
// drawn lines. On points, "Camp" goes to points of interest and "Creek" to text labels. The
// Default layers, at day 0, fill the default collections.
TEST_F(TeamChangesTest, EachLayersRecordsJoinTheCollectionTheLoadPutsThemIn) {
    store("Mission7ply", 3, square(-122, 45), "North slope", "Area");
    store("Mission7ply", -1, square(-121, 45), "Polygon", "");
    store("Mission7ln", 4, segment(-122, 45), "Route 4", "Trail");
    store("Mission7ln", -2, segment(-121, 45), "Line", "");
    store("Mission7pnt", -3, std::make_shared<Point>(-122.0, 45.0), "PI", "Camp");
    store("Mission7pnt", -4, std::make_shared<Point>(-121.0, 45.0), "Creek crossing", "Creek");
    store("DefaultAreas", 9, square(-120, 45), "Default", "", 0);
    store("DefaultTrails", 8, segment(-120, 45), "Old road", "", 0);
    const std::pair<const char*, qint32> changes[] = {
        {"Mission7ply", 3},  {"Mission7ply", -1}, {"Mission7ln", 4},   {"Mission7ln", -2},
        {"Mission7pnt", -3}, {"Mission7pnt", -4}, {"DefaultAreas", 9}, {"DefaultTrails", 8}};
    for (const auto& [layer, id] : changes)
        EXPECT_EQ(apply(layer, TeamOp::Insert, id), TeamApplyResult::Added) << layer << id;

    ASSERT_EQ(state.colMissionAreas->count(), 1);
    // Collections are indexed from 1.
    const AreaPtr area = state.colMissionAreas->item(1);
    EXPECT_EQ(area->Areaname(), "North slope");
    EXPECT_TRUE(area->Visible);
    EXPECT_EQ(area->Record.layer, "Mission7ply");
    EXPECT_EQ(area->Record.idRec, 3);
    // Corner 2 is (lon + 0.01, lat + 0.01), so -122 + 0.01 = -121.99, which shows the shape was
    // taken without conversion.
    EXPECT_DOUBLE_EQ(area->AreaPolygon()->parts()[0].item(2).x(), -121.99);
    EXPECT_EQ(state.colDrawnPolygons->count(), 1);
    EXPECT_EQ(names(state.colMissionRoutes), QStringList{"Route 4"});
    EXPECT_EQ(names(state.colDrawnLines), QStringList{"Line"});
    ASSERT_EQ(state.colPointsOfInterest->count(), 1);
    EXPECT_EQ(state.colPointsOfInterest->item(1)->PntName, "Camp");
    ASSERT_EQ(state.colTextLabels->count(), 1);
    EXPECT_EQ(state.colTextLabels->item(1)->PntName, "Creek crossing");
    ASSERT_EQ(state.colDefaultAreas->count(), 1);
    // The default area is added hidden, unlike the mission area.
    EXPECT_FALSE(state.colDefaultAreas->item(1)->Visible);
    EXPECT_EQ(names(state.colDefaultRoutes), QStringList{"Old road"});
}

// Each change here is ignored: another mission's layer, another day's record, a layer outside the
// mission layout, and a key with no record.
TEST_F(TeamChangesTest, OtherMissionsDaysAndLayersAreNotThisMaps) {
    store("Mission8ln", -1, segment(-122, 45), "Other mission", "");
    store("Mission7ln", -2, segment(-122, 45), "Other day", "", 3);
    store("Mission7ln", -3, segment(-122, 45), "Shared", "");
    EXPECT_EQ(apply("Mission8ln", TeamOp::Insert, -1), TeamApplyResult::Ignored);
    EXPECT_EQ(apply("Mission7ln", TeamOp::Insert, -2, 3), TeamApplyResult::Ignored);
    EXPECT_EQ(apply("Template_roads", TeamOp::Insert, -3), TeamApplyResult::Ignored);
    // Gone again before it could be read: nothing to add.
    EXPECT_EQ(apply("Mission7ln", TeamOp::Insert, -9), TeamApplyResult::Ignored);
    EXPECT_EQ(state.colDrawnLines->count(), 0);
}

// A second insert notice for the same key replaces the object instead of adding one, and so does
// an update.
TEST_F(TeamChangesTest, ARepeatedNoticeNeverDoublesAnObject) {
    store("Mission7ln", -1, segment(-122, 45), "Line", "");
    EXPECT_EQ(apply("Mission7ln", TeamOp::Insert, -1), TeamApplyResult::Added);
    EXPECT_EQ(apply("Mission7ln", TeamOp::Insert, -1), TeamApplyResult::Replaced);
    EXPECT_EQ(apply("Mission7ln", TeamOp::Update, -1), TeamApplyResult::Replaced);
    EXPECT_EQ(state.colDrawnLines->count(), 1);
}

// After the update the collection still holds the same object, with the new color and shape. Its
// Selected flag and the selection's pointer stay as they were.
TEST_F(TeamChangesTest, AnUpdateChangesTheSelectedObjectInPlace) {
    store("Mission7ply", 3, square(-122, 45), "North slope", "Area", 2, 255);
    apply("Mission7ply", TeamOp::Insert, 3);
    const AreaPtr shown = state.colMissionAreas->item(1);
    shown->Selected = true;
    state.CurrentSelection->TypeInt = static_cast<qint16>(SelectionType::MissionArea);
    state.CurrentSelection->IndexInt = 1;
    state.CurrentSelection->pArea = shown;

    store("Mission7ply", 3, square(-123, 46), "North slope", "Area", 2, 0x00ff00);
    EXPECT_EQ(apply("Mission7ply", TeamOp::Update, 3), TeamApplyResult::Replaced);
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    EXPECT_EQ(state.colMissionAreas->item(1), shown);
    EXPECT_EQ(shown->AreaColor(), 0x00ff00);
    EXPECT_DOUBLE_EQ(shown->AreaPolygon()->parts()[0].item(0).x(), -123);
    EXPECT_TRUE(shown->Selected);
    EXPECT_EQ(state.CurrentSelection->pArea, shown);
}

// The three lines start at longitudes -123, -124 and -125 and are named L1 to L3. The third line
// is selected at index 3.
TEST_F(TeamChangesTest, ARemovalEndsOnlyItsOwnSelectionAndMovesALaterOneDown) {
    for (qint32 id : {-1, -2, -3}) {
        store("Mission7ln", id, segment(-122 + id, 45), QStringLiteral("L%1").arg(-id), "");
        apply("Mission7ln", TeamOp::Insert, id);
    }
    const TrailPtr third = state.colDrawnLines->item(3);
    third->Selected = true;
    state.CurrentSelection->TypeInt = static_cast<qint16>(SelectionType::DrawnLine);
    state.CurrentSelection->IndexInt = 3;
    state.CurrentSelection->pTrail = third;

    // Removing L1 shifts L3 from index 3 to 2, and the selection's index follows while its pointer
    // stays.
    EXPECT_EQ(apply("Mission7ln", TeamOp::Delete, -1), TeamApplyResult::Removed);
    EXPECT_EQ(names(state.colDrawnLines), (QStringList{"L2", "L3"}));
    EXPECT_EQ(state.CurrentSelection->pTrail, third);
    EXPECT_EQ(state.CurrentSelection->IndexInt, 2);
    EXPECT_TRUE(third->Selected);

    // Moved to another day by its writer: it leaves this day's map, and the selection with it.
    store("Mission7ln", -3, segment(-125, 45), "L3", "", 4);
    // An update that puts the record on day 4 removes it from day 2's map, clears its Selected
    // flag and ends the selection, which resets its type to 0.
    EXPECT_EQ(apply("Mission7ln", TeamOp::Update, -3, 4), TeamApplyResult::Removed);
    EXPECT_EQ(names(state.colDrawnLines), QStringList{"L2"});
    EXPECT_FALSE(third->Selected);
    EXPECT_EQ(state.CurrentSelection->TypeInt, 0);
    // The key is no longer in the collection, so the delete notice has nothing to remove.
    EXPECT_EQ(apply("Mission7ln", TeamOp::Delete, -1), TeamApplyResult::Ignored);
}

// Changing Desc from empty to "Trail" moves the line from drawn lines to routes. The result is
// Added rather than Replaced, because the object is not in its new collection yet.
TEST_F(TeamChangesTest, ARecordWhoseDescChangedMovesToItsNewCollection) {
    store("Mission7ln", 5, segment(-122, 45), "Route 5", "");
    apply("Mission7ln", TeamOp::Insert, 5);
    store("Mission7ln", 5, segment(-122, 45), "Route 5", "Trail");
    EXPECT_EQ(apply("Mission7ln", TeamOp::Update, 5), TeamApplyResult::Added);
    EXPECT_EQ(state.colDrawnLines->count(), 0);
    EXPECT_EQ(names(state.colMissionRoutes), QStringList{"Route 5"});
}

// With objects held in UTM zone 10N, a stored point at -123 degrees lands near 500000 m E. At 45 N
// it lies above 4,900,000 m N, so the shape was converted on the way in.
TEST_F(TeamChangesTest, ShapesComeIntoTheSystemTheObjectsAreHeldIn) {
    state.MissionObjectsCoordSys = CoordSys::fromCode(32610);
    ASSERT_TRUE(state.MissionObjectsCoordSys);
    store("Mission7pnt", -1, std::make_shared<Point>(-123.0, 45.0), "PI", "Camp");
    apply("Mission7pnt", TeamOp::Insert, -1);
    ASSERT_EQ(state.colPointsOfInterest->count(), 1);
    const PointPtr p = state.colPointsOfInterest->item(1)->MapPnt;
    EXPECT_NEAR(p->x(), 500000, 200); // the zone's central meridian
    EXPECT_GT(p->y(), 4'900'000);
}

} // namespace
} // namespace fenmap

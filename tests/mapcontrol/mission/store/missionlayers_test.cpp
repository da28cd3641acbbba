// The mission layers: creation with their .prj and fields, existing layers left alone,
// loading one day's objects, call assignments, and an unwritable folder.
#include "mission/store/missionlayers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// A square as four corners, size in degrees, with no repeated closing point; the corner at (lon,
// lat) is its south-west one.
PolygonPtr square(double lon, double lat, double size = 0.01) {
    return std::make_shared<Polygon>(std::vector<Points>{
        Points{{lon, lat}, {lon, lat + size}, {lon + size, lat + size}, {lon + size, lat}}});
}
// A two-point line running 0.01 degrees east of (lon, lat).
LinePtr segment(double lon, double lat) {
    return std::make_shared<Line>(std::vector<Points>{Points{{lon, lat}, {lon + 0.01, lat}}});
}

// Each test gets a fresh GIS/Data folder in its own temporary directory and an initialised
// ModuleState, whose StorageCoordSys is the system new layers are written in.
class MissionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        folder = mTemp.filePath("GIS/Data");
        ASSERT_TRUE(QDir().mkpath(folder));
        state.initialise();
    }
    // Opens the layer or else creates it, so repeated add() calls with one name append to the same
    // layer.
    MapLayerPtr layer(const QString& name, int kind) {
        MapLayerPtr l = OpenLayer(folder, name);
        return l ? l : CreateMissionLayer(folder, name, kind, state.StorageCoordSys);
    }
    void add(const QString& name, int kind, const Shape& shape, const MissionRecord& r) {
        MapLayerPtr l = layer(name, kind);
        ASSERT_TRUE(l);
        ASSERT_TRUE(appendMissionRecord(*l, shape, r));
    }
    // The names() overloads list the collections' names in collection order, so a test compares
    // whole contents, order included, with one QStringList.
    static QStringList names(const AreaCollectionPtr& c) {
        QStringList out;
        for (const AreaPtr& a : *c)
            out << a->Areaname();
        return out;
    }
    static QStringList names(const TrailCollectionPtr& c) {
        QStringList out;
        for (const TrailPtr& t : *c)
            out << t->TrailName();
        return out;
    }
    static QStringList names(const PntIntCollectionPtr& c) {
        QStringList out;
        for (const PntIntPtr& p : *c)
            out << p->PntName;
        return out;
    }

    QTemporaryDir mTemp;
    QString folder;
    ModuleState state;
};

TEST_F(MissionStoreTest, FirstLoadCreatesEveryLayerWithItsPrjAndFillsNothing) {
    QStringList problems;
    // Mission 12 on an empty folder: the load creates the two default layers and the three layers
    // of the mission, and reports nothing.
    ASSERT_TRUE(LoadMissionObjects(state, folder, 12, 0, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty());
    struct Expect {
        const char* name;
        ShapeType type;
        int fields;
    };
    // Polygon layers have 8 fields and line and point layers 5; every layer starts with no
    // records.
    for (const Expect& e :
         {Expect{"DefaultAreas", ShapeType::Polygon, 8},
          Expect{"DefaultTrails", ShapeType::Line, 5},
          Expect{"Mission12ply", ShapeType::Polygon, 8}, Expect{"Mission12ln", ShapeType::Line, 5},
          Expect{"Mission12pnt", ShapeType::Point, 5}}) {
        MapLayerPtr l = OpenLayer(folder, e.name);
        ASSERT_TRUE(l) << e.name;
        EXPECT_EQ(l->shapeType(), e.type) << e.name;
        EXPECT_EQ(l->tableDesc().fieldCount(), e.fields) << e.name;
        EXPECT_EQ(l->records()->recordCount(), 0);
        // The .prj beside each layer must describe a geographic system equal to the state's
        // storage system.
        CoordSysPtr prj = CoordSys::fromPrjFile(QDir(folder).filePath(QString(e.name) + ".prj"));
        ASSERT_TRUE(prj) << e.name;
        EXPECT_FALSE(prj->isProjected());
        EXPECT_TRUE(prj->isSame(*state.StorageCoordSys)) << e.name;
    }
    // Nothing is loaded; with no IncidentConnection no call assignments are loaded either.
    EXPECT_EQ(state.colDefaultAreas->count() + state.colDefaultRoutes->count() +
                  state.colMissionAreas->count() + state.colCallAssignments->count(),
              0);
}

TEST_F(MissionStoreTest, FieldLayoutOfCreatedLayers) {
    // The padded name still gives "Mission3ply.prj", checked below, so the name is trimmed before
    // the files are named.
    MapLayerPtr ply =
        CreateMissionLayer(folder, " Mission3ply ", kMissionPolygons, state.StorageCoordSys);
    ASSERT_TRUE(ply);
    const TableDesc t = ply->tableDesc();
    struct F {
        const char* name;
        FieldType type;
    };
    const F expected[] = {{"Name", FieldType::String},     {"Color", FieldType::Long},
                          {"IDRec", FieldType::Long},      {"Desc", FieldType::String},
                          {"Day", FieldType::Long},        {"ShadeType", FieldType::Long},
                          {"ShadeColor", FieldType::Long}, {"Shading", FieldType::Boolean}};
    ASSERT_EQ(t.fieldCount(), 8);
    for (int i = 0; i < 8; ++i) {
        // Names are compared lower-cased, so only the spelling of each field is fixed, not its
        // case.
        EXPECT_EQ(t.fieldName(i).toLower(), QString(expected[i].name).toLower()) << i;
        EXPECT_EQ(t.fieldType(i), expected[i].type) << i;
    }
    // The Name field (0) holds 60 characters and Desc (3) holds 20.
    EXPECT_EQ(t.fieldLength(0), 60);
    EXPECT_EQ(t.fieldLength(3), 20);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("Mission3ply.prj")));
    // An existing layer is not replaced.
    EXPECT_FALSE(
        CreateMissionLayer(folder, "Mission3ply", kMissionPolygons, state.StorageCoordSys));
}

// Asked again for a layer that exists, sound or damaged, the store leaves its files alone,
// its ".prj" included (a team may have set it to another system on purpose).
TEST_F(MissionStoreTest, ExistingLayersKeepTheirFiles) {
    // A sound polygon layer and a damaged line layer, each then given a .prj of its own.
    ASSERT_TRUE(CreateMissionLayer(folder, "Mission5ply", kMissionPolygons, state.StorageCoordSys));
    QFile damaged(QDir(folder).filePath("Mission5ln.shp"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a shapefile");
    damaged.close();
    const QByteArray ownPrj = "PROJCS[\"kept as the team wrote it\"]";
    for (const char* name : {"Mission5ply.prj", "Mission5ln.prj"}) {
        QFile prj(QDir(folder).filePath(name));
        ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
        prj.write(ownPrj);
    }
    // CreateMissionLayer gives null both for the sound layer and for the damaged one, and writes
    // neither.
    EXPECT_FALSE(
        CreateMissionLayer(folder, "Mission5ply", kMissionPolygons, state.StorageCoordSys));
    EXPECT_FALSE(CreateMissionLayer(folder, "Mission5ln", kMissionLines, state.StorageCoordSys));
    for (const char* name : {"Mission5ply.prj", "Mission5ln.prj"}) {
        QFile prj(QDir(folder).filePath(name));
        ASSERT_TRUE(prj.open(QIODevice::ReadOnly));
        EXPECT_EQ(prj.readAll(), ownPrj) << name;
    }
    QFile shp(QDir(folder).filePath("Mission5ln.shp"));
    ASSERT_TRUE(shp.open(QIODevice::ReadOnly));
    EXPECT_EQ(shp.readAll(), "not a shapefile");
}

// Records of days 0 (written with and without a Day), 1 and 2, both kinds per layer; the
// load of day 1 into a UTM map keeps exactly that day's objects in the right collections.
TEST_F(MissionStoreTest, LoadsTheDaysObjectsIntoTheirCollections) {
    const QString ply = "Mission7ply", ln = "Mission7ln", pnt = "Mission7pnt";
    // The record's values are in field order: name, color, IDRec, desc, day, shade type, shade
    // color and shading; the area below reads shade type 2, shade color 3 and shading true.
    add(ply, kMissionPolygons, *square(-117.0, 34.0),
        {"North slope", 255, std::nullopt, "Area", 1, 2, 3, true});
    // Desc picks the collection: "Area" goes to mission areas and "GPoly" to drawn polygons; for
    // lines "Trail" and "GLine" do the same.
    add(ply, kMissionPolygons, *square(-117.1, 34.0),
        {"", 65280, std::nullopt, "GPoly", 1, {}, {}, {}});
    add(ply, kMissionPolygons, *square(-117.2, 34.0),
        {"Old area", 1, std::nullopt, "Area", 2, {}, {}, {}});
    // An empty Day loads as day 0 and the empty Desc puts the record among the drawn polygons, as
    // the day-0 load at the end shows.
    add(ply, kMissionPolygons, *square(-117.3, 34.0),
        {"Undated", 1, std::nullopt, "", {}, {}, {}, {}});
    add(ln, kMissionLines, *segment(-117.0, 34.1),
        {"Ridge trail", 16711680, std::nullopt, "Trail", 1, {}, {}, {}});
    add(ln, kMissionLines, *segment(-117.0, 34.2), {"", 0, std::nullopt, "GLine", 1, {}, {}, {}});
    add(ln, kMissionLines, *segment(-117.0, 34.3),
        {"Day two", 0, std::nullopt, "Trail", 2, {}, {}, {}});
    // For points "Base camp" goes to the text labels and any other Desc to the points of interest,
    // where the Desc becomes PntName.
    add(pnt, kMissionPoints, Point(-117.0, 34.05),
        {"PI", 255, std::nullopt, "Car park", 1, {}, {}, {}});
    add(pnt, kMissionPoints, Point(-117.01, 34.05),
        {"Base camp", 0, std::nullopt, "Base camp", 1, {}, {}, {}});
    add(pnt, kMissionPoints, Point(-117.02, 34.05),
        {"PI", 0, std::nullopt, "Undated PI", {}, {}, {}, {}});
    // The default layers carry their ids in IDRec (4 and 9), and their days (0 and 3) are ignored.
    add("DefaultAreas", kMissionPolygons, *square(-117.5, 34.5),
        {"Valley", 7, 4, "", 0, {}, {}, {}});
    add("DefaultTrails", kMissionLines, *segment(-117.5, 34.5),
        {"Fire road", 8, 9, "", 3, {}, {}, {}});

    // EPSG 32611 is WGS 84 / UTM zone 11 north.
    const CoordSysPtr utm = CoordSys::projected(32611);
    ASSERT_TRUE(LoadMissionObjects(state, folder, 7, 1, utm));

    // Each list holds only the day-1 record: "Old area" and "Day two" are day 2 and "Undated" has
    // no day.
    EXPECT_EQ(names(state.colMissionAreas), QStringList{"North slope"});
    EXPECT_EQ(names(state.colDrawnPolygons), QStringList{""});
    EXPECT_EQ(names(state.colMissionRoutes), QStringList{"Ridge trail"});
    EXPECT_EQ(names(state.colDrawnLines), QStringList{""});
    EXPECT_EQ(names(state.colPointsOfInterest), QStringList{"Car park"});
    EXPECT_EQ(names(state.colTextLabels), QStringList{"Base camp"});
    // Default objects load whatever their day.
    EXPECT_EQ(names(state.colDefaultAreas), QStringList{"Valley"});
    EXPECT_EQ(names(state.colDefaultRoutes), QStringList{"Fire road"});

    const AreaPtr area = state.colMissionAreas->item(1);
    // The mission areas, drawn polygons and routes load visible, while the drawn lines and default
    // areas load hidden.
    EXPECT_TRUE(area->Visible);
    EXPECT_EQ(area->AreaColor(), 255);
    EXPECT_TRUE(area->ShadeBool);
    EXPECT_EQ(area->ShadeValue, 2);
    EXPECT_EQ(area->ShadeColor, 3);
    EXPECT_TRUE(state.colDrawnPolygons->item(1)->Visible);
    EXPECT_TRUE(state.colMissionRoutes->item(1)->Visible);
    EXPECT_FALSE(state.colDrawnLines->item(1)->Visible);
    EXPECT_FALSE(state.colDefaultAreas->item(1)->Visible);
    // The default objects take their ids from IDRec.
    EXPECT_EQ(state.colDefaultAreas->item(1)->AreaID(), 4);
    EXPECT_EQ(state.colDefaultRoutes->item(1)->TrailId(), 9);
    EXPECT_EQ(state.colPointsOfInterest->item(1)->PntColor, 255);

    // Shapes arrive in the map's system: the corner on the zone's central meridian
    // (117 degrees west, zone 11) has the false easting 500000 m; the datum of code 4008 is
    // not tied to WGS 84, so only the ellipsoid changes and longitudes stay (tolerance 1 m).
    const Points& ring = area->AreaPolygon()->part(0);
    // 1e9 lies above any easting, so the first corner replaces it.
    double westmost = 1e9;
    for (const Point& p : ring)
        westmost = std::min(westmost, p.x());
    // The square's west edge is at 117 degrees west, the zone's central meridian.
    EXPECT_NEAR(westmost, 500000.0, 1.0);
    // Near 34 degrees north the northing is about 3.76 million metres, so a value above 3.7e6
    // shows the point was projected.
    EXPECT_GT(state.colPointsOfInterest->item(1)->MapPnt->y(), 3.7e6);

    // Day 0 brings the undated records back.
    ASSERT_TRUE(LoadMissionObjects(state, folder, 7, 0, utm));
    // The load replaces each collection instead of adding to it: the day-1 objects are gone.
    EXPECT_EQ(names(state.colDrawnPolygons), QStringList{"Undated"});
    EXPECT_EQ(names(state.colPointsOfInterest), QStringList{"Undated PI"});
    EXPECT_TRUE(state.colMissionAreas->count() == 0 && state.colMissionRoutes->count() == 0);
}

TEST_F(MissionStoreTest, CallAssignmentsComeFromTheIncidentDatabase) {
    // An embedded incident database in the test's temporary folder.
    state.IncidentConnection = IncidentDatabase::open(embeddedDatabaseLocation(mTemp.path() + "/"));
    IncidentDatabase& db = *state.IncidentConnection;
    // Trailing spaces are stripped from the loaded name; the mission-8 call further down never
    // shows for mission 7.
    db.insertCallAssignment(7, 1, "Team Alpha   ", 1, 0.5);
    db.insertCallAssignment(7, 2, "Team Bravo", 1, 0.5);
    db.insertCallAssignment(8, 3, "Other mission", 1, 0.5);
    const QDateTime t0(QDate(2026, 6, 1), QTime(9, 0));
    // The positions are inserted out of time order; the point logged at t0 comes first after the
    // load.
    db.insertLoggedPosition(7, 1, {-117.0, 34.2}, t0.addSecs(600));
    db.insertLoggedPosition(7, 1, {-117.1, 34.1}, t0);

    struct Case {
        qint16 mission;
        QStringList calls;
    };
    // Each load replaces the call assignments of the one before, so missions 0 and -3 give empty
    // lists.
    for (const Case& c : {Case{7, {"Team Alpha", "Team Bravo"}}, Case{0, {}}, Case{-3, {}}}) {
        ASSERT_TRUE(LoadMissionObjects(state, folder, c.mission, 0, nullptr));
        QStringList got;
        for (const CallAssPtr& call : *state.colCallAssignments)
            got << call->CallName;
        EXPECT_EQ(got, c.calls) << c.mission;
    }
    ASSERT_TRUE(LoadMissionObjects(state, folder, 7, 0, nullptr));
    const CallAssPtr alpha = state.colCallAssignments->item(1);
    EXPECT_EQ(alpha->CallColor, 0x0000FF);
    ASSERT_EQ(alpha->CallPoints->count(), 2);
    // The earlier point of the two, logged at t0, is first, at index 1.
    EXPECT_DOUBLE_EQ(alpha->CallPoints->item(1)->x, -117.1); // logged first
    // Mission 0 has its own layers; a negative id creates none.
    EXPECT_TRUE(LayerExists(folder, "Mission0ply"));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("Mission-3ply.shp")));
}

TEST_F(MissionStoreTest, UnwritableFolderIsReportedAndNothingIsLost) {
    // A folder below a plain file can never be created, whoever runs the test.
    QFile blocker(mTemp.filePath("blocker"));
    // The blocker is a plain file, so no folder can ever be made under it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList problems;
    // The load still succeeds and gives the names of the layers it could not create, in name
    // order.
    ASSERT_TRUE(
        LoadMissionObjects(state, mTemp.filePath("blocker/GIS/Data"), 5, 0, nullptr, &problems));
    EXPECT_EQ(problems, (QStringList{"DefaultAreas", "DefaultTrails", "Mission5ln", "Mission5ply",
                                     "Mission5pnt"}));
    EXPECT_EQ(state.colDefaultAreas->count(), 0);

    // A damaged layer is reported, not overwritten.
    add("DefaultAreas", kMissionPolygons, *square(0, 0), {"Keep me", 1, 1, "", 0, {}, {}, {}});
    // Back in the writable folder the layer holds one record; cutting its .shp to 50 bytes leaves
    // less than the 100-byte shapefile header.
    QFile shp(QDir(folder).filePath("DefaultAreas.shp"));
    ASSERT_TRUE(shp.open(QIODevice::ReadWrite));
    ASSERT_TRUE(shp.resize(50));
    shp.close();
    problems.clear();
    ASSERT_TRUE(LoadMissionObjects(state, folder, 5, 0, nullptr, &problems));
    EXPECT_EQ(problems, QStringList{"DefaultAreas"});
    // The damaged .shp keeps its 50 bytes and its .dbf stays, so the load neither rewrote nor
    // deleted the layer.
    EXPECT_EQ(QFileInfo(shp.fileName()).size(), 50);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("DefaultAreas.dbf")));
}

} // namespace
} // namespace fenmap

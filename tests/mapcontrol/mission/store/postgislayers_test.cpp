// The mission layers in the PostGIS tables of a team database (a throw-away database of its own
// on the FENMAP_TEST_PG server): the same store functions as for shapefiles, the tables in the
// storage system, a drawing's row and record both or neither, every write announced on the team
// channel, names of tables only from the fixed layout.
#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "mission/store/postgislayers.h"
#include "mission/store/teamchannel.h"
#include "scratchdb.h"
#include "teamdb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace fenmap {
namespace {

// Builds a one-part polygon 0.01 degrees on a side from its south-west corner, listed north, east,
// then south. For example, square(-121, 45) spans -121 to -120.99 in longitude and 45 to 45.01 in
// latitude.
PolygonPtr square(double lon, double lat) {
    return std::make_shared<Polygon>(std::vector<Points>{
        Points{{lon, lat}, {lon, lat + 0.01}, {lon + 0.01, lat + 0.01}, {lon + 0.01, lat}}});
}

// Fills every stored field with a fixed value, so that a read-back can check each field. Only the
// name and the day vary between calls.
MissionRecord areaRecord(const QString& name, qint32 day) {
    MissionRecord r;
    r.name = name;
    r.color = 255;
    r.desc = QStringLiteral("Area");
    r.day = day;
    r.shadeType = 2;
    r.shadeColor = 7;
    r.shading = true;
    return r;
}

// Runs each test once per schema parameter, where an empty string means the database's public
// schema. Each run gets a throw-away team database. Mission 7, day 3 is loaded into a fresh
// folder, and the fixture asserts that the folder then uses PostGIS tables rather than shapefiles.
class TeamStoreTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const QString why = test::TeamDatabase::unavailable();
        // A non-empty reason, such as no configured server, skips the test instead of failing it.
        // `team` then stays null, which TearDown checks.
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        team = std::make_unique<test::TeamDatabase>(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(temp.isValid());
        folder = temp.filePath("GIS/Data");
        ASSERT_TRUE(QDir().mkpath(folder));
        state.initialise();
        // The connection must be set before the load, because the load is what chooses the table
        // store for the folder and creates the tables.
        state.IncidentConnection = std::shared_ptr<IncidentDatabase>(team->open());
        ASSERT_TRUE(LoadMissionObjects(state, folder, 7, 3, nullptr));
        ASSERT_TRUE(postgisLayersOf(folder));
    }
    void TearDown() override {
        // Detaches the folder from the database's tables while the connection is still held. The
        // reset of the connection follows.
        if (team)
            chooseLayerStore(folder, nullptr);
        state.IncidentConnection.reset();
    }
    // An empty parameter has a zero first character and maps to "public". Otherwise the parameter
    // is the schema name.
    QString schema() const { return *GetParam() ? QString::fromLatin1(GetParam()) : "public"; }
    qint64 rows(const QString& table) const {
        // The table name is put into the SQL text, so callers pass only the fixed table names used
        // in these tests.
        return team->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }

    std::unique_ptr<test::TeamDatabase> team;
    QTemporaryDir temp;
    QString folder;
    ModuleState state;
};

// After the load, each of the five layer tables has a 'geom' column with SRID 4008. Areas are
// MULTIPOLYGON and points POINT, and the folder holds no files, so no shapefile was made
// alongside.
TEST_P(TeamStoreTest, TheLoadCreatesTheTablesInTheStorageSystemAndNoShapefiles) {
    for (const char* t :
         {"mission7ply", "mission7ln", "mission7pnt", "defaultareas", "defaulttrails"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(team->scalar("SELECT Find_SRID(?, ?, 'geom')", {schema(), QString(t)}).toInt(),
                  4008);
    }
    EXPECT_EQ(team->scalar("SELECT type FROM geometry_columns WHERE f_table_name = 'mission7ply'")
                  .toString(),
              "MULTIPOLYGON");
    EXPECT_EQ(team->scalar("SELECT type FROM geometry_columns WHERE f_table_name = 'mission7pnt'")
                  .toString(),
              "POINT");
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_P(TeamStoreTest, RecordsRoundTripThroughTheSameFunctions) {
    const CoordSysPtr storage = state.StorageCoordSys;
    const PolygonPtr shape = square(-121.123456789, 45.987654321);
    // The shape is already in degrees and no source system is passed. The first record without a
    // row gets key -1 and the next gets -2.
    const RecordWriteResult first = WriteMissionRecord(folder, "Mission7ply", *shape, nullptr,
                                                       storage, areaRecord("Северный склон 北", 3));
    ASSERT_TRUE(first.written());
    EXPECT_EQ(first.idRec, -1) << "a record without a row gets a negative key";
    EXPECT_EQ(WriteMissionRecord(folder, "Mission7ply", *square(-121, 45), nullptr, storage,
                                 areaRecord("Other day", 4))
                  .idRec,
              -2);

    std::optional<StoredRecord> read = readStoredRecord(folder, "Mission7ply", -1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fields.name, "Северный склон 北");
    EXPECT_EQ(read->fields.color, 255);
    EXPECT_EQ(read->fields.desc, "Area");
    EXPECT_EQ(read->fields.day, 3);
    EXPECT_EQ(read->fields.shadeType, 2);
    EXPECT_EQ(read->fields.shadeColor, 7);
    EXPECT_EQ(read->fields.shading, true);
    auto polygon = std::dynamic_pointer_cast<Polygon>(read->shape);
    ASSERT_TRUE(polygon);
    ASSERT_EQ(polygon->parts().size(), 1u);
    const Points& ring = polygon->parts()[0];
    // Corners are matched regardless of order: each wanted corner is searched for across the whole
    // ring. This still passes if the ring starts at another corner, runs the other way or repeats
    // its first point to close.
    const Points& want = shape->parts()[0];
    // Every corner comes back within 1e-9 degrees (the ring may start elsewhere or turn the
    // other way, as in a shapefile).
    for (int i = 0; i < want.count(); ++i) {
        bool found = false;
        for (int j = 0; j < ring.count(); ++j)
            found = found || (std::abs(ring.item(j).x() - want.item(i).x()) <= 1e-9 &&
                              std::abs(ring.item(j).y() - want.item(i).y()) <= 1e-9);
        EXPECT_TRUE(found) << i;
    }

    // Rewriting the key field moves the record to key 41, so a read by -1 then finds nothing.
    ASSERT_TRUE(SetMissionRecordField(folder, "Mission7ply", -1, "idrec", 41));
    EXPECT_FALSE(readStoredRecord(folder, "Mission7ply", -1));
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", 41, "NoSuchField", 1));
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", 99, "Name", "x")) << "no record";
    // Zero, because every record already has a key.
    EXPECT_EQ(assignMissingRecordKeys(folder, "Mission7ply"), 0);

    // Day 3 holds the area only; the other day's record stays in the table.
    ASSERT_TRUE(LoadMissionObjects(state, folder, 7, 3, nullptr));
    // The reload for day 3 brings back only the first record; the day-4 record stays in the table
    // but not in the collection. The area carries its layer and new key 41, which later writes use
    // to find its record.
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    const AreaPtr area = *state.colMissionAreas->begin();
    EXPECT_EQ(area->Areaname(), "Северный склон 北");
    EXPECT_EQ(area->Record.layer, "Mission7ply");
    EXPECT_EQ(area->Record.idRec, 41);
    EXPECT_TRUE(area->ShadeBool);

    EXPECT_TRUE(RemoveMissionRecord(folder, "Mission7ply", 41));
    // A second removal by the same key finds no record and reports false, and the day-4 row
    // remains as the table's only row.
    EXPECT_FALSE(RemoveMissionRecord(folder, "Mission7ply", 41)) << "already gone";
    EXPECT_EQ(rows("mission7ply"), 1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// WriteMissionRecordWithRow takes a callback that inserts the drawing's incident row and returns
// its id. The layer record is written with that id as its key, as the first case shows with id 1
// and key 1. Each later case checks that a failure on either side leaves the row count in ms_area
// and mission7ply unchanged.
TEST_P(TeamStoreTest, ADrawingsRowAndRecordAreStoredBothOrNeither) {
    IncidentDatabase* db = state.IncidentConnection.get();
    const auto insertArea = [&] {
        MissionAreaInput a;
        a.areaName = QStringLiteral("Ridge");
        a.sizeKm2 = 1.5;
        return int(db->insertMissionArea(7, a));
    };
    const auto write = [&](const QString& name, const std::function<int()>& insert) {
        return WriteMissionRecordWithRow(db, folder, "Mission7ply", *square(-121, 45), nullptr,
                                         state.StorageCoordSys, areaRecord(name, 3), insert);
    };
    RowRecordResult stored = write("Ridge", insertArea);
    ASSERT_EQ(stored.id, 1);
    EXPECT_EQ(stored.key.layer, "Mission7ply");
    EXPECT_EQ(stored.key.idRec, 1);
    EXPECT_TRUE(stored.warning.isEmpty());

    // The record is refused after its row was inserted: the row goes too.
    team->query("ALTER TABLE mission7ply ADD CONSTRAINT refused CHECK (name <> 'Refused')");
    stored = write("Refused", insertArea);
    EXPECT_FALSE(stored.id);
    EXPECT_EQ(stored.layerStatus, RecordWriteStatus::WriteFailed);
    EXPECT_EQ(rows("ms_area"), 1);
    EXPECT_EQ(rows("mission7ply"), 1);

    // The row is refused: no record either.
    stored = write("Ridge", [&]() -> int {
        insertArea();
        throw IncidentDbError(IncidentDbError::Kind::Statement, "refused by the test");
    });
    EXPECT_FALSE(stored.id);
    EXPECT_EQ(stored.rowProblem, "refused by the test");
    EXPECT_EQ(rows("ms_area"), 1);
    EXPECT_EQ(rows("mission7ply"), 1);

    // A dropped table of the incident database: nothing stored, and the connection still
    // writes afterwards.
    team->query("ALTER TABLE ms_area RENAME TO ms_area_gone");
    stored = write("Ridge", insertArea);
    EXPECT_FALSE(stored.id);
    EXPECT_FALSE(stored.rowProblem.isEmpty());
    team->query("ALTER TABLE ms_area_gone RENAME TO ms_area");
    EXPECT_EQ(rows("mission7ply"), 1);
    stored = write("Second ridge", insertArea);
    EXPECT_EQ(stored.id, 2);
    EXPECT_EQ(rows("mission7ply"), 2);
}

// A second connection listens on the schema's team channel and collects each notice payload. The
// writer's backend pid is read so that every notice's origin can be checked against it. The braces
// end the QSqlDatabase handle before removeDatabase, since Qt expects no live handle to a
// connection being removed.
TEST_P(TeamStoreTest, EveryCommittedWriteIsAnnouncedWithItsOrigin) {
    const QString listenerName = QStringLiteral("team-listener");
    QStringList payloads;
    {
        QSqlDatabase listener = QSqlDatabase::addDatabase("QPSQL", listenerName);
        const DatabaseLocation loc = team->location();
        listener.setHostName(loc.host);
        listener.setPort(loc.port);
        listener.setDatabaseName(loc.databaseName);
        listener.setUserName(loc.user);
        ASSERT_TRUE(listener.open());
        ASSERT_TRUE(listener.driver()->subscribeToNotification(teamChannel(schema())));
        QObject::connect(listener.driver(), &QSqlDriver::notification,
                         [&](const QString&, QSqlDriver::NotificationSource, const QVariant& p) {
                             payloads << p.toString();
                         });
        QSqlQuery pid(state.IncidentConnection->sqlConnection());
        ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
        const qint64 writer = pid.value(0).toLongLong();

        // Insert, update and delete of the same line record should give three notices, in that
        // order.
        ASSERT_TRUE(WriteMissionRecord(folder, "Mission7ln",
                                       Line(std::vector<Points>{Points{{-121, 45}, {-121.1, 45}}}),
                                       nullptr, state.StorageCoordSys, areaRecord("Trail", 3))
                        .written());
        // A refused write sends nothing: the point does not fit the line layer.
        EXPECT_FALSE(WriteMissionRecord(folder, "Mission7ln", Point(-121, 45), nullptr,
                                        state.StorageCoordSys, {})
                         .written());
        ASSERT_TRUE(SetMissionRecordField(folder, "Mission7ln", -1, "Color", 99));
        ASSERT_TRUE(RemoveMissionRecord(folder, "Mission7ln", -1));
        // Waits for the three notices with a generous bound (they come at once).
        for (QDeadlineTimer deadline(30000); payloads.size() < 3 && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_EQ(payloads.size(), 3) << payloads.join('\n').toStdString();
        // The expected operation for each payload, in the order of the writes above. The refused
        // point write produced no notice in between.
        const TeamOp ops[] = {TeamOp::Insert, TeamOp::Update, TeamOp::Delete};
        for (int i = 0; i < 3; ++i) {
            const std::optional<TeamChange> c = parseTeamPayload(payloads[i]);
            ASSERT_TRUE(c) << payloads[i].toStdString();
            EXPECT_EQ(c->layer, "Mission7ln");
            EXPECT_EQ(c->op, ops[i]);
            EXPECT_EQ(c->idRec, -1);
            EXPECT_EQ(c->mission, 7);
            EXPECT_EQ(c->day, 3);
            EXPECT_EQ(c->origin, writer);
        }
        listener.close();
    }
    QSqlDatabase::removeDatabase(listenerName);
}

// A layer name is valid only as MissionN followed by ply, ln or pnt, with N from 0 to 32767 and no
// leading zero, or as DefaultAreas or DefaultTrails, matched exactly and case-sensitively. Every
// invalid name must also be refused by WriteMissionRecord.
TEST_P(TeamStoreTest, TableNamesComeOnlyFromTheFixedLayout) {
    const struct {
        const char* layer;
        bool valid;
    } cases[] = {
        {"Mission0ply", true},      {"Mission32767pnt", true},
        {"DefaultAreas", true},     {"DefaultTrails", true},
        {"Mission32768ply", false}, {"Mission07ply", false},
        {"mission7ply", false},     {"Mission7ply ", false},
        {"Mission-1ln", false},     {"Mission7ply\"; DROP TABLE ms_area; --", false},
        {"Valleyln", false},        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(PostgisLayers::isLayerName(c.layer), c.valid);
        if (!c.valid) {
            EXPECT_FALSE(WriteMissionRecord(folder, c.layer, *square(-121, 45), nullptr,
                                            state.StorageCoordSys, {})
                             .written());
        }
    }
    // ms_area can still be counted, with no rows, so the name carrying a DROP statement ran no
    // SQL.
    EXPECT_EQ(rows("ms_area"), 0) << "the table is still there";
}

// The database's own public schema, and a schema of the incident's with PostGIS left in public.
INSTANTIATE_TEST_SUITE_P(Schemas, TeamStoreTest, ::testing::Values("", "team"),
                         [](const auto& info) {
                             // Test names cannot be empty, so the empty parameter is named
                             // "public".
                             return std::string(*info.param ? info.param : "public");
                         });

// chooseLayerStore chooses tables only for a team PostgreSQL database. It returns false for no
// connection, for SQLite and for a scratch PostgreSQL database, and the folder then has no PostGIS
// layers.
TEST(TeamStoreChoice, TablesOnlyForPostgresqlWithPostgis) {
    QTemporaryDir temp;
    const QString folder = temp.filePath("GIS/Data");
    EXPECT_FALSE(chooseLayerStore(folder, nullptr));
    test::ScratchDatabase sqlite(test::Backend::Sqlite);
    EXPECT_FALSE(chooseLayerStore(folder, std::shared_ptr<IncidentDatabase>(sqlite.open())));
    EXPECT_FALSE(postgisLayersOf(folder));
    // An empty server setting means no PostgreSQL server to try, so only that part is left out.
    if (!test::testServer().isEmpty()) {
        // A scratch database asks for local layers: shapefiles, whether or not the server has
        // PostGIS.
        test::ScratchDatabase pg(test::Backend::PostgreSql);
        EXPECT_FALSE(chooseLayerStore(folder, std::shared_ptr<IncidentDatabase>(pg.open())));
    }
}

TEST(TeamChannel, PayloadRoundTripsAndBadOnesAreRefused) {
    TeamChange c;
    c.layer = QStringLiteral("Mission3ply");
    c.op = TeamOp::Delete;
    c.idRec = -17;
    c.mission = 3;
    c.day = 2;
    c.origin = 4242;
    const QString text = teamPayload(c);
    // The payload is compact JSON with a fixed key order and the operation in lower case, so the
    // text is compared exactly.
    EXPECT_EQ(text, R"({"layer":"Mission3ply","op":"delete","idrec":-17,"mission":3,"day":2,)"
                    R"("origin":4242})");
    const std::optional<TeamChange> back = parseTeamPayload(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->layer, c.layer);
    EXPECT_EQ(back->op, c.op);
    EXPECT_EQ(back->idRec, c.idRec);
    EXPECT_EQ(back->mission, c.mission);
    EXPECT_EQ(back->day, c.day);
    EXPECT_EQ(back->origin, c.origin);
    // The channel name is the schema name with a "fenmap_" prefix.
    EXPECT_EQ(teamChannel("incident7"), "fenmap_incident7");
    // Each of these is refused: empty text, an array, an empty object, an unknown op, a fractional
    // idrec, a mission beyond the accepted range, a non-string layer and a missing origin.
    for (const char* bad :
         {"", "[]", "{}", R"({"layer":"M","op":"move","idrec":1,"mission":1,"day":0,"origin":1})",
          R"({"layer":"M","op":"insert","idrec":1.5,"mission":1,"day":0,"origin":1})",
          R"({"layer":"M","op":"insert","idrec":1,"mission":40000,"day":0,"origin":1})",
          R"({"layer":1,"op":"insert","idrec":1,"mission":1,"day":0,"origin":1})",
          R"({"layer":"M","op":"insert","idrec":1,"mission":1,"day":0})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseTeamPayload(bad));
    }
}

} // namespace
} // namespace fenmap

// The four drawing tools through the map's mouse-down dispatch, headless, on SQLite and on
// PostgreSQL: what each stores in the incident database and the layers, what joins the
// collections, what a restart finds, and the faults between database and layers.
#include "drawingfixture.h"

#include "mission/store/missionrecord.h"
#include "tools/utmzones.h"

#include "support/referencetools.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fenmap::testing {
namespace {

using fenmap::test::Backend;

// A name with an apostrophe, double quotes and non-ASCII letters; the tests compare it with what
// comes back from the database rows, the layer records and the collections.
const QString kOddName = QStringLiteral("O'Hara \"Nord\" Äußere Höhe");

// Adds two helpers to the drawing fixture: one draws a mission area through the shading and area
// dialogs, the other drops a table behind the tool's back. It also keeps the size and mission
// texts the area dialog showed.
class DrawingTest : public DrawingFixture {
protected:
    // An area drawn with "AddArea": shading on with POD in green, the area dialog filled.
    void drawMissionArea(const PolygonPtr& polygon, const QString& name, const char* poa1) {
        // Turns shading on and picks entry 1 of the display and colour lists; the first test
        // expects these choices to give kShadePOD and kShadeGreen on the stored area.
        dialogs.shading = [](ShadingModel& m) {
            m.setShadingOn(true);
            m.selectDisplay(1);
            m.selectColor(1);
            m.ok();
        };
        // The name is captured by value, and so is the pointer poa1. The handler stays in dialogs
        // after this call returns and can run again on a later click. shownSize and shownMission
        // are reached through the captured fixture.
        dialogs.areaData = [&, name, poa1](AreaDataModel& m) {
            shownSize = m.text("txtAreaSize");
            shownMission = m.text("txtMission");
            fillAndConfirm(m, name);
            m.setText("txtPOAEval1", QString::fromLatin1(poa1));
        };
        // Queued before the click because the tool asks for the colour while the click is handled;
        // the area's AreaColor is expected to be this green.
        colors.answers.push_back(0x00FF00);
        press("AddArea");
        // The tracker hands the tool this polygon as the tracked shape; the click point only has
        // to lie inside the map's extent.
        tracker.queue(polygon);
        clickAt(505000, 4100000);
    }
    // Drops a table on a connection of the test's own (a statement that cannot be prepared).
    void dropTable(const QString& table) {
        // Uses a separate connection named "ddl", so the incident connection the tool uses stays
        // open and only finds the table gone on its next statement.
        const DatabaseLocation loc = db->location();
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(
                loc.driver == DatabaseLocation::Driver::Sqlite ? "QSQLITE" : "QPSQL", "ddl");
            // The SQLite path or the server details come from the scratch database's own location,
            // so both backends drop the table in the same database the tool writes to.
            if (loc.driver == DatabaseLocation::Driver::Sqlite) {
                c.setDatabaseName(loc.sqlitePath);
            } else {
                c.setHostName(loc.host);
                c.setPort(loc.port);
                c.setDatabaseName(loc.databaseName);
                c.setUserName(loc.user);
            }
            ASSERT_TRUE(c.open());
            QSqlQuery q(c);
            // On PostgreSQL the table may live in a schema, which must qualify the name; an empty
            // schema leaves the bare table name.
            const QString prefix = loc.schema.isEmpty() ? QString() : loc.schema + ".";
            ASSERT_TRUE(q.exec("DROP TABLE " + prefix + table))
                << q.lastError().text().toStdString();
        }
        // The inner scope has destroyed every QSqlDatabase and QSqlQuery copy by now; Qt warns
        // about a connection still in use if one survives removeDatabase.
        QSqlDatabase::removeDatabase("ddl");
    }
    QString shownSize, shownMission;
};

TEST_P(DrawingTest, MissionAreaIsStoredInDatabaseLayerAndCollection) {
    // 2.5 km² (1 km x 2.5 km in the map's UTM zone); POA 40 gives a density of 16.
    state.IncidentConnection->insertCallAssignment(7, 1, "Team 1", 1, 0.5);
    // The area is 1000 m x 2500 m, which is 2.5 km². POA 40 over 2.5 km² gives PDEN 16. POD 0.5
    // matches the call assignment inserted above, so POS is 40 x 0.5 = 20.
    drawMissionArea(rect(500000, 4100000, 1000, 2500), kOddName, "40");
    EXPECT_EQ(sink.texts(), QStringList());
    // The shading dialog opens before the area dialog; its caption ends in a blank.
    EXPECT_EQ(dialogs.shown, QStringList({"Data Shading ", "Mission Areas"}));
    // The size is shown in km² with a leading blank.
    EXPECT_EQ(shownSize, " 2.5");
    // The mission number comes from state.MissionID, which the fixture sets to 7.
    EXPECT_EQ(shownMission, "7");

    const auto row = db->query("SELECT imsareaid, carea_name, nsize, nconsensus_poa_1 FROM "
                               "ms_area WHERE imissid = ?",
                               {7});
    ASSERT_EQ(row.size(), 1);
    // The first area row of the mission gets id 1.
    EXPECT_EQ(row[0][0].toInt(), 1);
    EXPECT_EQ(row[0][1].toString(), kOddName);
    EXPECT_DOUBLE_EQ(row[0][2].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(row[0][3].toDouble(), 40);

    // Collection items are counted from 1, here and throughout these tests.
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    const AreaPtr area = state.colMissionAreas->item(1);
    EXPECT_EQ(area->Areaname(), kOddName);
    EXPECT_EQ(area->AreaColor(), 0x00FF00);
    EXPECT_FLOAT_EQ(area->POA, 40);
    EXPECT_FLOAT_EQ(area->POD, 0.5);
    EXPECT_FLOAT_EQ(area->POS, 20);
    EXPECT_FLOAT_EQ(area->PDEN, 16);
    EXPECT_TRUE(area->ShadeBool);
    EXPECT_EQ(area->ShadeValue, kShadePOD);
    EXPECT_EQ(area->ShadeColor, kShadeGreen);
    EXPECT_TRUE(area->Visible);

    // A restart on the same installation finds the day's area with its name and shading.
    ModuleState restarted;
    // A fresh module state that shares only the incident connection, loaded for mission 7, day 3
    // from the same GIS data folder, stands in for the next start of the control.
    restarted.initialise();
    restarted.IncidentConnection = state.IncidentConnection;
    ASSERT_TRUE(
        LoadMissionObjects(restarted, folders.gisDataFolder, 7, 3, view.coordinateSystem()));
    ASSERT_EQ(restarted.colMissionAreas->count(), 1);
    const AreaPtr loaded = restarted.colMissionAreas->item(1);
    EXPECT_EQ(loaded->Areaname(), kOddName);
    EXPECT_EQ(loaded->ShadeValue, kShadePOD);
    EXPECT_NEAR(loaded->AreaPolygon()->area(), 2.5e6, 1.0); // within 1 m² after 4008 and back
    // ... and its probabilities: the record carries the row's id.
    EXPECT_EQ(OpenLayer(folders.gisDataFolder, "Mission7ply")->records()->field("IDRec")->value(),
              1);
    // The loaded area's id equals the record's IDRec, and the probabilities below are found again
    // through it.
    EXPECT_EQ(loaded->AreaID(), 1);
    EXPECT_FLOAT_EQ(loaded->POA, 40);
    EXPECT_FLOAT_EQ(loaded->POD, 0.5);
    EXPECT_FLOAT_EQ(loaded->POS, 20);
    EXPECT_FLOAT_EQ(loaded->PDEN, 16);
}

TEST_P(DrawingTest, AStoredAreaJoinsTheMapEvenWhenItsPodCannotBeRead) {
    // With i204 gone, the test expects the POD to be unreadable. The area must still be stored as
    // a row, a record and a collection item, with a message.
    dropTable("i204");
    drawMissionArea(rect(500000, 4100000, 1000, 2500), "Ridge", "40");
    ASSERT_EQ(sink.count(), 1);
    EXPECT_TRUE(sink.texts()[0].startsWith("The area \"Ridge\" was stored, but its probability "
                                           "of detection could not be read"))
        << sink.texts()[0].toStdString();
    EXPECT_EQ(rows("ms_area"), 1);
    EXPECT_EQ(records("Mission7ply"), 1);
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    const AreaPtr area = state.colMissionAreas->item(1);
    EXPECT_FLOAT_EQ(area->POA, 40);
    // POD and POS fall to 0. PDEN stays 16 because it needs only POA and the size: 40 / 2.5.
    EXPECT_FLOAT_EQ(area->POD, 0);
    EXPECT_FLOAT_EQ(area->POS, 0);
    EXPECT_FLOAT_EQ(area->PDEN, 16);
}

TEST_P(DrawingTest, AnAreaThatCannotBeMeasuredIsRefusedWithAMessage) {
    struct Case {
        const char* why;
        PolygonPtr polygon;
        const char* key;
    };
    // A zero-height rectangle has no surface, and coordinates of 1e12 lie outside the projection.
    // The third case checks that the default area tool refuses the same way.
    const Case cases[] = {
        {"no surface", rect(500000, 4100000, 1000, 0), "AddArea"},
        {"outside the projection", rect(1e12, 1e12, 1e11, 1e11), "AddArea"},
        {"no surface", rect(500000, 4100000, 1000, 0), "DefaultArea"},
    };
    dialogs.shading = [](ShadingModel& m) { m.ok(); };
    dialogs.areaData = [](AreaDataModel& m) { fillAndConfirm(m, "Flat"); };
    dialogs.dtArea = [](DTAreaModel& m) { fillAndConfirm(m, "Flat"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.why);
        // Cleared on each case so the count of 1 below belongs to this case alone.
        sink.clear();
        press(c.key);
        tracker.queue(c.polygon);
        clickAt(505000, 4100000);
        ASSERT_EQ(sink.count(), 1);
        EXPECT_TRUE(sink.texts()[0].startsWith("The size of this area could not be measured"));
    }
    // No refused case left a row, record or collection item with either tool.
    EXPECT_EQ(rows("ms_area") + rows("dfltarea"), 0);
    EXPECT_EQ(records("Mission7ply") + records("DefaultAreas"), 0);
    EXPECT_EQ(state.colMissionAreas->count() + state.colDefaultAreas->count(), 0);
}

TEST_P(DrawingTest, CancelledShadingOrAreaDialogLeavesNoArea) {
    dialogs.shading = [](ShadingModel& m) { m.cancel(); };
    press("AddArea");
    tracker.queue(rect(500000, 4100000, 1000, 1000));
    // Shading is cancelled, so the area dialog never opens: only the first caption appears for
    // this click.
    clickAt(505000, 4100000);
    dialogs.shading = [](ShadingModel& m) { m.ok(); };
    dialogs.areaData = [](AreaDataModel& m) { m.cancel(); };
    // AddArea is still pressed, so a second click runs the tool again, this time with shading
    // accepted and the area dialog cancelled.
    tracker.queue(rect(500000, 4100000, 1000, 1000));
    clickAt(505000, 4100000);
    EXPECT_EQ(dialogs.shown, QStringList({"Data Shading ", "Data Shading ", "Mission Areas"}));
    EXPECT_EQ(state.colMissionAreas->count(), 0);
    EXPECT_EQ(records("Mission7ply"), 0);
    EXPECT_EQ(rows("ms_area"), 0);
}

TEST_P(DrawingTest, MissionRouteLengthInKilometresAndCancelLeavesNothing) {
    QString lineNo, length;
    dialogs.trailData = [&](TrailDataModel& m) {
        lineNo = m.text("txtLineNo");
        length = m.text("txtLength");
        fillAndConfirm(m, kOddName);
        m.setText("txtStartElevation", "1200");
    };
    colors.answers.push_back(0x0000FF);
    press("AddTrail");
    // The fixture's line runs 1500 m east, then 1500 m north, so the route is 3000 m long and the
    // dialog shows "3.0".
    tracker.queue(line(500000, 4100000, 3000));
    clickAt(505000, 4100000);
    EXPECT_EQ(sink.texts(), QStringList());
    EXPECT_EQ(lineNo, "1"); // the mission's first route
    EXPECT_EQ(length, "3.0");
    const auto row = db->query(
        "SELECT imstrailid, itrail_number, ctrail_name, nlength, nstart_elevation FROM ms_trail");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toInt(), 0); // the first route of an empty table
    EXPECT_EQ(row[0][1].toInt(), 1);
    EXPECT_EQ(row[0][2].toString(), kOddName);
    EXPECT_DOUBLE_EQ(row[0][3].toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(row[0][4].toDouble(), 1200);
    ASSERT_EQ(state.colMissionRoutes->count(), 1);
    EXPECT_EQ(state.colMissionRoutes->item(1)->TrailName(), kOddName);
    EXPECT_FLOAT_EQ(state.colMissionRoutes->item(1)->StartElevation, 1200);
    EXPECT_EQ(records("Mission7ln"), 1);

    // Cancelled: no route in memory, no record, no row.
    dialogs.trailData = [](TrailDataModel& m) {
        m.setText("txtTrailName", "left half-typed");
        m.cancel();
    };
    tracker.queue(line(500000, 4100000, 1000));
    clickAt(505000, 4100000);
    EXPECT_EQ(state.colMissionRoutes->count(), 1);
    EXPECT_EQ(records("Mission7ln"), 1);
    EXPECT_EQ(rows("ms_trail"), 1);

    ModuleState restarted;
    restarted.initialise();
    restarted.IncidentConnection = state.IncidentConnection;
    ASSERT_TRUE(
        LoadMissionObjects(restarted, folders.gisDataFolder, 7, 3, view.coordinateSystem()));
    // The restart finds only the confirmed route, under its stored name.
    ASSERT_EQ(restarted.colMissionRoutes->count(), 1);
    EXPECT_EQ(restarted.colMissionRoutes->item(1)->TrailName(), kOddName);
}

TEST_P(DrawingTest, DefaultAreasAndRoutesTakeTheDatabaseIdsAsIdRec) {
    QString size, length;
    dialogs.dtArea = [&](DTAreaModel& m) {
        size = m.text("txtSize");
        fillAndConfirm(m, kOddName);
    };
    press("DefaultArea");
    // Two default areas are drawn with the same tool; their ids are expected to be 0 and 1,
    // counted from 0 unlike mission areas.
    for (int i = 0; i < 2; ++i) {
        tracker.queue(rect(500000, 4100000, 1000, 2500));
        clickAt(505000, 4100000);
    }
    EXPECT_EQ(size, " 2.5"); // km², not the map's m²
    dialogs.dtData = [&](DTDataModel& m) {
        length = m.text("txtLength");
        fillAndConfirm(m, kOddName);
    };
    press("DefaultTrail");
    tracker.queue(line(500000, 4100000, 1500));
    clickAt(505000, 4100000);
    EXPECT_EQ(length, "1.5"); // km, blanks removed
    EXPECT_EQ(sink.texts(), QStringList());

    const auto areas = db->query("SELECT idfareaid, nsize FROM dfltarea ORDER BY idfareaid");
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0][0].toInt(), 0);
    EXPECT_EQ(areas[1][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(areas[1][1].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT nlength FROM dfltrail").toDouble(), 1.5);

    // Reads IDRec from every record of the layer in file order; each must equal its row's id.
    QList<int> idRecs;
    for (RecordsetPtr rs = OpenLayer(folders.gisDataFolder, "DefaultAreas")->records(); !rs->eof();
         rs->moveNext())
        idRecs << rs->field("IDRec")->value().toInt();
    EXPECT_EQ(idRecs, QList<int>({0, 1}));
    ASSERT_EQ(state.colDefaultAreas->count(), 2);
    // Item 2 is the second area drawn, so it carries database id 1.
    EXPECT_EQ(state.colDefaultAreas->item(2)->AreaID(), 1);
    EXPECT_EQ(state.colDefaultAreas->item(2)->Areaname(), kOddName);
    ASSERT_EQ(state.colDefaultRoutes->count(), 1);
    EXPECT_EQ(state.colDefaultRoutes->item(1)->TrailId(), 0);

    // Cancelling the default route dialog says so and stores nothing.
    dialogs.dtData = [](DTDataModel& m) { m.cancel(); };
    tracker.queue(line(500000, 4100000, 1500));
    clickAt(505000, 4100000);
    // Cancelling the default route reports kDefaultTrailCancelled as the only message.
    EXPECT_EQ(sink.texts(), QStringList({kDefaultTrailCancelled}));
    EXPECT_EQ(state.colDefaultRoutes->count(), 1);
    EXPECT_EQ(rows("dfltrail"), 1);
}

// Makes the layer's files read-only for the account running the tests (mode 0444, and for
// root the immutable attribute), or undoes it; false when the machine refuses.
bool lockLayer(const QString& folder, const QString& layer, bool on) {
    // Stops at the first part that cannot be locked, so earlier parts may already be read-only
    // when this returns false.
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        if (!testsupport::setReadOnly(QDir(folder).filePath(layer + QString::fromLatin1(ext)), on))
            return false;
    }
    return true;
}

TEST_P(DrawingTest, ReadOnlyMissionLayerStoresNeitherRowNorRecordAndSaysSo) {
    if (!lockLayer(folders.gisDataFolder, "Mission7ply", true)) {
        // Undoes any part already locked before skipping, so the temporary folder's files are left
        // writable.
        lockLayer(folders.gisDataFolder, "Mission7ply", false);
        GTEST_SKIP() << testsupport::kReadOnlyRefused;
    }
    drawMissionArea(rect(500000, 4100000, 1000, 1000), "Ridge", "10");
    // Unlocked before any assertion, so a failing ASSERT, which returns early, cannot leave the
    // files locked.
    lockLayer(folders.gisDataFolder, "Mission7ply", false);
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.texts()[0],
              "The area \"Ridge\" was not stored: The layer Mission7ply cannot be written. It "
              "stays on the map until the control closes.");
    EXPECT_EQ(rows("ms_area"), 0);
    EXPECT_EQ(records("Mission7ply"), 0);
    // Kept in memory, with its name.
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    EXPECT_EQ(state.colMissionAreas->item(1)->Areaname(), "Ridge");
}

TEST_P(DrawingTest, DatabaseGoneBetweenTwoDrawingsLeavesNoOrphanRecord) {
    drawMissionArea(rect(500000, 4100000, 1000, 1000), "First", "10");
    ASSERT_EQ(records("Mission7ply"), 1);
    // The first area is stored; with ms_area gone, the second drawing's row insert fails after its
    // record was written.
    dropTable("ms_area");
    sink.clear();
    drawMissionArea(rect(502000, 4100000, 1000, 1000), "Second", "10");
    ASSERT_EQ(sink.count(), 1);
    EXPECT_TRUE(sink.texts()[0].endsWith("Nothing was stored.")) << sink.texts()[0].toStdString();
    EXPECT_EQ(sink.messages()[0].icon, MessageIcon::Error);
    // The first area's record is still there, the second's was taken back.
    EXPECT_EQ(records("Mission7ply"), 1);
    EXPECT_EQ(OpenLayer(folders.gisDataFolder, "Mission7ply")->records()->field("Name")->value(),
              "First");
}

TEST_P(DrawingTest, IdPast32767IsRefusedWithoutAnOrphanRecord) {
    DefaultAreaInput seed;
    seed.areaName = "last";
    // Seeds the largest id directly; the next id would be 32767 + 1 = 32768, which is refused.
    db->query("INSERT INTO dfltarea (idfareaid, carea_name) VALUES (?, ?)", {32767, "last"});
    dialogs.dtArea = [&](DTAreaModel& m) { fillAndConfirm(m, "Overflow"); };
    press("DefaultArea");
    tracker.queue(rect(500000, 4100000, 1000, 1000));
    clickAt(505000, 4100000);
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.texts()[0], "No free default area id is left: the next would be 32768, past "
                               "the largest id 32767. Nothing was stored.");
    EXPECT_EQ(records("DefaultAreas"), 0);
    // Only the seeded row remains, and the layer gained no record.
    EXPECT_EQ(rows("dfltarea"), 1);
}

TEST_P(DrawingTest, SizesAndLengthsOfAGeographicMapAreMeasuredOnTheGround) {
    // The same tools on a map in degrees (WGS 84): the dialog shows km² and km, compared
    // with GeographicLib's geodesic area and length (tolerance 0.1 %, the UTM scale error
    // near the central meridian is below 0.04 %).
    useMap(4326, Rectangle(-123.1, 37.1, -122.9, 36.9));
    QString size, length;
    dialogs.dtArea = [&](DTAreaModel& m) {
        size = m.text("txtSize");
        m.cancel();
    };
    dialogs.dtData = [&](DTDataModel& m) {
        length = m.text("txtLength");
        m.cancel();
    };
    press("DefaultArea");
    // 0.02° of longitude by 0.01° of latitude with the south-west corner at 123 W 37 N. Both
    // dialogs are read and then cancelled, so nothing is stored.
    tracker.queue(rect(-123.0, 37.0, 0.02, 0.01));
    clickAt(-123, 37);
    press("DefaultTrail");
    tracker.queue(
        std::make_shared<Line>(std::vector<Points>{Points{{-123.0, 37.0}, {-122.98, 37.0}}}));
    clickAt(-123, 37);

    const GeographicLib::Geodesic& wgs = GeographicLib::Geodesic::WGS84();
    GeographicLib::PolygonArea poly(wgs);
    // GeographicLib takes latitude first, then longitude; the four points trace the same rectangle
    // the tool measured.
    poly.AddPoint(37.0, -123.0);
    poly.AddPoint(37.01, -123.0);
    poly.AddPoint(37.01, -122.98);
    poly.AddPoint(37.0, -122.98);
    double perimeter = 0, areaM2 = 0;
    // With sign set, the area's sign depends on the direction of travel, so the comparison below
    // uses its absolute value.
    poly.Compute(false, true, perimeter, areaM2);
    double s12 = 0;
    // s12 is the geodesic distance in metres along 37 N between the route's two ends.
    wgs.Inverse(37.0, -123.0, 37.0, -122.98, s12);
    // The tolerance is 0.1 % of the expected value, in km² for the area and km for the length.
    EXPECT_NEAR(size.toDouble(), std::fabs(areaM2) / 1e6, std::fabs(areaM2) / 1e6 * 1e-3);
    EXPECT_NEAR(length.toDouble(), s12 / 1000, s12 / 1000 * 1e-3);
}

TEST(RouteBuffer, HalfTheTotalWidthOnEachSideMeasuredOnTheGround) {
    // A 2 km route on a map in degrees with a 1 km total width: 2 x 1 km plus two half
    // discs of 0.5 km, measured back in the route's UTM zone (tolerance 0.5 %: the buffer's
    // round ends are polygons).
    const CoordSysPtr geo = CoordSys::fromCode(4326);
    // At 37 N one degree of longitude is about 88.9 km, so 2/88.9 degrees is close to 2 km.
    const Line route({Points{{-123.0, 37.0}, {-123.0 + 2.0 / 88.9, 37.0}}});
    const PolygonPtr buffer = bufferRoute(route, 1.0, geo);
    ASSERT_TRUE(buffer && !buffer->isEmpty());
    // The route's length is measured in its own UTM zone instead of being assumed to be exactly
    // 2000 m.
    const double lengthM = lengthInOwnZoneM(route, *geo);
    // The expected area is the length times the full 1000 m width, plus two half discs of radius
    // 500 m. For 2000 m that is 2e6 + π x 250000 ≈ 2.785e6 m².
    const double expected = lengthM * 1000 + 3.14159265358979 * 500 * 500;
    EXPECT_NEAR(areaInOwnZoneM2(*buffer, *geo), expected, expected * 5e-3);
}

// Each test runs once per backend, named after it; the PostgreSQL run is skipped when no server is
// configured.
INSTANTIATE_TEST_SUITE_P(Backends, DrawingTest,
                         ::testing::Values(Backend::Sqlite, Backend::PostgreSql),
                         [](const auto& info) {
                             return fenmap::test::backendName(info.param).toStdString();
                         });

} // namespace
} // namespace fenmap::testing

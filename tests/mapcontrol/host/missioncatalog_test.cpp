// The host's list of missions on both databases: which ids are listed (incident tables, names,
// mission layers with objects), the days with objects read from the layers, the planner's
// names kept as bound values, and the window title and database fields the host shows.
#include "host/databasechoice.h"
#include "host/missioncatalog.h"
#include "mission/databaselocation.h"
#include "scratchdb.h"
#include "support/referencetools.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace fenmap {
namespace {

using test::Backend;

// A mission layer as the control writes it (Name, Day; any shape kind), one record per day
// given; nullopt leaves Day empty.
void writeLayer(const QString& folder, const QString& name,
                const std::vector<std::optional<int>>& days) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    const QByteArray path = (folder + QLatin1Char('/') + name + QStringLiteral(".shp")).toUtf8();
    std::unique_ptr<GDALDataset> ds(
        driver->Create(path.constData(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->CreateLayer("objects", nullptr, wkbPoint, nullptr);
    OGRFieldDefn nameField("Name", OFTString), dayField("Day", OFTInteger);
    layer->CreateField(&nameField);
    layer->CreateField(&dayField);
    for (const std::optional<int>& day : days) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField("Name", "object");
        if (day)
            f.SetField("Day", *day);
        OGRPoint p(-123, 37);
        f.SetGeometry(&p);
        ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
}

// Runs statements that take no values (table definitions cannot be prepared on PostgreSQL) in
// the scratch schema, on a connection of the test's own.
void execOnServer(const DatabaseLocation& loc, const QStringList& statements) {
    const QString name = QStringLiteral("missioncatalog-test-ddl");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(loc.host);
        db.setPort(loc.port);
        db.setDatabaseName(loc.databaseName);
        db.setUserName(loc.user);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        if (!loc.schema.isEmpty()) {
            ASSERT_TRUE(q.exec(QStringLiteral("SET search_path TO \"%1\"").arg(loc.schema)));
        }
        for (const QString& statement : statements)
            ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

class MissionCatalogTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::PostgreSql && test::testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG is not set; tools/setup-env.sh "
                            "start_test_services starts a throw-away PostgreSQL server";
        scratch = std::make_unique<test::ScratchDatabase>(GetParam());
        ASSERT_TRUE(gis.isValid());
    }
    std::unique_ptr<test::ScratchDatabase> scratch;
    QTemporaryDir gis;
};

TEST_P(MissionCatalogTest, ListsMissionsOfTheTablesTheNamesAndTheLayersWithTheirDays) {
    {
        auto db = scratch->open();
        MissionAreaInput area;
        area.areaName = QStringLiteral("North ridge");
        db->insertMissionArea(3, area);
        MissionRouteInput route;
        route.trailName = QStringLiteral("Creek path");
        db->insertMissionRoute(5, route);
        db->insertCallAssignment(8, 1, QStringLiteral("Team A"), 1, 0.5);
    }
    // Mission 3 has objects on days 2 and 0 (an empty Day reads as day 0) over two layers;
    // mission 12 only in its layer; mission 20's layer is empty; "Mission012" is no layer
    // of the control's (leading zero) and mission 40000 is beyond the ids.
    writeLayer(gis.path(), QStringLiteral("Mission3ply"), {2, std::nullopt, 2});
    writeLayer(gis.path(), QStringLiteral("Mission3pnt"), {0, 4});
    writeLayer(gis.path(), QStringLiteral("Mission12ln"), {1});
    writeLayer(gis.path(), QStringLiteral("Mission20ply"), {});
    writeLayer(gis.path(), QStringLiteral("Mission012ply"), {9});
    writeLayer(gis.path(), QStringLiteral("Mission40000ply"), {9});

    QList<int> expected{3, 5, 8, 12, 30};
    if (GetParam() == Backend::PostgreSql) {
        // A team's server keeps mission layers as tables beside the incident tables: mission 3
        // has day 6 there too, mission 31 only there; a table of a layer's name without a day
        // column is no mission layer.
        execOnServer(scratch->location(),
                     {QStringLiteral("CREATE TABLE mission3ln (fid serial, day integer)"),
                      QStringLiteral("INSERT INTO mission3ln (day) VALUES (6)"),
                      QStringLiteral("CREATE TABLE mission31ply (fid serial, day integer)"),
                      QStringLiteral("INSERT INTO mission31ply (day) VALUES (5), (NULL), (5)"),
                      QStringLiteral("CREATE TABLE mission32pnt (fid serial, other integer)"),
                      QStringLiteral("INSERT INTO mission32pnt (other) VALUES (1)")});
        expected = {3, 5, 8, 12, 30, 31};
    }
    auto catalog = MissionCatalog::open(scratch->location());
    catalog->setMissionName(30, QStringLiteral("Named before any object"));
    const QList<MissionSummary> missions = catalog->missions(gis.path());
    QList<int> ids;
    for (const MissionSummary& m : missions)
        ids << m.id;
    EXPECT_EQ(ids, expected);
    if (GetParam() == Backend::PostgreSql) {
        EXPECT_EQ(missions[0].days, (QList<int>{0, 2, 4, 6}));
        EXPECT_EQ(missions[5].days, (QList<int>{0, 5}));
        return;
    }
    EXPECT_EQ(missions[0].days, (QList<int>{0, 2, 4}));
    EXPECT_TRUE(missions[1].days.isEmpty()); // a route row, no layer objects
    EXPECT_EQ(missions[3].days, (QList<int>{1}));
    EXPECT_EQ(missions[4].name, QStringLiteral("Named before any object"));
    EXPECT_TRUE(missions[0].name.isEmpty());
    EXPECT_EQ(missionLayerDays(gis.path(), 12), (QList<int>{1}));
    EXPECT_TRUE(missionLayerDays(gis.path(), 1).isEmpty());
}

TEST_P(MissionCatalogTest, NamesAreBoundValuesReplacedRemovedAndKeptAcrossConnections) {
    // Quotes, a statement separator and letters outside Latin-1 reach the table as they are.
    const QString hostile = QStringLiteral("O'Hara \"Nord\"; DROP TABLE ms_area; -- Łódź 山");
    {
        auto catalog = MissionCatalog::open(scratch->location());
        catalog->setMissionName(4, QStringLiteral("first"));
        catalog->setMissionName(4, QStringLiteral("  ") + hostile + QStringLiteral("  "));
        catalog->setMissionName(6, QStringLiteral("to be removed"));
        catalog->setMissionName(6, QString());
    }
    // A second connection finds the table made and the names kept.
    auto catalog = MissionCatalog::open(scratch->location());
    EXPECT_EQ(catalog->missionName(4), hostile);
    EXPECT_EQ(catalog->missionName(6), QString());
    EXPECT_EQ(catalog->databaseMissionIds(), (QList<int>{4}));
    EXPECT_EQ(scratch->scalar(QStringLiteral("SELECT COUNT(*) FROM ms_area")).toInt(), 0);
}

TEST_P(MissionCatalogTest, RefusesNamesTooLongAndNumbersOutOfRangeKeepingTheOldName) {
    auto catalog = MissionCatalog::open(scratch->location());
    catalog->setMissionName(7, QStringLiteral("kept"));
    const QString sixty(60, QChar(0x00E9)); // 60 characters, 120 bytes in UTF-8
    EXPECT_NO_THROW(catalog->setMissionName(8, sixty));
    EXPECT_EQ(catalog->missionName(8), sixty);
    EXPECT_THROW(catalog->setMissionName(7, sixty + QStringLiteral("x")), MissionCatalogError);
    EXPECT_THROW(catalog->setMissionName(-1, QStringLiteral("x")), MissionCatalogError);
    EXPECT_THROW(catalog->setMissionName(32768, QStringLiteral("x")), MissionCatalogError);
    EXPECT_EQ(catalog->missionName(7), QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(Databases, MissionCatalogTest,
                         testing::Values(Backend::Sqlite, Backend::PostgreSql),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return test::backendName(info.param).toStdString();
                         });

TEST(MissionCatalog, AFileThatIsNoDatabaseIsReportedNotCreated) {
    QTemporaryDir dir;
    DatabaseLocation loc;
    loc.sqlitePath = dir.filePath(QStringLiteral("not-a-database.sqlite"));
    {
        QFile f(loc.sqlitePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is a text file, not an SQLite database\n");
    }
    EXPECT_THROW(MissionCatalog::open(loc), MissionCatalogError);
}

// An incident database the planner may only read (here a file made immutable) still lists
// its missions; naming one says why it cannot be done.
TEST(MissionCatalog, AReadOnlyDatabaseListsItsMissionsWithoutNames) {
    test::ScratchDatabase scratch(Backend::Sqlite);
    {
        auto db = scratch.open();
        MissionAreaInput area;
        area.areaName = QStringLiteral("North ridge");
        db->insertMissionArea(3, area);
    }
    const QString file = scratch.location().sqlitePath;
    if (!testsupport::setReadOnly(file, true))
        GTEST_SKIP() << testsupport::kReadOnlyRefused;
    const auto writable = qScopeGuard([&file] { testsupport::setReadOnly(file, false); });
    std::unique_ptr<MissionCatalog> catalog;
    ASSERT_NO_THROW(catalog = MissionCatalog::open(scratch.location()));
    EXPECT_EQ(catalog->databaseMissionIds(), QList<int>{3});
    EXPECT_EQ(catalog->missionName(3), QString());
    try {
        catalog->setMissionName(3, QStringLiteral("Ridge"));
        ADD_FAILURE() << "a read-only database took a name";
    } catch (const MissionCatalogError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("mission name table"))) << e.what();
    }
}

struct TitleCase {
    int mission;
    const char* name;
    int day;
    const char* title;
};

TEST(MissionCatalog, WindowTitleWithAndWithoutName) {
    const TitleCase cases[] = {
        {3, "Ridge search", 2, "Mission 3 Ridge search - day 2 - fenmap"},
        {1, "", 0, "Mission 1 - day 0 - fenmap"},
        {1, "   ", 0, "Mission 1 - day 0 - fenmap"},
        {12, "two\nlines ", 7, "Mission 12 two lines - day 7 - fenmap"},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(missionWindowTitle(c.mission, QString::fromUtf8(c.name), c.day),
                  QString::fromUtf8(c.title))
            << c.title;
    EXPECT_EQ(missionListText({3, QStringLiteral("Ridge"), {}}), QStringLiteral("3  Ridge"));
    EXPECT_EQ(missionListText({4, QString(), {}}), QStringLiteral("4"));
}

// The incident database dialog's fields: the text each makes reads back to the same fields.
TEST(DatabaseChoice, FieldsMakeLocationTextsThatReadBack) {
    DatabaseChoice file;
    file.kind = DatabaseChoice::Kind::Sqlite;
    file.sqlitePath = QStringLiteral("/data/incident 2026/main.sqlite");
    DatabaseChoice server;
    server.kind = DatabaseChoice::Kind::PostgreSql;
    server.host = QStringLiteral("sar-db.example.org");
    server.port = 5433;
    server.database = QStringLiteral("incident");
    server.user = QStringLiteral("planner@team"); // percent-encoded in the text
    server.schema = QStringLiteral("ridge2026");
    DatabaseChoice noUser = server;
    noUser.user.clear();
    noUser.schema.clear();
    for (const DatabaseChoice& c : {file, server, noUser}) {
        QString error;
        const QString text = databaseChoiceText(c, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const DatabaseChoice back = databaseChoiceOf(text);
        EXPECT_EQ(back.kind, c.kind) << text.toStdString();
        EXPECT_EQ(back.sqlitePath, c.sqlitePath);
        EXPECT_EQ(back.host, c.host);
        EXPECT_EQ(back.database, c.database);
        EXPECT_EQ(back.user, c.user);
        EXPECT_EQ(back.schema, c.schema);
        if (c.kind == DatabaseChoice::Kind::PostgreSql) {
            EXPECT_EQ(back.port, c.port);
        }
    }
    EXPECT_EQ(databaseChoiceText(server, nullptr),
              QStringLiteral("postgresql://planner%40team@sar-db.example.org:5433/"
                             "incident?schema=ridge2026"));
    EXPECT_TRUE(databaseChoiceText(DatabaseChoice{}, nullptr).isEmpty());
    EXPECT_EQ(databaseChoiceOf(QString()).kind, DatabaseChoice::Kind::Installation);
}

TEST(DatabaseChoice, IncompleteOrUnsafeFieldsAreRefusedWithAReason) {
    DatabaseChoice server;
    server.kind = DatabaseChoice::Kind::PostgreSql;
    server.host = QStringLiteral("db");
    server.database = QStringLiteral("incident");
    struct Case {
        const char* what;
        DatabaseChoice choice;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        DatabaseChoice c = server;
        change(c);
        cases.push_back({what, c});
    };
    with("no host", [](DatabaseChoice& c) { c.host.clear(); });
    with("no database", [](DatabaseChoice& c) { c.database = QStringLiteral("  "); });
    // A host that would carry a user, a password or a path of its own into the text.
    with("host with user and password",
         [](DatabaseChoice& c) { c.host = QStringLiteral("bob:secret@db"); });
    with("host with a path", [](DatabaseChoice& c) { c.host = QStringLiteral("db/other"); });
    with("schema not an identifier",
         [](DatabaseChoice& c) { c.schema = QStringLiteral("x\"; DROP"); });
    with("sqlite without a file", [](DatabaseChoice& c) {
        c.kind = DatabaseChoice::Kind::Sqlite;
        c.sqlitePath.clear();
    });
    for (const Case& c : cases) {
        QString error;
        EXPECT_TRUE(databaseChoiceText(c.choice, &error).isEmpty()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << c.what;
    }
}

} // namespace
} // namespace fenmap

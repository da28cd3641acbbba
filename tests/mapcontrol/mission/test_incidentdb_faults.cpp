// Faults of the database itself: missing, read-only, locked, not a database,
// someone else's database; and two writers at the same moment.
#include "mission/incidentdb.h"
#include "scratchdb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace fenmap;
using namespace fenmap::test;
using Kind = IncidentDbError::Kind;

namespace {

// Runs fn and requires it to throw IncidentDbError of the given kind with every fragment somewhere
// in its message. If fn returns normally, that is recorded as a failure. Any other exception type
// is not caught here, so it reaches GoogleTest and fails the test there.
template <class Fn>
void expectError(Fn&& fn, Kind kind, std::initializer_list<const char*> fragments) {
    try {
        fn();
        ADD_FAILURE() << "no error";
    } catch (const IncidentDbError& e) {
        EXPECT_EQ(int(e.kind()), int(kind)) << e.what();
        for (const char* f : fragments)
            EXPECT_NE(std::string(e.what()).find(f), std::string::npos)
                << "\"" << f << "\" not in: " << e.what();
    }
}

// SHA-256 of the whole file, used to show that a refused open left the file's bytes unchanged. An
// unopenable file gives an empty array.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Builds a plain SQLite location. createIfMissing defaults to false, so creating a file is
// something a test must ask for.
DatabaseLocation sqliteAt(const QString& path, bool create = false) {
    DatabaseLocation loc;
    loc.sqlitePath = path;
    loc.createIfMissing = create;
    return loc;
}

TEST(IncidentDbFileTest, EmbeddedDefaultIsCreatedWhenMissing) {
    QTemporaryDir dir;
    // The temporary directory is new, so neither the Data folder nor main.sqlite exists before
    // open.
    const DatabaseLocation loc = embeddedDatabaseLocation(dir.filePath(QStringLiteral("Quorl")));
    auto db = IncidentDatabase::open(loc);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Quorl/Data/main.sqlite"))));
    // In an empty database, the first mission area of mission 1 gets id 1.
    EXPECT_EQ(db->insertMissionArea(1, {}), 1);
    // Destroys the first handle before the same location is opened again, so the second open reads
    // only what the first one stored.
    db.reset();
    // Opening it again keeps what is stored.
    EXPECT_EQ(IncidentDatabase::open(loc)->nextMissionAreaId(1), 2);
}

TEST(IncidentDbFileTest, UnusableFilesGiveAClearErrorAndStayAsTheyWere) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere/main.sqlite"));
    // Without createIfMissing, a path under a folder that does not exist is a connection error
    // naming the file, and no file is made.
    expectError([&] { IncidentDatabase::open(sqliteAt(missing)); }, Kind::Connection,
                {"does not exist", "main.sqlite"});
    EXPECT_FALSE(QFile::exists(missing));

    const QString text = dir.filePath(QStringLiteral("notes.sqlite"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Fills the file with text, so it exists but lacks the SQLite file header.
        for (int i = 0; i < 200; ++i)
            f.write("This is a text file, not a database.\n");
    }
    const QByteArray before = fileHash(text);
    // The file is refused as NotADatabase both with and without createIfMissing. Creation
    // therefore never overwrites an existing file, and the hash is rechecked after each attempt.
    for (bool create : {false, true}) {
        expectError([&] { IncidentDatabase::open(sqliteAt(text, create)); }, Kind::NotADatabase,
                    {"not an SQLite database", "notes.sqlite"});
        EXPECT_EQ(fileHash(text), before);
    }

    // Somebody else's SQLite database: refused, never given our tables.
    const QString foreign = dir.filePath(QStringLiteral("foreign.sqlite"));
    {
        // Uses its own connection name so Qt's default connection is untouched. The braces end
        // this handle before removeDatabase.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        other.setDatabaseName(foreign);
        ASSERT_TRUE(other.open());
        QSqlQuery(other).exec(QStringLiteral("CREATE TABLE recipes (name text)"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const QByteArray foreignBefore = fileHash(foreign);
    // Even with createIfMissing set, a database whose tables are not ours is refused, not
    // extended. The message lists the missing tables.
    expectError([&] { IncidentDatabase::open(sqliteAt(foreign, true)); }, Kind::MissingTables,
                {"lacks the table(s) i204, i309, ms_area", "left as it is"});
    EXPECT_EQ(fileHash(foreign), foreignBefore);
}

// Without Qt's ODBC driver, or without the data source, an ODBC location
// fails to open with a message that names it.
TEST(IncidentDbFileTest, OdbcLocationWithoutDataSourceGivesAClearError) {
    // The DSN name cannot exist, so open fails either way, and the message must quote the whole
    // location text.
    expectError(
        [] {
            IncidentDatabase::open(
                parseDatabaseLocation(QStringLiteral("odbc:DSN=no_such_quorl_dsn")));
        },
        Kind::Connection, {"Cannot open the incident database odbc:DSN=no_such_quorl_dsn"});
}

TEST(IncidentDbFileTest, ReadOnlyFileReadsButRefusesWritesAndLosesNothing) {
    ScratchDatabase scratch(Backend::Sqlite);
    // Stores one default area while the file is still writable, giving the read-only phase
    // something to read.
    scratch.open()->insertDefaultArea({});
    const QString path = scratch.location().sqlitePath;
    // Keeps the original permissions so they can be restored before the final counts are taken.
    const auto writable = QFile::permissions(path);
    // Clears every write bit for owner, group and others.
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        auto db = scratch.open();
        // Default area ids start at 0, so after the single stored area the next id is 1.
        EXPECT_EQ(db->nextDefaultAreaId(), 1);
        EXPECT_TRUE(db->subjectProfiles().isEmpty());
        // Each refused insert must be reported as ReadOnly with a clear message, not as a generic
        // failure.
        expectError([&] { db->insertDefaultArea({}); }, Kind::ReadOnly,
                    {"read-only", "Nothing was stored"});
        expectError([&] { db->insertMissionArea(1, {}); }, Kind::ReadOnly, {"read-only"});
    }
    ASSERT_TRUE(QFile::setPermissions(path, writable));
    // With permissions restored, the counts are still one default area and no mission area: the
    // refused inserts left no rows.
    EXPECT_EQ(scratch.scalar(QStringLiteral("SELECT count(*) FROM dfltarea")).toInt(), 1);
    EXPECT_EQ(scratch.scalar(QStringLiteral("SELECT count(*) FROM ms_area")).toInt(), 0);
}

TEST(IncidentDbFileTest, WriterLockedOutByAnotherWriterStoresNothingAndCanRetry) {
    ScratchDatabase scratch(Backend::Sqlite);
    IncidentDatabase::Options quick;
    // The short busy timeout bounds how long db waits on the other writer's lock before it gives
    // up.
    quick.busyTimeoutMs = 150;
    auto db = scratch.open(quick);
    // Stores mission area 1, so the other writer's raw insert takes id 2.
    db->insertMissionArea(1, {});

    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-writer"));
    other.setDatabaseName(scratch.location().sqlitePath);
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        // BEGIN IMMEDIATE takes SQLite's write lock at once. The uncommitted insert keeps that
        // lock held while db tries to write.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO ms_area (imsareaid, imissid) VALUES (2, 1)")));
    }
    // After about 150 ms of waiting, db must report Locked and store nothing.
    expectError([&] { db->insertMissionArea(1, {}); }, Kind::Locked,
                {"locked by another writer", "Nothing was stored"});
    {
        QSqlQuery q(other);
        // Committing releases the lock and makes row 2 visible to db.
        ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
    }
    other.close();
    // Drops this handle before removeDatabase, so no copy of the connection is still alive when it
    // is removed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));

    // Once the other writer is done, the same connection stores the next id.
    EXPECT_EQ(db->insertMissionArea(1, {}), 3);
    // Three rows: id 1 from db, id 2 from the other writer and id 3 from the retry. The refused
    // attempt added none.
    EXPECT_EQ(scratch.scalar(QStringLiteral("SELECT count(*) FROM ms_area")).toInt(), 3);
}

class PostgresFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test in this fixture is skipped when testServer() is empty.
        if (testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG is not set; ./test.sh starts a throw-away "
                            "PostgreSQL server and sets it";
    }
};

TEST_F(PostgresFaultTest, UnreachableServerAndMissingTablesGiveClearErrors) {
    DatabaseLocation closed = parseDatabaseLocation(testServer());
    closed.port = 1; // nothing listens there
    // libpq reads the password from this variable. The check below proves the error text never
    // repeats it.
    qputenv("PGPASSWORD", "never-shown");
    expectError([&] { IncidentDatabase::open(closed); }, Kind::Connection,
                {"Cannot open the incident database postgresql://"});
    // Opens again only to look at the full message text for the password.
    try {
        IncidentDatabase::open(closed);
    } catch (const IncidentDbError& e) {
        EXPECT_EQ(std::string(e.what()).find("never-shown"), std::string::npos);
    }
    // Unset so later tests do not pick up the password.
    qunsetenv("PGPASSWORD");

    DatabaseLocation noDb = parseDatabaseLocation(testServer());
    noDb.databaseName = QStringLiteral("no_such_incident_db");
    // A database name the server lacks is a connection error naming that database.
    expectError([&] { IncidentDatabase::open(noDb); }, Kind::Connection, {"no_such_incident_db"});

    DatabaseLocation noSchema = parseDatabaseLocation(testServer());
    noSchema.schema = QStringLiteral("no_such_schema");
    // A schema that is missing inside a reachable database is reported as MissingTables, not as a
    // connection error.
    expectError([&] { IncidentDatabase::open(noSchema); }, Kind::MissingTables, {"no such schema"});
}

TEST_F(PostgresFaultTest, SchemaWithOtherTablesIsLeftAlone) {
    const DatabaseLocation server = parseDatabaseLocation(testServer());
    // The process id keeps the schema name from clashing with another test run on the same server.
    const QString schema = QStringLiteral("foreign_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase admin =
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-foreign-admin"));
    admin.setHostName(server.host);
    admin.setPort(server.port);
    admin.setDatabaseName(server.databaseName);
    admin.setUserName(server.user);
    ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
    QSqlQuery q(admin);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE %1.recipes (name text)").arg(schema)));

    DatabaseLocation loc = server;
    loc.schema = schema;
    loc.createIfMissing = true;
    // With createIfMissing set, open still refuses a schema that already holds tables other than
    // ours.
    expectError([&] { IncidentDatabase::open(loc); }, Kind::MissingTables,
                {"lacks the table(s) i204", "left as it is"});
    // Counting the schema's tables afterwards shows that open created none.
    ASSERT_TRUE(q.exec(
        QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = '%1'")
            .arg(schema)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1); // still only the foreign table
    // Drops the schema and its table so the server is left as it was found.
    q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    // Clears the query and the connection handle before removeDatabase, so no copy of the
    // connection remains.
    q = QSqlQuery();
    admin.close();
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pg-foreign-admin"));
}

TEST_F(PostgresFaultTest, WriterWaitsForTheIdLockThenGivesUpStoringNothing) {
    ScratchDatabase scratch(Backend::PostgreSql);
    IncidentDatabase::Options quick;
    // Three attempts with 100 ms waits each bound how long the insert keeps trying for the id
    // lock.
    quick.lockTimeoutMs = 100;
    quick.lockAttempts = 3;
    auto db = scratch.open(quick);
    // The first default route, stored while no lock is held.
    db->insertDefaultRoute({});

    // A second planner's transaction holds the id lock of table dfltrail.
    QSqlDatabase lockConn =
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-lock-holder"));
    const DatabaseLocation loc = scratch.location();
    lockConn.setHostName(loc.host);
    lockConn.setPort(loc.port);
    lockConn.setDatabaseName(loc.databaseName);
    lockConn.setUserName(loc.user);
    ASSERT_TRUE(lockConn.open()) << lockConn.lastError().text().toStdString();
    // An advisory lock taken with pg_advisory_xact_lock is held until the transaction ends, so it
    // stays held until the commit below.
    ASSERT_TRUE(lockConn.transaction());
    {
        QSqlQuery q(lockConn);
        // The advisory lock key of table dfltrail.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, 4)").arg(0x46454e)));
    }
    // Once its attempts are used up, the route insert reports Locked and writes no row.
    expectError([&] { db->insertDefaultRoute({}); }, Kind::Locked,
                {"locked by another writer", "Nothing was stored"});
    // The lock does not hold up default areas: this first default area gets id 0.
    EXPECT_EQ(db->insertDefaultArea({}), 0); // other tables are not held up
    // The commit ends the transaction and so releases the advisory lock.
    lockConn.commit();
    lockConn.close();
    lockConn = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pg-lock-holder"));

    // The first route took id 0 and the refused insert took none, so the retry gets id 1 and
    // dfltrail holds two rows.
    EXPECT_EQ(db->insertDefaultRoute({}), 1);
    EXPECT_EQ(scratch.scalar(QStringLiteral("SELECT count(*) FROM dfltrail")).toInt(), 2);
}

// Two planners' processes save 200 areas and 200 routes each at the same time.
class ConcurrentWritersTest : public ::testing::TestWithParam<Backend> {};

TEST_P(ConcurrentWritersTest, TwoProcessesNeverShareAnId) {
    // Only the PostgreSQL case needs the server; the SQLite case always runs.
    if (GetParam() == Backend::PostgreSql && testServer().isEmpty())
        GTEST_SKIP() << "FENMAP_TEST_PG is not set; ./test.sh starts a throw-away "
                        "PostgreSQL server and sets it";
    ScratchDatabase scratch(GetParam());
    QProcess a, b;
    // Both processes get identical arguments, so they compete for the same ids in the same tables.
    const QStringList args{scratch.locationText(), QStringLiteral("200"), QStringLiteral("4")};
    // Both are started before either is waited on, so their writes overlap.
    a.start(QStringLiteral(FENMAP_WRITER_PROGRAM), args);
    b.start(QStringLiteral(FENMAP_WRITER_PROGRAM), args);
    for (QProcess* p : {&a, &b}) {
        // Each process gets two minutes. A nonzero exit code prints that process's stderr.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const auto areaIds = scratch.query(QStringLiteral("SELECT imsareaid FROM ms_area"));
    const auto routes =
        scratch.query(QStringLiteral("SELECT imstrailid, itrail_number FROM ms_trail"));
    // Two processes each store 200 areas and 200 routes: 400 + 400 = 800 rows.
    EXPECT_EQ(areaIds.size() + routes.size(), 800);
    QSet<int> areas, routeIds, routeNumbers;
    for (const auto& r : areaIds)
        areas.insert(r[0].toInt());
    for (const auto& r : routes) {
        routeIds.insert(r[0].toInt());
        routeNumbers.insert(r[1].toInt());
    }
    // 400 distinct values in each column means no area id, route id or route number was handed out
    // twice.
    EXPECT_EQ(areas.size(), 400);
    EXPECT_EQ(routeIds.size(), 400);
    EXPECT_EQ(routeNumbers.size(), 400);
    // Dense runs: 1..400 for area ids and route numbers, 0..399 for route ids.
    EXPECT_TRUE(areas.contains(1) && areas.contains(400));
    EXPECT_TRUE(routeIds.contains(0) && routeIds.contains(399));
}

// Names each instance after its backend, so a failure shows which backend it came from.
INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentWritersTest,
                         ::testing::Values(Backend::Sqlite, Backend::PostgreSql),
                         [](const auto& info) { return backendName(info.param).toStdString(); });

} // namespace

// Reading the database location text, and which source wins.
#include "mission/databaselocation.h"
#include "mission/incidentdb.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fenmap;
using Driver = DatabaseLocation::Driver;

namespace {

struct GoodCase {
    const char* text;
    Driver driver;
    const char* path; // sqlite path or odbc string
    const char* user;
    const char* host;
    int port;
    const char* database;
    const char* schema;
};

const GoodCase kGood[] = {
    {"sqlite:/srv/quorl/Data/main.sqlite", Driver::Sqlite, "/srv/quorl/Data/main.sqlite", "", "",
     5432, "", ""},
    {"  sqlite:relative dir/main.sqlite\n", Driver::Sqlite, "relative dir/main.sqlite", "", "",
     5432, "", ""},
    {"postgresql://planner@db.lan:5433/incident", Driver::PostgreSql, "", "planner", "db.lan", 5433,
     "incident", ""},
    {"postgres://planner@10.0.0.5/incident", Driver::PostgreSql, "", "planner", "10.0.0.5", 5432,
     "incident", ""},
    {"postgresql://db.lan/incident", Driver::PostgreSql, "", "", "db.lan", 5432, "incident", ""},
    {"postgresql://planner@db.lan:5432/incident?schema=team_a", Driver::PostgreSql, "", "planner",
     "db.lan", 5432, "incident", "team_a"},
    {"postgresql://planner@db.lan/incident?schema=t&layers=local", Driver::PostgreSql, "",
     "planner", "db.lan", 5432, "incident", "t"},
    {"postgresql://planner@[::1]:6000/sar%20db", Driver::PostgreSql, "", "planner", "::1", 6000,
     "sar db", ""},
    // The host's own connection string, handed to the ODBC driver unchanged.
    {"odbc:Driver={Microsoft Visual FoxPro Driver};SourceType=DBC;SourceDB=C:\\Program "
     "Files\\Orvane\\Quorl\\Data\\main.dbc",
     Driver::Odbc,
     "Driver={Microsoft Visual FoxPro Driver};SourceType=DBC;SourceDB=C:\\Program "
     "Files\\Orvane\\Quorl\\Data\\main.dbc",
     "", "", 5432, "", ""},
};

TEST(DatabaseLocationTest, ReadsEveryForm) {
    for (const GoodCase& c : kGood) {
        SCOPED_TRACE(c.text);
        const DatabaseLocation loc = parseDatabaseLocation(QString::fromUtf8(c.text));
        EXPECT_EQ(loc.driver, c.driver);
        EXPECT_FALSE(loc.createIfMissing);
        if (c.driver == Driver::Sqlite) {
            EXPECT_EQ(loc.sqlitePath.toStdString(), c.path);
        }
        if (c.driver == Driver::Odbc) {
            EXPECT_EQ(loc.odbcConnection.toStdString(), c.path);
        }
        if (c.driver == Driver::PostgreSql) {
            EXPECT_EQ(loc.user.toStdString(), c.user);
            EXPECT_EQ(loc.host.toStdString(), c.host);
            EXPECT_EQ(loc.port, c.port);
            EXPECT_EQ(loc.databaseName.toStdString(), c.database);
            EXPECT_EQ(loc.schema.toStdString(), c.schema);
            // The description reads back as the same location, without any password.
            const DatabaseLocation again = parseDatabaseLocation(loc.describe());
            EXPECT_EQ(again.host, loc.host);
            EXPECT_EQ(again.port, loc.port);
            EXPECT_EQ(again.databaseName, loc.databaseName);
            EXPECT_EQ(again.schema, loc.schema);
            EXPECT_EQ(loc.localLayers, QString(c.text).contains("layers=local"));
            EXPECT_EQ(again.localLayers, loc.localLayers);
        }
    }
}

struct BadCase {
    const char* text;
    const char* says;   // the message names the fault
    const char* secret; // and never repeats this
};

const BadCase kBad[] = {
    {"postgresql://planner:s3cret@db.lan/incident", "password", "s3cret"},
    {"postgresql://planner:s3cret@db.lan:5432/incident?schema=team_a", "PGPASSFILE", "s3cret"},
    {"odbc:DSN=quorl;UID=planner;PWD=s3cret", "password", "s3cret"},
    {"odbc:DSN=quorl; password = s3cret", "password", "s3cret"},
    {"mysql://root:s3cret@db.lan/incident", "\"mysql\"", "s3cret"},
    {"C:\\Program Files\\Orvane\\Quorl\\Data\\main.sqlite", "not understood", "Orvane"},
    {"", "not understood", "\x01"},
    {"sqlite:", "names no file", "\x01"},
    {"odbc:   ", "no connection string", "\x01"},
    {"postgresql:///incident", "no host", "\x01"},
    {"postgresql://db.lan", "no database", "\x01"},
    {"postgresql://db.lan/a/b", "no database", "\x01"},
    {"postgresql://db.lan/incident?schema=a;drop", "not a plain identifier", "\x01"},
    {"postgresql://db.lan/incident?schema=1st", "not a plain identifier", "\x01"},
    {"postgresql://db.lan/incident?schema=\"x\"", "not a valid URL", "\x01"},
    {"postgresql://db.lan/incident?sslmode=disable", "only the option schema", "\x01"},
    {"postgresql://db.lan/incident?layers=mine", "local or shared", "\x01"},
};

TEST(DatabaseLocationTest, RefusesBadTextsWithoutRepeatingPasswords) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.text);
        try {
            parseDatabaseLocation(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const IncidentDbError& e) {
            EXPECT_EQ(e.kind(), IncidentDbError::Kind::Location);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find(c.secret), std::string::npos) << e.what();
        }
    }
}

// Restores FENMAP_DB when a test ends.
class EnvironmentGuard {
public:
    EnvironmentGuard() : mHad(qEnvironmentVariableIsSet("FENMAP_DB")), mOld(qgetenv("FENMAP_DB")) {}
    ~EnvironmentGuard() {
        if (mHad)
            qputenv("FENMAP_DB", mOld);
        else
            qunsetenv("FENMAP_DB");
    }

private:
    bool mHad;
    QByteArray mOld;
};

TEST(DatabaseLocationTest, EnvironmentBeatsSettingsBeatsEmbeddedDefault) {
    EnvironmentGuard guard;
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("fenmap.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("InstallFolder"), dir.filePath(QStringLiteral("Quorl")));

    qunsetenv("FENMAP_DB");
    DatabaseLocation loc = configuredDatabaseLocation(settings);
    EXPECT_EQ(loc.driver, Driver::Sqlite);
    EXPECT_EQ(loc.sqlitePath, dir.filePath(QStringLiteral("Quorl/Data/main.sqlite")));
    EXPECT_TRUE(loc.createIfMissing);

    settings.setValue(QStringLiteral("IncidentDatabase"),
                      QStringLiteral("postgresql://planner@db.lan/incident"));
    loc = configuredDatabaseLocation(settings);
    EXPECT_EQ(loc.driver, Driver::PostgreSql);
    EXPECT_EQ(loc.host, QStringLiteral("db.lan"));

    qputenv("FENMAP_DB", "sqlite:/srv/shared/main.sqlite");
    loc = configuredDatabaseLocation(settings);
    EXPECT_EQ(loc.driver, Driver::Sqlite);
    EXPECT_EQ(loc.sqlitePath, QStringLiteral("/srv/shared/main.sqlite"));
    // Only the embedded default is ever created.
    EXPECT_FALSE(loc.createIfMissing);
}

TEST(DatabaseLocationTest, InstallFolderDefaultsAndKeepsATrailingSeparator) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("fenmap.ini")), QSettings::IniFormat);
    EXPECT_EQ(installFolder(settings), defaultInstallFolder());
#ifdef Q_OS_WIN
    EXPECT_EQ(defaultInstallFolder(), QStringLiteral("C:\\Program Files\\Orvane\\Quorl\\"));
#endif
    settings.setValue(QStringLiteral("InstallFolder"), QStringLiteral("/opt/quorl"));
    EXPECT_EQ(installFolder(settings), QStringLiteral("/opt/quorl/"));
    EXPECT_EQ(
        embeddedDatabaseLocation(QStringLiteral("C:\\Program Files\\Orvane\\Quorl\\")).sqlitePath,
        QStringLiteral("C:/Program Files/Orvane/Quorl/Data/main.sqlite"));
}

} // namespace

// TeamDatabase: creating, querying and dropping a throw-away PostGIS database.
#include "teamdb.h"
#include "scratchdb.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace fenmap::test {

namespace {

std::atomic<int> gCounter{0};

QSqlDatabase connect(const DatabaseLocation& loc, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(loc.host);
    db.setPort(loc.port);
    db.setDatabaseName(loc.databaseName);
    db.setUserName(loc.user);
    if (!db.open())
        throw std::runtime_error("cannot open the team database: " +
                                 db.lastError().text().toStdString());
    if (!loc.schema.isEmpty()) {
        // The test's own checks see the schema's tables and PostGIS's functions.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET search_path TO %1, public").arg(loc.schema)))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    return db;
}

// Runs one statement on a connection of its own to `loc`; the message of a failure, or empty.
QString runAlone(const DatabaseLocation& loc, const QString& text) {
    const QString name = QStringLiteral("teamdb-admin-%1-%2").arg(getpid()).arg(++gCounter);
    QString error;
    {
        QSqlDatabase db = connect(loc, name);
        QSqlQuery q(db);
        if (!q.exec(text))
            error = q.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

QString TeamDatabase::unavailable() {
    if (testServer().isEmpty())
        return QStringLiteral("FENMAP_TEST_PG names no PostgreSQL server");
    const DatabaseLocation server = parseDatabaseLocation(testServer());
    const QString name = QStringLiteral("teamdb-probe-%1-%2").arg(getpid()).arg(++gCounter);
    bool present = false;
    QString error;
    {
        QSqlDatabase db = connect(server, name);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1 FROM pg_available_extensions WHERE name = "
                                  "'postgis'")))
            present = q.next();
        else
            error = q.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // A server named but not answering is a failure of the run, not a missing package.
    if (!error.isEmpty())
        throw std::runtime_error("the test server does not answer: " + error.toStdString());
    return present ? QString() : QStringLiteral("PostGIS is not installed on the test server");
}

TeamDatabase::TeamDatabase(const QString& schema) {
    const DatabaseLocation server = parseDatabaseLocation(testServer());
    const QString dbName = QStringLiteral("team_%1_%2_%3")
                               .arg(getpid())
                               .arg(++gCounter)
                               .arg(QRandomGenerator::global()->generate() % 1000000);
    // The name is made here from numbers only.
    QString error = runAlone(server, QStringLiteral("CREATE DATABASE %1").arg(dbName));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    mLocation = server;
    mLocation.databaseName = dbName;
    mLocation.schema.clear();
    // The incident tables go into the empty database first (a database holding any table is
    // never altered), PostGIS (with its spatial_ref_sys) after them.
    if (!schema.isEmpty()) {
        error = runAlone(mLocation, QStringLiteral("CREATE SCHEMA %1").arg(schema));
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        mLocation.schema = schema;
    }
    mLocation.createIfMissing = true;
    IncidentDatabase::open(mLocation);
    mLocation.createIfMissing = false;
    error = runAlone(mLocation, QStringLiteral("CREATE EXTENSION postgis SCHEMA public"));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    mConnection = QStringLiteral("teamdb-%1-%2").arg(getpid()).arg(++gCounter);
    connect(mLocation, mConnection);
}

TeamDatabase::~TeamDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(mConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(mConnection);
    DatabaseLocation server = mLocation;
    server.databaseName = parseDatabaseLocation(testServer()).databaseName;
    // Connections a test left open (a host it started) are ended first.
    runAlone(server,
             QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(mLocation.databaseName));
}

QString TeamDatabase::locationText() const {
    return mLocation.describe();
}

QString TeamDatabase::connectionString() const {
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(mLocation.host)
        .arg(mLocation.port)
        .arg(mLocation.databaseName, mLocation.user);
}

std::unique_ptr<IncidentDatabase> TeamDatabase::open() const {
    return IncidentDatabase::open(mLocation);
}

QList<QVariantList> TeamDatabase::query(const QString& text, const QVariantList& binds) const {
    return queryRows(mConnection, text, binds);
}

QVariant TeamDatabase::scalar(const QString& text, const QVariantList& binds) const {
    return firstValue(query(text, binds));
}

} // namespace fenmap::test

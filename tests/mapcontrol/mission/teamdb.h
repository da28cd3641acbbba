// TeamDatabase: a throw-away team database with PostGIS for tests.
#pragma once
// A database of its own on the PostgreSQL server named by FENMAP_TEST_PG, with the PostGIS
// extension and the incident tables in its public schema: what a command post's shared
// database is. Dropped when the instance goes.

#include "mission/incidentdb.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace fenmap::test {

class TeamDatabase {
public:
    // Empty when a team database can be made; otherwise why not (no FENMAP_TEST_PG, PostGIS
    // not installed on the server), for GTEST_SKIP; throws std::runtime_error when the server
    // named does not answer.
    static QString unavailable();

    // With a schema name (a plain identifier), the incident tables and the mission layers go
    // into that schema, PostGIS stays in public.
    explicit TeamDatabase(const QString& schema = {});
    ~TeamDatabase();
    TeamDatabase(const TeamDatabase&) = delete;
    TeamDatabase& operator=(const TeamDatabase&) = delete;

    DatabaseLocation location() const { return mLocation; }
    // The location as a FENMAP_DB text (no password: the server trusts or .pgpass answers).
    QString locationText() const;
    // The libpq connection string of the database, for ogrinfo "PG:..." and psql.
    QString connectionString() const;
    std::unique_ptr<IncidentDatabase> open() const;

    // Runs a statement on a connection of its own (test set-up and checks only).
    QList<QVariantList> query(const QString& text, const QVariantList& binds = {}) const;
    QVariant scalar(const QString& text, const QVariantList& binds = {}) const;

private:
    DatabaseLocation mLocation;
    QString mConnection;
};

} // namespace fenmap::test

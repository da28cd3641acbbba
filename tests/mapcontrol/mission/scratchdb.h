// ScratchDatabase: throw-away SQLite or PostgreSQL incident databases for tests.
#pragma once
// Throw-away incident databases for tests and benchmarks: an SQLite file in a
// temporary folder, or a fresh schema on the PostgreSQL server named by
// FENMAP_TEST_PG (postgresql://USER@HOST:PORT/DBNAME, trust or .pgpass
// authentication). Each instance has its own database, so tests can run in
// parallel; the schema is dropped when the instance goes.

#include "mission/incidentdb.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace fenmap::test {

enum class Backend { Sqlite, PostgreSql };

QString backendName(Backend b);

// The PostgreSQL server of the tests, or empty when FENMAP_TEST_PG is unset.
QString testServer();

// Runs a statement on the named connection and returns every row; throws std::runtime_error
// naming the statement and the driver's error. A statement without values runs unprepared
// (PostgreSQL cannot prepare every table change).
QList<QVariantList> queryRows(const QString& connection, const QString& text,
                              const QVariantList& binds);
// The first value of the first row, or a null QVariant.
QVariant firstValue(const QList<QVariantList>& rows);

class ScratchDatabase {
public:
    // Creates an empty database with the seven tables. For PostgreSQL the
    // caller checks testServer() first.
    explicit ScratchDatabase(Backend backend);
    ~ScratchDatabase();

    // The location of the database, and the same as a FENMAP_DB text.
    DatabaseLocation location() const { return mLocation; }
    QString locationText() const;

    std::unique_ptr<IncidentDatabase> open(const IncidentDatabase::Options& options = {}) const;

    // Runs a statement on a connection of its own (test set-up and checks
    // only; the texts are the tests' constants) and returns every row.
    QList<QVariantList> query(const QString& text, const QVariantList& binds = {}) const;
    QVariant scalar(const QString& text, const QVariantList& binds = {}) const;

private:
    Backend mBackend;
    QTemporaryDir mDir;
    QString mSchema;
    DatabaseLocation mLocation;
    QString mConnection;
};

} // namespace fenmap::test

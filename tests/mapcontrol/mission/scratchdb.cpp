// ScratchDatabase: creating, opening, querying and dropping the throw-away databases.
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

// Numbers the instances in this process; it is atomic so that instances built on different threads
// still get distinct connection and schema names.
std::atomic<int> gCounter{0};

// Registers and opens a Qt SQL connection under name; the caller removes it with
// QSqlDatabase::removeDatabase. No password is set, so the PostgreSQL server must let the user in
// without one. With a schema, search_path makes unqualified table names resolve inside it.
QSqlDatabase connect(const DatabaseLocation& loc, const QString& name) {
    QSqlDatabase db;
    if (loc.driver == DatabaseLocation::Driver::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(loc.sqlitePath);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(loc.host);
        db.setPort(loc.port);
        db.setDatabaseName(loc.databaseName);
        db.setUserName(loc.user);
    }
    if (!db.open())
        throw std::runtime_error("cannot open the scratch database: " +
                                 db.lastError().text().toStdString());
    if (!loc.schema.isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET search_path TO %1").arg(loc.schema)))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
    return db;
}

// Runs one statement unprepared and throws with the statement's text and the driver's error, so a
// failed set-up step stops the constructor.
void run(QSqlDatabase& db, const QString& text) {
    QSqlQuery q(db);
    if (!q.exec(text))
        throw std::runtime_error(
            (text + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

} // namespace

QString backendName(Backend b) {
    return b == Backend::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString testServer() {
    return qEnvironmentVariable("FENMAP_TEST_PG");
}

ScratchDatabase::ScratchDatabase(Backend backend) : mBackend(backend) {
    // Qt connection names are shared by the whole process; process id plus counter keeps them
    // distinct across instances and across test processes.
    mConnection = QStringLiteral("scratch-%1-%2").arg(getpid()).arg(++gCounter);
    if (backend == Backend::Sqlite) {
        mLocation.sqlitePath = mDir.filePath(QStringLiteral("main.sqlite"));
        mLocation.createIfMissing = true;
        // This open with createIfMissing builds the tables; the returned database is dropped at
        // once, and createIfMissing is cleared so later opens of the location never create
        // anything.
        IncidentDatabase::open(mLocation);
        mLocation.createIfMissing = false;
    } else {
        const DatabaseLocation server = parseDatabaseLocation(testServer());
        // The random part keeps schemas apart when test processes on different hosts share a
        // process id and counter on one server.
        mSchema = QStringLiteral("t_%1_%2_%3")
                      .arg(getpid())
                      .arg(gCounter.load())
                      .arg(QRandomGenerator::global()->generate() % 1000000);
        {
            // The admin handle is closed and leaves its scope before removeDatabase, because Qt
            // warns when a connection is removed while a handle to it still exists.
            QSqlDatabase admin = connect(server, mConnection + QStringLiteral("-admin"));
            run(admin, QStringLiteral("CREATE SCHEMA %1").arg(mSchema));
            admin.close();
        }
        QSqlDatabase::removeDatabase(mConnection + QStringLiteral("-admin"));
        // The location copies the server's host, port, user and database and then names the new
        // schema, so every later connection works inside that schema only.
        mLocation = server;
        mLocation.schema = mSchema;
        // The incident tables only: the mission layers stay in the test's shapefiles even when
        // the server has PostGIS.
        mLocation.localLayers = true;
        mLocation.createIfMissing = true;
        IncidentDatabase::open(mLocation);
        mLocation.createIfMissing = false;
    }
    // The handle is dropped, but Qt keeps the connection registered and open under mConnection;
    // query() and the destructor find it by that name.
    connect(mLocation, mConnection);
}

ScratchDatabase::~ScratchDatabase() {
    {
        // Passing false looks the connection up without reopening it. DROP SCHEMA CASCADE removes
        // the schema with all its tables and its failure is ignored; the SQLite file goes with
        // mDir when the QTemporaryDir is destroyed.
        QSqlDatabase db = QSqlDatabase::database(mConnection, false);
        if (!mSchema.isEmpty() && db.isOpen()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(mSchema));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(mConnection);
}

QString ScratchDatabase::locationText() const {
    if (mBackend == Backend::Sqlite)
        return QStringLiteral("sqlite:") + mLocation.sqlitePath;
    return QStringLiteral("postgresql://%1@%2:%3/%4?schema=%5&layers=local")
        .arg(mLocation.user, mLocation.host)
        .arg(mLocation.port)
        .arg(mLocation.databaseName, mLocation.schema);
}

std::unique_ptr<IncidentDatabase>
ScratchDatabase::open(const IncidentDatabase::Options& options) const {
    return IncidentDatabase::open(mLocation, options);
}

QList<QVariantList> queryRows(const QString& connection, const QString& text,
                              const QVariantList& binds) {
    QSqlDatabase db = QSqlDatabase::database(connection);
    QSqlQuery q(db);
    // Values are bound by position in the order given; only a statement with values is prepared.
    const bool ok = binds.isEmpty() ? q.exec(text) : [&] {
        if (!q.prepare(text))
            return false;
        for (const QVariant& v : binds)
            q.addBindValue(v);
        return q.exec();
    }();
    if (!ok)
        throw std::runtime_error(
            (text + QStringLiteral(": ") + q.lastError().text()).toStdString());
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        // Each row holds one QVariant per column of the result, in column order.
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

QVariant firstValue(const QList<QVariantList>& rows) {
    // Gives a null QVariant both for no rows and for a first row without columns.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QList<QVariantList> ScratchDatabase::query(const QString& text, const QVariantList& binds) const {
    return queryRows(mConnection, text, binds);
}

QVariant ScratchDatabase::scalar(const QString& text, const QVariantList& binds) const {
    return firstValue(query(text, binds));
}

} // namespace fenmap::test

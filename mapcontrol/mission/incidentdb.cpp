// IncidentDatabase: connection and schema, reads, id allocation, and the serialised inserts
// of areas, routes, call assignments, positions and subject profiles.
#include "mission/incidentdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <limits>

namespace fenmap {

namespace {

using Kind = IncidentDbError::Kind;

// The seven tables checkOrCreateTables requires; all names are lower case, which the SQLite and
// ODBC checks rely on when they lower-case the names they find.
const QStringList kTables = {QStringLiteral("i204"),     QStringLiteral("i309"),
                             QStringLiteral("ms_area"),  QStringLiteral("ms_trail"),
                             QStringLiteral("dfltarea"), QStringLiteral("dfltrail"),
                             QStringLiteral("subjprof")};

// Keys of the PostgreSQL advisory locks that serialise id allocation: one
// class number for this application and one key per table.
constexpr int kLockClass = 0x46454e; // "FEN"
// Per-table keys paired with kLockClass in pg_advisory_xact_lock; inTransaction passes key 0
// instead.
enum LockKey : int { LockMsArea = 1, LockMsTrail = 2, LockDfltArea = 3, LockDfltTrail = 4 };

// 32767: every allocated id must fit a signed 16-bit value.
constexpr int kLargestId = std::numeric_limits<std::int16_t>::max();

// SQLite primary result codes (sqlite3.h).
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

// One declared width; a table and column pair that is not listed has no limit, since columnWidth
// then returns 0.
struct ColumnWidth {
    const char* table;
    const char* column;
    int width;
};
// Widths of the text columns, in characters, as the schema scripts declare.
const ColumnWidth kWidths[] = {
    {"i204", "cassignment_name", 60},    {"ms_area", "carea_name", 60},
    {"ms_area", "cbaseline_desc1", 60},  {"ms_area", "cbaseline_desc2", 60},
    {"ms_area", "cbaseline_desc3", 60},  {"ms_area", "cbaseline_desc4", 60},
    {"ms_trail", "ctrail_name", 60},     {"ms_trail", "cconditions", 60},
    {"ms_trail", "cdirection", 30},      {"dfltarea", "carea_name", 60},
    {"dfltarea", "cbaseline_desc1", 60}, {"dfltarea", "cbaseline_desc2", 60},
    {"dfltarea", "cbaseline_desc3", 60}, {"dfltarea", "cbaseline_desc4", 60},
    {"dfltrail", "ctrail_name", 60},     {"dfltrail", "cconditions", 60},
    {"dfltrail", "cdirection", 30},      {"subjprof", "iorder", 60},
};

// One column of an insert: its value, the dialog label that names it in
// messages, or the database's own date function in place of a value.
struct Col {
    // Column name in the table; also the key for the width lookup.
    QString name;
    QVariant value;
    // Shown in a TooLong message in place of the column name when it is not empty.
    QString label;
    // When true the column takes the dialect's current-date expression and gets no bound value.
    bool today = false;
};

// The values bound to an insert's placeholders: every column but those that take the
// database's date function.
QList<QVariant> boundValues(const QList<Col>& cols) {
    // Keeps the order of cols minus the today columns, matching the ? placeholders insertText
    // writes; e.g. the 27 columns of a mission area give 26 values.
    QList<QVariant> values;
    for (const Col& c : cols)
        if (!c.today)
            values << c.value;
    return values;
}

// Masks an extended SQLite code down to its primary code; e.g. (1 << 8) | 5 = 261 gives 5, busy. A
// code that is not a number gives -1, which matches no case in fail.
int sqliteCode(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// The expression each dialect uses for today's local date; a dialect outside the switch gives an
// empty string.
QString todayFunction(IncidentDatabase::Dialect d) {
    switch (d) {
    case IncidentDatabase::Dialect::Sqlite:
        return QStringLiteral("date('now', 'localtime')");
    case IncidentDatabase::Dialect::PostgreSql:
        return QStringLiteral("CURRENT_DATE");
    case IncidentDatabase::Dialect::Odbc:
        return QStringLiteral("{fn CURDATE()}");
    }
    return {};
}

// Example: columns imsareaid and tsegmented (today) on SQLite give "INSERT INTO ms_area
// (imsareaid, tsegmented) VALUES (?, date('now', 'localtime'))".
QString insertText(const QString& table, const QList<Col>& cols, IncidentDatabase::Dialect d) {
    QStringList names, values;
    for (const Col& c : cols) {
        names << c.name;
        values << (c.today ? todayFunction(d) : QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// Texts are measured in characters (code points), as PostgreSQL varchar(n)
// and SQLite length() count them.
void checkWidths(const QString& table, const QList<Col>& cols) {
    for (const Col& c : cols) {
        // Only QString values are measured; numbers and invalid values pass unchecked.
        if (c.value.typeId() != QMetaType::QString)
            continue;
        const int width = IncidentDatabase::columnWidth(table, c.name);
        // toUcs4 counts code points, so a character outside the Basic Multilingual Plane counts
        // once although it takes two UTF-16 units; e.g. a 61-character area name fails the 60
        // limit of carea_name.
        const qsizetype length = c.value.toString().toUcs4().size();
        // Width 0 means the column is not listed, and no check is made.
        if (width > 0 && length > width)
            throw IncidentDbError(
                Kind::TooLong,
                QStringLiteral("\"%1\" is %2 characters long; the incident database keeps at "
                               "most %3 (column %4.%5). Nothing was stored.")
                    .arg(c.label.isEmpty() ? c.name : c.label)
                    .arg(length)
                    .arg(width)
                    .arg(table, c.name));
    }
}

// A single blank, stored in the memo columns an insert gives no value.
QString blank() {
    return QStringLiteral(" ");
}

} // namespace

// Keeps the kind for callers to branch on; the message becomes the what() text.
IncidentDbError::IncidentDbError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), mKind(kind) {}

// Linear search of kWidths; e.g. ms_trail.cdirection gives 30, and an unlisted column gives 0.
int IncidentDatabase::columnWidth(const QString& table, const QString& column) {
    for (const ColumnWidth& w : kWidths)
        if (table == QLatin1String(w.table) && column == QLatin1String(w.column))
            return w.width;
    return 0;
}

// The scripts are read from the Qt resource system; ODBC has no script and gets an empty list.
QStringList IncidentDatabase::schemaStatements(Dialect dialect) {
    QString path;
    switch (dialect) {
    case Dialect::Sqlite:
        path = QStringLiteral(":/fenmap/schema/sqlite.sql");
        break;
    case Dialect::PostgreSql:
        path = QStringLiteral(":/fenmap/schema/postgresql.sql");
        break;
    case Dialect::Odbc:
        return {};
    }
    QFile file(path);
    // A script missing from the resources throws a Statement error.
    if (!file.open(QIODevice::ReadOnly))
        throw IncidentDbError(
            Kind::Statement,
            QStringLiteral("The table script %1 is missing from the library.").arg(path));
    return splitSqlScript(QString::fromUtf8(file.readAll()));
}

// Each statement is the raw lines up to one ending in a semicolon, trimmed, with that semicolon
// removed; e.g. "CREATE TABLE t (\n  a int\n);" becomes "CREATE TABLE t (\n  a int\n)". Blank
// lines and lines starting with "--" are skipped, and text after the last terminating line is not
// returned.
QStringList splitSqlScript(const QString& script) {
    // The scripts hold no semicolons inside texts, so a semicolon at the end
    // of a line ends a statement.
    QStringList statements;
    QString current;
    for (const QString& raw : script.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // The raw line keeps its indentation; only the end check uses the trimmed line.
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    return statements;
}

IncidentDatabase::IncidentDatabase(const DatabaseLocation& location, const Options& options,
                                   Dialect dialect, const QString& connectionName)
    : mLocation(location), mOptions(options), mDialect(dialect), mConnectionName(connectionName) {}

// The handle is closed and replaced by an empty QSqlDatabase before removeDatabase, because Qt
// removes a connection cleanly only when no QSqlDatabase still refers to it.
IncidentDatabase::~IncidentDatabase() {
    if (mDb.isValid())
        mDb.close();
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnectionName);
}

std::unique_ptr<IncidentDatabase> IncidentDatabase::open(const DatabaseLocation& location,
                                                         const Options& options) {
    // The atomic counter makes each connection name unique across instances and threads:
    // "fenmap-incident-1", "fenmap-incident-2" and so on.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("fenmap-incident-%1").arg(++counter);
    const QString where = location.describe();

    Dialect dialect = Dialect::Sqlite;
    QString driver;
    switch (location.driver) {
    case DatabaseLocation::Driver::Sqlite:
        dialect = Dialect::Sqlite;
        driver = QStringLiteral("QSQLITE");
        break;
    case DatabaseLocation::Driver::PostgreSql:
        dialect = Dialect::PostgreSql;
        driver = QStringLiteral("QPSQL");
        break;
    case DatabaseLocation::Driver::Odbc:
        dialect = Dialect::Odbc;
        driver = QStringLiteral("QODBC");
        break;
    }
    // The driver is checked before any connection is registered, so a missing driver leaves
    // nothing to remove.
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw IncidentDbError(Kind::Connection,
                              QStringLiteral("Cannot open the incident database %1: the Qt SQL "
                                             "driver %2 is not installed.")
                                  .arg(where, driver));

    // From here the unique_ptr owns the connection; any later throw destroys it, which closes and
    // removes the named connection.
    std::unique_ptr<IncidentDatabase> db(new IncidentDatabase(location, options, dialect, name));
    db->mDb = QSqlDatabase::addDatabase(driver, name);

    bool createdFile = false;
    if (dialect == Dialect::Sqlite) {
        const QFileInfo info(location.sqlitePath);
        // QSQLITE_BUSY_TIMEOUT makes the driver wait that many milliseconds for a lock held by
        // another connection before reporting busy.
        QStringList connectOptions{
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs)};
        if (info.isDir())
            throw IncidentDbError(Kind::Connection,
                                  QStringLiteral("The incident database %1 is a folder, not a "
                                                 "database file.")
                                      .arg(where));
        // A missing file is created only when createIfMissing is set; its parent folders are made
        // first, and createdFile records that the file belongs to this call, so the failure paths
        // below may delete it.
        if (!info.exists()) {
            if (!location.createIfMissing)
                throw IncidentDbError(Kind::Connection,
                                      QStringLiteral("The incident database file %1 does not "
                                                     "exist.")
                                          .arg(QDir::toNativeSeparators(location.sqlitePath)));
            if (!QDir().mkpath(info.absolutePath()))
                throw IncidentDbError(Kind::Connection,
                                      QStringLiteral("Cannot create the folder %1 for the "
                                                     "incident database.")
                                          .arg(QDir::toNativeSeparators(info.absolutePath())));
            createdFile = true;
        } else if (!(info.permissions() &
                     (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))) {
            // A file marked read-only is opened read-only, whoever runs the
            // program, so that every write fails cleanly instead of depending
            // on the account's privileges.
            connectOptions << QStringLiteral("QSQLITE_OPEN_READONLY");
        }
        db->mDb.setDatabaseName(location.sqlitePath);
        db->mDb.setConnectOptions(connectOptions.join(QLatin1Char(';')));
    } else if (dialect == Dialect::PostgreSql) {
        db->mDb.setHostName(location.host);
        db->mDb.setPort(location.port);
        db->mDb.setDatabaseName(location.databaseName);
        if (!location.user.isEmpty())
            db->mDb.setUserName(location.user);
        // No password is set: libpq then reads PGPASSWORD, PGPASSFILE or ~/.pgpass.
        db->mDb.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        // For ODBC the database name carries the whole connection string.
        db->mDb.setDatabaseName(location.odbcConnection);
    }

    if (!db->mDb.open()) {
        const QString text = db->mDb.lastError().text();
        // Only a file this call created is removed; an existing file is never deleted here.
        if (createdFile)
            QFile::remove(location.sqlitePath);
        throw IncidentDbError(
            Kind::Connection,
            QStringLiteral("Cannot open the incident database %1: %2").arg(where, text));
    }
    try {
        if (dialect == Dialect::PostgreSql && !location.schema.isEmpty()) {
            // The schema name is a checked plain identifier; set_config takes
            // the search path as a bound value.
            QSqlQuery q = db->prepare(QStringLiteral("SELECT set_config('search_path', ?, false)"));
            // The name is wrapped in double quotes so search_path reads it as one quoted
            // identifier; the false argument makes the setting last for the session, not just one
            // transaction.
            q.addBindValue(QStringLiteral("\"%1\"").arg(location.schema));
            db->exec(q, "choosing the schema");
        }
        db->checkOrCreateTables();
    } catch (...) {
        if (createdFile) {
            // The connection is destroyed first so the SQLite file is closed before it is deleted.
            db.reset();
            QFile::remove(location.sqlitePath);
        }
        // Rethrows the original error; without createdFile the unique_ptr is destroyed during
        // unwinding.
        throw;
    }
    return db;
}

void IncidentDatabase::checkOrCreateTables() {
    const QString where = mLocation.describe();
    QStringList present;   // the seven tables that exist
    bool anyTable = false; // any table at all
    if (mDialect == Dialect::Sqlite) {
        QSqlQuery q = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"));
        q.addBindValue(QStringLiteral("table"));
        exec(q, "reading the list of tables");
        while (q.next()) {
            anyTable = true;
            const QString t = q.value(0).toString();
            // SQLite names are matched case-insensitively and kept lower-cased, so the missing
            // check below compares them with kTables.
            if (kTables.contains(t, Qt::CaseInsensitive))
                present << t.toLower();
        }
    } else if (mDialect == Dialect::PostgreSql) {
        QSqlQuery schema = prepare(QStringLiteral("SELECT current_schema()"));
        exec(schema, "reading the schema");
        // current_schema() returns null when no schema on the search path exists, e.g. when the
        // location names a schema the database lacks.
        if (!schema.next() || schema.value(0).isNull())
            throw IncidentDbError(
                Kind::MissingTables,
                QStringLiteral("The incident database %1 has no such schema.").arg(where));
        QSqlQuery q = prepare(
            QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                           "current_schema()"));
        exec(q, "reading the list of tables");
        while (q.next()) {
            anyTable = true;
            const QString t = q.value(0).toString();
            // Names are compared exactly here, so only lower-case table names count.
            if (kTables.contains(t))
                present << t;
        }
        if (mLocation.schema.isEmpty() && present.size() < kTables.size()) {
            // Without a named schema the tables may sit anywhere on the
            // search path.
            present.clear();
            // to_regclass returns null for a name it cannot resolve on the search path, so each
            // table is looked up wherever the path finds it.
            for (const QString& t : kTables) {
                QSqlQuery r = prepare(QStringLiteral("SELECT to_regclass(?)"));
                r.addBindValue(t);
                exec(r, "looking for a table");
                if (r.next() && !r.value(0).isNull())
                    present << t;
            }
        }
    } else {
        // ODBC lists tables through the driver; names are matched case-insensitively.
        for (const QString& t : mDb.tables()) {
            anyTable = true;
            if (kTables.contains(t, Qt::CaseInsensitive))
                present << t.toLower();
        }
    }

    QStringList missing;
    for (const QString& t : kTables)
        if (!present.contains(t))
            missing << t;
    if (missing.isEmpty())
        return;
    // Tables are created only in a database with no tables at all, with createIfMissing set,
    // outside ODBC; e.g. a database holding only i204 throws, naming the other six, and is not
    // changed.
    if (anyTable || !mLocation.createIfMissing || mDialect == Dialect::Odbc)
        throw IncidentDbError(Kind::MissingTables,
                              QStringLiteral("The incident database %1 lacks the table(s) %2; it "
                                             "is left as it is.")
                                  .arg(where, missing.join(QStringLiteral(", "))));

    // A brand-new database: create the seven tables in one transaction.
    if (mDialect == Dialect::Sqlite) {
        // Write-ahead logging, chosen while the file is new: a commit then
        // costs one flush of the log instead of journal plus database, and
        // the host can read while the control writes. The file stays local
        // (a team sharing a database over the network uses PostgreSQL).
        QSqlQuery wal(mDb);
        // Set before the transaction begins, since SQLite does not switch into WAL inside a
        // transaction; executed directly rather than prepared.
        if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            fail(wal, "choosing the journal mode");
    }
    // All CREATE statements run in one transaction, so a failing one leaves no partial set of
    // tables.
    if (!mDb.transaction())
        throw IncidentDbError(Kind::Statement,
                              QStringLiteral("Cannot create the incident tables in %1: %2")
                                  .arg(where, mDb.lastError().text()));
    try {
        // Table definitions take no values, and PostgreSQL cannot prepare them.
        for (const QString& statement : schemaStatements(mDialect)) {
            QSqlQuery q(mDb);
            if (!q.exec(statement))
                fail(q, "creating the incident tables");
        }
    } catch (...) {
        // Any failure, including a missing script, rolls back whatever was created.
        mDb.rollback();
        throw;
    }
    if (!mDb.commit())
        throw IncidentDbError(Kind::Statement,
                              QStringLiteral("Cannot create the incident tables in %1: %2")
                                  .arg(where, mDb.lastError().text()));
}

// Statements go through here so that a failed prepare becomes an IncidentDbError through fail.
QSqlQuery IncidentDatabase::prepare(const QString& text, bool forwardOnly) {
    QSqlQuery q(mDb);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(text))
        fail(q, "preparing a statement");
    return q;
}

void IncidentDatabase::exec(QSqlQuery& query, const char* what) {
    // A failing statement never returns from exec: fail always throws.
    if (!query.exec())
        fail(query, what);
}

void IncidentDatabase::fail(const QSqlQuery& query, const char* what) {
    const QSqlError e = query.lastError();
    const QString where = mLocation.describe();
    const QString detail = e.text();
    Kind kind = Kind::Statement;
    // SQLite errors are sorted by primary result code; any other code stays Statement.
    if (mDialect == Dialect::Sqlite) {
        switch (sqliteCode(e)) {
        case kSqliteBusy:
        case kSqliteLocked:
            kind = Kind::Locked;
            break;
        case kSqliteReadOnly:
            kind = Kind::ReadOnly;
            break;
        case kSqliteNotADb:
            kind = Kind::NotADatabase;
            break;
        case kSqliteCantOpen:
            kind = Kind::Connection;
            break;
        default:
            break;
        }
    } else if (mDialect == Dialect::PostgreSql) {
        // PostgreSQL errors are sorted by SQLSTATE: class 08 is connection exceptions, 25006
        // read_only_sql_transaction and 42501 insufficient_privilege.
        const QString state = e.nativeErrorCode();
        // 55P03 lock_not_available, 40001 serialization_failure, 40P01
        // deadlock_detected, 23505 unique_violation (another writer took the
        // id): all mean "try again".
        if (state == QLatin1String("55P03") || state == QLatin1String("40001") ||
            state == QLatin1String("40P01") || state == QLatin1String("23505"))
            kind = Kind::Locked;
        else if (state == QLatin1String("25006") || state == QLatin1String("42501"))
            kind = Kind::ReadOnly;
        else if (state.startsWith(QLatin1String("08")))
            kind = Kind::Connection;
    }
    QString message;
    switch (kind) {
    case Kind::Locked:
        message = QStringLiteral("The incident database %1 is locked by another writer (%2).")
                      .arg(where, detail);
        break;
    case Kind::ReadOnly:
        message = QStringLiteral("The incident database %1 is read-only (%2).").arg(where, detail);
        break;
    case Kind::NotADatabase:
        message = QStringLiteral("The file %1 is not an SQLite database; it was left as it is "
                                 "(%2).")
                      .arg(QDir::toNativeSeparators(mLocation.sqlitePath), detail);
        break;
    default:
        message = QStringLiteral("Incident database error while %1 in %2: %3")
                      .arg(QString::fromLatin1(what), where, detail);
        break;
    }
    // Only on PostgreSQL during a serialised write (mInWrite), and at most once per attempt;
    // mRolledBack then tells serialisedWrite and writeTogether not to roll back again.
    if (mDialect == Dialect::PostgreSql && mInWrite && !mRolledBack) {
        // The failed statement aborted the transaction. Rolling back while
        // the statement still exists lets the driver release its server-side
        // prepared form afterwards; inside the aborted transaction it could not.
        mDb.rollback();
        mRolledBack = true;
    }
    throw IncidentDbError(kind, message);
}

// --- Reading ----------------------------------------------------------------

QList<CallAssignmentRow> IncidentDatabase::callAssignments(std::int16_t missionId) {
    QSqlQuery q =
        prepare(QStringLiteral("SELECT cassignment_name, i204id FROM i204 WHERE imissid = ?"));
    // The 16-bit mission id is widened to int for binding.
    q.addBindValue(int(missionId));
    exec(q, "reading the call assignments");
    QList<CallAssignmentRow> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toInt()});
    return rows;
}

QList<LoggedPosition> IncidentDatabase::loggedPositions(std::int16_t missionId, int assignmentId) {
    // Rows are ordered by tlogged, which insertLoggedPosition stores in UTC.
    QSqlQuery q = prepare(QStringLiteral("SELECT xcoor, ycoor FROM i309 WHERE imissid = ? AND "
                                         "i204id = ? ORDER BY tlogged ASC"));
    q.addBindValue(int(missionId));
    q.addBindValue(assignmentId);
    exec(q, "reading the logged positions");
    QList<LoggedPosition> positions;
    while (q.next())
        positions.append({q.value(0).toDouble(), q.value(1).toDouble()});
    return positions;
}

QList<CallAssignmentTrack> IncidentDatabase::callAssignmentTracks(std::int16_t missionId) {
    QList<CallAssignmentTrack> tracks;
    // All assignments are read first, so their query is done before the position query runs.
    for (const CallAssignmentRow& row : callAssignments(missionId))
        tracks.append({row.name, row.id, {}});
    // Qt's PostgreSQL driver fetches a forward-only result one row per server
    // message; a track of a thousand positions comes faster in one piece. It
    // is still read in one forward pass.
    QSqlQuery q = prepare(QStringLiteral("SELECT xcoor, ycoor FROM i309 WHERE imissid = ? AND "
                                         "i204id = ? ORDER BY tlogged ASC"),
                          mDialect != Dialect::PostgreSql);
    // One prepared query serves every track; positional bindValue replaces the previous values,
    // and finish releases the previous result before the next exec.
    for (CallAssignmentTrack& track : tracks) {
        q.bindValue(0, int(missionId));
        q.bindValue(1, track.id);
        exec(q, "reading the logged positions");
        while (q.next())
            track.positions.append({q.value(0).toDouble(), q.value(1).toDouble()});
        q.finish();
    }
    return tracks;
}

float IncidentDatabase::probabilityOfDetection(std::int16_t missionId, std::int16_t areaId) {
    QSqlQuery q = prepare(
        QStringLiteral("SELECT npod_responsive FROM i204 WHERE imissid = ? AND imsareaid = ?"));
    q.addBindValue(int(missionId));
    q.addBindValue(int(areaId));
    exec(q, "reading the probability of detection");
    // No matching row or a null value gives 0; with several rows for the area, the first one
    // returned is used.
    if (!q.next() || q.value(0).isNull())
        return 0.0f;
    return q.value(0).toFloat();
}

namespace {
MissionAreaRow missionAreaRow(const QSqlQuery& q) {
    MissionAreaRow row;
    row.id = static_cast<std::int16_t>(q.value(0).toInt());
    // A null POA or size becomes 0.
    row.poa = q.value(1).isNull() ? 0.0f : q.value(1).toFloat();
    row.sizeKm2 = q.value(2).isNull() ? 0.0 : q.value(2).toDouble();
    return row;
}
} // namespace

std::optional<MissionAreaRow> IncidentDatabase::missionArea(std::int16_t missionId,
                                                            std::int16_t areaId) {
    QSqlQuery q = prepare(QStringLiteral("SELECT imsareaid, nconsensus_poa_1, nsize FROM ms_area "
                                         "WHERE imissid = ? AND imsareaid = ?"));
    q.addBindValue(int(missionId));
    q.addBindValue(int(areaId));
    exec(q, "reading a mission area");
    // No row for the mission and area gives nullopt.
    if (!q.next())
        return std::nullopt;
    return missionAreaRow(q);
}

QList<MissionAreaRow> IncidentDatabase::missionAreasNamed(std::int16_t missionId,
                                                          const QString& name) {
    // Fixed-width text columns of the host's database come back padded with blanks.
    QSqlQuery q = prepare(QStringLiteral("SELECT imsareaid, nconsensus_poa_1, nsize FROM ms_area "
                                         "WHERE imissid = ? AND RTRIM(carea_name) = ? "
                                         "ORDER BY imsareaid"));
    q.addBindValue(int(missionId));
    q.addBindValue(name);
    exec(q, "reading the mission areas of a name");
    QList<MissionAreaRow> rows;
    while (q.next())
        rows << missionAreaRow(q);
    return rows;
}

QList<SubjectProfile> IncidentDatabase::subjectProfiles() {
    QString order;
    // SQLite orders by rowid and PostgreSQL by iseq; ODBC gets no ORDER BY and takes the
    // database's order.
    if (mDialect == Dialect::Sqlite)
        order = QStringLiteral(" ORDER BY rowid");
    else if (mDialect == Dialect::PostgreSql)
        order = QStringLiteral(" ORDER BY iseq");
    QSqlQuery q = prepare(QStringLiteral("SELECT iorder, npoa25, npoa50, npoa75, navgsecahi, "
                                         "navgseca75, navgseca50, navgseca25 FROM subjprof") +
                          order);
    exec(q, "reading the subject profiles");
    QList<SubjectProfile> rows;
    while (q.next()) {
        SubjectProfile p;
        p.iorder = q.value(0).toString().trimmed();
        p.npoa25 = q.value(1).toDouble();
        p.npoa50 = q.value(2).toDouble();
        p.npoa75 = q.value(3).toDouble();
        p.navgsecahi = q.value(4).toDouble();
        p.navgseca75 = q.value(5).toDouble();
        p.navgseca50 = q.value(6).toDouble();
        p.navgseca25 = q.value(7).toDouble();
        rows.append(p);
    }
    return rows;
}

// The largest value plus one; whenEmpty when the query finds no value. MAX is
// the first row of the descending ordered query, without sorting the table.
int IncidentDatabase::nextId(const QString& text, const QList<QVariant>& binds, int whenEmpty) {
    // Example: a stored maximum of 7 gives 8; a query that finds no value (MAX is null) gives
    // whenEmpty.
    QSqlQuery q = prepare(text);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    exec(q, "reading the largest id");
    if (!q.next() || q.value(0).isNull())
        return whenEmpty;
    return q.value(0).toInt() + 1;
}

int IncidentDatabase::nextMissionAreaId(std::int16_t missionId) {
    // Area ids count per mission from 1: the first area of a mission gets 1, the next 2.
    return nextId(QStringLiteral("SELECT MAX(imsareaid) FROM ms_area WHERE imissid = ?"),
                  {int(missionId)}, 1);
}

int IncidentDatabase::nextRouteNumber(std::int16_t missionId) {
    // Route numbers count per mission from 1, like area ids.
    return nextId(QStringLiteral("SELECT MAX(itrail_number) FROM ms_trail WHERE imissid = ?"),
                  {int(missionId)}, 1);
}

int IncidentDatabase::nextRouteId() {
    // Route ids are shared by all missions and start at 0 in an empty table.
    return nextId(QStringLiteral("SELECT MAX(imstrailid) FROM ms_trail"), {}, 0);
}

int IncidentDatabase::nextDefaultAreaId() {
    // Default area ids span the whole table and start at 0.
    return nextId(QStringLiteral("SELECT MAX(idfareaid) FROM dfltarea"), {}, 0);
}

int IncidentDatabase::nextDefaultRouteId() {
    // Default route ids span the whole table and start at 0.
    return nextId(QStringLiteral("SELECT MAX(idftrailid) FROM dfltrail"), {}, 0);
}

// --- Writing ----------------------------------------------------------------

namespace {

// Throws IdRange when a newly allocated id does not fit the 16-bit ids the
// host and the map layers keep.
void checkIdRange(int next, const QString& what) {
    // Example: a largest stored id of 32767 gives next 32768, which throws IdRange before any
    // insert.
    if (next > kLargestId)
        throw IncidentDbError(Kind::IdRange,
                              QStringLiteral("No free %1 is left: the next would be %2, past the "
                                             "largest id %3. Nothing was stored.")
                                  .arg(what)
                                  .arg(next)
                                  .arg(kLargestId));
}

} // namespace

// Runs body (allocation and insert) in one transaction that no other writer
// of the same table can interleave with. SQLite: BEGIN IMMEDIATE takes the
// database's write lock before the id is read, waiting up to the busy
// timeout. PostgreSQL: a transaction-scoped advisory lock per table, taken
// with a lock timeout; a timeout, a deadlock or a unique violation (a writer
// that bypassed the lock took the id) rolls back and tries again.
template <class Fn>
auto IncidentDatabase::serialisedWrite(const char* table, int lockKey, Fn&& body) {
    // SQLite's write is begun by a BEGIN IMMEDIATE statement, not by QSqlDatabase::transaction, so
    // it ends with a ROLLBACK statement whose own failure is ignored. Other dialects roll back
    // through the driver unless fail already did.
    const auto rollback = [this] {
        if (mDialect == Dialect::Sqlite) {
            QSqlQuery q(mDb);
            q.exec(QStringLiteral("ROLLBACK"));
        } else if (!mRolledBack) {
            mDb.rollback();
        }
    };
    // Clears mInWrite on every exit from an attempt, so fail rolls back only while a serialised
    // write runs.
    struct WriteScope {
        IncidentDatabase* db;
        ~WriteScope() { db->mInWrite = false; }
    };
    // PostgreSQL: the table's advisory lock for the rest of the transaction, waited for at most
    // the lock timeout.
    const auto takeIdLock = [this, lockKey] {
        // The third argument true limits lock_timeout to the current transaction; e.g.
        // lockTimeoutMs 2000 sends "2000ms". A lock not granted in time fails with 55P03, which
        // fail sorts as Locked.
        QSqlQuery timeout = prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"));
        timeout.addBindValue(QStringLiteral("%1ms").arg(mOptions.lockTimeoutMs));
        exec(timeout, "setting the lock timeout");
        // The transaction-scoped lock is released by commit or rollback; there is no unlock call.
        QSqlQuery lock = prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"));
        lock.addBindValue(kLockClass);
        lock.addBindValue(lockKey);
        exec(lock, "waiting for the id lock");
    };
    // A negative id keeps its own fixed text: its kind already tells that nothing was written.
    const auto nothingStored = [](const IncidentDbError& e) {
        // Adds the suffix once: a message already ending with it, or a NegativeId error, is passed
        // on unchanged.
        return e.kind() == IncidentDbError::Kind::NegativeId ||
                       e.message().endsWith(QLatin1String("Nothing was stored."))
                   ? e
                   : IncidentDbError(e.kind(),
                                     e.message() + QStringLiteral(" Nothing was stored."));
    };
    // When joined, nothing is begun, committed, rolled back or retried here; writeTogether does
    // all of that for the whole group.
    if (mJoined) {
        // Inside writeTogether: its transaction holds this write; the id lock is taken
        // inside it, and a failure ends (and rolls back) the whole of it there.
        mInWrite = true;
        const WriteScope scope{this};
        try {
            takeIdLock();
            return body();
        } catch (const IncidentDbError& e) {
            throw nothingStored(e);
        }
    }
    // Example: lockAttempts 3 allows up to three tries, and a Locked error on the third is thrown.
    // Only PostgreSQL retries; SQLite has already waited out the busy timeout in BEGIN IMMEDIATE.
    for (int attempt = 1;; ++attempt) {
        bool begun = false;
        // Reset per attempt, since fail may have rolled back the previous one.
        mRolledBack = false;
        mInWrite = true;
        const WriteScope scope{this};
        try {
            if (mDialect == Dialect::Sqlite) {
                // IMMEDIATE takes the write lock at BEGIN, before the id is read, so two writers
                // cannot both read the same maximum.
                QSqlQuery begin = prepare(QStringLiteral("BEGIN IMMEDIATE"));
                exec(begin, "starting a write");
                begun = true;
            } else {
                if (!mDb.transaction())
                    throw IncidentDbError(Kind::Statement,
                                          QStringLiteral("Cannot start a write to %1 in %2: %3")
                                              .arg(QString::fromLatin1(table), mLocation.describe(),
                                                   mDb.lastError().text()));
                begun = true;
                // The advisory lock is scoped to the open transaction, so it is taken after begin
                // and before body reads the id.
                if (mDialect == Dialect::PostgreSql)
                    takeIdLock();
            }
            // body reads the next id and inserts while the lock is held; the commit releases the
            // lock.
            auto result = body();
            if (mDialect == Dialect::Sqlite) {
                QSqlQuery commit = prepare(QStringLiteral("COMMIT"));
                exec(commit, "storing the row");
            } else if (!mDb.commit()) {
                throw IncidentDbError(Kind::Statement,
                                      QStringLiteral("Cannot store the row in %1: %2")
                                          .arg(mLocation.describe(), mDb.lastError().text()));
            }
            return result;
        } catch (const IncidentDbError& e) {
            // begun keeps a failure of the begin itself from issuing a rollback with no
            // transaction open.
            if (begun)
                rollback();
            if (e.kind() == Kind::Locked && mDialect == Dialect::PostgreSql &&
                attempt < mOptions.lockAttempts)
                continue;
            throw nothingStored(e);
        } catch (...) {
            if (begun)
                rollback();
            throw;
        }
    }
}

// Binds the values in order to the placeholders of text, then runs it; failures throw through
// fail.
void IncidentDatabase::runInsert(const QString& text, const QList<QVariant>& binds,
                                 const char* what) {
    QSqlQuery q = prepare(text);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    exec(q, what);
}

std::int16_t IncidentDatabase::insertMissionArea(std::int16_t missionId,
                                                 const MissionAreaInput& a) {
    // Column 0 holds a placeholder 0, replaced by the allocated id inside the write. The list
    // grows to 27 columns, of which tsegmented takes today's date and 26 are bound.
    QList<Col> cols = {
        {QStringLiteral("imsareaid"), 0, {}},
        {QStringLiteral("imissid"), int(missionId), {}},
        {QStringLiteral("iparentid"), 0, {}},
        {QStringLiteral("tsegmented"), {}, {}, true},
        {QStringLiteral("iarea_number"), 0, {}},
        {QStringLiteral("carea_name"), a.areaName, QStringLiteral("Area Name")},
        {QStringLiteral("nsize"), a.sizeKm2, QStringLiteral("Area Size")},
        {QStringLiteral("naccess_hours"), a.accessHours, QStringLiteral("Access Hours")},
        {QStringLiteral("nexit_hours"), a.exitHours, QStringLiteral("Exit Hours")},
    };
    for (int i = 0; i < 4; ++i)
        cols.append({QStringLiteral("cbaseline_desc%1").arg(i + 1), a.baselineDesc[i],
                     QStringLiteral("Baseline Desc %1").arg(i + 1)});
    for (int i = 0; i < 4; ++i)
        cols.append({QStringLiteral("nbaseline_length%1").arg(i + 1), a.baselineLength[i],
                     QStringLiteral("Baseline Length %1").arg(i + 1)});
    for (int i = 0; i < 6; ++i)
        cols.append({QStringLiteral("nconsensus_poa_%1").arg(i + 1), a.consensusPoa[i],
                     QStringLiteral("POA Eval %1").arg(i + 1)});
    cols.append({QStringLiteral("mphoto"), blank(), {}});
    cols.append({QStringLiteral("mcomments"), blank(), {}});
    cols.append({QStringLiteral("iinitpoa"), 0, {}});
    cols.append({QStringLiteral("icurrpoa"), 0, {}});
    const QString table = QStringLiteral("ms_area");
    // Widths are checked and the SQL is built before the write, so a text that is too long fails
    // before any lock or transaction.
    checkWidths(table, cols);
    const QString text = insertText(table, cols, mDialect);

    // The lambda captures cols by reference and writes the id into cols[0] on each attempt, so a
    // retried attempt binds a freshly allocated id.
    return serialisedWrite("ms_area", LockMsArea, [&] {
        const int id = nextMissionAreaId(missionId);
        checkIdRange(id, QStringLiteral("mission area id of mission %1").arg(missionId));
        cols[0].value = id;
        runInsert(text, boundValues(cols), "inserting the mission area");
        return std::int16_t(id);
    });
}

NewRoute IncidentDatabase::insertMissionRoute(std::int16_t missionId, const MissionRouteInput& r) {
    QList<Col> cols = {
        {QStringLiteral("imstrailid"), 0, {}},
        {QStringLiteral("imissid"), int(missionId), {}},
        {QStringLiteral("itrail_number"), 0, {}},
        {QStringLiteral("ctrail_name"), r.trailName, QStringLiteral("Trail Name")},
        {QStringLiteral("cconditions"), r.conditions, QStringLiteral("Condition")},
        {QStringLiteral("cdirection"), r.direction, QStringLiteral("Direction")},
        {QStringLiteral("nlength"), r.lengthKm, QStringLiteral("Length")},
        {QStringLiteral("nstart_elevation"), r.startElevation, QStringLiteral("Start Elevation")},
        {QStringLiteral("nend_elevation"), r.endElevation, QStringLiteral("End Elevation")},
        {QStringLiteral("nelevation_ascent"), r.ascentElevation,
         QStringLiteral("Ascent Elevation")},
        {QStringLiteral("nelevation_descent"), r.descentElevation,
         QStringLiteral("Descent Elevation")},
        {QStringLiteral("naccess_hours"), r.accessHours, QStringLiteral("Access Hours")},
        {QStringLiteral("nexit_hours"), r.exitHours, QStringLiteral("Exit Hours")},
        {QStringLiteral("ntask_hours"), r.taskHours, QStringLiteral("Task Hours")},
        {QStringLiteral("mcomments"), blank(), {}},
    };
    for (int i = 0; i < 6; ++i)
        cols.append({QStringLiteral("nconsensus_poa_%1").arg(i + 1), r.consensusPoa[i],
                     QStringLiteral("POA Eval %1").arg(i + 1)});
    cols.append({QStringLiteral("nweighting_factor"), r.weightingFactor,
                 QStringLiteral("Weighting Factor")});
    cols.append({QStringLiteral("mphoto"), blank(), {}});
    const QString table = QStringLiteral("ms_trail");
    checkWidths(table, cols);
    const QString text = insertText(table, cols, mDialect);

    return serialisedWrite("ms_trail", LockMsTrail, [&] {
        // The number is allocated per mission and the id over the whole table, both under the same
        // ms_trail lock.
        const int number = nextRouteNumber(missionId);
        const int id = nextRouteId();
        // A negative value comes only from a stored maximum below -1; NegativeId keeps its own
        // message.
        if (number < 0 || id < 0)
            throw IncidentDbError(Kind::NegativeId,
                                  QStringLiteral("Could not access Quorl Trail Table."));
        checkIdRange(number, QStringLiteral("route number of mission %1").arg(missionId));
        checkIdRange(id, QStringLiteral("route id"));
        // cols[0] is imstrailid and cols[2] is itrail_number, matching the order of the list
        // above.
        cols[0].value = id;
        cols[2].value = number;
        runInsert(text, boundValues(cols), "inserting the mission route");
        return NewRoute{std::int16_t(id), std::int16_t(number)};
    });
}

std::int16_t IncidentDatabase::insertDefaultArea(const DefaultAreaInput& a) {
    // Default areas belong to no mission; their id counts from 0 over the whole table.
    QList<Col> cols = {
        {QStringLiteral("idfareaid"), 0, {}},
        {QStringLiteral("carea_name"), a.areaName, QStringLiteral("Area Name")},
        {QStringLiteral("nsize"), a.sizeKm2, QStringLiteral("Area Size")},
        {QStringLiteral("naccess_hours"), a.accessHours, QStringLiteral("Access Hours")},
        {QStringLiteral("nexit_hours"), a.exitHours, QStringLiteral("Exit Hours")},
    };
    for (int i = 0; i < 4; ++i)
        cols.append({QStringLiteral("cbaseline_desc%1").arg(i + 1), a.baselineDesc[i],
                     QStringLiteral("Baseline Desc %1").arg(i + 1)});
    for (int i = 0; i < 4; ++i)
        cols.append({QStringLiteral("nbaseline_length%1").arg(i + 1), a.baselineLength[i],
                     QStringLiteral("Baseline Length %1").arg(i + 1)});
    // Comments are stored as given; mcomments has no listed width, so it is not measured.
    cols.append({QStringLiteral("mcomments"), a.comments, QStringLiteral("Comments")});
    cols.append({QStringLiteral("mphoto"), blank(), {}});
    const QString table = QStringLiteral("dfltarea");
    checkWidths(table, cols);
    const QString text = insertText(table, cols, mDialect);

    return serialisedWrite("dfltarea", LockDfltArea, [&] {
        const int id = nextDefaultAreaId();
        checkIdRange(id, QStringLiteral("default area id"));
        cols[0].value = id;
        runInsert(text, boundValues(cols), "inserting the default area");
        return std::int16_t(id);
    });
}

std::int16_t IncidentDatabase::insertDefaultRoute(const DefaultRouteInput& r) {
    // Default routes take an id counted from 0 over the whole table; comments are given, mphoto
    // gets a blank.
    QList<Col> cols = {
        {QStringLiteral("idftrailid"), 0, {}},
        {QStringLiteral("ctrail_name"), r.trailName, QStringLiteral("Trail Name")},
        {QStringLiteral("cconditions"), r.conditions, QStringLiteral("Conditions")},
        {QStringLiteral("cdirection"), r.direction, QStringLiteral("Direction")},
        {QStringLiteral("nlength"), r.lengthKm, QStringLiteral("Length")},
        {QStringLiteral("nstart_elevation"), r.startElevation, QStringLiteral("Start Elevation")},
        {QStringLiteral("nend_elevation"), r.endElevation, QStringLiteral("End Elevation")},
        {QStringLiteral("nelevation_ascent"), r.ascentElevation,
         QStringLiteral("Ascent Elevation")},
        {QStringLiteral("nelevation_descent"), r.descentElevation,
         QStringLiteral("Descent Elevation")},
        {QStringLiteral("naccess_hours"), r.accessHours, QStringLiteral("Access Hours")},
        {QStringLiteral("nexit_hours"), r.exitHours, QStringLiteral("Exit Hours")},
        {QStringLiteral("ntask_hours"), r.taskHours, QStringLiteral("Task Hours")},
        {QStringLiteral("mcomments"), r.comments, QStringLiteral("Comments")},
        {QStringLiteral("mphoto"), blank(), {}},
    };
    const QString table = QStringLiteral("dfltrail");
    checkWidths(table, cols);
    const QString text = insertText(table, cols, mDialect);

    return serialisedWrite("dfltrail", LockDfltTrail, [&] {
        const int id = nextDefaultRouteId();
        checkIdRange(id, QStringLiteral("default route id"));
        cols[0].value = id;
        runInsert(text, boundValues(cols), "inserting the default route");
        return std::int16_t(id);
    });
}

// --- Host-side rows ---------------------------------------------------------

void IncidentDatabase::writeTogether(const std::function<void()>& fn) {
    // Outside PostgreSQL, or when already inside writeTogether, fn just runs; each serialised
    // write inside it then opens its own transaction, or joins the outer one.
    if (mDialect != Dialect::PostgreSql || mJoined) {
        fn();
        return;
    }
    struct JoinScope {
        IncidentDatabase* db;
        ~JoinScope() { db->mJoined = false; }
    };
    // fn may run more than once: a Locked error rolls back everything and calls it again, up to
    // lockAttempts times, so fn must be safe to repeat.
    for (int attempt = 1;; ++attempt) {
        mRolledBack = false;
        if (!mDb.transaction())
            throw IncidentDbError(Kind::Statement,
                                  QStringLiteral("Cannot start a write to %1: %2 Nothing was "
                                                 "stored.")
                                      .arg(mLocation.describe(), mDb.lastError().text()));
        // The scope exists before mJoined is set, so mJoined is cleared on every exit, a retry
        // included.
        const JoinScope scope{this};
        mJoined = true;
        try {
            fn();
            if (!mDb.commit())
                throw IncidentDbError(Kind::Statement,
                                      QStringLiteral("Cannot store the changes in %1: %2 Nothing "
                                                     "was stored.")
                                          .arg(mLocation.describe(), mDb.lastError().text()));
            return;
        } catch (const IncidentDbError& e) {
            // Skips the rollback when fail has already rolled back the aborted transaction.
            if (!mRolledBack)
                mDb.rollback();
            if (e.kind() == Kind::Locked && attempt < mOptions.lockAttempts)
                continue;
            throw;
        } catch (...) {
            if (!mRolledBack)
                mDb.rollback();
            throw;
        }
    }
}

void IncidentDatabase::inTransaction(const std::function<void()>& fn) {
    // Runs fn in one serialised write under lock key 0, shared by every inTransaction call on
    // PostgreSQL; the returned 0 only gives serialisedWrite a result type.
    serialisedWrite("the host tables", 0, [&] {
        fn();
        return 0;
    });
}

void IncidentDatabase::insertCallAssignment(std::int16_t missionId, int assignmentId,
                                            const QString& name, std::int16_t areaId,
                                            double podResponsive) {
    // The assignment id comes from the caller and nothing is allocated; no column takes today's
    // date, so every value is bound in list order.
    const QList<Col> cols = {
        {QStringLiteral("imissid"), int(missionId), {}},
        {QStringLiteral("i204id"), assignmentId, {}},
        {QStringLiteral("cassignment_name"), name, QStringLiteral("Assignment Name")},
        {QStringLiteral("imsareaid"), int(areaId), {}},
        {QStringLiteral("npod_responsive"), podResponsive, {}},
    };
    checkWidths(QStringLiteral("i204"), cols);
    QSqlQuery q = prepare(insertText(QStringLiteral("i204"), cols, mDialect));
    for (const Col& c : cols)
        q.addBindValue(c.value);
    exec(q, "inserting a call assignment");
}

void IncidentDatabase::insertLoggedPosition(std::int16_t missionId, int assignmentId,
                                            const LoggedPosition& pos, const QDateTime& logged) {
    // None of these columns has a listed width, so nothing is measured before the insert.
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO i309 (imissid, i204id, xcoor, ycoor, tlogged) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(int(missionId));
    q.addBindValue(assignmentId);
    q.addBindValue(pos.x);
    q.addBindValue(pos.y);
    // Always in UTC, so that SQLite, which keeps the time as ISO text, sorts
    // every row on the same clock.
    q.addBindValue(logged.toUTC());
    exec(q, "inserting a logged position");
}

void IncidentDatabase::insertSubjectProfile(const SubjectProfile& p) {
    // iorder is the only text column and is limited to 60 characters.
    const QList<Col> cols = {
        {QStringLiteral("iorder"), p.iorder, QStringLiteral("iorder")},
        {QStringLiteral("npoa25"), p.npoa25, {}},
        {QStringLiteral("npoa50"), p.npoa50, {}},
        {QStringLiteral("npoa75"), p.npoa75, {}},
        {QStringLiteral("navgsecahi"), p.navgsecahi, {}},
        {QStringLiteral("navgseca75"), p.navgseca75, {}},
        {QStringLiteral("navgseca50"), p.navgseca50, {}},
        {QStringLiteral("navgseca25"), p.navgseca25, {}},
    };
    checkWidths(QStringLiteral("subjprof"), cols);
    QSqlQuery q = prepare(insertText(QStringLiteral("subjprof"), cols, mDialect));
    // Values are bound in list order; none takes today's date.
    for (const Col& c : cols)
        q.addBindValue(c.value);
    exec(q, "inserting a subject profile");
}

} // namespace fenmap

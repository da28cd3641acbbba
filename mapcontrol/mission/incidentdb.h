// IncidentDatabase: reads and inserts of the incident database over SQLite, PostgreSQL and
// ODBC.
#pragma once
// The host's incident database: call assignments and their logged positions,
// subject profiles, and one new row for each mission area, mission route,
// default area and default route the planner creates. Rows are never updated
// or deleted.
//
// Every value reaches the database as a bound parameter; nothing a user types
// becomes statement text. Ids are 16-bit signed integers (largest 32767).
//
// New ids are allocated and their row inserted in one transaction that
// serialises writers (SQLite: BEGIN IMMEDIATE; PostgreSQL: a transaction-scoped
// advisory lock per table, retried while another writer holds it), so two
// planners saving at the same moment never get the same id. Through ODBC the
// write is one transaction, serialised as far as the host database's own
// locking goes.
//
// Errors are thrown as IncidentDbError; a failed write leaves the database as
// it was.

#include "mission/databaselocation.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QSqlQuery;

namespace fenmap {

class IncidentDbError : public std::runtime_error {
public:
    enum class Kind {
        Location,      // the location text is malformed or carries a password
        Connection,    // the server or file cannot be reached or opened
        NotADatabase,  // the file is not an SQLite database
        MissingTables, // the database lacks one of the seven tables
        ReadOnly,      // the database cannot be written
        Locked,        // another writer holds the database longer than the wait allows
        IdRange,       // the next id would pass 32767
        NegativeId,    // the next route number or id came out negative
        TooLong,       // a text is wider than its column
        Statement,     // any other error of the database
    };
    IncidentDbError(Kind kind, const QString& message);
    Kind kind() const { return mKind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind mKind;
};

// Values of a new mission area (dialog fields named by their labels).
struct MissionAreaInput {
    QString areaName;                       // "Area Name"
    double sizeKm2 = 0;                     // "Area Size", square kilometres
    double accessHours = 0;                 // "Access Hours"
    double exitHours = 0;                   // "Exit Hours"
    std::array<QString, 4> baselineDesc;    // "Baseline Desc 1" to 4
    std::array<double, 4> baselineLength{}; // "Baseline Length 1" to 4
    std::array<double, 6> consensusPoa{};   // "POA Eval 1" to 6
};

// Values of a new mission route.
struct MissionRouteInput {
    QString trailName;                    // "Trail Name"
    QString conditions;                   // "Condition"
    QString direction;                    // "Direction"
    double lengthKm = 0;                  // "Length"
    double startElevation = 0;            // "Start Elevation"
    double endElevation = 0;              // "End Elevation"
    double ascentElevation = 0;           // "Ascent Elevation"
    double descentElevation = 0;          // "Descent Elevation"
    double accessHours = 0;               // "Access Hours"
    double exitHours = 0;                 // "Exit Hours"
    double taskHours = 0;                 // "Task Hours"
    std::array<double, 6> consensusPoa{}; // "POA Eval 1" to 6
    double weightingFactor = 0;           // "Weighting Factor"
};

// Values of a new default area.
struct DefaultAreaInput {
    QString areaName;                    // "Area Name"
    double sizeKm2 = 0;                  // the size box
    double accessHours = 0;              // "Access Hours"
    double exitHours = 0;                // "Exit Hours"
    std::array<QString, 4> baselineDesc; // baseline boxes
    std::array<double, 4> baselineLength{};
    QString comments; // the comments box
};

// Values of a new default route.
struct DefaultRouteInput {
    QString trailName;   // "Trail Name"
    QString conditions;  // "Conditions"
    QString direction;   // "Direction"
    double lengthKm = 0; // the length box
    double startElevation = 0;
    double endElevation = 0;
    double ascentElevation = 0;
    double descentElevation = 0;
    double accessHours = 0;
    double exitHours = 0;
    double taskHours = 0;
    QString comments; // the comments box
};

// One logged position, x and y in the storage coordinate system (geographic:
// longitude and latitude in degrees).
struct LoggedPosition {
    double x = 0;
    double y = 0;
};

// One call assignment of a mission; the name is trimmed of padding.
struct CallAssignmentRow {
    QString name;
    int id = 0;
};

// A call assignment with its positions in logging order.
struct CallAssignmentTrack {
    QString name;
    int id = 0;
    QList<LoggedPosition> positions;
};

// One row of table subjprof: a lost-subject profile. Distances hold 25, 50 and
// 75 per cent of the probability; the angles are the profile's sector angles.
struct SubjectProfile {
    QString iorder; // the row's label
    double npoa25 = 0;
    double npoa50 = 0;
    double npoa75 = 0;
    double navgsecahi = 0;
    double navgseca75 = 0;
    double navgseca50 = 0;
    double navgseca25 = 0;
};

// What loading needs of a mission area row (ms_area): its id, the first consensus POA and the
// size in square kilometres.
struct MissionAreaRow {
    std::int16_t id = 0;
    float poa = 0;      // nconsensus_poa_1, 0 when empty
    double sizeKm2 = 0; // nsize, 0 when empty
};

struct NewRoute {
    std::int16_t routeId = 0;     // imstrailid, counted over the whole table
    std::int16_t routeNumber = 0; // itrail_number, counted per mission
};

// The statements of a table creation script: a semicolon at a line's end ends a statement
// (the scripts hold none inside a text); blank lines and "--" comment lines are skipped.
QStringList splitSqlScript(const QString& script);

class IncidentDatabase {
public:
    struct Options {
        // SQLite: how long a write waits for another writer's lock.
        int busyTimeoutMs = 5000;
        // PostgreSQL: how long one attempt waits for the id lock, and how many
        // attempts a write makes before it reports the database as locked.
        int lockTimeoutMs = 2000;
        int lockAttempts = 5;
    };

    enum class Dialect { Sqlite, PostgreSql, Odbc };

    // Opens the database. Creates it (file and tables, or the tables in an
    // empty PostgreSQL schema) only when location.createIfMissing is set and it
    // has no tables at all. Throws IncidentDbError: Connection (missing file,
    // unreachable server), NotADatabase, MissingTables.
    static std::unique_ptr<IncidentDatabase> open(const DatabaseLocation& location,
                                                  const Options& options);
    static std::unique_ptr<IncidentDatabase> open(const DatabaseLocation& location) {
        return open(location, Options{});
    }

    ~IncidentDatabase();
    IncidentDatabase(const IncidentDatabase&) = delete;
    IncidentDatabase& operator=(const IncidentDatabase&) = delete;

    Dialect dialect() const { return mDialect; }
    const DatabaseLocation& location() const { return mLocation; }

    // --- Reading -----------------------------------------------------------

    // The mission's call assignments (i204), in the order the database gives.
    QList<CallAssignmentRow> callAssignments(std::int16_t missionId);
    // The logged positions of one assignment (i309), ordered by tlogged.
    QList<LoggedPosition> loggedPositions(std::int16_t missionId, int assignmentId);
    // Both of the above for every assignment of the mission.
    QList<CallAssignmentTrack> callAssignmentTracks(std::int16_t missionId);
    // npod_responsive of the first i204 row of the mission with this area id;
    // 0 when there is none (or it is empty).
    float probabilityOfDetection(std::int16_t missionId, std::int16_t areaId);
    // The mission's area row with this id; nullopt when there is none.
    std::optional<MissionAreaRow> missionArea(std::int16_t missionId, std::int16_t areaId);
    // The mission's area rows named `name` (trailing blanks of the column ignored), by id.
    QList<MissionAreaRow> missionAreasNamed(std::int16_t missionId, const QString& name);
    // Every subject profile, in table order.
    QList<SubjectProfile> subjectProfiles();

    // The ids the next writes would take, for display only: another writer
    // may take them first. The insert functions allocate their own.
    int nextMissionAreaId(std::int16_t missionId); // 1 for a mission without areas
    int nextRouteNumber(std::int16_t missionId);   // 1 for a mission without routes
    int nextRouteId();                             // 0 for an empty table
    int nextDefaultAreaId();                       // 0 for an empty table
    int nextDefaultRouteId();                      // 0 for an empty table

    // --- Writing (allocation and insert in one serialised transaction) -----

    // A new ms_area row; returns its id (imsareaid).
    std::int16_t insertMissionArea(std::int16_t missionId, const MissionAreaInput& area);
    // A new ms_trail row; throws NegativeId ("Could not access Quorl Trail
    // Table.") when the number or id would come out negative.
    NewRoute insertMissionRoute(std::int16_t missionId, const MissionRouteInput& route);
    // A new dfltarea row; returns its id (idfareaid).
    std::int16_t insertDefaultArea(const DefaultAreaInput& area);
    // A new dfltrail row; returns its id (idftrailid).
    std::int16_t insertDefaultRoute(const DefaultRouteInput& route);

    // --- Host-side rows, written by the demo tool, the subject profile import
    // and tests; the map control itself only reads them. ----------------------

    void insertCallAssignment(std::int16_t missionId, int assignmentId, const QString& name,
                              std::int16_t areaId, double podResponsive);
    void insertLoggedPosition(std::int16_t missionId, int assignmentId, const LoggedPosition& pos,
                              const QDateTime& logged);
    void insertSubjectProfile(const SubjectProfile& profile);
    // Runs fn inside one transaction (commit when it returns, roll back when it
    // throws); for loading many host-side rows at once.
    void inTransaction(const std::function<void()>& fn);
    // Runs fn inside one transaction of this connection that every insert above made during
    // it joins (taking its id lock inside it), together with whatever fn writes itself over
    // sqlConnection(): all of it is committed when fn returns, none of it when fn throws (the
    // error goes on, an IncidentDbError saying that nothing was stored). Retried like the
    // inserts while another writer holds an id lock, so fn may run more than once. A call
    // inside fn runs in the outer transaction. PostgreSQL only: the other dialects run fn
    // as it is.
    void writeTogether(const std::function<void()>& fn);
    // The connection, for writes that share its transactions (writeTogether).
    QSqlDatabase sqlConnection() const { return mDb; }

    // The widest text, in characters, a column keeps; 0 when unlimited.
    static int columnWidth(const QString& table, const QString& column);

    // The table creation script of a dialect, one statement per entry.
    static QStringList schemaStatements(Dialect dialect);

private:
    IncidentDatabase(const DatabaseLocation& location, const Options& options, Dialect dialect,
                     const QString& connectionName);
    void checkOrCreateTables();
    QSqlQuery prepare(const QString& text, bool forwardOnly = true);
    void exec(QSqlQuery& query, const char* what);
    // Prepares `text`, binds `binds` in order and runs it; fails like exec.
    void runInsert(const QString& text, const QList<QVariant>& binds, const char* what);
    int nextId(const QString& text, const QList<QVariant>& binds, int whenEmpty);
    template <class Fn> auto serialisedWrite(const char* table, int lockKey, Fn&& body);
    [[noreturn]] void fail(const QSqlQuery& query, const char* what);

    DatabaseLocation mLocation;
    Options mOptions;
    Dialect mDialect;
    QString mConnectionName;
    QSqlDatabase mDb;
    // PostgreSQL: a serialised write is open, and whether a failed statement
    // already rolled it back.
    bool mInWrite = false;
    bool mRolledBack = false;
    // PostgreSQL: a writeTogether transaction is open; the inserts run inside it.
    bool mJoined = false;
};

} // namespace fenmap

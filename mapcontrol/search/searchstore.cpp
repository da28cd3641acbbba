// SearchStore: the search tables, assignments and tracks, the status table and stored updates.
#include "search/searchstore.h"

#include "mission/incidentdb.h"
#include "search/searchmath.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>

namespace fenmap::search {

namespace {

using Kind = SearchStoreError::Kind;
// Marks figures that were never measured, such as an untracked sortie's track, area, coverage and
// computed POD, and the empty cells of the status table. percent and csvNumber turn it into an
// empty string.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kNameWidth = 60;     // i204.cassignment_name
constexpr int kSearcherWidth = 40; // csearcher, cterrain

// Default sweep widths, metres. EXAMPLE VALUES, CALIBRATE LOCALLY: effective sweep width
// depends on the subject, vegetation, light and the searchers, and is measured by detection
// experiments in the team's own terrain. These only give a planner an order of magnitude.
struct ExampleWidth {
    const char* searcher;
    const char* terrain;
    double widthM;
};
const ExampleWidth kExampleWidths[] = {
    {"Ground searcher", "Open", 60},
    {"Ground searcher", "Light forest", 30},
    {"Ground searcher", "Dense forest", 12},
    {"Hasty team", "Trail", 20},
    {"Dog team", "Open", 150},
    {"Dog team", "Forest", 80},
};
static_assert(std::size(kExampleWidths) == 6);

QVariant optionalValue(const std::optional<double>& v) {
    // This is a null QVariant typed as double, so a missing responsive POD is bound as a numeric
    // SQL NULL.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

double doubleOr(const QVariant& v, double fallback) {
    return v.isNull() ? fallback : v.toDouble();
}

std::optional<double> optionalDouble(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    // The host's responsive POD is a fraction; a value above 1 can only be a per cent.
    const double d = v.toDouble();
    // Example: 85 reads as 0.85, 0.85 stays 0.85, and exactly 1 stays 1, meaning 100 %.
    return d > 1 ? d / 100 : d;
}

// CSV field quoting (RFC 4180).
QString csvField(const QString& text) {
    // A field with no comma, quote or line break is written unchanged. Otherwise each quote is
    // doubled and the field is wrapped in quotes; for example, a,"b" becomes "a,""b""".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvNumber(double v) {
    // Seventeen significant digits read back as the exact same double. NaN becomes an empty field.
    return std::isnan(v) ? QString() : QString::number(v, 'g', 17);
}

QString percent(double fraction) {
    // Example: 0.12345 shows as 12.35, and a NaN cell stays blank.
    return std::isnan(fraction) ? QString() : QString::number(fraction * 100, 'f', 2);
}

// The column order here is the index order that sortieOf reads. s is search_sortie and a is i204,
// so every query using this list must join both tables under those aliases.
const char* const kSortieColumns =
    "s.i204id, a.cassignment_name, s.imsareaid, s.csearcher, s.nsweep_width_m, "
    "a.npod_responsive, s.ntrack_m, s.ntrack_total_m, s.narea_m2, s.ncoverage, "
    "s.npod_computed, s.idayid, s.ldone";

Sortie sortieOf(const QSqlQuery& q) {
    Sortie s;
    s.id = q.value(0).toInt();
    s.name = q.value(1).toString().trimmed();
    s.areaId = q.value(2).toInt();
    s.searcher = q.value(3).toString();
    s.sweepWidthM = q.value(4).toDouble();
    s.podResponsive = optionalDouble(q.value(5));
    // A sortie counts as tracked exactly when its inside length is stored. The other measured
    // figures fall back to NaN when they are null.
    s.tracked = !q.value(6).isNull();
    s.trackInsideM = doubleOr(q.value(6), kNaN);
    s.trackTotalM = doubleOr(q.value(7), kNaN);
    s.areaM2 = doubleOr(q.value(8), kNaN);
    s.coverage = doubleOr(q.value(9), kNaN);
    s.podComputed = doubleOr(q.value(10), kNaN);
    s.dayId = q.value(11).toInt();
    s.done = q.value(12).toInt() != 0;
    return s;
}

} // namespace

SearchStoreError::SearchStoreError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), mKind(kind) {}

double Sortie::pod() const {
    // A responsive POD entered by the planner wins over the computed one. With neither, the sortie
    // adds 0, which leaves cumulativePod unchanged.
    if (podResponsive)
        return *podResponsive;
    return std::isnan(podComputed) ? 0.0 : podComputed;
}

// --- Connection and tables -------------------------------------------------------------------

std::unique_ptr<SearchStore> SearchStore::open(const DatabaseLocation& location) {
    // The host's tables are checked (and for the embedded default created) by the incident
    // database itself; this store then keeps a connection of its own for its transactions.
    try {
        IncidentDatabase::open(location);
    } catch (const IncidentDbError& e) {
        throw SearchStoreError(Kind::Database, e.message());
    }
    // QSqlDatabase connections are looked up by name, so each store gets its own name. The atomic
    // counter keeps two stores from ever sharing one, even when they are opened on different
    // threads.
    static std::atomic<int> counter{0};
    std::unique_ptr<SearchStore> store(new SearchStore);
    store->mLocation = location;
    store->mConnectionName = QStringLiteral("fenmap-search-%1").arg(++counter);
    const QString where = location.describe();
    switch (location.driver) {
    case DatabaseLocation::Driver::Sqlite:
        store->mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), store->mConnectionName);
        store->mDb.setDatabaseName(location.sqlitePath);
        // Waits up to five seconds for a locked SQLite file instead of failing at once.
        store->mDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        break;
    case DatabaseLocation::Driver::PostgreSql:
        store->mPostgres = true;
        store->mDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), store->mConnectionName);
        store->mDb.setHostName(location.host);
        store->mDb.setPort(location.port);
        store->mDb.setDatabaseName(location.databaseName);
        if (!location.user.isEmpty())
            store->mDb.setUserName(location.user);
        // No password here: libpq reads PGPASSWORD, PGPASSFILE or ~/.pgpass.
        store->mDb.setConnectOptions(QStringLiteral("connect_timeout=10"));
        break;
    case DatabaseLocation::Driver::Odbc:
        store->mDb = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), store->mConnectionName);
        store->mDb.setDatabaseName(location.odbcConnection);
        break;
    }
    // If opening fails, the exception destroys store, and its destructor removes the connection
    // name that addDatabase registered.
    if (!store->mDb.open())
        throw SearchStoreError(Kind::Database, QStringLiteral("Cannot open the incident database "
                                                              "%1: %2")
                                                   .arg(where, store->mDb.lastError().text()));
    if (store->mPostgres)
        // "already exists, skipping" of the table script is no news to a planner.
        store->run(QStringLiteral("SELECT set_config('client_min_messages', ?, false)"),
                   {QStringLiteral("warning")}, "choosing the message level");
    // The schema is wrapped in double quotes, so search_path gets it as one quoted identifier and
    // its case is kept.
    if (store->mPostgres && !location.schema.isEmpty())
        store->run(QStringLiteral("SELECT set_config('search_path', ?, false)"),
                   {QStringLiteral("\"%1\"").arg(location.schema)}, "choosing the schema");
    // Runs last, after any search_path is chosen, so the search tables are created in that schema.
    store->createTables();
    return store;
}

SearchStore::~SearchStore() {
    if (mDb.isValid())
        mDb.close();
    // The handle is reset before removeDatabase because Qt cannot cleanly drop a connection that a
    // QSqlDatabase object still refers to.
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnectionName);
}

// Binds the values in list order and executes; the lambda only runs when prepare succeeded. Any
// failure throws with `what` in the message. The query comes back forward-only and positioned
// before its first row.
QSqlQuery SearchStore::run(const QString& text, const QVariantList& binds, const char* what) {
    QSqlQuery q(mDb);
    q.setForwardOnly(true);
    if (!q.prepare(text) || ([&] {
            for (const QVariant& v : binds)
                q.addBindValue(v);
            return !q.exec();
        }()))
        throw SearchStoreError(
            Kind::Database,
            QStringLiteral("The incident database %1 failed while %2: %3")
                .arg(mLocation.describe(), QString::fromLatin1(what), q.lastError().text()));
    return q;
}

// Begins a transaction, runs body and commits. An exception from body, or a failed commit, rolls
// back and is rethrown. The return type follows body: nothing for a void body, otherwise its
// result, which is how saveAssignment returns its id. storeUpdate and recomputeUpdatesFrom open no
// transaction of their own and run inside their caller's.
template <class Fn> auto SearchStore::inTransaction(Fn&& body) {
    if (!mDb.transaction())
        throw SearchStoreError(Kind::Database,
                               QStringLiteral("Cannot begin a transaction in %1: %2")
                                   .arg(mLocation.describe(), mDb.lastError().text()));
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            if (!mDb.commit())
                throw SearchStoreError(Kind::Database, mDb.lastError().text());
        } else {
            auto result = body();
            if (!mDb.commit())
                throw SearchStoreError(Kind::Database, mDb.lastError().text());
            return result;
        }
    } catch (...) {
        mDb.rollback();
        throw;
    }
}

void SearchStore::createTables() {
    QFile file(QStringLiteral(":/fenmap/search-schema/search.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw SearchStoreError(Kind::Database,
                               QStringLiteral("The search table script is missing."));
    // The script is read from the Qt resources and split into single statements by splitSqlScript.
    const QStringList statements = splitSqlScript(QString::fromUtf8(file.readAll()));
    inTransaction([&] {
        for (const QString& statement : statements) {
            // Table definitions take no values (and PostgreSQL cannot prepare them).
            QSqlQuery q(mDb);
            if (!q.exec(statement))
                throw SearchStoreError(Kind::Database,
                                       QStringLiteral("Cannot create the search tables in %1: %2")
                                           .arg(mLocation.describe(), q.lastError().text()));
        }
        QSqlQuery count = run(QStringLiteral("SELECT COUNT(*) FROM search_sweep_width"), {},
                              "reading the sweep widths");
        // Example widths are stored only while the table is empty, so once any widths exist, later
        // opens add no examples.
        if (count.next() && count.value(0).toInt() == 0)
            for (const ExampleWidth& w : kExampleWidths)
                run(QStringLiteral("INSERT INTO search_sweep_width (csearcher, cterrain, "
                                   "nsweep_width_m, lexample) VALUES (?, ?, ?, 1)"),
                    {QString::fromLatin1(w.searcher), QString::fromLatin1(w.terrain), w.widthM},
                    "storing the example sweep widths");
    });
}

// --- ROW, sweep widths, areas ------------------------------------------------------------------

double SearchStore::rowEstimatePercent(int missionId) {
    QSqlQuery q = run(QStringLiteral("SELECT nrow_poa FROM search_mission WHERE imissid = ?"),
                      {missionId}, "reading ROW's estimate");
    // A mission with no stored row reads as a ROW estimate of 0 %.
    return q.next() ? q.value(0).toDouble() : 0.0;
}

void SearchStore::setRowEstimatePercent(int missionId, double percent) {
    if (!(percent >= 0 && std::isfinite(percent)))
        throw SearchStoreError(
            Kind::Input,
            QStringLiteral("ROW's estimate must be 0 %% or more, not %1.").arg(percent));
    // The delete and the insert run in one transaction and act as an upsert keyed by the mission.
    // There is no upper bound on the per cent.
    inTransaction([&] {
        run(QStringLiteral("DELETE FROM search_mission WHERE imissid = ?"), {missionId},
            "storing ROW's estimate");
        run(QStringLiteral("INSERT INTO search_mission (imissid, nrow_poa) VALUES (?, ?)"),
            {missionId, percent}, "storing ROW's estimate");
    });
}

QList<SweepWidthDefault> SearchStore::sweepWidthDefaults() {
    QSqlQuery q = run(QStringLiteral("SELECT csearcher, cterrain, nsweep_width_m, lexample FROM "
                                     "search_sweep_width ORDER BY csearcher, cterrain"),
                      {}, "reading the sweep widths");
    // Rows come sorted by searcher, then terrain. lexample marks the seeded examples.
    QList<SweepWidthDefault> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                    q.value(3).toInt() != 0});
    return out;
}

void SearchStore::setSweepWidthDefault(const SweepWidthDefault& value) {
    for (const QString& name : {value.searcher, value.terrain})
        if (name.trimmed().isEmpty() || name.size() > kSearcherWidth)
            throw SearchStoreError(Kind::Input,
                                   QStringLiteral("A searcher type or terrain must have 1 to %1 "
                                                  "characters.")
                                       .arg(kSearcherWidth));
    if (!(value.sweepWidthM > 0 && std::isfinite(value.sweepWidthM)))
        throw SearchStoreError(
            Kind::Input,
            QStringLiteral("The sweep width must be above 0 m, not %1.").arg(value.sweepWidthM));
    // Replacing the pair's row with lexample 0 turns an example width into the planner's own.
    inTransaction([&] {
        run(QStringLiteral("DELETE FROM search_sweep_width WHERE csearcher = ? AND cterrain = ?"),
            {value.searcher, value.terrain}, "storing a sweep width");
        run(QStringLiteral("INSERT INTO search_sweep_width (csearcher, cterrain, nsweep_width_m, "
                           "lexample) VALUES (?, ?, ?, 0)"),
            {value.searcher, value.terrain, value.sweepWidthM}, "storing a sweep width");
    });
}

QList<SearchArea> SearchStore::areas(int missionId) {
    QSqlQuery q = run(
        QStringLiteral("SELECT m.imsareaid, m.carea_name, m.nconsensus_poa_1, m.nconsensus_poa_2, "
                       "m.nconsensus_poa_3, m.nconsensus_poa_4, m.nconsensus_poa_5, "
                       "m.nconsensus_poa_6, m.nsize, s.narea_m2 FROM ms_area m LEFT JOIN "
                       "search_area s ON s.imissid = m.imissid AND s.imsareaid = m.imsareaid "
                       "WHERE m.imissid = ? ORDER BY m.imsareaid"),
        {missionId}, "reading the mission areas");
    QList<SearchArea> out;
    while (q.next()) {
        SearchArea a;
        a.id = q.value(0).toInt();
        a.name = q.value(1).toString().trimmed();
        for (int i = 0; i < 6; ++i)
            a.evaluationsPercent[i] = doubleOr(q.value(2 + i), 0);
        a.measured = !q.value(9).isNull();
        // A measured search_area size in square metres wins. Otherwise the size is ms_area.nsize
        // times 1e6, so nsize 2.5 gives 2 500 000 m². With neither, the size is 0 and PDEN becomes
        // NaN.
        a.areaM2 = a.measured ? q.value(9).toDouble() : doubleOr(q.value(8), 0) * 1e6;
        out << a;
    }
    return out;
}

void SearchStore::setAreaSize(int missionId, int areaId, double areaM2) {
    if (!(areaM2 > 0 && std::isfinite(areaM2)))
        throw SearchStoreError(Kind::Input, QStringLiteral("An area's size must be above 0."));
    // Uses the same delete-then-insert upsert as ROW. storeEffort also writes this row, with the
    // size measured from a track's outline.
    inTransaction([&] {
        run(QStringLiteral("DELETE FROM search_area WHERE imissid = ? AND imsareaid = ?"),
            {missionId, areaId}, "storing an area's size");
        run(QStringLiteral("INSERT INTO search_area (imissid, imsareaid, narea_m2) VALUES "
                           "(?, ?, ?)"),
            {missionId, areaId, areaM2}, "storing an area's size");
    });
}

// --- Assignments and tracks --------------------------------------------------------------------

int SearchStore::saveAssignment(int missionId, const AssignmentInput& in) {
    // Every input check runs before the transaction, so an invalid assignment touches nothing. The
    // name is stored trimmed, and its length is checked after trimming.
    const QString name = in.name.trimmed();
    if (name.isEmpty() || name.size() > kNameWidth)
        throw SearchStoreError(
            Kind::Input,
            QStringLiteral("An assignment needs a name of 1 to %1 characters.").arg(kNameWidth));
    if (in.searcher.size() > kSearcherWidth)
        throw SearchStoreError(
            Kind::Input,
            QStringLiteral("A searcher type has at most %1 characters.").arg(kSearcherWidth));
    if (!(in.sweepWidthM > 0 && std::isfinite(in.sweepWidthM)))
        throw SearchStoreError(
            Kind::Input,
            QStringLiteral("The sweep width must be above 0 m, not %1.").arg(in.sweepWidthM));
    // podResponsive is a fraction here, but the message shows it in per cent; for example, 1.2 is
    // reported as 120 %.
    if (in.podResponsive && !(*in.podResponsive >= 0 && *in.podResponsive <= 1))
        throw SearchStoreError(Kind::Input,
                               QStringLiteral("The responsive POD must be 0 to 100 %, not %1 %.")
                                   .arg(*in.podResponsive * 100));
    if (in.id && !(*in.id >= 1 && *in.id <= 32767))
        throw SearchStoreError(Kind::Input, QStringLiteral("An assignment id is 1 to 32767."));
    return inTransaction([&] {
        QSqlQuery area = run(QStringLiteral("SELECT COUNT(*) FROM ms_area WHERE imissid = ? AND "
                                            "imsareaid = ?"),
                             {missionId, in.areaId}, "looking for the area");
        // The area must belong to this mission. A NotFound error rolls back the whole transaction.
        if (!area.next() || area.value(0).toInt() == 0)
            throw SearchStoreError(
                Kind::NotFound,
                QStringLiteral("Mission %1 has no area %2.").arg(missionId).arg(in.areaId));
        int id = 0;
        bool exists = false;
        // With an id given, the assignment is changed if it exists and is created under that id
        // otherwise.
        if (in.id) {
            id = *in.id;
            QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM i204 WHERE imissid = ? AND "
                                             "i204id = ?"),
                              {missionId, id}, "looking for the assignment");
            exists = q.next() && q.value(0).toInt() > 0;
        } else {
            QSqlQuery q = run(QStringLiteral("SELECT MAX(i204id) FROM i204 WHERE imissid = ?"),
                              {missionId}, "allocating an assignment id");
            // Without an id, the next one is the highest plus 1: ids 3 and 7 give 8, and no
            // assignment gives 1.
            id = (q.next() && !q.value(0).isNull()) ? q.value(0).toInt() + 1 : 1;
            if (id > 32767)
                throw SearchStoreError(
                    Kind::Input,
                    QStringLiteral("Mission %1 has no assignment id left.").arg(missionId));
        }
        if (exists)
            run(QStringLiteral("UPDATE i204 SET cassignment_name = ?, imsareaid = ?, "
                               "npod_responsive = ? WHERE imissid = ? AND i204id = ?"),
                {name, in.areaId, optionalValue(in.podResponsive), missionId, id},
                "changing the assignment");
        else
            run(QStringLiteral("INSERT INTO i204 (imissid, i204id, cassignment_name, imsareaid, "
                               "npod_responsive) VALUES (?, ?, ?, ?, ?)"),
                {missionId, id, name, in.areaId, optionalValue(in.podResponsive)},
                "storing the assignment");
        // A change of area or sweep width makes a measured track's figures stale.
        std::optional<Sortie> old = sortie(missionId, id);
        // old is read after the i204 row changed but before the sortie row is deleted, so it still
        // holds the previous sortie's area, width, track and done flag. Example: the same area and
        // width keep a measured track, while a new area stores its figures as NULL.
        const bool keepTrack =
            old && old->areaId == in.areaId && old->sweepWidthM == in.sweepWidthM && old->tracked;
        run(QStringLiteral("DELETE FROM search_sortie WHERE imissid = ? AND i204id = ?"),
            {missionId, id}, "storing the sortie");
        const QVariant none{QMetaType(QMetaType::Double)};
        run(QStringLiteral("INSERT INTO search_sortie (imissid, i204id, imsareaid, csearcher, "
                           "nsweep_width_m, ntrack_m, ntrack_total_m, narea_m2, ncoverage, "
                           "npod_computed, idayid, ldone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            {missionId, id, in.areaId, in.searcher, in.sweepWidthM,
             keepTrack ? QVariant(old->trackInsideM) : none,
             keepTrack ? QVariant(old->trackTotalM) : none,
             keepTrack ? QVariant(old->areaM2) : none, keepTrack ? QVariant(old->coverage) : none,
             keepTrack ? QVariant(old->podComputed) : none, in.dayId, old && old->done ? 1 : 0},
            "storing the sortie");
        // A done sortie figures in stored updates, so they are rebuilt from the earlier of its old
        // and new day. Moving it from day 3 to day 1 rebuilds the updates of day 1 and later.
        if (old && old->done)
            recomputeUpdatesFrom(missionId, std::min(old->dayId, in.dayId));
        return id;
    });
}

QList<Sortie> SearchStore::sorties(int missionId) {
    // The inner join leaves out sorties whose i204 row is gone. Ordering by day, then id, gives
    // the order of the status table's sortie columns.
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM search_sortie s JOIN i204 a ON a.imissid = "
                                     "s.imissid AND a.i204id = s.i204id WHERE s.imissid = ? "
                                     "ORDER BY s.idayid, s.i204id")
                          .arg(QLatin1String(kSortieColumns)),
                      {missionId}, "reading the sorties");
    QList<Sortie> out;
    while (q.next())
        out << sortieOf(q);
    return out;
}

std::optional<Sortie> SearchStore::sortie(int missionId, int assignmentId) {
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM search_sortie s JOIN i204 a ON a.imissid = "
                                     "s.imissid AND a.i204id = s.i204id WHERE s.imissid = ? AND "
                                     "s.i204id = ?")
                          .arg(QLatin1String(kSortieColumns)),
                      {missionId, assignmentId}, "reading a sortie");
    // Answers nullopt when either the sortie row or its i204 row is missing.
    if (!q.next())
        return std::nullopt;
    return sortieOf(q);
}

AttachResult SearchStore::storeEffort(int missionId, const Sortie& s,
                                      const std::vector<std::vector<LonLat>>& lines,
                                      const AreaOutline& outline, const TrackFile* fixesToStore) {
    AttachResult result;
    std::string error;
    // trackEffort measures the lines against the outline, and its error text becomes an Input
    // error.
    if (!trackEffort(outline, lines, result.effort, error))
        throw SearchStoreError(Kind::Input, QString::fromStdString(error));
    if (result.effort.points == 0)
        throw SearchStoreError(Kind::Input,
                               QStringLiteral("The track of assignment %1 is empty.").arg(s.id));
    // A track counts as entering the area with either a positive inside length or at least one
    // point inside. With neither, nothing is stored.
    if (!(result.effort.insideM > 0) && result.effort.pointsInside == 0)
        throw SearchStoreError(Kind::Input,
                               QStringLiteral("The track of assignment %1 never enters area %2; "
                                              "nothing was stored.")
                                   .arg(s.id)
                                   .arg(s.areaId));
    // The area is measured from the outline itself, not taken from a stored size, and this
    // measured size is stored for the area below.
    const double areaM2 = geodesicAreaM2(outline);
    result.coverage = coverage(s.sweepWidthM, result.effort.insideM, areaM2);
    result.podComputed = podFromCoverage(result.coverage);
    // NaN comes back when the sortie's sweep width or the outline's area is not above 0. Every
    // rejection here happens before the transaction, so a rejected track changes nothing.
    if (std::isnan(result.podComputed))
        throw SearchStoreError(Kind::Input, QStringLiteral("The coverage cannot be computed."));
    inTransaction([&] {
        if (fixesToStore) {
            // The assignment's logged positions are replaced as a whole.
            run(QStringLiteral("DELETE FROM i309 WHERE imissid = ? AND i204id = ?"),
                {missionId, s.id}, "replacing the logged positions");
            for (const auto& segment : fixesToStore->segments)
                for (const TrackPoint& p : segment) {
                    // Fixes without a time are counted in untimedFixes and are not stored.
                    if (std::isnan(p.timeUtc)) {
                        ++result.untimedFixes;
                        continue;
                    }
                    // timeUtc is in seconds since the epoch and is rounded to whole milliseconds;
                    // for example, 1.5 s becomes 1500 ms.
                    const QDateTime t = QDateTime::fromMSecsSinceEpoch(
                        static_cast<qint64>(std::llround(p.timeUtc * 1000)), Qt::UTC);
                    run(QStringLiteral("INSERT INTO i309 (imissid, i204id, xcoor, ycoor, tlogged) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {missionId, s.id, p.position.lonDeg, p.position.latDeg, t},
                        "storing a logged position");
                    ++result.storedFixes;
                }
        }
        run(QStringLiteral("UPDATE search_sortie SET ntrack_m = ?, ntrack_total_m = ?, narea_m2 = "
                           "?, ncoverage = ?, npod_computed = ? WHERE imissid = ? AND i204id = ?"),
            {result.effort.insideM, result.effort.totalM, areaM2, result.coverage,
             result.podComputed, missionId, s.id},
            "storing the sortie's coverage");
        // Once this measured size is stored, areas() reports the area as measured.
        run(QStringLiteral("DELETE FROM search_area WHERE imissid = ? AND imsareaid = ?"),
            {missionId, s.areaId}, "storing the area's size");
        run(QStringLiteral("INSERT INTO search_area (imissid, imsareaid, narea_m2) VALUES "
                           "(?, ?, ?)"),
            {missionId, s.areaId, areaM2}, "storing the area's size");
        // Only a done sortie figures in stored updates, so only then are they rebuilt from its
        // day.
        if (s.done)
            recomputeUpdatesFrom(missionId, s.dayId);
    });
    return result;
}

AttachResult SearchStore::attachTrack(int missionId, int assignmentId, const TrackFile& track,
                                      const AreaOutline& outline) {
    const std::optional<Sortie> s = sortie(missionId, assignmentId);
    if (!s)
        throw SearchStoreError(
            Kind::NotFound,
            QStringLiteral("Mission %1 has no assignment %2.").arg(missionId).arg(assignmentId));
    // Passing the file makes storeEffort replace the stored positions with its timed fixes.
    return storeEffort(missionId, *s, track.lines(), outline, &track);
}

AttachResult SearchStore::measureLoggedTrack(int missionId, int assignmentId,
                                             const AreaOutline& outline) {
    const std::optional<Sortie> s = sortie(missionId, assignmentId);
    if (!s)
        throw SearchStoreError(
            Kind::NotFound,
            QStringLiteral("Mission %1 has no assignment %2.").arg(missionId).arg(assignmentId));
    QSqlQuery q = run(QStringLiteral("SELECT xcoor, ycoor FROM i309 WHERE imissid = ? AND i204id "
                                     "= ? ORDER BY tlogged"),
                      {missionId, assignmentId}, "reading the logged positions");
    // The stored positions, ordered by time, form a single line, so storeEffort gets an empty line
    // when none were logged. The null file pointer leaves the stored positions as they are.
    std::vector<std::vector<LonLat>> lines(1);
    while (q.next())
        lines[0].push_back({q.value(0).toDouble(), q.value(1).toDouble()});
    return storeEffort(missionId, *s, lines, outline, nullptr);
}

void SearchStore::setDone(int missionId, int assignmentId, bool done) {
    const std::optional<Sortie> s = sortie(missionId, assignmentId);
    if (!s)
        throw SearchStoreError(
            Kind::NotFound,
            QStringLiteral("Mission %1 has no assignment %2.").arg(missionId).arg(assignmentId));
    inTransaction([&] {
        run(QStringLiteral("UPDATE search_sortie SET ldone = ? WHERE imissid = ? AND i204id = ?"),
            {done ? 1 : 0, missionId, assignmentId}, "marking the sortie");
        // The stored updates from the sortie's day onwards are rebuilt even when the done flag did
        // not change.
        recomputeUpdatesFrom(missionId, s->dayId);
    });
}

void SearchStore::removeSortie(int missionId, int assignmentId) {
    const std::optional<Sortie> s = sortie(missionId, assignmentId);
    if (!s)
        throw SearchStoreError(
            Kind::NotFound,
            QStringLiteral("Mission %1 has no assignment %2.").arg(missionId).arg(assignmentId));
    inTransaction([&] {
        // Only the sortie row goes; the i204 assignment and its logged positions stay. sortie() no
        // longer finds the assignment, because it joins on this row.
        run(QStringLiteral("DELETE FROM search_sortie WHERE imissid = ? AND i204id = ?"),
            {missionId, assignmentId}, "removing the sortie");
        recomputeUpdatesFrom(missionId, s->dayId);
    });
}

// --- Status and updates ------------------------------------------------------------------------

StatusTable SearchStore::status(int missionId, std::optional<int> dayId) {
    StatusTable table;
    table.missionId = missionId;
    table.dayId = dayId;
    const QList<SearchArea> areaList = areas(missionId);
    std::vector<double> consensus;
    for (const SearchArea& a : areaList)
        consensus.push_back(consensusPoaPercent(a.evaluationsPercent));
    std::vector<double> initial;
    // Example: consensus {30, 50} with ROW 20 gives initial {0.3, 0.5, 0.2}.
    if (!normalisedPoa(consensus, rowEstimatePercent(missionId), initial))
        throw SearchStoreError(
            Kind::Input, QStringLiteral("Mission %1 has a negative POA estimate.").arg(missionId));
    std::map<int, std::size_t> index; // area id -> row
    for (int i = 0; i < areaList.size(); ++i)
        index[areaList[i].id] = std::size_t(i);

    // A sortie counts only when it is done, falls on or before dayId (any day when dayId is empty)
    // and belongs to an area the mission still has.
    for (const Sortie& s : sorties(missionId))
        if (s.done && (!dayId || s.dayId <= *dayId) && index.count(s.areaId))
            table.sorties.push_back(s);

    const std::size_t n = initial.size();
    std::vector<std::vector<double>> podsPerArea(n);
    table.rows.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        StatusRow& row = table.rows[i];
        // The map has one row per area and then ROW last, with area id 0 and no sorties of its
        // own.
        const bool isRow = i + 1 == n;
        row.areaId = isRow ? 0 : areaList[int(i)].id;
        row.name = isRow ? QStringLiteral("ROW") : areaList[int(i)].name;
        row.initialPoa = initial[i];
        // A sortie's column is NaN in every row except its own area's, so it shows as an empty
        // cell there.
        row.sortiePods.assign(table.sorties.size(), kNaN);
    }
    for (std::size_t k = 0; k < table.sorties.size(); ++k) {
        const std::size_t i = index[table.sorties[k].areaId];
        const double pod = table.sorties[k].pod();
        table.rows[i].sortiePods[k] = pod;
        podsPerArea[i].push_back(pod);
    }
    std::vector<double> podCum(n, 0.0);
    // Example: two done sorties of 0.5 in one area give it a cumulative POD of 0.75. ROW has no
    // PODs and gets 0.
    for (std::size_t i = 0; i < n; ++i)
        podCum[i] = cumulativePod(podsPerArea[i]);
    std::vector<double> current;
    if (!currentPoa(initial, podCum, current))
        current.assign(n, kNaN); // every probability searched at POD 1: nothing is left
    for (std::size_t i = 0; i < n; ++i) {
        StatusRow& row = table.rows[i];
        row.podCum = podCum[i];
        row.currentPoa = current[i];
        // POS per row is the initial POA times the cumulative POD, so the rows' POS values add up
        // to overallPos.
        row.pos = initial[i] * podCum[i];
        // PDEN is the current POA per square kilometre. For example, 0.4 over 2 000 000 m² gives
        // 0.2 per km², shown as 20.00. ROW and an area of size 0 get NaN.
        const double km2 = i + 1 < n ? areaList[int(i)].areaM2 / 1e6 : kNaN;
        row.pdenPerKm2 = km2 > 0 ? current[i] / km2 : kNaN;
        table.totalInitialPoa += row.initialPoa;
        table.totalCurrentPoa += row.currentPoa;
    }
    table.overallPos = cumulativeOverallPos(initial, podCum);
    return table;
}

void SearchStore::storeUpdate(const StatusTable& table, int dayId) {
    const int m = table.missionId;
    // Replaces the day's stored update: the child rows are deleted before the search_update row,
    // then the header, each sortie's POD and each row's POA are inserted. It opens no transaction,
    // so it relies on its caller's.
    for (const char* t : {"search_update_area", "search_update_sortie", "search_update"})
        run(QStringLiteral("DELETE FROM %1 WHERE imissid = ? AND idayid = ?").arg(QLatin1String(t)),
            {m, dayId}, "replacing a stored update");
    run(QStringLiteral("INSERT INTO search_update (imissid, idayid, tapplied, noverall_pos) "
                       "VALUES (?, ?, ?, ?)"),
        {m, dayId, QDateTime::currentDateTimeUtc(), table.overallPos}, "storing the update");
    for (const Sortie& s : table.sorties)
        run(QStringLiteral("INSERT INTO search_update_sortie (imissid, idayid, i204id, npod) "
                           "VALUES (?, ?, ?, ?)"),
            {m, dayId, s.id, s.pod()}, "storing the update");
    for (const StatusRow& r : table.rows)
        run(QStringLiteral("INSERT INTO search_update_area (imissid, idayid, imsareaid, "
                           "npoa_initial, npod_cum, npoa) VALUES (?, ?, ?, ?, ?, ?)"),
            {m, dayId, r.areaId, r.initialPoa, r.podCum,
             std::isnan(r.currentPoa) ? 0.0 : r.currentPoa},
            "storing the update");
}

void SearchStore::recomputeUpdatesFrom(int missionId, int dayId) {
    // Rebuilds only the days from dayId on that already have a stored update, each with status for
    // that day. The days are read out in full first, because storeUpdate deletes and reinserts the
    // very rows this query walks.
    QList<int> days;
    QSqlQuery q = run(QStringLiteral("SELECT idayid FROM search_update WHERE imissid = ? AND "
                                     "idayid >= ? ORDER BY idayid"),
                      {missionId, dayId}, "reading the stored updates");
    while (q.next())
        days << q.value(0).toInt();
    for (int day : days)
        storeUpdate(status(missionId, day), day);
}

StatusTable SearchStore::applyUpdate(int missionId, int dayId) {
    // The table is computed before the transaction and stored inside it, so the caller gets back
    // exactly the table that was stored.
    StatusTable table = status(missionId, dayId);
    inTransaction([&] { storeUpdate(table, dayId); });
    return table;
}

QList<int> SearchStore::storedUpdateDays(int missionId) {
    QSqlQuery q = run(QStringLiteral("SELECT idayid FROM search_update WHERE imissid = ? ORDER BY "
                                     "idayid"),
                      {missionId}, "reading the stored updates");
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

QList<std::pair<int, double>> SearchStore::storedUpdate(int missionId, int dayId) {
    // ROW's row comes back with area id 0.
    QSqlQuery q = run(QStringLiteral("SELECT imsareaid, npoa FROM search_update_area WHERE imissid "
                                     "= ? AND idayid = ? ORDER BY imsareaid"),
                      {missionId, dayId}, "reading a stored update");
    QList<std::pair<int, double>> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toDouble()});
    return out;
}

// --- Text and CSV ------------------------------------------------------------------------------

std::vector<QStringList> statusCells(const StatusTable& t) {
    // The first line is the header, then one line per row with ROW last, then a Total line. Every
    // line has 7 cells plus one per sortie, so 9 with two sorties. The Total line leaves PDEN, the
    // sortie columns and PODcum blank and puts the overall POS under POS.
    QStringList header{QStringLiteral("Area"), QStringLiteral("Name"), QStringLiteral("POA0 %"),
                       QStringLiteral("POA %"), QStringLiteral("PDEN %/km2")};
    for (const Sortie& s : t.sorties)
        header << QStringLiteral("POD %1 %").arg(s.name);
    header << QStringLiteral("PODcum %") << QStringLiteral("POS %");
    std::vector<QStringList> lines{header};
    for (const StatusRow& r : t.rows) {
        // ROW's area id 0 shows here as a dash, while the CSV keeps 0.
        QStringList cells{r.areaId ? QString::number(r.areaId) : QStringLiteral("-"), r.name,
                          percent(r.initialPoa), percent(r.currentPoa), percent(r.pdenPerKm2)};
        for (double p : r.sortiePods)
            cells << percent(p);
        cells << percent(r.podCum) << percent(r.pos);
        lines.push_back(cells);
    }
    QStringList total{QString(), QStringLiteral("Total"), percent(t.totalInitialPoa),
                      percent(t.totalCurrentPoa), QString()};
    for (std::size_t k = 0; k < t.sorties.size(); ++k)
        total << QString();
    total << QString() << percent(t.overallPos);
    lines.push_back(total);
    return lines;
}

QString statusTitle(const StatusTable& t) {
    // Example: Mission 3, sorties up to day 2; or Mission 3, all sorties.
    return QStringLiteral("Mission %1").arg(t.missionId) +
           (t.dayId ? QStringLiteral(", sorties up to day %1").arg(*t.dayId)
                    : QStringLiteral(", all sorties"));
}

QString statusText(const StatusTable& t) {
    const std::vector<QStringList> lines = statusCells(t);
    // Each column is as wide as its widest cell over all lines. The name column is left-justified
    // and every other column right-justified.
    std::vector<qsizetype> widths(lines.front().size(), 0);
    for (const QStringList& l : lines)
        for (int c = 0; c < l.size(); ++c)
            widths[c] = std::max(widths[c], l[c].size());
    QString out = statusTitle(t) + QLatin1Char('\n');
    for (const QStringList& l : lines) {
        QString line;
        for (int c = 0; c < l.size(); ++c) {
            if (c)
                line += QStringLiteral("  ");
            line += c == 1 ? l[c].leftJustified(widths[c]) : l[c].rightJustified(widths[c]);
        }
        // Trailing padding is dropped, so a line whose last cells are blank ends at its last text.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
    }
    // This closing line is the second-to-last newline-separated section of the text, which
    // searchStatusHtml picks out for the printed summary.
    out += QStringLiteral("Overall POS %1 %\n").arg(percent(t.overallPos));
    return out;
}

QString statusCsv(const StatusTable& t) {
    // The CSV keeps fractions at full precision rather than per cent, and ends every line with
    // CRLF as RFC 4180 does.
    QStringList header{QStringLiteral("area_id"), QStringLiteral("name"),
                       QStringLiteral("poa_initial"), QStringLiteral("poa_current"),
                       QStringLiteral("pden_per_km2")};
    for (const Sortie& s : t.sorties)
        header << csvField(QStringLiteral("pod %1").arg(s.name));
    header << QStringLiteral("pod_cumulative") << QStringLiteral("pos");
    QString out = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const StatusRow& r : t.rows) {
        QStringList cells{QString::number(r.areaId), csvField(r.name), csvNumber(r.initialPoa),
                          csvNumber(r.currentPoa), csvNumber(r.pdenPerKm2)};
        for (double p : r.sortiePods)
            cells << csvNumber(p);
        cells << csvNumber(r.podCum) << csvNumber(r.pos);
        out += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QStringList total{QString(), QStringLiteral("Total"), csvNumber(t.totalInitialPoa),
                      csvNumber(t.totalCurrentPoa), QString()};
    for (std::size_t k = 0; k < t.sorties.size(); ++k)
        total << QString();
    total << QString() << csvNumber(t.overallPos);
    out += total.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    return out;
}

} // namespace fenmap::search

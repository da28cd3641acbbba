// The host's list of missions: ids from the incident tables and the mission layers, the
// planner's names, the days with objects, and the window title.
#include "host/missioncatalog.h"

#include "mission/incidentdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gdal.h>
#include <ogr_api.h>

#include <atomic>
#include <map>
#include <set>

namespace fenmap {

namespace {

// Mission3ply.shp, Mission12ln.shp, Mission0pnt.shp (the suffixes of the mission layers).
const QRegularExpression& layerNamePattern() {
    // Compiled once, on the first call. Matching ignores case, so "mission3PLY.shp" counts as
    // well. Capture 1 is the id digits as written and capture 2 the suffix: "Mission12ln.shp"
    // gives "12" and "ln".
    static const QRegularExpression pattern(QStringLiteral("^Mission(\\d+)(ply|ln|pnt)\\.shp$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Calls fn(day) for every record of a shapefile; false when it cannot be read.
template <class Fn> bool forEachDay(const QString& path, Fn&& fn) {
    // GDALOpenEx recognises the shapefile only through a registered driver, so the drivers are
    // registered before the open.
    GDALAllRegister();
    // Turns the path into the file system's 8-bit encoding, so folders with non-ASCII names still
    // open.
    const QByteArray native = QFile::encodeName(path);
    GDALDatasetH ds = GDALOpenEx(native.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                 nullptr, nullptr);
    if (!ds)
        return false;
    // Only the first layer is read; a shapefile holds one.
    if (GDALDatasetGetLayerCount(ds) > 0) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
        // Field names are matched ignoring case, as the map control reads them.
        const int dayField = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "Day");
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            // A record whose Day is unset or null is passed as day 0, like a layer without the
            // field.
            const bool set = dayField >= 0 && OGR_F_IsFieldSetAndNotNull(f, dayField);
            fn(set ? OGR_F_GetFieldAsInteger(f, dayField) : 0);
            // The caller owns each feature that OGR_L_GetNextFeature returns, so each one is freed
            // before the next is fetched.
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return true;
}

} // namespace

QString missionWindowTitle(int missionId, const QString& name, int dayId) {
    // simplified() trims the name and collapses its inner runs of blanks: "  Ridge   search " is
    // shown as "Ridge search". A name of blanks alone counts as no name.
    const QString shown = name.simplified();
    if (shown.isEmpty())
        return QStringLiteral("Mission %1 - day %2 - fenmap").arg(missionId).arg(dayId);
    return QStringLiteral("Mission %1 %2 - day %3 - fenmap").arg(missionId).arg(shown).arg(dayId);
}

QString missionListText(const MissionSummary& mission) {
    // Two spaces separate the id from the name, so "3" and "Ridge search" become "3  Ridge
    // search".
    const QString shown = mission.name.simplified();
    return shown.isEmpty() ? QString::number(mission.id)
                           : QStringLiteral("%1  %2").arg(mission.id).arg(shown);
}

QList<int> missionLayerDays(const QString& gisDataFolder, int missionId) {
    std::set<int> days;
    const QDir dir(gisDataFolder);
    // Only plain files ending in .shp are considered; the pattern then decides which of them
    // belong to the mission.
    for (const QString& file : dir.entryList({QStringLiteral("*.shp")}, QDir::Files)) {
        const QRegularExpressionMatch m = layerNamePattern().match(file);
        // The id is compared as text with QString::number(missionId), so "Mission03ply.shp" does
        // not count for mission 3. All three suffixes add their days to the same set.
        if (m.hasMatch() && m.captured(1) == QString::number(missionId))
            forEachDay(dir.filePath(file), [&days](int day) { days.insert(day); });
    }
    // The std::set has already dropped repeated days and sorted them: days 2, 0, 2 become [0, 2].
    return QList<int>(days.begin(), days.end());
}

QList<int> missionsWithLayerObjects(const QString& gisDataFolder) {
    std::set<int> ids;
    const QDir dir(gisDataFolder);
    for (const QString& file : dir.entryList({QStringLiteral("*.shp")}, QDir::Files)) {
        const QRegularExpressionMatch m = layerNamePattern().match(file);
        bool ok = false;
        // When the number does not fit an int, toInt sets ok to false, so a name such as
        // "Mission99999999999ply.shp" is skipped like one that does not match.
        const int id = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
        // "Mission012ply" is no layer the control writes (no leading zeros).
        if (!ok || id > MissionCatalog::kLargestId || m.captured(1) != QString::number(id))
            continue;
        // A mission counts once any one of its layers yields a record. A file that cannot be
        // opened leaves any false, like an empty layer.
        bool any = false;
        forEachDay(dir.filePath(file), [&any](int) { any = true; });
        if (any)
            ids.insert(id);
    }
    return QList<int>(ids.begin(), ids.end());
}

std::unique_ptr<MissionCatalog> MissionCatalog::open(const DatabaseLocation& location) {
    // Each catalog gets a connection name of its own: fenmap-missions-1, then -2, and so on.
    // addDatabase with a name already in use would replace that connection, including one another
    // catalog still holds.
    static std::atomic<int> counter{0};
    // From here on the unique_ptr owns the catalog. A throw below destroys it, and its destructor
    // removes the connection that was added.
    std::unique_ptr<MissionCatalog> catalog(new MissionCatalog);
    catalog->mLocation = location;
    catalog->mConnectionName = QStringLiteral("fenmap-missions-%1").arg(++counter);
    bool postgres = false;
    switch (location.driver) {
    case DatabaseLocation::Driver::Sqlite:
        catalog->mDb =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), catalog->mConnectionName);
        catalog->mDb.setDatabaseName(location.sqlitePath);
        // A query that meets a lock held by another connection waits up to 5000 ms before it
        // fails.
        catalog->mDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        break;
    case DatabaseLocation::Driver::PostgreSql:
        postgres = true;
        catalog->mDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), catalog->mConnectionName);
        catalog->mDb.setHostName(location.host);
        catalog->mDb.setPort(location.port);
        catalog->mDb.setDatabaseName(location.databaseName);
        if (!location.user.isEmpty())
            catalog->mDb.setUserName(location.user);
        // No password here: libpq reads PGPASSWORD, PGPASSFILE or ~/.pgpass.
        catalog->mDb.setConnectOptions(QStringLiteral("connect_timeout=10"));
        break;
    case DatabaseLocation::Driver::Odbc:
        catalog->mDb = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), catalog->mConnectionName);
        catalog->mDb.setDatabaseName(location.odbcConnection);
        break;
    }
    // Open errors surface here, not at addDatabase, with the driver's text appended to the
    // message.
    if (!catalog->mDb.open())
        throw MissionCatalogError(QStringLiteral("Cannot open the incident database %1: %2")
                                      .arg(location.describe(), catalog->mDb.lastError().text()));
    catalog->mPostgres = postgres;
    // Both settings pass their values as bound parameters. The false argument makes them last for
    // the session rather than for the current transaction.
    if (postgres) {
        // "already exists, skipping" of the table script is no news to a planner.
        catalog->run(QStringLiteral("SELECT set_config('client_min_messages', ?, false)"),
                     {QStringLiteral("warning")}, "choosing the message level");
        if (!location.schema.isEmpty())
            catalog->run(QStringLiteral("SELECT set_config('search_path', ?, false)"),
                         {QStringLiteral("\"%1\"").arg(location.schema)}, "choosing the schema");
    }
    // The table script is compiled into the program as a Qt resource.
    QFile script(QStringLiteral(":/fenmap/host-schema/missionnames.sql"));
    if (!script.open(QIODevice::ReadOnly))
        throw MissionCatalogError(QStringLiteral("The mission name table script is missing."));
    // Every statement of the script is tried even after one fails, and only the first failure is
    // kept as the reason.
    for (const QString& statement : splitSqlScript(QString::fromUtf8(script.readAll()))) {
        // Table definitions take no values (and PostgreSQL cannot prepare them).
        QSqlQuery q(catalog->mDb);
        // Only the first failure is kept; later ones would repeat or follow from it.
        if (!q.exec(statement) && catalog->mNamesError.isEmpty())
            catalog->mNamesError = QStringLiteral("Cannot create the mission name table in %1: %2")
                                       .arg(location.describe(), q.lastError().text());
    }
    // Probes whether a table can be read at all. COUNT(*) returns one row even when no mission has
    // a negative id, so success only shows that the table and its imissid column exist and can be
    // queried.
    auto readable = [&catalog](const char* table) {
        QSqlQuery q(catalog->mDb);
        return q.exec(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE imissid < 0").arg(QLatin1String(table)));
    };
    // The outcomes are these. The names table exists but could not be created anew: names are
    // read. Only the incident tables are readable: missions are listed without names and the
    // reason is kept. Neither is readable: open throws.
    if (!catalog->mNamesError.isEmpty()) {
        // A database the planner may only read (a copy on a stick, a read-only server
        // account) still lists its missions, without names.
        if (readable("host_mission_name"))
            catalog->mNamesError.clear();
        else if (!readable("ms_area"))
            throw MissionCatalogError(catalog->mNamesError);
    }
    return catalog;
}

MissionCatalog::~MissionCatalog() {
    // Closes the connection, then drops this handle to it, so that removeDatabase finds no
    // QSqlDatabase still using the connection.
    if (mDb.isValid())
        mDb.close();
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnectionName);
}

QSqlQuery MissionCatalog::run(const QString& text, const QVariantList& binds, const char* what) {
    QSqlQuery q(mDb);
    // Forward-only: the results are read once, row by row, from first to last.
    q.setForwardOnly(true);
    // Values are bound by position, in the order of the ? marks. Failing either to prepare or to
    // execute throws, and `what` says which step of the caller failed.
    bool ok = q.prepare(text);
    if (ok) {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        throw MissionCatalogError(
            QStringLiteral("The incident database %1 failed while %2: %3")
                .arg(mLocation.describe(), QString::fromLatin1(what), q.lastError().text()));
    // The query comes back positioned before its first row; callers step through it with next().
    return q;
}

QList<int> MissionCatalog::databaseMissionIds() {
    QString text = QStringLiteral(
        "SELECT imissid FROM ms_area UNION SELECT imissid FROM ms_trail UNION SELECT imissid FROM "
        "i204");
    // The names table joins the union only when it is usable. Otherwise the whole listing would
    // fail on a database without it.
    if (mNamesError.isEmpty())
        text += QStringLiteral(" UNION SELECT imissid FROM host_mission_name");
    // UNION drops repeated ids and ORDER BY 1 sorts on the single column. An id in both ms_area
    // and i204 is listed once.
    QSqlQuery q = run(text + QStringLiteral(" ORDER BY 1"), {}, "listing the missions");
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

QString MissionCatalog::missionName(int missionId) {
    // Without a names table every mission is nameless rather than an error.
    if (!mNamesError.isEmpty())
        return QString();
    QSqlQuery q =
        run(QStringLiteral("SELECT cmission_name FROM host_mission_name WHERE imissid = ?"),
            {missionId}, "reading the mission's name");
    return q.next() ? q.value(0).toString() : QString();
}

void MissionCatalog::setMissionName(int missionId, const QString& name) {
    // The arguments are checked before the database is touched, so a bad id or name never opens a
    // transaction.
    if (missionId < 0 || missionId > kLargestId)
        throw MissionCatalogError(
            QStringLiteral("A mission number is 0 to %1, not %2.").arg(kLargestId).arg(missionId));
    const QString trimmed = name.trimmed();
    // The limit counts QString units of the trimmed name, so blanks at either end do not count.
    if (trimmed.size() > kNameWidth)
        throw MissionCatalogError(
            QStringLiteral("A mission name has at most %1 characters; this one has %2.")
                .arg(kNameWidth)
                .arg(trimmed.size()));
    if (!mNamesError.isEmpty())
        throw MissionCatalogError(mNamesError);
    if (!mDb.transaction())
        throw MissionCatalogError(QStringLiteral("Cannot begin a transaction in %1: %2")
                                      .arg(mLocation.describe(), mDb.lastError().text()));
    try {
        // The old name is deleted and the new one inserted in one transaction. A rename never
        // leaves two names or none. An empty name stops after the delete.
        run(QStringLiteral("DELETE FROM host_mission_name WHERE imissid = ?"), {missionId},
            "naming the mission");
        if (!trimmed.isEmpty())
            run(QStringLiteral(
                    "INSERT INTO host_mission_name (imissid, cmission_name) VALUES (?, ?)"),
                {missionId, trimmed}, "naming the mission");
        // A failed commit throws inside the try, so it is rolled back like a failed statement.
        if (!mDb.commit())
            throw MissionCatalogError(mDb.lastError().text());
    } catch (...) {
        // The rollback undoes the delete of a failed rename before the error is passed on.
        mDb.rollback();
        throw;
    }
}

std::map<int, std::set<int>> MissionCatalog::tableLayerDays() {
    std::map<int, std::set<int>> days;
    // Other drivers keep their mission layers only as shapefiles, so they get an empty map.
    if (!mPostgres)
        return days;
    // mission3ply, mission12ln, mission0pnt: the mission layers a team keeps on the server.
    static const QRegularExpression table(QStringLiteral("^mission(\\d+)(ply|ln|pnt)$"));
    // The listing is read to its end inside the block, and its query is gone before any table
    // query below runs. Unlike the file pattern, the table pattern is case-sensitive: only
    // lower-case table names match.
    QStringList tables;
    {
        QSqlQuery q = run(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                         "table_schema = current_schema()"),
                          {}, "listing the mission layers");
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString& name : tables) {
        const QRegularExpressionMatch m = table.match(name);
        bool ok = false;
        const int id = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
        // The same filters as for files: ids above 32767 and ids with leading zeros, such as
        // mission012ln, are skipped.
        if (!ok || id > kLargestId || m.captured(1) != QString::number(id))
            continue;
        // The name matched the fixed layout above: letters and digits only.
        QSqlQuery q(mDb);
        q.setForwardOnly(true);
        // A table name cannot be a bound value, so it is written into the text in double quotes.
        // COALESCE turns a null day into 0, the same rule as for shapefile records. A failing
        // table is skipped instead of throwing as run() would.
        if (!q.exec(QStringLiteral("SELECT DISTINCT COALESCE(day, 0) FROM \"%1\"").arg(name)))
            continue; // a table of that name without a day column is no mission layer
        while (q.next())
            days[id].insert(q.value(0).toInt());
    }
    return days;
}

QList<MissionSummary> MissionCatalog::missions(const QString& gisDataFolder) {
    // The ids come from three sources, merged and sorted by the set. Database {1, 3}, a folder
    // with Mission3ply holding records, and a table mission5pnt give [1, 3, 5].
    std::set<int> ids;
    for (int id : databaseMissionIds())
        ids.insert(id);
    for (int id : missionsWithLayerObjects(gisDataFolder))
        ids.insert(id);
    // On a team's server the mission layers may be tables beside the incident tables.
    const std::map<int, std::set<int>> tableDays = tableLayerDays();
    for (const auto& [id, days] : tableDays)
        ids.insert(id);
    QList<MissionSummary> list;
    for (int id : ids) {
        MissionSummary m;
        m.id = id;
        // One names query per mission.
        m.name = missionName(id);
        std::set<int> days;
        // The days merge the folder's records with the table's. Mission 3 with shapefile days {1,
        // 2} and table days {0, 2} lists [0, 1, 2].
        for (int day : missionLayerDays(gisDataFolder, id))
            days.insert(day);
        if (const auto t = tableDays.find(id); t != tableDays.end())
            days.insert(t->second.begin(), t->second.end());
        m.days = QList<int>(days.begin(), days.end());
        list << m;
    }
    return list;
}

} // namespace fenmap

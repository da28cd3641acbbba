// Mission layers as PostGIS tables (see postgislayers.h).
#include "mission/store/postgislayers.h"

#include "mission/store/missionlayers.h"
#include "mission/store/teamchannel.h"

#include "mapcomponent/gdalsupport.h"

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace fenmap {

namespace {

using Kind = IncidentDbError::Kind;

// Accepts a letter or underscore followed by at most 62 letters, digits or underscores, so 63
// characters at most, the longest identifier PostgreSQL keeps by default; attach checks the schema
// names with it before they are put into statement text.
bool plainIdentifier(const QString& name) {
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return kIdentifier.match(name).hasMatch();
}

// Double quotes keep the name's case and let keywords through, but quotes inside the name are not
// doubled, so only names already checked by plainIdentifier or isLayerName are passed here.
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Every database failure of this file leaves through here as a Statement error naming the step
// (`what`) and the driver's message; because it never returns, the callers' `if (!...)
// failed(...)` lines go on only on success.
[[noreturn]] void failed(const QSqlQuery& q, const QString& what) {
    throw IncidentDbError(
        Kind::Statement,
        QStringLiteral("Error of the team database while %1: %2").arg(what, q.lastError().text()));
}

// Prepares, binds `binds` in order to the `?` marks and executes, throwing through failed() when
// either step fails; the query comes back positioned before its first row, to be read once forward
// with next().
QSqlQuery run(const QSqlDatabase& db, const QString& text, const QVariantList& binds,
              const QString& what) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        failed(q, what);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        failed(q, what);
    return q;
}

// The columns of a layer's table after fid, as the shapefile fields (missionTableDesc).
struct Column {
    const char* field;  // the shapefile's field name
    const char* column; // the table's column, quoted where it is a keyword
    QMetaType::Type type;
};
// Position matters: entry i is the i-th column selected and bound after the geometry, so readRow
// reads it as value(i + 1); the first five belong to every layer, the last three only to polygon
// layers.
const Column kColumns[] = {
    {"Name", "name", QMetaType::QString},
    {"Color", "color", QMetaType::Int},
    {"IDRec", "idrec", QMetaType::Int},
    {"Desc", "\"desc\"", QMetaType::QString},
    {"Day", "day", QMetaType::Int},
    {"ShadeType", "shadetype", QMetaType::Int},
    {"ShadeColor", "shadecolor", QMetaType::Int},
    {"Shading", "shading", QMetaType::Bool},
};
// Lines and points carry Name through Day; polygons add the three shading columns.
constexpr int kLineColumns = 5;
constexpr int kPolygonColumns = 8;

// Any kind but polygons, points included, gets the five shared columns.
int columnCount(int kind) {
    return kind == kMissionPolygons ? kPolygonColumns : kLineColumns;
}

// The geometry comes first as WKB, then the columns in kColumns order; for a polygon layer with
// PostGIS in schema public this gives `"public".ST_AsBinary(geom), name, color, idrec, "desc",
// day, shadetype, shadecolor, shading`. The function is qualified with the extension's schema, so
// it is found whatever the search path.
QString selectList(int kind, const QString& postgis) {
    QStringList cols;
    for (int i = 0; i < columnCount(kind); ++i)
        cols << QString::fromLatin1(kColumns[i].column);
    return QStringLiteral("%1.ST_AsBinary(geom), ").arg(postgis) + cols.join(QStringLiteral(", "));
}

// An absent number is bound as a typed null, so the server sees an integer NULL.
QVariant nullable(const std::optional<qint32>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

// An empty text is stored as NULL; reading it back with toString() gives the empty text again.
QVariant nullableText(const QString& s) {
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// A NULL or empty column gives no shape, and bytes that do not parse as WKB give none either.
ShapePtr shapeOfWkb(const QVariant& v) {
    const QByteArray wkb = v.toByteArray();
    if (v.isNull() || wkb.isEmpty())
        return nullptr;
    // GDAL is set up before its geometry factory is used.
    detail::ensureGdal();
    OGRGeometry* g = nullptr;
    if (OGRGeometryFactory::createFromWkb(wkb.constData(), nullptr, &g, wkb.size()) != OGRERR_NONE)
        return nullptr;
    // The OGR geometry belongs to this function and is deleted when `owned` goes out of scope,
    // after the conversion.
    std::unique_ptr<OGRGeometry> owned(g);
    return detail::shapeFromOgr(owned.get());
}

// Reads a row selected through selectList: value(0) is the geometry, values 1 to 5 the shared
// columns, 6 to 8 the shading columns of polygon layers. A NULL color becomes 0, other NULL
// numbers become nullopt and a NULL shading leaves the field unset; for lines and points the
// shading fields keep their defaults.
StoredRecord readRow(const QSqlQuery& q, int kind) {
    StoredRecord r;
    r.shape = shapeOfWkb(q.value(0));
    const auto number = [&](int i) {
        const QVariant v = q.value(i);
        return v.isNull() ? std::nullopt : std::optional<qint32>(v.toInt());
    };
    r.fields.name = q.value(1).toString();
    r.fields.color = number(2).value_or(0);
    r.fields.idRec = number(3);
    r.fields.desc = q.value(4).toString();
    r.fields.day = number(5);
    if (kind == kMissionPolygons) {
        r.fields.shadeType = number(6);
        r.fields.shadeColor = number(7);
        if (!q.value(8).isNull())
            r.fields.shading = q.value(8).toBool();
    }
    return r;
}

// Maps a normalized folder path to the PostGIS layers bound to it; every lookup and change holds
// the mutex.
struct Registry {
    QMutex mutex;
    std::map<QString, PostgisLayersPtr> bound;
};
Registry& registry() {
    // A function-local static, built on first use.
    static Registry r;
    return r;
}

// Resolves a relative path against the current directory and drops "." and ".." parts and a
// trailing slash, so "maps/./gis/" and its absolute spelling give the same key.
QString folderKey(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

// --- The folders bound to a PostGIS database -------------------------------------------------

PostgisLayersPtr postgisLayersOf(const QString& folder) {
    // Answers the layers bound to the folder, or nullptr when chooseLayerStore bound none or
    // removed the binding.
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    const auto it = r.bound.find(folderKey(folder));
    return it == r.bound.end() ? nullptr : it->second;
}

// attach runs a query, so it is done before taking the mutex; a database that cannot hold the
// layers removes any earlier binding of the folder, and the answer says whether one is bound now.
bool chooseLayerStore(const QString& gisDataFolder, const std::shared_ptr<IncidentDatabase>& db) {
    PostgisLayersPtr layers = PostgisLayers::attach(db);
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    if (layers)
        r.bound[folderKey(gisDataFolder)] = layers;
    else
        r.bound.erase(folderKey(gisDataFolder));
    return layers != nullptr;
}

// --- PostgisLayers --------------------------------------------------------------------------

std::shared_ptr<PostgisLayers> PostgisLayers::attach(const std::shared_ptr<IncidentDatabase>& db) {
    // Only a PostgreSQL incident database whose location does not ask for local layers can hold
    // them; a null database gives nullptr too.
    if (!db || db->dialect() != IncidentDatabase::Dialect::PostgreSql || db->location().localLayers)
        return nullptr;
    // A failing query means no layers, not an exception.
    try {
        // One row: the session's current schema, where the layer tables live, and the schema of
        // the postgis extension, NULL when the extension is not installed.
        QSqlQuery q = run(db->sqlConnection(),
                          QStringLiteral("SELECT current_schema(), (SELECT n.nspname FROM "
                                         "pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace "
                                         "n ON n.oid = e.extnamespace WHERE e.extname = ?)"),
                          {QStringLiteral("postgis")}, QStringLiteral("looking for PostGIS"));
        if (!q.next() || q.value(1).isNull())
            return nullptr;
        const QString schema = q.value(0).toString();
        const QString postgis = q.value(1).toString();
        // Both names are later put, quoted, into statement text, so anything but a plain
        // identifier is refused.
        if (!plainIdentifier(schema) || !plainIdentifier(postgis))
            return nullptr;
        return std::shared_ptr<PostgisLayers>(new PostgisLayers(db, schema, postgis));
    } catch (const IncidentDbError&) {
        return nullptr;
    }
}

bool PostgisLayers::isLayerName(const QString& layer) {
    return kindOf(layer) >= 0;
}

// Answers the kind a layer name stands for, or -1. Only DefaultAreas, DefaultTrails and
// Mission<n><ply|ln|pnt> with n from 0 to 32767 written without leading zeros are layers, case
// included: "Mission12ply" gives polygons, while "Mission012ln" and "Mission40000pnt" give -1.
int PostgisLayers::kindOf(const QString& layer) {
    if (layer == QLatin1String("DefaultAreas"))
        return kMissionPolygons;
    if (layer == QLatin1String("DefaultTrails"))
        return kMissionLines;
    static const QRegularExpression kMission(
        QStringLiteral("^Mission(0|[1-9]\\d{0,4})(ply|ln|pnt)$"));
    const QRegularExpressionMatch m = kMission.match(layer);
    if (!m.hasMatch() || m.captured(1).toInt() > 32767)
        return -1;
    const QString suffix = m.captured(2);
    return suffix == QLatin1String("ply")  ? kMissionPolygons
           : suffix == QLatin1String("ln") ? kMissionLines
                                           : kMissionPoints;
}

// The database is held weakly, so these layers do not keep it open; every operation gets it here
// and fails with a Connection error once it is closed.
std::shared_ptr<IncidentDatabase> PostgisLayers::db() const {
    std::shared_ptr<IncidentDatabase> db = mDb.lock();
    if (!db)
        throw IncidentDbError(Kind::Connection,
                              QStringLiteral("The team database of the mission layers is closed."));
    return db;
}

// Throws for any name kindOf refuses, before it reaches statement text; tables are named in lower
// case, so "Mission3ply" in schema s becomes "s"."mission3ply".
QString PostgisLayers::table(const QString& layer) const {
    if (!isLayerName(layer))
        throw IncidentDbError(
            Kind::Statement,
            QStringLiteral("%1 is not a mission layer of the team database.").arg(layer));
    return quoted(mSchema) + QLatin1Char('.') + quoted(layer.toLower());
}

// Lists the schema's tables and turns the names of layer tables back into layer names, in the
// server's name order.
QStringList PostgisLayers::layers() const {
    QSqlQuery q = run(db()->sqlConnection(),
                      QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                     "table_schema = ? ORDER BY table_name"),
                      {mSchema}, QStringLiteral("listing the layers"));
    QStringList result;
    static const QRegularExpression kMission(QStringLiteral("^mission(\\d+)(ply|ln|pnt)$"));
    while (q.next()) {
        const QString table = q.value(0).toString();
        QString layer;
        if (table == QLatin1String("defaultareas"))
            layer = QStringLiteral("DefaultAreas");
        else if (table == QLatin1String("defaulttrails"))
            layer = QStringLiteral("DefaultTrails");
        else if (const QRegularExpressionMatch m = kMission.match(table); m.hasMatch())
            layer = QStringLiteral("Mission") + m.captured(1) + m.captured(2);
        // A table like mission007ply maps to Mission007ply, which kindOf refuses, so only tables
        // whose names go back and forth unchanged are listed; unrelated tables leave `layer` empty
        // and are refused too.
        if (isLayerName(layer))
            result << layer;
    }
    return result;
}

// A name that is no layer answers false without a query.
bool PostgisLayers::layerExists(const QString& layer) const {
    if (!isLayerName(layer))
        return false;
    QSqlQuery q = run(db()->sqlConnection(),
                      QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema "
                                     "= ? AND table_name = ?"),
                      {mSchema, layer.toLower()}, QStringLiteral("looking for a layer"));
    return q.next();
}

// Creates the layer's table when it is absent. table() throws first for a bad name; an existing
// table returns without opening a transaction.
void PostgisLayers::ensureLayer(const QString& layer) const {
    const QString t = table(layer);
    const int kind = kindOf(layer);
    if (layerExists(layer))
        return;
    const std::shared_ptr<IncidentDatabase> database = db();
    database->writeTogether([&] {
        // Two planners creating the same table at once: the second waits, then finds it.
        run(database->sqlConnection(), QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
            {t}, QStringLiteral("waiting to create the layer %1").arg(layer));
        // Line and polygon tables hold multi-geometries, and insert wraps their shapes in ST_Multi
        // to match; points stay single.
        const QString geometry = kind == kMissionPolygons ? QStringLiteral("MultiPolygon")
                                 : kind == kMissionLines  ? QStringLiteral("MultiLineString")
                                                          : QStringLiteral("Point");
        // fid numbers the rows in the order written, which records() reads back; idrec is NOT NULL
        // UNIQUE, so a key finds at most one row.
        QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (fid serial PRIMARY KEY, "
                                      "name varchar(60), color integer, idrec integer NOT NULL "
                                      "UNIQUE, \"desc\" varchar(20), day integer")
                           .arg(t);
        if (kind == kMissionPolygons)
            text += QStringLiteral(", shadetype integer, shadecolor integer, shading boolean");
        // The geometry type names the extension's schema and fixes the SRID, so the server refuses
        // a shape of another type or system.
        text += QStringLiteral(", geom %1.geometry(%2, %3))")
                    .arg(quoted(mPostgis), geometry)
                    .arg(kPostgisSrid);
        // A table definition takes no values (the names are checked above).
        QSqlQuery q(database->sqlConnection());
        if (!q.exec(text))
            failed(q, QStringLiteral("creating the layer %1").arg(layer));
    });
}

// A missing table gives no records rather than an error. With `day`, only rows of that day are
// read, a NULL day counting as 0: day 0 reads the rows whose day is 0 or NULL. Rows come in fid
// order, the order they were written.
std::vector<StoredRecord> PostgisLayers::records(const QString& layer,
                                                 std::optional<qint32> day) const {
    std::vector<StoredRecord> result;
    if (!layerExists(layer))
        return result;
    const int kind = kindOf(layer);
    QString text =
        QStringLiteral("SELECT %1 FROM %2").arg(selectList(kind, quoted(mPostgis)), table(layer));
    QVariantList binds;
    if (day) {
        text += QStringLiteral(" WHERE COALESCE(day, 0) = ?");
        binds << *day;
    }
    text += QStringLiteral(" ORDER BY fid");
    QSqlQuery q =
        run(db()->sqlConnection(), text, binds, QStringLiteral("reading the layer %1").arg(layer));
    while (q.next())
        result.push_back(readRow(q, kind));
    return result;
}

// Because idrec is unique, the first row is the only one; no table or no row gives nullopt.
std::optional<StoredRecord> PostgisLayers::record(const QString& layer, qint32 idRec) const {
    if (!layerExists(layer))
        return std::nullopt;
    const int kind = kindOf(layer);
    QSqlQuery q = run(db()->sqlConnection(),
                      QStringLiteral("SELECT %1 FROM %2 WHERE idrec = ?")
                          .arg(selectList(kind, quoted(mPostgis)), table(layer)),
                      {idRec}, QStringLiteral("reading a record of %1").arg(layer));
    if (!q.next())
        return std::nullopt;
    return readRow(q, kind);
}

// A missing table counts as 0 records.
qint64 PostgisLayers::count(const QString& layer) const {
    if (!layerExists(layer))
        return 0;
    QSqlQuery q =
        run(db()->sqlConnection(), QStringLiteral("SELECT count(*) FROM %1").arg(table(layer)), {},
            QStringLiteral("counting the records of %1").arg(layer));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Sends one notification on the schema's team channel: the layer, the op ("insert", "delete",
// anything else an update), the key, the layer's mission, the day and the backend pid of the
// writing session as origin. PostgreSQL delivers a pg_notify only when its transaction commits, so
// a write that is rolled back announces nothing.
void PostgisLayers::announce(IncidentDatabase& database, const QString& layer, const char* op,
                             qint32 idRec, qint32 day, qint64 origin) const {
    TeamChange change;
    change.layer = layer;
    change.op = qstrcmp(op, "insert") == 0   ? TeamOp::Insert
                : qstrcmp(op, "delete") == 0 ? TeamOp::Delete
                                             : TeamOp::Update;
    change.idRec = idRec;
    change.mission = missionOfLayer(layer);
    change.day = day;
    change.origin = origin;
    run(database.sqlConnection(), QStringLiteral("SELECT pg_notify(?, ?)"),
        {teamChannel(mSchema), teamPayload(change)},
        QStringLiteral("telling the other planners about %1").arg(layer));
}

// Converts the shape to the layer's geometry type and to WKB before opening the transaction; a
// shape that does not fit throws without touching the table.
qint32 PostgisLayers::insert(const QString& layer, const Shape& storageShape,
                             const MissionRecord& record, bool announceIt) const {
    const QString t = table(layer);
    const int kind = kindOf(layer);
    const OGRwkbGeometryType type = kind == kMissionPolygons ? wkbPolygon
                                    : kind == kMissionLines  ? wkbLineString
                                                             : wkbPoint;
    std::unique_ptr<OGRGeometry> g = detail::shapeToOgr(storageShape, type);
    if (!g)
        throw IncidentDbError(Kind::Statement,
                              QStringLiteral("The shape does not fit the layer %1.").arg(layer));
    // The buffer is sized by WkbSize and filled in little-endian order.
    QByteArray wkb(static_cast<int>(g->WkbSize()), '\0');
    g->exportToWkb(wkbNDR, reinterpret_cast<unsigned char*>(wkb.data()));
    const std::shared_ptr<IncidentDatabase> database = db();
    qint32 key = 0;
    database->writeTogether([&] {
        const QSqlDatabase c = database->sqlConnection();
        std::optional<qint32> idRec = record.idRec;
        if (!idRec) {
            // Other planners append too: the table is locked against writers (not readers)
            // until the commit, so two new keys never meet.
            QSqlQuery lock(c);
            if (!lock.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(t)))
                failed(lock, QStringLiteral("locking the layer %1").arg(layer));
            // The new key is one below the smallest key and never above -1: an empty table gives
            // -1, keys 5 and -3 give -4, keys 7 and 9 give -1. A record with its own key skips the
            // lock; the UNIQUE constraint refuses a duplicate and the insert throws.
            QSqlQuery smallest = run(c,
                                     QStringLiteral("SELECT LEAST(COALESCE(MIN(idrec), 0), 0) "
                                                    "- 1 FROM %1")
                                         .arg(t),
                                     {}, QStringLiteral("choosing a key in %1").arg(layer));
            // The aggregate always returns one row; the -1 only covers a row that did not come.
            idRec = smallest.next() ? smallest.value(0).toInt() : -1;
        }
        QStringList cols;
        QStringList marks;
        for (int i = 0; i < columnCount(kind); ++i) {
            cols << QString::fromLatin1(kColumns[i].column);
            marks << QStringLiteral("?");
        }
        // The geometry mark is the last value, after the field marks.
        const QString geometry =
            kind == kMissionPoints
                ? QStringLiteral("%1.ST_GeomFromWKB(?, %2)").arg(quoted(mPostgis)).arg(kPostgisSrid)
                : QStringLiteral("%1.ST_Multi(%1.ST_GeomFromWKB(?, %2))")
                      .arg(quoted(mPostgis))
                      .arg(kPostgisSrid);
        // Bound in the order of cols: name, color (never NULL), key, desc, day, the three shading
        // values for polygons, and last the WKB for the geometry mark.
        QVariantList binds = {nullableText(record.name), record.color, *idRec,
                              nullableText(record.desc), nullable(record.day)};
        if (kind == kMissionPolygons) {
            binds << nullable(record.shadeType) << nullable(record.shadeColor)
                  << (record.shading ? QVariant(*record.shading)
                                     : QVariant(QMetaType(QMetaType::Bool)));
        }
        binds << wkb;
        // RETURNING pg_backend_pid() gives the session that wrote, carried as the origin of the
        // notification.
        QSqlQuery q = run(c,
                          QStringLiteral("INSERT INTO %1 (%2, geom) VALUES (%3, %4) RETURNING "
                                         "pg_backend_pid()")
                              .arg(t, cols.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", ")), geometry),
                          binds, QStringLiteral("writing a record into %1").arg(layer));
        const qint64 origin = q.next() ? q.value(0).toLongLong() : 0;
        // With announceIt false, nothing is sent for this insert.
        if (announceIt)
            announce(*database, layer, "insert", *idRec, record.day.value_or(0), origin);
        // key is set only after every statement of the transaction has run; a throw leaves this
        // function before the return.
        key = *idRec;
    });
    return key;
}

// table() throws for a bad name; a missing table answers false. With idrec unique, at most one row
// is deleted; its day goes into the notification, and no deleted row answers false without
// announcing.
bool PostgisLayers::remove(const QString& layer, qint32 idRec) const {
    const QString t = table(layer);
    if (!layerExists(layer))
        return false;
    const std::shared_ptr<IncidentDatabase> database = db();
    bool removed = false;
    database->writeTogether([&] {
        QSqlQuery q = run(database->sqlConnection(),
                          QStringLiteral("DELETE FROM %1 WHERE idrec = ? RETURNING COALESCE(day, "
                                         "0), pg_backend_pid()")
                              .arg(t),
                          {idRec}, QStringLiteral("deleting a record of %1").arg(layer));
        removed = q.next();
        if (removed)
            announce(*database, layer, "delete", idRec, q.value(0).toInt(),
                     q.value(1).toLongLong());
    });
    return removed;
}

// `field` matches a shapefile field name without regard to case, only among the columns of this
// layer's kind, so ShadeColor is no field of a line layer. The value is first converted to the
// column's type: "12" becomes 12 for IDRec, while a text that is no number fails for an Int column
// and answers false. A null value is bound as given.
bool PostgisLayers::setField(const QString& layer, qint32 idRec, const QString& field,
                             const QVariant& value) const {
    const QString t = table(layer);
    const int kind = kindOf(layer);
    const Column* column = nullptr;
    for (int i = 0; i < columnCount(kind); ++i)
        if (field.compare(QLatin1String(kColumns[i].field), Qt::CaseInsensitive) == 0)
            column = &kColumns[i];
    if (!column || !layerExists(layer))
        return false;
    QVariant converted = value;
    if (!value.isNull() && !converted.convert(QMetaType(column->type)))
        return false;
    const std::shared_ptr<IncidentDatabase> database = db();
    bool updated = false;
    database->writeTogether([&] {
        // RETURNING idrec gives the key after the update, so a change of IDRec itself is announced
        // under the new key.
        QSqlQuery q = run(database->sqlConnection(),
                          QStringLiteral("UPDATE %1 SET %2 = ? WHERE idrec = ? RETURNING idrec, "
                                         "COALESCE(day, 0), pg_backend_pid()")
                              .arg(t, QString::fromLatin1(column->column)),
                          {converted, idRec}, QStringLiteral("changing a record of %1").arg(layer));
        // No row with the key: false, and nothing is announced.
        updated = q.next();
        if (updated)
            announce(*database, layer, "update", q.value(0).toInt(), q.value(1).toInt(),
                     q.value(2).toLongLong());
    });
    return updated;
}

// Deletes every row of the layer in one statement; no notification is sent, and a missing table is
// left alone.
void PostgisLayers::clear(const QString& layer) const {
    if (!layerExists(layer))
        return;
    const std::shared_ptr<IncidentDatabase> database = db();
    database->writeTogether([&] {
        run(database->sqlConnection(), QStringLiteral("DELETE FROM %1").arg(table(layer)), {},
            QStringLiteral("emptying the layer %1").arg(layer));
    });
}

// --- Templates --------------------------------------------------------------------------------

QString PostgisLayers::templatesTable() const {
    // One table in the layers' schema holds every template, told apart by its template column.
    return quoted(mSchema) + QStringLiteral(".fenmap_templates");
}

bool PostgisLayers::templatesTableExists() const {
    QSqlQuery q = run(db()->sqlConnection(),
                      QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema "
                                     "= ? AND table_name = 'fenmap_templates'"),
                      {mSchema}, QStringLiteral("looking for the templates"));
    return q.next();
}

// No templates table gives an empty list.
QStringList PostgisLayers::templateNames() const {
    QStringList names;
    if (!templatesTableExists())
        return names;
    QSqlQuery q = run(
        db()->sqlConnection(),
        QStringLiteral("SELECT DISTINCT template FROM %1 ORDER BY template").arg(templatesTable()),
        {}, QStringLiteral("listing the templates"));
    while (q.next())
        names << q.value(0).toString();
    // The order of the folder listing the shapefile templates have (by code point), whatever
    // the server's collation.
    std::sort(names.begin(), names.end());
    return names;
}

// nullopt when the table is missing or no row carries the name. found is set before kinds other
// than lines and polygons are skipped, so a template whose rows are all skipped answers an empty
// list, not nullopt.
std::optional<std::vector<PostgisLayers::TemplateRow>>
PostgisLayers::templateRows(const QString& templateName) const {
    if (!templatesTableExists())
        return std::nullopt;
    QSqlQuery q = run(db()->sqlConnection(),
                      QStringLiteral("SELECT kind, %1.ST_AsBinary(geom), name, color FROM %2 "
                                     "WHERE template = ? ORDER BY fid")
                          .arg(quoted(mPostgis), templatesTable()),
                      {templateName}, QStringLiteral("reading a template"));
    bool found = false;
    std::vector<TemplateRow> rows;
    while (q.next()) {
        found = true;
        TemplateRow r;
        r.kind = q.value(0).toInt();
        if (r.kind != kMissionLines && r.kind != kMissionPolygons)
            continue;
        r.shape = shapeOfWkb(q.value(1));
        r.name = q.value(2).toString();
        // A NULL color leaves the row's color unset.
        if (!q.value(3).isNull())
            r.color = q.value(3).toInt();
        rows.push_back(std::move(r));
    }
    if (!found)
        return std::nullopt;
    return rows;
}

// Every shape is converted before the transaction, so a shape that is missing or not a line or
// polygon throws before anything is written; wkbs[i] belongs to rows[i].
void PostgisLayers::appendTemplate(const QString& templateName,
                                   const std::vector<TemplateRow>& rows) const {
    std::vector<QByteArray> wkbs;
    for (const TemplateRow& r : rows) {
        std::unique_ptr<OGRGeometry> g =
            r.shape ? detail::shapeToOgr(*r.shape,
                                         r.kind == kMissionPolygons ? wkbPolygon : wkbLineString)
                    : nullptr;
        if (!g || (r.kind != kMissionLines && r.kind != kMissionPolygons))
            throw IncidentDbError(Kind::Statement,
                                  QStringLiteral("A shape of the template %1 is neither a line "
                                                 "nor a polygon.")
                                      .arg(templateName));
        QByteArray wkb(static_cast<int>(g->WkbSize()), '\0');
        g->exportToWkb(wkbNDR, reinterpret_cast<unsigned char*>(wkb.data()));
        wkbs.push_back(std::move(wkb));
    }
    const std::shared_ptr<IncidentDatabase> database = db();
    const QString t = templatesTable();
    database->writeTogether([&] {
        const QSqlDatabase c = database->sqlConnection();
        // The advisory lock on the table's name, held until commit, lets one writer at a time
        // create the table and index and look for the name.
        run(c, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {t},
            QStringLiteral("waiting to write the template %1").arg(templateName));
        // A table definition takes no values (the schema is checked, the rest is fixed).
        QSqlQuery create(c);
        if (!create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (fid serial PRIMARY KEY, "
                                        "template text NOT NULL, kind smallint NOT NULL CHECK "
                                        "(kind IN (0, 1, 2)), name varchar(60), color integer, "
                                        "geom %2.geometry(Geometry, %3))")
                             .arg(t, quoted(mPostgis))
                             .arg(kPostgisSrid)))
            failed(create, QStringLiteral("creating the templates"));
        QSqlQuery index(c);
        if (!index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS fenmap_templates_template ON "
                                       "%1 (template)")
                            .arg(t)))
            failed(index, QStringLiteral("creating the templates"));
        // A template not known yet first gets a row of kind 0 with no name, color or shape, so the
        // name is stored even when `rows` is empty.
        QSqlQuery known =
            run(c, QStringLiteral("SELECT 1 FROM %1 WHERE template = ? LIMIT 1").arg(t),
                {templateName}, QStringLiteral("looking for the template %1").arg(templateName));
        if (!known.next())
            run(c, QStringLiteral("INSERT INTO %1 (template, kind) VALUES (?, 0)").arg(t),
                {templateName}, QStringLiteral("writing the template %1").arg(templateName));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TemplateRow& r = rows[i];
            // Names are cut to 60 characters to fit the column; an empty name or a missing color
            // is stored as NULL.
            run(c,
                QStringLiteral("INSERT INTO %1 (template, kind, name, color, geom) VALUES (?, ?, "
                               "?, ?, %2.ST_GeomFromWKB(?, %3))")
                    .arg(t, quoted(mPostgis))
                    .arg(kPostgisSrid),
                {templateName, r.kind, nullableText(r.name.left(60)), nullable(r.color), wkbs[i]},
                QStringLiteral("writing the template %1").arg(templateName));
        }
    });
}

// Deletes every row of the template, its first row included; false when the table is missing or no
// row had the name.
bool PostgisLayers::removeTemplate(const QString& templateName) const {
    if (!templatesTableExists())
        return false;
    const std::shared_ptr<IncidentDatabase> database = db();
    bool removed = false;
    database->writeTogether([&] {
        QSqlQuery q =
            run(database->sqlConnection(),
                QStringLiteral("DELETE FROM %1 WHERE template = ?").arg(templatesTable()),
                {templateName}, QStringLiteral("deleting the template %1").arg(templateName));
        // numRowsAffected counts the deleted rows.
        removed = q.numRowsAffected() > 0;
    });
    return removed;
}

} // namespace fenmap

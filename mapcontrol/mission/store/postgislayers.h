// The mission layers kept as tables of a PostgreSQL incident database with PostGIS: the back
// end the store uses for a GIS data folder bound to such a database (missionlayers.h,
// chooseLayerStore). Used only inside the store and by the team tools; nothing above the store
// needs it.
//
// One table per layer, in the schema of the incident tables (the location's schema, else the
// server's current_schema()), named after the layer in lower case: mission<id>ply,
// mission<id>ln, mission<id>pnt, defaultareas, defaulttrails. Columns, as the shapefiles'
// fields: name varchar(60), color integer, idrec integer (not null, unique: every record is
// found by its key), "desc" varchar(20), day integer, and for polygons shadetype integer,
// shadecolor integer, shading boolean; fid serial primary key keeps the order of writing; geom
// is geometry(MultiPolygon|MultiLineString|Point, 4008): EPSG 4008, the geographic system on
// the Clarke 1866 ellipsoid that the shapefiles' storage system (code 4008) is.
//
// A table name is made only from a layer name that matches the fixed layout (isLayerName); a
// schema name is used only when it is a plain identifier; every value is a bound parameter.
// Every write runs in IncidentDatabase::writeTogether over the incident connection (so it joins
// a row insert of the same drawing) and announces itself on the team channel (teamchannel.h)
// inside that transaction. Errors of the server are thrown as IncidentDbError.
#pragma once

#include "mission/incidentdb.h"
#include "mission/store/missionrecord.h"

#include <memory>
#include <optional>
#include <vector>

namespace fenmap {

inline constexpr int kPostgisSrid = 4008;

class PostgisLayers {
public:
    // The tables' store on `db`, or null when db is not a PostgreSQL database, its location
    // asks for local layers (layers=local), the database has no PostGIS extension (in any
    // schema: its types and functions are named with their schema), or its schema (or
    // PostGIS's) is not a plain identifier. Never throws.
    static std::shared_ptr<PostgisLayers> attach(const std::shared_ptr<IncidentDatabase>& db);

    // True for the names of the fixed layout: Mission<0..32767>ply|ln|pnt, DefaultAreas,
    // DefaultTrails.
    static bool isLayerName(const QString& layer);
    // 0 points, 1 lines, 2 polygons (MissionLayerKind) of a layer name; -1 for other names.
    static int kindOf(const QString& layer);

    QString schema() const { return mSchema; }
    // The database, or null when it has been closed since.
    std::shared_ptr<IncidentDatabase> database() const { return mDb.lock(); }

    // The layers whose tables exist in the schema, by layer name (Mission7ply, DefaultAreas).
    QStringList layers() const;
    // Whether the layer's table exists.
    bool layerExists(const QString& layer) const;
    // Creates the layer's table when it is missing.
    void ensureLayer(const QString& layer) const;
    // Every record of the layer in the order written; with `day`, only those of that day (an
    // empty Day counts as 0). A missing table has no records.
    std::vector<StoredRecord> records(const QString& layer,
                                      std::optional<qint32> day = std::nullopt) const;
    std::optional<StoredRecord> record(const QString& layer, qint32 idRec) const;
    qint64 count(const QString& layer) const;

    // Appends a record (shape in the storage system) to an existing table; without
    // record.idRec it gets a new negative key, one below the layer's smallest and below 0.
    // Returns the key.
    qint32 insert(const QString& layer, const Shape& storageShape, const MissionRecord& record,
                  bool announce = true) const;
    // Deletes the record with this key; false when none carries it.
    bool remove(const QString& layer, qint32 idRec) const;
    // Writes one field (a shapefile field name, any case) of the record with this key; false
    // when no record carries the key or the layer has no such field.
    bool setField(const QString& layer, qint32 idRec, const QString& field,
                  const QVariant& value) const;
    // Deletes every record of the layer (nothing is announced).
    void clear(const QString& layer) const;

    // The templates (templatestore.h) in one table, fenmap_templates, of the schema: a row per
    // shape with the template's name as a value (never as a table name), kind 1 for lines and
    // 2 for polygons, name varchar(60), color integer and geom geometry(Geometry, 4008); a row
    // of kind 0 without a shape marks a template saved without shapes. The table is created
    // on the first write. Template writes send no team notice: a template is on no map until
    // opened.
    QStringList templateNames() const;
    // The template's shapes in the order written, each with its kind; nullopt when the table
    // holds no template of that name.
    struct TemplateRow {
        int kind = 0;
        ShapePtr shape;
        QString name;
        std::optional<qint32> color;
    };
    std::optional<std::vector<TemplateRow>> templateRows(const QString& templateName) const;
    // Appends the rows (shapes in the storage system) to the template in one transaction,
    // creating the template when it has none.
    void appendTemplate(const QString& templateName, const std::vector<TemplateRow>& rows) const;
    // Deletes the template; false when there was none.
    bool removeTemplate(const QString& templateName) const;

private:
    PostgisLayers(std::weak_ptr<IncidentDatabase> db, QString schema, QString postgisSchema)
        : mDb(std::move(db)), mSchema(std::move(schema)), mPostgis(std::move(postgisSchema)) {}
    std::shared_ptr<IncidentDatabase> db() const;
    QString table(const QString& layer) const;
    QString templatesTable() const;
    bool templatesTableExists() const;
    void announce(IncidentDatabase& db, const QString& layer, const char* op, qint32 idRec,
                  qint32 day, qint64 origin) const;

    std::weak_ptr<IncidentDatabase> mDb;
    QString mSchema;
    QString mPostgis;
};

using PostgisLayersPtr = std::shared_ptr<PostgisLayers>;

// The back end bound to a folder by chooseLayerStore (missionlayers.h); null for shapefiles.
PostgisLayersPtr postgisLayersOf(const QString& folder);

} // namespace fenmap

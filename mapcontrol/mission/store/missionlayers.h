// The shapefile layers of the mission objects in the GIS data folder, and the load of a
// mission's objects of one day into the shared collections.
//
// Layers: "DefaultAreas" (polygons) and "DefaultTrails" (lines) for all missions; per mission
// "Mission" + id + "ply", "ln" and "pnt" (id in decimal, no leading zeros: Mission12ply).
// Every shape is stored in the storage system (geographic, code 4008) and each layer has a
// ".prj" beside it. Field layout, in this order: Name (text 60), Color (long), IDRec (long),
// Desc (text 20), Day (long), and for polygons ShadeType (long), ShadeColor (long),
// Shading (boolean). Field names are matched ignoring case when read.
//
// Every object writes the day it was drawn on into Day; a record with an empty Day (written
// by a program that left it empty) loads as day 0.
#pragma once

#include "mission/modulestate.h"

#include "mapcomponent/coordsys.h"
#include "mapcomponent/layers.h"
#include "mapcomponent/records.h"

#include <QString>
#include <QStringList>

namespace fenmap {

// Shape kinds of CreateMissionLayer.
enum MissionLayerKind : int { kMissionPoints = 0, kMissionLines = 1, kMissionPolygons = 2 };

// "Mission" + id + suffix ("ply", "ln", "pnt").
QString missionLayerName(qint16 missionId, const QString& suffix);

// The table description of a new mission layer: 5 fields, 8 for polygons.
TableDesc missionTableDesc(int kind);

// True when the folder connects, the dataset is found and a layer on it is valid; false
// otherwise, never an error.
bool LayerExists(const QString& folder, const QString& name);
// The valid layer on the dataset, or null (no connection, absent, invalid, any error).
MapLayerPtr OpenLayer(const QString& folder, const QString& name);
// Creates the shapefile `name` (trimmed) of the kind (0 points, 1 lines, 2 polygons) with the
// mission field layout, in the storage system, and writes folder + name + ".prj". Null when
// the folder cannot be connected or written or the file already exists; the ".prj" is still
// attempted and its failure ignored.
MapLayerPtr CreateMissionLayer(const QString& folder, const QString& name, int kind,
                               const CoordSysPtr& storageCoordSys);

// The fields of one record as the tools write them; empty optional fields stay empty.
struct MissionRecord {
    QString name;
    qint32 color = 0;
    std::optional<qint32> idRec;
    QString desc;
    std::optional<qint32> day;
    std::optional<qint32> shadeType;
    std::optional<qint32> shadeColor;
    std::optional<bool> shading;
};
// Appends a record whose shape is already in the storage system; false when the layer is
// not updatable, already in an edit, or the write fails.
bool appendMissionRecord(const MapLayer& layer, const Shape& storageShape,
                         const MissionRecord& record);

// Chooses where the mission layers of `gisDataFolder` are kept: when `db` is a PostgreSQL
// incident database with the PostGIS extension, in tables of its schema (postgislayers.h),
// written over its connection; otherwise (SQLite, ODBC, no PostGIS, no database) in the
// folder's shapefiles. Every function of the store that takes the folder then uses that back
// end; the choice holds until the next call for the folder. LoadMissionObjects makes it from
// the state's incident connection on every load. True when the tables were chosen. Never
// throws.
bool chooseLayerStore(const QString& gisDataFolder, const std::shared_ptr<IncidentDatabase>& db);

// Loads the objects of `missionId` and `dayId` from the layers in `gisDataFolder` and the
// call assignments from the state's incident connection into the state's collections,
// converting every shape from the storage system into the working system (`mapCoordSys`, or
// the storage system when the map has none). Missing default layers and, for a mission id of
// 0 or more, missing mission layers are created with their ".prj"; layers that cannot be
// created (a read-only folder) are named in `problems` and read as empty. A negative id
// creates and reads no mission layers and no call assignments; a negative day reads no day
// objects. With the layers in PostGIS tables (chooseLayerStore, made here from the state's
// incident connection) the missing tables are created instead and only the day's records are
// read. Errors of the database (IncidentDbError) and of a shape conversion
// (MissionLoadError) end the load part-way and reach the caller. Returns true when done.
bool LoadMissionObjects(ModuleState& state, const QString& gisDataFolder, qint16 missionId,
                        qint16 dayId, const CoordSysPtr& mapCoordSys,
                        QStringList* problems = nullptr);

// POA, POD, PDEN and POS of a mission area read back from a layer, as the area tool computed
// them: POA the row's first consensus POA, POD the responsive POD of i204, PDEN = POA / the
// row's size, POS = POA x POD. The row is the one whose id the record carries (database ids
// are 0 or more); a record without one (an older layer) is matched by mission and area name,
// when exactly one row has that name. No database or no row: the values stay as they are.
void fillAreaProbabilities(IncidentDatabase* db, qint16 missionId, std::optional<qint64> idRec,
                           clsArea& area);

class MissionLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace fenmap

// WriteMissionRecord: the one way a map tool stores a new mission object as a record of a
// shapefile layer in the GIS data folder. It opens the layer by name, converts the object's
// shape from the map's coordinate system into the storage system (geographic, code 4008) and
// appends one record with the given fields (missionlayers.h gives the layout).
//
// Unlike the silent write of the original control, the outcome is reported, so that the
// tool can tell the planner that an object is only in memory, and so that a tool that wrote
// a database row first can take that row back when its record could not be written.
// RemoveMissionRecord takes a record back out again (a row whose commit failed after its
// record was written, or an object the planner deleted).
//
// Every record is found by its key, the IDRec field, never by its position: packing a layer
// after a delete renumbers every later record. A record written without an IDRec of its own
// (an object with no database row: a drawn line, a point, a label, or a record whose row is
// not inserted yet) gets a negative key, one below the smallest key of the layer, so these
// keys never meet the ids of the incident database, which are 0 or more.
#pragma once

#include "mission/store/missionlayers.h"

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace fenmap {

enum class RecordWriteStatus {
    Written,          // the record is in the layer
    NotOpened,        // no such layer, the folder cannot be read, or the dataset is invalid
    NotUpdatable,     // the layer's files cannot be written (read-only file or folder)
    Busy,             // the layer's records are already being edited
    ConversionFailed, // the shape could not be converted into the storage system
    WriteFailed,      // the record could not be added (disk full, a field refused its value)
};

struct RecordWriteResult {
    RecordWriteStatus status = RecordWriteStatus::NotOpened;
    // The new record's key (its IDRec); meaningful only when written.
    qint32 idRec = 0;
    bool written() const { return status == RecordWriteStatus::Written; }
    // Where the object's record now is: the layer and key, or an empty key when not written.
    RecordKey key(const QString& layerName) const {
        return written() ? RecordKey{layerName, idRec} : RecordKey{};
    }
};

// Appends a record to `folder`/`layerName`: Shape = `mapShape` converted from `mapCoordSys`
// into `storageCoordSys` (passed through unchanged when either is null or both are the same
// system), the other fields from `record`; without record.idRec the record gets a new
// negative key (see above). Never throws.
RecordWriteResult WriteMissionRecord(const QString& folder, const QString& layerName,
                                     const Shape& mapShape, const CoordSysPtr& mapCoordSys,
                                     const CoordSysPtr& storageCoordSys,
                                     const MissionRecord& record);

// A new object stored as a database row and a layer record that carries the row's id.
struct RowRecordResult {
    // The row's id: both are stored. Nullopt: nothing is (see layerStatus and rowProblem).
    std::optional<int> id;
    // Not Written: the record could not be written, and the row was not stored either.
    RecordWriteStatus layerStatus = RecordWriteStatus::Written;
    // The database's message when the row could not be stored.
    QString rowProblem;
    // Stored, with a reservation to tell the planner (the id could not be put into the
    // record), or a record that could not be taken back after its row failed.
    QString warning;
    // Where the record is.
    RecordKey key;
};

// Stores a new object's row (`insertRow` inserts it into `db` and returns the id it took) and
// its record in `folder`/`layerName` (the shape converted as in WriteMissionRecord, IDRec =
// that id). With the layers in the incident database's PostGIS tables both are written in one
// transaction of its connection: both or neither, whatever fails. With shapefiles the record
// is written first under a key of its own, the row then inserted and its id written into the
// record; a row that fails takes the record back out. insertRow throws IncidentDbError on
// failure; nothing else is thrown.
RowRecordResult WriteMissionRecordWithRow(IncidentDatabase* db, const QString& folder,
                                          const QString& layerName, const Shape& mapShape,
                                          const CoordSysPtr& mapCoordSys,
                                          const CoordSysPtr& storageCoordSys,
                                          const MissionRecord& record,
                                          const std::function<int()>& insertRow);

// A sentence naming the layer and why the record was not written, for a message box;
// empty for a written record.
QString recordWriteProblem(const QString& layerName, RecordWriteStatus status);

// Writes one attribute of the record whose IDRec is `idRec` (a tool that stored the record
// before the database allocated its id puts the id in afterwards). False when the layer
// cannot be written, no record or more than one carries the key, the field is absent or the
// value does not fit. Never throws.
bool SetMissionRecordField(const QString& folder, const QString& layerName, qint32 idRec,
                           const QString& field, const QVariant& value);

// Deletes the record whose IDRec is `idRec` from the shapefile `folder`/`layerName` and packs
// the file. False when the layer cannot be opened for writing, or no record or more than one
// carries the key (nothing is deleted then). Never throws.
bool RemoveMissionRecord(const QString& folder, const QString& layerName, qint32 idRec);

// One record as stored: its shape in the storage system and its fields (empty fields stay
// empty: nullopt, or an empty text).
struct StoredRecord {
    ShapePtr shape;
    MissionRecord fields;
};

// The record whose IDRec is `idRec` in `folder`/`layerName`, read through whichever back end
// keeps the folder's layers; nullopt when the layer cannot be read or no record or more than
// one carries the key. Never throws.
std::optional<StoredRecord> readStoredRecord(const QString& folder, const QString& layerName,
                                             qint32 idRec);

// Every record of `folder`/`layerName` in the order stored, through whichever back end keeps
// the folder's layers; empty when the layer cannot be read. Never throws.
std::vector<StoredRecord> readStoredRecords(const QString& folder, const QString& layerName);

// Gives every record of the layer without an IDRec (written by an older program or by hand)
// a new negative key, so that each of its objects can be found again. Answers how many
// records still lack a key: 0 when all have one, more when the layer cannot be written.
// Never throws.
int assignMissingRecordKeys(const QString& folder, const QString& layerName);

} // namespace fenmap

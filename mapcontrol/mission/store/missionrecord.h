// WriteMissionRecord: the one way a map tool stores a new mission object as a record of a
// shapefile layer in the GIS data folder. It opens the layer by name, converts the object's
// shape from the map's coordinate system into the storage system (geographic, code 4008) and
// appends one record with the given fields (missionlayers.h gives the layout).
//
// Unlike the silent write of the original control, the outcome is reported, so that the
// tool can tell the planner that an object is only in memory, and so that a tool that wrote
// a database row first can take that row back when its record could not be written.
// RemoveMissionRecord takes a record back out again (the other half of that pairing: a row
// whose commit failed after its record was written).
#pragma once

#include "mission/store/missionlayers.h"

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QString>
#include <QVariant>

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
    // 0-based number of the new record in the layer; -1 unless written.
    qint64 featureId = -1;
    bool written() const { return status == RecordWriteStatus::Written; }
};

// Appends a record to `folder`/`layerName`: Shape = `mapShape` converted from `mapCoordSys`
// into `storageCoordSys` (passed through unchanged when either is null or both are the same
// system), the other fields from `record`. Never throws.
RecordWriteResult WriteMissionRecord(const QString& folder, const QString& layerName,
                                     const Shape& mapShape, const CoordSysPtr& mapCoordSys,
                                     const CoordSysPtr& storageCoordSys,
                                     const MissionRecord& record);

// A sentence naming the layer and why the record was not written, for a message box;
// empty for a written record.
QString recordWriteProblem(const QString& layerName, RecordWriteStatus status);

// Writes one attribute of the record `featureId` (a tool that stored the record before the
// database allocated its id puts the id in afterwards). False when the layer cannot be
// written, has no such record or field, or the value does not fit. Never throws.
bool SetMissionRecordField(const QString& folder, const QString& layerName, qint64 featureId,
                           const QString& field, const QVariant& value);

// Deletes the record `featureId` of the shapefile `folder`/`layerName` and packs the file,
// so that the record numbers stay contiguous. False when the layer cannot be opened for
// writing or has no such record. Never throws.
bool RemoveMissionRecord(const QString& folder, const QString& layerName, qint64 featureId);

} // namespace fenmap

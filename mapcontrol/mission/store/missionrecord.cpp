// WriteMissionRecord and RemoveMissionRecord (see missionrecord.h).
#include "mission/store/missionrecord.h"
#include "mission/store/postgislayers.h"

#include "mapcomponent/dataconnection.h"

#include <gdal.h>
#include <ogr_api.h>

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace fenmap {

namespace {

// The key of the current record, or nullopt when its IDRec is empty (or the layer has none).
std::optional<qint64> keyOf(Recordset& rs) {
    const Field* f = rs.field(QStringLiteral("IDRec"));
    const QVariant v = f ? f->value() : QVariant();
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 key = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

// One below the smallest key of the layer, and below 0. Leaves the cursor at the end.
qint32 newLocalKey(Recordset& rs) {
    // Starts at 0, so the result is always -1 or lower, even for an empty layer or one whose keys
    // are all 0 or more. For example, keys {5, -3} give smallest -3 and a new key of -4; with no
    // keys the result is -1. Records without a key are skipped.
    qint64 smallest = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        if (const std::optional<qint64> key = keyOf(rs))
            smallest = std::min(smallest, *key);
    // The clamp keeps the narrowing cast in range when the smallest key is already at the bottom
    // of qint32.
    return static_cast<qint32>(std::max<qint64>(smallest - 1, INT32_MIN));
}

// Puts the cursor on the one record whose key is `idRec`; false when none or several carry it.
bool moveToKey(Recordset& rs, qint32 idRec) {
    // There are two passes. The first counts the matches and remembers the 0-based index of the
    // last one. The second walks forward again from the start to that index. For example, keys
    // {-1, 7, -2} with idRec 7 give position 1, so there is one moveNext after moveFirst.
    int position = -1;
    int matches = 0;
    int index = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++index)
        if (keyOf(rs) == std::optional<qint64>(idRec)) {
            position = index;
            ++matches;
        }
    // A key carried by several records is refused, so that a later edit cannot land on the wrong
    // one of them.
    if (matches != 1)
        return false;
    rs.moveFirst();
    for (int i = 0; i < position; ++i)
        rs.moveNext();
    return !rs.eof();
}

// An absent field and a null value both give nullopt, so callers can tell an empty field from 0 or
// an empty string.
std::optional<QVariant> valueOf(Recordset& rs, const char* name) {
    const Field* f = rs.field(QString::fromLatin1(name));
    if (!f || f->value().isNull())
        return std::nullopt;
    return f->value();
}

// Reads the record under the cursor without moving it. Name and Desc fall back to empty strings
// and Color to 0. The other numbers and Shading stay empty when their field is absent or null.
StoredRecord readCurrent(Recordset& rs) {
    StoredRecord r;
    if (Field* shape = rs.field(QStringLiteral("Shape")))
        r.shape = shape->shape();
    const auto number = [&](const char* name) -> std::optional<qint32> {
        const std::optional<QVariant> v = valueOf(rs, name);
        return v ? std::optional<qint32>(v->toInt()) : std::nullopt;
    };
    r.fields.name = valueOf(rs, "Name").value_or(QVariant()).toString();
    r.fields.color = number("Color").value_or(0);
    r.fields.idRec = number("IDRec");
    r.fields.desc = valueOf(rs, "Desc").value_or(QVariant()).toString();
    r.fields.day = number("Day");
    r.fields.shadeType = number("ShadeType");
    r.fields.shadeColor = number("ShadeColor");
    if (const std::optional<QVariant> v = valueOf(rs, "Shading"))
        r.fields.shading = v->toBool();
    return r;
}

// The shape in the storage system; null when it cannot be converted.
ShapePtr storedShape(const Shape& mapShape, const CoordSysPtr& mapCoordSys,
                     const CoordSysPtr& storageCoordSys) {
    // Converts only when both systems are known and differ. Otherwise the map shape is returned
    // through clone() unconverted. A null from convert reaches the callers as ConversionFailed.
    if (mapCoordSys && storageCoordSys && !mapCoordSys->isSame(*storageCoordSys))
        return storageCoordSys->convert(mapShape, *mapCoordSys);
    return mapShape.clone();
}

RecordWriteResult writeIntoTables(const PostgisLayers& tables, const QString& layerName,
                                  const Shape& mapShape, const CoordSysPtr& mapCoordSys,
                                  const CoordSysPtr& storageCoordSys, const MissionRecord& record) {
    // The early returns below hand this result back as constructed: for a name the tables do not
    // accept, no database, or a missing table.
    RecordWriteResult result;
    if (!PostgisLayers::isLayerName(layerName) || !tables.database())
        return result;
    // An error while checking for the table is treated like a missing table.
    try {
        if (!tables.layerExists(layerName))
            return result;
    } catch (const std::exception&) {
        return result;
    }
    const ShapePtr stored = storedShape(mapShape, mapCoordSys, storageCoordSys);
    if (!stored) {
        result.status = RecordWriteStatus::ConversionFailed;
        return result;
    }
    try {
        // In the table back end the key comes from the insert itself, not from newLocalKey.
        result.idRec = tables.insert(layerName, *stored, record);
        result.status = RecordWriteStatus::Written;
    } catch (const std::exception&) {
        result.status = RecordWriteStatus::WriteFailed;
    }
    return result;
}

} // namespace

RecordWriteResult WriteMissionRecord(const QString& folder, const QString& layerName,
                                     const Shape& mapShape, const CoordSysPtr& mapCoordSys,
                                     const CoordSysPtr& storageCoordSys,
                                     const MissionRecord& record) {
    // A non-null result means chooseLayerStore last bound this folder to PostGIS tables. Otherwise
    // the folder's shapefile is written.
    if (const PostgisLayersPtr tables = postgisLayersOf(folder))
        return writeIntoTables(*tables, layerName, mapShape, mapCoordSys, storageCoordSys, record);
    RecordWriteResult result;
    MapLayerPtr layer = OpenLayer(folder, layerName);
    if (!layer)
        return result;
    RecordsetPtr rs = layer->records();
    if (!rs) {
        return result;
    }
    // The checks run in this order, so a read-only layer reports NotUpdatable and a layer in an
    // edit reports Busy, both before any conversion is tried.
    if (!rs->updatable()) {
        result.status = RecordWriteStatus::NotUpdatable;
        return result;
    }
    if (rs->editMode() != EditMode::None) {
        result.status = RecordWriteStatus::Busy;
        return result;
    }
    const ShapePtr stored = storedShape(mapShape, mapCoordSys, storageCoordSys);
    if (!stored) {
        result.status = RecordWriteStatus::ConversionFailed;
        return result;
    }
    // Only a record without a key gets a new negative local key. newLocalKey scans the whole set
    // and leaves its cursor at the end.
    MissionRecord keyed = record;
    if (!keyed.idRec)
        keyed.idRec = newLocalKey(*rs);
    // The scan's recordset is released before appendMissionRecord takes its own from the layer.
    rs.reset();
    if (!appendMissionRecord(*layer, *stored, keyed)) {
        result.status = RecordWriteStatus::WriteFailed;
        return result;
    }
    result.status = RecordWriteStatus::Written;
    // The returned key is the one written: the caller's, or the new local one.
    result.idRec = *keyed.idRec;
    return result;
}

RowRecordResult WriteMissionRecordWithRow(IncidentDatabase* db, const QString& folder,
                                          const QString& layerName, const Shape& mapShape,
                                          const CoordSysPtr& mapCoordSys,
                                          const CoordSysPtr& storageCoordSys,
                                          const MissionRecord& record,
                                          const std::function<int()>& insertRow) {
    RowRecordResult result;
    // Table back end: the row insert and the table insert run inside one writeTogether call on the
    // tables' own database. `db` must be that same database, otherwise NotOpened.
    if (const PostgisLayersPtr tables = postgisLayersOf(folder)) {
        const std::shared_ptr<IncidentDatabase> own = tables->database();
        const ShapePtr stored = storedShape(mapShape, mapCoordSys, storageCoordSys);
        // The name and database checks come before the conversion result, so NotOpened takes
        // precedence over ConversionFailed.
        if (!own || own.get() != db || !PostgisLayers::isLayerName(layerName)) {
            result.layerStatus = RecordWriteStatus::NotOpened;
            return result;
        }
        if (!stored) {
            result.layerStatus = RecordWriteStatus::ConversionFailed;
            return result;
        }
        bool rowWritten = false;
        int id = 0;
        try {
            own->writeTogether([&] {
                // rowWritten tells the handlers which step threw. False means insertRow failed,
                // which is reported as rowProblem. True means the table insert failed, which is
                // reported as WriteFailed.
                rowWritten = false;
                id = insertRow();
                rowWritten = true;
                MissionRecord keyed = record;
                // The table record carries the database row id as its key, so the record and the
                // row share one id.
                keyed.idRec = id;
                tables->insert(layerName, *stored, keyed);
            });
        } catch (const IncidentDbError& e) {
            if (rowWritten)
                result.layerStatus = RecordWriteStatus::WriteFailed;
            else
                result.rowProblem = e.message();
            return result;
        } catch (const std::exception&) {
            result.layerStatus = RecordWriteStatus::WriteFailed;
            return result;
        }
        result.id = id;
        result.key = RecordKey{layerName, id};
        return result;
    }

    // Shapefile back end: the record is written first under a local key, then the row is inserted.
    // If the row fails, the record is removed again. If it succeeds, IDRec is rewritten to the row
    // id. For example, a record written as -4 whose insertRow returns 12 ends with IDRec 12 and
    // key.idRec 12. If that rewrite fails, the key stays -4 and a warning is set.
    const RecordWriteResult written =
        WriteMissionRecord(folder, layerName, mapShape, mapCoordSys, storageCoordSys, record);
    // A failed layer write returns its status and never calls insertRow.
    if (!written.written()) {
        result.layerStatus = written.status;
        return result;
    }
    int id = 0;
    try {
        id = insertRow();
    } catch (const IncidentDbError& e) {
        result.rowProblem = e.message();
        if (!RemoveMissionRecord(folder, layerName, written.idRec))
            result.warning = QStringLiteral("The record written into the layer %1 could not be "
                                            "taken back; it will show without its database row.")
                                 .arg(layerName);
        return result;
    }
    result.id = id;
    result.key = written.key(layerName);
    if (SetMissionRecordField(folder, layerName, written.idRec, QStringLiteral("IDRec"), id))
        result.key.idRec = id;
    else
        result.warning = QStringLiteral("The database id %1 could not be written into the record "
                                        "of the layer %2.")
                             .arg(id)
                             .arg(layerName);
    return result;
}

// Gives an empty string for Written and for any value outside the cases below.
QString recordWriteProblem(const QString& layerName, RecordWriteStatus status) {
    switch (status) {
    case RecordWriteStatus::Written:
        return {};
    case RecordWriteStatus::NotOpened:
        return QStringLiteral("The layer %1 could not be opened.").arg(layerName);
    case RecordWriteStatus::NotUpdatable:
        return QStringLiteral("The layer %1 cannot be written.").arg(layerName);
    case RecordWriteStatus::Busy:
        return QStringLiteral("The layer %1 is being edited by another operation.").arg(layerName);
    case RecordWriteStatus::ConversionFailed:
        return QStringLiteral("The shape could not be converted into the storage coordinate "
                              "system of the layer %1.")
            .arg(layerName);
    case RecordWriteStatus::WriteFailed:
        return QStringLiteral("The record could not be written into the layer %1.").arg(layerName);
    }
    return {};
}

bool SetMissionRecordField(const QString& folder, const QString& layerName, qint32 idRec,
                           const QString& field, const QVariant& value) {
    // Any exception from the table back end becomes false.
    if (const PostgisLayersPtr tables = postgisLayersOf(folder)) {
        try {
            return tables->setField(layerName, idRec, field, value);
        } catch (const std::exception&) {
            return false;
        }
    }
    MapLayerPtr layer = OpenLayer(folder, layerName);
    RecordsetPtr rs = layer ? layer->records() : nullptr;
    if (!rs || !rs->updatable() || rs->editMode() != EditMode::None)
        return false;
    // Exactly one record must carry the key (moveToKey). A missing or duplicated key changes
    // nothing.
    if (!moveToKey(*rs, idRec) || !rs->edit())
        return false;
    Field* f = rs->field(field);
    // A failed set cancels the update and ends the edit. Otherwise the layer would stay in edit
    // mode, and later writes would see editMode() != None and fail as Busy.
    if (!f || !f->setValue(value)) {
        rs->cancelUpdate();
        rs->stopEditing();
        return false;
    }
    const bool written = rs->update();
    return rs->stopEditing() && written;
}

bool RemoveMissionRecord(const QString& folder, const QString& layerName, qint32 idRec) {
    if (const PostgisLayersPtr tables = postgisLayersOf(folder)) {
        try {
            return tables->remove(layerName, idRec);
        } catch (const std::exception&) {
            return false;
        }
    }
    // Deletes through GDAL/OGR, on the dataset's source opened for update.
    DataConnection connection(folder);
    if (!connection.connect())
        return false;
    GeoDatasetPtr dataset = connection.findGeoDataset(layerName);
    if (!dataset || !dataset->updatable())
        return false;
    GDALDatasetH ds = GDALOpenEx(dataset->source().toUtf8().constData(),
                                 GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    if (!ds)
        return false;
    bool removed = false;
    // The layer is looked up by name, falling back to the dataset's only layer when the name does
    // not match.
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, dataset->layerName().toUtf8().constData());
    if (!layer && GDALDatasetGetLayerCount(ds) == 1)
        layer = GDALDatasetGetLayer(ds, 0);
    // Field names are matched ignoring case, as everywhere in the layers.
    const int keyField = layer ? OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "IDRec") : -1;
    if (keyField >= 0) {
        // Matches are counted as in moveToKey: a key carried by several records deletes nothing.
        GIntBig fid = OGRNullFID;
        int matches = 0;
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            if (OGR_F_IsFieldSetAndNotNull(feature, keyField) &&
                OGR_F_GetFieldAsInteger64(feature, keyField) == idRec) {
                fid = OGR_F_GetFID(feature);
                ++matches;
            }
            // Every feature returned by OGR_L_GetNextFeature belongs to the caller and is
            // destroyed after it is checked.
            OGR_F_Destroy(feature);
        }
        if (matches == 1 && OGR_L_DeleteFeature(layer, fid) == OGRERR_NONE) {
            removed = true;
            // Shapefiles only mark a deleted record; packing drops it, so the count of
            // records is right again (and every later record moves up by one).
            const QByteArray pack = "REPACK " + QByteArray(OGR_L_GetName(layer));
            // The result set of the REPACK, if any, is released. A failed repack does not change
            // `removed`.
            if (OGRLayerH r = GDALDatasetExecuteSQL(ds, pack.constData(), nullptr, nullptr))
                GDALDatasetReleaseResultSet(ds, r);
        }
    }
    // The dataset is closed on every path after a successful open.
    GDALClose(ds);
    return removed;
}

std::optional<StoredRecord> readStoredRecord(const QString& folder, const QString& layerName,
                                             qint32 idRec) {
    // Any exception from either back end becomes nullopt. A key that is missing or duplicated in a
    // shapefile also gives nullopt.
    try {
        if (const PostgisLayersPtr tables = postgisLayersOf(folder))
            return tables->record(layerName, idRec);
        MapLayerPtr layer = OpenLayer(folder, layerName);
        RecordsetPtr rs = layer ? layer->records() : nullptr;
        if (!rs || !moveToKey(*rs, idRec))
            return std::nullopt;
        return readCurrent(*rs);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<StoredRecord> readStoredRecords(const QString& folder, const QString& layerName) {
    std::vector<StoredRecord> result;
    try {
        if (const PostgisLayersPtr tables = postgisLayersOf(folder))
            return tables->records(layerName);
        MapLayerPtr layer = OpenLayer(folder, layerName);
        RecordsetPtr rs = layer ? layer->records() : nullptr;
        for (; rs && !rs->eof(); rs->moveNext())
            result.push_back(readCurrent(*rs));
    } catch (const std::exception&) {
        // On an error the records read so far are dropped, so the caller gets all of the
        // shapefile's records or none.
        result.clear();
    }
    return result;
}

// Returns how many records still lack a key. It returns 0 for tables and for a layer that cannot
// be opened, and the first count unchanged when the set cannot be written or is already in an
// edit.
int assignMissingRecordKeys(const QString& folder, const QString& layerName) {
    if (postgisLayersOf(folder))
        return 0; // every record of a table has its key
    MapLayerPtr layer = OpenLayer(folder, layerName);
    RecordsetPtr rs = layer ? layer->records() : nullptr;
    if (!rs)
        return 0;
    int missing = 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        missing += keyOf(*rs) ? 0 : 1;
    if (missing == 0 || !rs->updatable() || rs->editMode() != EditMode::None)
        return missing;
    // Keys are handed out downward from below the smallest existing one. For example, keys {3, -2,
    // empty, empty} give -3 and -4, and the count falls to 0.
    qint32 next = newLocalKey(*rs);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (keyOf(*rs))
            continue;
        Field* f = rs->field(QStringLiteral("IDRec"));
        // The loop stops at the first record that cannot be edited or written. The count left over
        // reports the records still without a key.
        if (!f || !rs->edit())
            break;
        if (!f->setValue(next) || !rs->update()) {
            rs->cancelUpdate();
            rs->stopEditing();
            break;
        }
        // Each record is edited and closed on its own, so a failure leaves the earlier keys
        // written.
        rs->stopEditing();
        --next;
        --missing;
    }
    return missing;
}

} // namespace fenmap

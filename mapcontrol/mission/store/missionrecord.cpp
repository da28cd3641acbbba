// WriteMissionRecord and RemoveMissionRecord (see missionrecord.h).
#include "mission/store/missionrecord.h"

#include "mapcomponent/dataconnection.h"

#include <gdal.h>
#include <ogr_api.h>

#include <QDir>

namespace fenmap {

RecordWriteResult WriteMissionRecord(const QString& folder, const QString& layerName,
                                     const Shape& mapShape, const CoordSysPtr& mapCoordSys,
                                     const CoordSysPtr& storageCoordSys,
                                     const MissionRecord& record) {
    RecordWriteResult result;
    MapLayerPtr layer = OpenLayer(folder, layerName);
    if (!layer)
        return result;
    RecordsetPtr rs = layer->records();
    if (!rs) {
        return result;
    }
    if (!rs->updatable()) {
        result.status = RecordWriteStatus::NotUpdatable;
        return result;
    }
    if (rs->editMode() != EditMode::None) {
        result.status = RecordWriteStatus::Busy;
        return result;
    }
    ShapePtr stored;
    if (mapCoordSys && storageCoordSys && !mapCoordSys->isSame(*storageCoordSys))
        stored = storageCoordSys->convert(mapShape, *mapCoordSys);
    else
        stored = mapShape.clone();
    if (!stored) {
        result.status = RecordWriteStatus::ConversionFailed;
        return result;
    }
    const qint64 before = rs->recordCount();
    if (!appendMissionRecord(*layer, *stored, record)) {
        result.status = RecordWriteStatus::WriteFailed;
        return result;
    }
    result.status = RecordWriteStatus::Written;
    result.featureId = before;
    return result;
}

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

bool SetMissionRecordField(const QString& folder, const QString& layerName, qint64 featureId,
                           const QString& field, const QVariant& value) {
    MapLayerPtr layer = OpenLayer(folder, layerName);
    RecordsetPtr rs = layer ? layer->records() : nullptr;
    if (!rs || featureId < 0 || !rs->updatable() || rs->editMode() != EditMode::None)
        return false;
    for (qint64 i = 0; i < featureId && !rs->eof(); ++i)
        rs->moveNext();
    if (rs->eof() || !rs->edit())
        return false;
    Field* f = rs->field(field);
    if (!f || !f->setValue(value)) {
        rs->cancelUpdate();
        rs->stopEditing();
        return false;
    }
    const bool written = rs->update();
    return rs->stopEditing() && written;
}

bool RemoveMissionRecord(const QString& folder, const QString& layerName, qint64 featureId) {
    if (featureId < 0)
        return false;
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
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, dataset->layerName().toUtf8().constData());
    if (!layer && GDALDatasetGetLayerCount(ds) == 1)
        layer = GDALDatasetGetLayer(ds, 0);
    if (layer && OGR_L_DeleteFeature(layer, featureId) == OGRERR_NONE) {
        removed = true;
        // Shapefiles only mark a deleted record; packing drops it, so the next record
        // written takes its number and the count of records is right again.
        const QByteArray pack = "REPACK " + QByteArray(OGR_L_GetName(layer));
        if (OGRLayerH r = GDALDatasetExecuteSQL(ds, pack.constData(), nullptr, nullptr))
            GDALDatasetReleaseResultSet(ds, r);
    }
    GDALClose(ds);
    return removed;
}

} // namespace fenmap

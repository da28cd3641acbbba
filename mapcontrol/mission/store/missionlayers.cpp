// Opening and creating the mission layers, appending records, and loading a mission's
// objects of one day into the shared collections.
#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"

#include "mapcomponent/dataconnection.h"

#include <QDir>

#include <exception>

namespace fenmap {

namespace {

QString prjPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name.trimmed() + QStringLiteral(".prj"));
}

// Field pointers of one record set, looked up once by name (ignoring case).
struct MissionFields {
    explicit MissionFields(Recordset& rs)
        : shape(rs.field(QStringLiteral("Shape"))), name(rs.field(QStringLiteral("Name"))),
          color(rs.field(QStringLiteral("Color"))), idRec(rs.field(QStringLiteral("IDRec"))),
          desc(rs.field(QStringLiteral("Desc"))), day(rs.field(QStringLiteral("Day"))),
          shadeType(rs.field(QStringLiteral("ShadeType"))),
          shadeColor(rs.field(QStringLiteral("ShadeColor"))),
          shading(rs.field(QStringLiteral("Shading"))) {}
    Field* shape;
    Field* name;
    Field* color;
    Field* idRec;
    Field* desc;
    Field* day;
    Field* shadeType;
    Field* shadeColor;
    Field* shading;
};

QString text(Field* f) {
    return f ? f->value().toString() : QString();
}
qint64 number(Field* f) {
    return f ? f->value().toLongLong() : 0;
}
bool boolean(Field* f) {
    return f ? f->value().toBool() : false;
}

// An empty Day reads as 0 (null values read as 0), so records written without a day come
// back on day 0.
qint64 dayOf(const MissionFields& f) {
    return number(f.day);
}

// Converts shapes from the storage system into the working system; the same system passes
// the shape through.
class Converter {
public:
    Converter(CoordSysPtr storage, CoordSysPtr working)
        : mStorage(std::move(storage)), mWorking(std::move(working)),
          mIdentity(!mStorage || !mWorking || mWorking->isSame(*mStorage)) {}

    template <class T> std::shared_ptr<T> convert(const ShapePtr& shape) const {
        auto typed = std::dynamic_pointer_cast<T>(shape);
        if (!typed)
            return nullptr; // a record without a shape loads without one
        if (mIdentity)
            return typed;
        auto converted = std::dynamic_pointer_cast<T>(mWorking->convert(*typed, *mStorage));
        if (!converted)
            throw MissionLoadError("A stored shape could not be converted into the map's "
                                   "coordinate system " +
                                   mWorking->name().toStdString() + ".");
        return converted;
    }

private:
    CoordSysPtr mStorage;
    CoordSysPtr mWorking;
    bool mIdentity;
};

MapLayerPtr openOrCreate(const QString& folder, const QString& name, int kind,
                         const CoordSysPtr& storage, QStringList* problems) {
    if (MapLayerPtr layer = OpenLayer(folder, name))
        return layer;
    MapLayerPtr created = CreateMissionLayer(folder, name, kind, storage);
    if (!created && problems)
        problems->append(name);
    return created;
}

// The record's key; nullopt when its IDRec is empty.
std::optional<qint64> keyOf(Field* idRec) {
    const QVariant v = idRec ? idRec->value() : QVariant();
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// Where an object loaded from `layer` keeps its record: that layer and the record's key.
// A record still without a key (a layer that could not be written) gives an empty one.
RecordKey recordKey(const QString& layer, const MissionFields& f) {
    const std::optional<qint64> key = keyOf(f.idRec);
    return key ? RecordKey{layer, static_cast<qint32>(*key)} : RecordKey{};
}

// POA, POD, PDEN and POS of a reloaded mission area, as the area tool computed them: POA the
// row's first consensus POA, POD the responsive POD of i204, PDEN = POA / the row's size,
// POS = POA x POD. The row is the one whose id the record carries (database ids are 0 or
// more); a record without one (an older layer) is matched by mission and area name, when
// exactly one row has that name. No database or no row: the values stay 0.
void fillProbabilities(IncidentDatabase* db, qint16 missionId, std::optional<qint64> idRec,
                       clsArea& area) {
    if (!db)
        return;
    std::optional<MissionAreaRow> row;
    if (idRec && *idRec >= 0) {
        if (*idRec <= 32767)
            row = db->missionArea(missionId, static_cast<std::int16_t>(*idRec));
    } else {
        QString name = area.Areaname();
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        const QList<MissionAreaRow> named = db->missionAreasNamed(missionId, name);
        if (named.size() == 1)
            row = named.first();
    }
    if (!row)
        return;
    area.setAreaID(row->id);
    area.POA = row->poa;
    area.POD = db->probabilityOfDetection(missionId, row->id);
    area.PDEN = row->sizeKm2 > 0 ? static_cast<float>(area.POA / row->sizeKm2) : 0.0f;
    area.POS = area.POA * area.POD;
}

template <class Fn> void forEachRecord(const MapLayerPtr& layer, Fn&& fn) {
    if (!layer)
        return;
    RecordsetPtr rs = layer->records();
    if (!rs)
        return;
    MissionFields fields(*rs);
    for (; !rs->eof(); rs->moveNext())
        fn(fields);
}

} // namespace

QString missionLayerName(qint16 missionId, const QString& suffix) {
    return QStringLiteral("Mission") + QString::number(missionId) + suffix;
}

TableDesc missionTableDesc(int kind) {
    TableDesc table;
    table.add({QStringLiteral("Name"), FieldType::String, 60, 0});
    table.add({QStringLiteral("Color"), FieldType::Long, 0, 0});
    table.add({QStringLiteral("IDRec"), FieldType::Long, 0, 0});
    table.add({QStringLiteral("Desc"), FieldType::String, 20, 0});
    table.add({QStringLiteral("Day"), FieldType::Long, 0, 0});
    if (kind == kMissionPolygons) {
        table.add({QStringLiteral("ShadeType"), FieldType::Long, 0, 0});
        table.add({QStringLiteral("ShadeColor"), FieldType::Long, 0, 0});
        table.add({QStringLiteral("Shading"), FieldType::Boolean, 0, 0});
    }
    return table;
}

bool LayerExists(const QString& folder, const QString& name) {
    return OpenLayer(folder, name) != nullptr;
}

MapLayerPtr OpenLayer(const QString& folder, const QString& name) {
    try {
        DataConnection connection(folder);
        if (!connection.connect())
            return nullptr;
        GeoDatasetPtr dataset = connection.findGeoDataset(name);
        if (!dataset)
            return nullptr;
        auto layer = std::make_shared<MapLayer>(dataset);
        return layer->valid() ? layer : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

MapLayerPtr CreateMissionLayer(const QString& folder, const QString& name, int kind,
                               const CoordSysPtr& storageCoordSys) {
    MapLayerPtr result;
    try {
        DataConnection connection(folder);
        if (connection.connect()) {
            const ShapeType type = kind == kMissionPolygons ? ShapeType::Polygon
                                   : kind == kMissionLines  ? ShapeType::Line
                                                            : ShapeType::Point;
            GeoDatasetPtr dataset = connection.addGeoDataset(
                name.trimmed(), type, missionTableDesc(kind), storageCoordSys.get());
            if (dataset) {
                // The ".prj" goes with a layer made here; an existing layer's files, damaged
                // or not, are left as they are. A failure to write it is not reported.
                if (storageCoordSys)
                    storageCoordSys->exportToPrj(prjPath(folder, name));
                result = std::make_shared<MapLayer>(dataset);
                result->setCoordinateSystem(storageCoordSys);
                if (!result->valid())
                    result.reset();
            }
        }
    } catch (const std::exception&) {
        result.reset();
    }
    return result;
}

bool appendMissionRecord(const MapLayer& layer, const Shape& storageShape,
                         const MissionRecord& record) {
    RecordsetPtr rs = layer.records();
    if (!rs || !rs->updatable() || rs->editMode() != EditMode::None)
        return false;
    if (!rs->addNew())
        return false;
    bool ok = rs->field(QStringLiteral("Shape"))->setShape(storageShape);
    auto set = [&](const char* name, const QVariant& value) {
        Field* f = rs->field(QString::fromLatin1(name));
        ok = ok && f && f->setValue(value);
    };
    if (!record.name.isEmpty())
        set("Name", record.name);
    set("Color", record.color);
    if (record.idRec)
        set("IDRec", *record.idRec);
    if (!record.desc.isEmpty())
        set("Desc", record.desc);
    if (record.day)
        set("Day", *record.day);
    if (record.shadeType)
        set("ShadeType", *record.shadeType);
    if (record.shadeColor)
        set("ShadeColor", *record.shadeColor);
    if (record.shading)
        set("Shading", *record.shading);
    if (!ok) {
        rs->cancelUpdate();
        rs->stopEditing();
        return false;
    }
    const bool written = rs->update();
    return rs->stopEditing() && written;
}

bool LoadMissionObjects(ModuleState& state, const QString& gisDataFolder, qint16 missionId,
                        qint16 dayId, const CoordSysPtr& mapCoordSys, QStringList* problems) {
    const CoordSysPtr storage =
        state.StorageCoordSys ? state.StorageCoordSys : CoordSys::geographic(kStorageCode);

    // 1. The day's collections start empty.
    state.replaceDayCollections();

    // 2. The working system is the map's (projected or geographic); without one, nothing is
    // converted.
    const Converter convert(storage, mapCoordSys ? mapCoordSys : storage);

    // 3. Default areas, for every mission and day.
    state.colDefaultAreas = makeCollection<AreaPtr>();
    state.MissionObjectsCoordSys = mapCoordSys ? mapCoordSys : storage;
    // Every record gets a key before it is read, so that its object can be found again.
    const QString defaultAreas = QStringLiteral("DefaultAreas");
    const QString defaultRoutes = QStringLiteral("DefaultTrails");
    MapLayerPtr areasLayer =
        openOrCreate(gisDataFolder, defaultAreas, kMissionPolygons, storage, problems);
    if (areasLayer)
        assignMissingRecordKeys(gisDataFolder, defaultAreas);
    forEachRecord(areasLayer, [&](const MissionFields& f) {
        auto area = std::make_shared<clsArea>();
        area->Record = recordKey(defaultAreas, f);
        area->setAreaPolygon(convert.convert<Polygon>(f.shape->shape()));
        area->setAreaColor(static_cast<qint32>(number(f.color)));
        area->setAreaname(text(f.name));
        area->setAreaID(static_cast<qint16>(number(f.idRec)));
        area->Visible = false;
        state.colDefaultAreas->add(std::move(area));
    });

    // 4. Default routes.
    state.colDefaultRoutes = makeCollection<TrailPtr>();
    MapLayerPtr routesLayer =
        openOrCreate(gisDataFolder, defaultRoutes, kMissionLines, storage, problems);
    if (routesLayer)
        assignMissingRecordKeys(gisDataFolder, defaultRoutes);
    forEachRecord(routesLayer, [&](const MissionFields& f) {
        auto route = std::make_shared<clsTrail>();
        route->Record = recordKey(defaultRoutes, f);
        route->setAreaLine(convert.convert<Line>(f.shape->shape()));
        route->setAreaColor(static_cast<qint32>(number(f.color)));
        route->setTrailName(text(f.name));
        route->setTrailId(static_cast<qint32>(number(f.idRec)));
        route->Visible = false;
        state.colDefaultRoutes->add(std::move(route));
    });

    // 5. The mission's three layers exist from now on.
    const QString ply = missionLayerName(missionId, QStringLiteral("ply"));
    const QString ln = missionLayerName(missionId, QStringLiteral("ln"));
    const QString pnt = missionLayerName(missionId, QStringLiteral("pnt"));
    if (missionId >= 0) {
        const struct {
            const QString& name;
            int kind;
        } layers[] = {{ln, kMissionLines}, {ply, kMissionPolygons}, {pnt, kMissionPoints}};
        for (const auto& l : layers)
            if (!LayerExists(gisDataFolder, l.name) &&
                !CreateMissionLayer(gisDataFolder, l.name, l.kind, storage) && problems)
                problems->append(l.name);
    }

    // 6. Call assignments and their logged positions.
    state.colCallAssignments = makeCollection<CallAssPtr>();
    if (missionId > 0 && state.IncidentConnection)
        state.colCallAssignments = loadCallAssignments(*state.IncidentConnection, missionId);

    // 7. The objects of the day.
    if (dayId >= 0 && missionId >= 0) {
        for (const QString& layer : {ply, pnt, ln})
            assignMissingRecordKeys(gisDataFolder, layer);
        IncidentDatabase* db = state.IncidentConnection.get();
        forEachRecord(OpenLayer(gisDataFolder, ply), [&](const MissionFields& f) {
            if (dayOf(f) != dayId)
                return;
            auto area = std::make_shared<clsArea>();
            area->Record = recordKey(ply, f);
            area->setAreaPolygon(convert.convert<Polygon>(f.shape->shape()));
            area->setAreaColor(static_cast<qint32>(number(f.color)));
            area->Visible = true;
            area->setAreaID(static_cast<qint16>(number(f.idRec)));
            area->setAreaname(text(f.name));
            area->ShadeBool = boolean(f.shading);
            area->ShadeValue = static_cast<quint8>(number(f.shadeType));
            area->ShadeColor = static_cast<quint8>(number(f.shadeColor));
            if (text(f.desc) == QLatin1String("Area")) {
                fillProbabilities(db, missionId, keyOf(f.idRec), *area);
                state.colMissionAreas->add(std::move(area));
            } else {
                state.colDrawnPolygons->add(std::move(area));
            }
        });
        forEachRecord(OpenLayer(gisDataFolder, pnt), [&](const MissionFields& f) {
            if (dayOf(f) != dayId)
                return;
            auto point = std::make_shared<clsPntInt>();
            point->Record = recordKey(pnt, f);
            point->MapPnt = convert.convert<Point>(f.shape->shape());
            point->PntColor = static_cast<qint32>(number(f.color));
            // A point of interest keeps its name in Desc; a label keeps its whole text in
            // Name (60 characters), Desc only its first 20.
            const bool pointOfInterest = text(f.name) == QLatin1String("PI");
            const QString labelText = text(f.name);
            point->PntName = pointOfInterest || labelText.isEmpty() ? text(f.desc) : labelText;
            if (pointOfInterest)
                state.colPointsOfInterest->add(std::move(point));
            else
                state.colTextLabels->add(std::move(point));
        });
        forEachRecord(OpenLayer(gisDataFolder, ln), [&](const MissionFields& f) {
            if (dayOf(f) != dayId)
                return;
            auto route = std::make_shared<clsTrail>();
            route->Record = recordKey(ln, f);
            route->setAreaLine(convert.convert<Line>(f.shape->shape()));
            route->setAreaColor(static_cast<qint32>(number(f.color)));
            route->setTrailName(text(f.name));
            if (text(f.desc) == QLatin1String("Trail")) {
                route->Visible = true;
                state.colMissionRoutes->add(std::move(route));
            } else {
                state.colDrawnLines->add(std::move(route));
            }
        });
    }
    return true;
}

} // namespace fenmap

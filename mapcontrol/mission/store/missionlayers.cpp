// Opening and creating the mission layers, appending records, and loading a mission's
// objects of one day into the shared collections.
#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "mission/store/postgislayers.h"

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

std::optional<qint32> optionalNumber(Field* f) {
    const QVariant v = f ? f->value() : QVariant();
    return v.isNull() ? std::nullopt : std::optional<qint32>(v.toInt());
}

StoredRecord storedOf(const MissionFields& f) {
    StoredRecord r;
    r.shape = f.shape ? f.shape->shape() : nullptr;
    r.fields.name = text(f.name);
    r.fields.color = static_cast<qint32>(number(f.color));
    r.fields.idRec = optionalNumber(f.idRec);
    r.fields.desc = text(f.desc);
    r.fields.day = optionalNumber(f.day);
    r.fields.shadeType = optionalNumber(f.shadeType);
    r.fields.shadeColor = optionalNumber(f.shadeColor);
    if (f.shading && !f.shading->value().isNull())
        r.fields.shading = boolean(f.shading);
    return r;
}

std::optional<qint64> storedKey(const StoredRecord& r) {
    return r.fields.idRec ? std::optional<qint64>(*r.fields.idRec) : std::nullopt;
}

RecordKey recordKeyOf(const QString& layer, const StoredRecord& r) {
    return r.fields.idRec ? RecordKey{layer, *r.fields.idRec} : RecordKey{};
}

// Where a load reads the layers: the folder's shapefiles, or the PostGIS tables that
// chooseLayerStore binds to it.
class LayerSource {
public:
    LayerSource(const QString& folder, const std::shared_ptr<IncidentDatabase>& db,
                CoordSysPtr storage, QStringList* problems)
        : mFolder(folder), mStorage(std::move(storage)), mProblems(problems) {
        chooseLayerStore(folder, db);
        mTables = postgisLayersOf(folder);
    }

    // A layer shared by every mission: opened or created, and each record given a key.
    void prepareShared(const QString& name, int kind) const {
        if (mTables) {
            mTables->ensureLayer(name);
            return;
        }
        if (openOrCreate(mFolder, name, kind, mStorage, mProblems))
            assignMissingRecordKeys(mFolder, name);
    }
    // A layer of the mission: created when missing.
    void prepareMission(const QString& name, int kind) const {
        if (mTables) {
            mTables->ensureLayer(name);
            return;
        }
        if (!LayerExists(mFolder, name) && !CreateMissionLayer(mFolder, name, kind, mStorage) &&
            mProblems)
            mProblems->append(name);
    }
    // Every record of the layer gets a key (the tables' records always have one).
    void assignKeys(const QString& name) const {
        if (!mTables)
            assignMissingRecordKeys(mFolder, name);
    }
    // Calls fn with every record of the layer (of that day only, with a day).
    template <class Fn>
    void forEach(const QString& name, std::optional<qint32> day, Fn&& fn) const {
        if (mTables) {
            for (const StoredRecord& r : mTables->records(name, day))
                fn(r);
            return;
        }
        const MapLayerPtr layer = OpenLayer(mFolder, name);
        RecordsetPtr rs = layer ? layer->records() : nullptr;
        if (!rs)
            return;
        MissionFields fields(*rs);
        for (; !rs->eof(); rs->moveNext()) {
            const StoredRecord r = storedOf(fields);
            if (!day || r.fields.day.value_or(0) == *day)
                fn(r);
        }
    }

private:
    QString mFolder;
    CoordSysPtr mStorage;
    QStringList* mProblems;
    PostgisLayersPtr mTables;
};

} // namespace

// POA, POD, PDEN and POS of a reloaded mission area, as the area tool computed them: POA the
// row's first consensus POA, POD the responsive POD of i204, PDEN = POA / the row's size,
// POS = POA x POD. The row is the one whose id the record carries (database ids are 0 or
// more); a record without one (an older layer) is matched by mission and area name, when
// exactly one row has that name. No database or no row: the values stay 0.
void fillAreaProbabilities(IncidentDatabase* db, qint16 missionId, std::optional<qint64> idRec,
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
    const LayerSource source(gisDataFolder, state.IncidentConnection, storage, problems);
    source.prepareShared(defaultAreas, kMissionPolygons);
    source.forEach(defaultAreas, std::nullopt, [&](const StoredRecord& r) {
        auto area = std::make_shared<clsArea>();
        area->Record = recordKeyOf(defaultAreas, r);
        area->setAreaPolygon(convert.convert<Polygon>(r.shape));
        area->setAreaColor(static_cast<qint32>(r.fields.color));
        area->setAreaname(r.fields.name);
        area->setAreaID(static_cast<qint16>(r.fields.idRec.value_or(0)));
        area->Visible = false;
        state.colDefaultAreas->add(std::move(area));
    });

    // 4. Default routes.
    state.colDefaultRoutes = makeCollection<TrailPtr>();
    source.prepareShared(defaultRoutes, kMissionLines);
    source.forEach(defaultRoutes, std::nullopt, [&](const StoredRecord& r) {
        auto route = std::make_shared<clsTrail>();
        route->Record = recordKeyOf(defaultRoutes, r);
        route->setAreaLine(convert.convert<Line>(r.shape));
        route->setAreaColor(static_cast<qint32>(r.fields.color));
        route->setTrailName(r.fields.name);
        route->setTrailId(static_cast<qint32>(r.fields.idRec.value_or(0)));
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
            source.prepareMission(l.name, l.kind);
    }

    // 6. Call assignments and their logged positions.
    state.colCallAssignments = makeCollection<CallAssPtr>();
    if (missionId > 0 && state.IncidentConnection)
        state.colCallAssignments = loadCallAssignments(*state.IncidentConnection, missionId);

    // 7. The objects of the day.
    if (dayId >= 0 && missionId >= 0) {
        for (const QString& layer : {ply, pnt, ln})
            source.assignKeys(layer);
        IncidentDatabase* db = state.IncidentConnection.get();
        source.forEach(ply, dayId, [&](const StoredRecord& r) {
            if (r.fields.day.value_or(0) != dayId)
                return;
            auto area = std::make_shared<clsArea>();
            area->Record = recordKeyOf(ply, r);
            area->setAreaPolygon(convert.convert<Polygon>(r.shape));
            area->setAreaColor(static_cast<qint32>(r.fields.color));
            area->Visible = true;
            area->setAreaID(static_cast<qint16>(r.fields.idRec.value_or(0)));
            area->setAreaname(r.fields.name);
            area->ShadeBool = r.fields.shading.value_or(false);
            area->ShadeValue = static_cast<quint8>(r.fields.shadeType.value_or(0));
            area->ShadeColor = static_cast<quint8>(r.fields.shadeColor.value_or(0));
            if (r.fields.desc == QLatin1String("Area")) {
                fillAreaProbabilities(db, missionId, storedKey(r), *area);
                state.colMissionAreas->add(std::move(area));
            } else {
                state.colDrawnPolygons->add(std::move(area));
            }
        });
        source.forEach(pnt, dayId, [&](const StoredRecord& r) {
            if (r.fields.day.value_or(0) != dayId)
                return;
            auto point = std::make_shared<clsPntInt>();
            point->Record = recordKeyOf(pnt, r);
            point->MapPnt = convert.convert<Point>(r.shape);
            point->PntColor = static_cast<qint32>(r.fields.color);
            // A point of interest keeps its name in Desc; a label keeps its whole text in
            // Name (60 characters), Desc only its first 20.
            const bool pointOfInterest = r.fields.name == QLatin1String("PI");
            const QString labelText = r.fields.name;
            point->PntName = pointOfInterest || labelText.isEmpty() ? r.fields.desc : labelText;
            if (pointOfInterest)
                state.colPointsOfInterest->add(std::move(point));
            else
                state.colTextLabels->add(std::move(point));
        });
        source.forEach(ln, dayId, [&](const StoredRecord& r) {
            if (r.fields.day.value_or(0) != dayId)
                return;
            auto route = std::make_shared<clsTrail>();
            route->Record = recordKeyOf(ln, r);
            route->setAreaLine(convert.convert<Line>(r.shape));
            route->setAreaColor(static_cast<qint32>(r.fields.color));
            route->setTrailName(r.fields.name);
            if (r.fields.desc == QLatin1String("Trail")) {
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

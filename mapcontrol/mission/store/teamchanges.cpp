// One layer record's change brought onto the map: finding the object by its record key,
// building a new one by the load's rules, changing or removing it while the selection stays.
#include "mission/store/teamchanges.h"

#include "mission/store/missionlayers.h"

#include <exception>

namespace fenmap {

namespace {

enum class LayerKind { Other, DefaultAreas, DefaultRoutes, Polygons, Lines, Points };

LayerKind kindOf(const QString& layer) {
    if (layer == QLatin1String("DefaultAreas"))
        return LayerKind::DefaultAreas;
    if (layer == QLatin1String("DefaultTrails"))
        return LayerKind::DefaultRoutes;
    if (missionOfLayer(layer) < 0)
        return LayerKind::Other;
    if (layer.endsWith(QLatin1String("ply")))
        return LayerKind::Polygons;
    if (layer.endsWith(QLatin1String("ln")))
        return LayerKind::Lines;
    return LayerKind::Points;
}

class ShapeConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// From the storage system into the system the mission objects are held in.
template <class T> std::shared_ptr<T> toMap(const ModuleState& state, const ShapePtr& shape) {
    auto typed = std::dynamic_pointer_cast<T>(shape);
    if (!typed)
        return nullptr; // a record without a shape joins without one, as in the load
    const CoordSysPtr storage =
        state.StorageCoordSys ? state.StorageCoordSys : CoordSys::geographic(kStorageCode);
    const CoordSysPtr working = state.MissionObjectsCoordSys;
    if (!storage || !working || working->isSame(*storage))
        return typed;
    auto converted = std::dynamic_pointer_cast<T>(working->convert(*typed, *storage));
    if (!converted)
        throw ShapeConversionError("conversion failed");
    return converted;
}

// Where an object with a record key sits: its collection's selection code and position.
struct Found {
    SelectionType type = SelectionType::None;
    int index = 0; // 1-based; 0 when not found
};

// The first position whose object carries the record key, other than `except`; 0 when none.
template <class Ptr>
int positionOf(const CollectionPtr<Ptr>& c, const RecordKey& key, const QObject* except = nullptr) {
    if (!c)
        return 0;
    for (int i = 1; i <= c->count(); ++i) {
        const Ptr& o = c->item(i);
        if (o && o.get() != except && o->Record.stored() && o->Record.layer == key.layer &&
            o->Record.idRec == key.idRec)
            return i;
    }
    return 0;
}

// The selection after the object at `index` of the collection of code `type` (None for the
// text labels, which the selection tool never picks) left it.
void afterRemoval(ModuleState& state, SelectionType type, int index, const QObject* removed) {
    const TempSelectPtr sel = state.CurrentSelection;
    if (!sel)
        return;
    const bool same = removed && (sel->pArea.get() == removed || sel->pTrail.get() == removed ||
                                  sel->pPntInt.get() == removed);
    if (same) {
        clearSelectedFlags(*sel);
        state.CurrentSelection = std::make_shared<TempSelect>();
        return;
    }
    if (type != SelectionType::None && sel->TypeInt == static_cast<qint16>(type) &&
        sel->IndexInt > index)
        --sel->IndexInt;
}

template <class Ptr>
void removeAt(ModuleState& state, const CollectionPtr<Ptr>& c, SelectionType type, int index) {
    const Ptr removed = c->item(index);
    c->remove(index);
    afterRemoval(state, type, index, removed.get());
}

void copyArea(clsArea& to, const clsArea& from) {
    to.setAreaPolygon(from.AreaPolygon());
    to.setAreaColor(from.AreaColor());
    to.setAreaname(from.Areaname());
    to.setAreaID(from.AreaID());
    to.ShadeBool = from.ShadeBool;
    to.ShadeValue = from.ShadeValue;
    to.ShadeColor = from.ShadeColor;
    to.POA = from.POA;
    to.POD = from.POD;
    to.PDEN = from.PDEN;
    to.POS = from.POS;
}

void copyRoute(clsTrail& to, const clsTrail& from) {
    to.setAreaLine(from.AreaLine());
    to.setAreaColor(from.AreaColor());
    to.setTrailName(from.TrailName());
    to.setTrailId(from.TrailId());
}

void copyPoint(clsPntInt& to, const clsPntInt& from) {
    to.MapPnt = from.MapPnt;
    to.PntColor = from.PntColor;
    to.PntName = from.PntName;
}

// The object a record makes and the collection it joins.
struct Built {
    SelectionType type = SelectionType::None;
    AreaPtr area;
    TrailPtr route;
    PntIntPtr point;
    AreaCollectionPtr areas;
    TrailCollectionPtr routes;
    PntIntCollectionPtr points;
};

Built build(ModuleState& state, LayerKind kind, const RecordKey& key, const StoredRecord& r) {
    Built b;
    const MissionRecord& f = r.fields;
    switch (kind) {
    case LayerKind::DefaultAreas:
    case LayerKind::Polygons: {
        auto area = std::make_shared<clsArea>();
        area->Record = key;
        area->setAreaPolygon(toMap<Polygon>(state, r.shape));
        area->setAreaColor(f.color);
        area->setAreaname(f.name);
        area->setAreaID(static_cast<qint16>(f.idRec.value_or(0)));
        if (kind == LayerKind::DefaultAreas) {
            area->Visible = false;
            b.type = SelectionType::DefaultArea;
            b.areas = state.colDefaultAreas;
        } else {
            area->Visible = true;
            area->ShadeBool = f.shading.value_or(false);
            area->ShadeValue = static_cast<quint8>(f.shadeType.value_or(0));
            area->ShadeColor = static_cast<quint8>(f.shadeColor.value_or(0));
            if (f.desc == QLatin1String("Area")) {
                fillAreaProbabilities(state.IncidentConnection.get(), state.MissionID, key.idRec,
                                      *area);
                b.type = SelectionType::MissionArea;
                b.areas = state.colMissionAreas;
            } else {
                b.type = SelectionType::DrawnPolygon;
                b.areas = state.colDrawnPolygons;
            }
        }
        b.area = std::move(area);
        break;
    }
    case LayerKind::DefaultRoutes:
    case LayerKind::Lines: {
        auto route = std::make_shared<clsTrail>();
        route->Record = key;
        route->setAreaLine(toMap<Line>(state, r.shape));
        route->setAreaColor(f.color);
        route->setTrailName(f.name);
        if (kind == LayerKind::DefaultRoutes) {
            route->setTrailId(f.idRec.value_or(0));
            route->Visible = false;
            b.type = SelectionType::DefaultRoute;
            b.routes = state.colDefaultRoutes;
        } else if (f.desc == QLatin1String("Trail")) {
            route->Visible = true;
            b.type = SelectionType::MissionRoute;
            b.routes = state.colMissionRoutes;
        } else {
            b.type = SelectionType::DrawnLine;
            b.routes = state.colDrawnLines;
        }
        b.route = std::move(route);
        break;
    }
    case LayerKind::Points: {
        auto point = std::make_shared<clsPntInt>();
        point->Record = key;
        point->MapPnt = toMap<Point>(state, r.shape);
        point->PntColor = f.color;
        // A point of interest keeps its name in Desc; a label its whole text in Name.
        const bool pointOfInterest = f.name == QLatin1String("PI");
        point->PntName = pointOfInterest || f.name.isEmpty() ? f.desc : f.name;
        if (pointOfInterest) {
            b.type = SelectionType::PointOfInterest;
            b.points = state.colPointsOfInterest;
        } else {
            b.type = SelectionType::None;
            b.points = state.colTextLabels;
        }
        b.point = std::move(point);
        break;
    }
    case LayerKind::Other:
        break;
    }
    return b;
}

// Removes every object of the record from the collections its layer fills, but `except`;
// true when one was there.
bool removeRecord(ModuleState& state, LayerKind kind, const RecordKey& key,
                  const QObject* except = nullptr) {
    bool removed = false;
    auto sweep = [&](const auto& c, SelectionType type) {
        while (const int i = positionOf(c, key, except)) {
            removeAt(state, c, type, i);
            removed = true;
        }
    };
    switch (kind) {
    case LayerKind::DefaultAreas:
        sweep(state.colDefaultAreas, SelectionType::DefaultArea);
        break;
    case LayerKind::DefaultRoutes:
        sweep(state.colDefaultRoutes, SelectionType::DefaultRoute);
        break;
    case LayerKind::Polygons:
        sweep(state.colMissionAreas, SelectionType::MissionArea);
        sweep(state.colDrawnPolygons, SelectionType::DrawnPolygon);
        break;
    case LayerKind::Lines:
        sweep(state.colMissionRoutes, SelectionType::MissionRoute);
        sweep(state.colDrawnLines, SelectionType::DrawnLine);
        break;
    case LayerKind::Points:
        sweep(state.colPointsOfInterest, SelectionType::PointOfInterest);
        sweep(state.colTextLabels, SelectionType::None);
        break;
    case LayerKind::Other:
        break;
    }
    return removed;
}

// Puts the built object on the map: into the object already there in the same collection
// (any other copy of the record goes), else appended after the record left any other
// collection of its layer (a record whose Desc changed).
TeamApplyResult place(ModuleState& state, LayerKind kind, const RecordKey& key, Built& b) {
    auto into = [&](const auto& c, const auto& obj, auto copy) -> TeamApplyResult {
        if (const int at = positionOf(c, key)) {
            const auto kept = c->item(at);
            copy(*kept, *obj);
            removeRecord(state, kind, key, kept.get());
            return TeamApplyResult::Replaced;
        }
        removeRecord(state, kind, key);
        c->add(obj);
        return TeamApplyResult::Added;
    };
    if (b.area)
        return into(b.areas, b.area, copyArea);
    if (b.route)
        return into(b.routes, b.route, copyRoute);
    if (b.point)
        return into(b.points, b.point, copyPoint);
    return TeamApplyResult::Ignored;
}

} // namespace

bool teamChangeConcernsMap(const ModuleState& state, const QString& layer, qint32 day) {
    switch (kindOf(layer)) {
    case LayerKind::Other:
        return false;
    case LayerKind::DefaultAreas:
    case LayerKind::DefaultRoutes:
        return true;
    default:
        return state.MissionID >= 0 && missionOfLayer(layer) == state.MissionID &&
               state.DayID >= 0 && day == state.DayID;
    }
}

TeamApplyResult applyTeamChange(ModuleState& state, const TeamChange& change,
                                const StoredRecordReader& read) {
    const LayerKind kind = kindOf(change.layer);
    if (kind == LayerKind::Other)
        return TeamApplyResult::Ignored;
    if (kind != LayerKind::DefaultAreas && kind != LayerKind::DefaultRoutes &&
        missionOfLayer(change.layer) != state.MissionID)
        return TeamApplyResult::Ignored;
    const RecordKey key{change.layer, change.idRec};
    try {
        if (change.op == TeamOp::Delete)
            return removeRecord(state, kind, key) ? TeamApplyResult::Removed
                                                  : TeamApplyResult::Ignored;
        const std::optional<StoredRecord> record =
            read ? read(change.layer, change.idRec) : std::nullopt;
        // Gone again, or moved to another day: whatever the map shows of it leaves.
        if (!record || !teamChangeConcernsMap(state, change.layer, record->fields.day.value_or(0)))
            return removeRecord(state, kind, key) ? TeamApplyResult::Removed
                                                  : TeamApplyResult::Ignored;
        Built b = build(state, kind, key, *record);
        return place(state, kind, key, b);
    } catch (const std::exception&) {
        return TeamApplyResult::Failed;
    }
}

} // namespace fenmap

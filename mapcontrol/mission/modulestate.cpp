// ModuleState: creating and replacing the collections, the incident connection, and loading
// call assignments.
#include "mission/modulestate.h"

#include "mission/databaselocation.h"

#include <QSqlDatabase>

namespace fenmap {

ModuleState::ModuleState() {
    // Qt keeps its database connections in a registry that is built on first
    // use and torn down with the other statics. Touching it here finishes its
    // construction before ours, so it outlives a connection still held in
    // IncidentConnection when the process ends.
    (void)QSqlDatabase::contains(QString());
    // The collections are built before the selection record, so no reader of the fresh state meets
    // a null collection.
    createCollections();
    CurrentSelection = std::make_shared<TempSelect>();
}

// These seven collections outlive a change of day; replaceDayCollections then builds the other
// six, giving all thirteen.
void ModuleState::createCollections() {
    colDefaultAreas = makeCollection<AreaPtr>();
    colDefaultRoutes = makeCollection<TrailPtr>();
    colBearings = makeCollection<BearingPtr>();
    colDistanceRings = makeCollection<ConRingPtr>();
    colProbabilityRings = makeCollection<ConRingPtr>();
    colSectors = makeCollection<SecAPtr>();
    colCallAssignments = makeCollection<CallAssPtr>();
    replaceDayCollections();
}

// New collections replace the old rather than clearing them, so a holder of a previous collection
// keeps its objects unchanged.
void ModuleState::replaceDayCollections() {
    colMissionAreas = makeCollection<AreaPtr>();
    colDrawnPolygons = makeCollection<AreaPtr>();
    colMissionRoutes = makeCollection<TrailPtr>();
    colDrawnLines = makeCollection<TrailPtr>();
    colPointsOfInterest = makeCollection<PntIntPtr>();
    colTextLabels = makeCollection<PntIntPtr>();
}

// Unlike the constructor, this also resets mission, day, unit name and systems;
// IncidentConnection, MapCoordSysName and GPSTrackPoints are left untouched.
void ModuleState::initialise() {
    createCollections();
    MissionID = 1;
    DayID = 0;
    UtmCoordSys = CoordSys::projected(kInitialUtmCode);
    StorageCoordSys = CoordSys::geographic(kStorageCode);
    MapUnitsName = QStringLiteral("Unknown");
    MissionLoadPending = true;
    // With both reset, the follow-up has no source system until a load or follow-up records one.
    MissionObjectsCoordSys.reset();
    MemoryObjectsCoordSys.reset();
    // A new record drops its references to objects of the replaced collections.
    CurrentSelection = std::make_shared<TempSelect>();
}

void ModuleState::openIncidentConnection(const QSettings& settings) {
    // The member is assigned only after open returns, so a throw leaves the previous connection in
    // place.
    IncidentConnection = IncidentDatabase::open(configuredDatabaseLocation(settings));
}

// For example, DefaultArea (3) gives colDefaultAreas, while PointOfInterest (7) gives null, which
// callers must check.
AreaCollectionPtr ModuleState::areasFor(SelectionType type) const {
    switch (type) {
    case SelectionType::MissionArea:
        return colMissionAreas;
    case SelectionType::DrawnPolygon:
        return colDrawnPolygons;
    case SelectionType::DefaultArea:
        return colDefaultAreas;
    default:
        return nullptr;
    }
}

TrailCollectionPtr ModuleState::routesFor(SelectionType type) const {
    switch (type) {
    case SelectionType::DefaultRoute:
        return colDefaultRoutes;
    case SelectionType::MissionRoute:
        return colMissionRoutes;
    case SelectionType::DrawnLine:
        return colDrawnLines;
    default:
        return nullptr;
    }
}

ModuleState& moduleState() {
    // The state is built on the first call, which runs the constructor and so creates every
    // collection.
    static ModuleState state;
    return state;
}

CallAssCollectionPtr loadCallAssignments(IncidentDatabase& db, qint16 missionId) {
    auto collection = makeCollection<CallAssPtr>();
    // A mission id of 0 or less returns the empty collection without querying the database.
    if (missionId <= 0)
        return collection;
    for (const CallAssignmentTrack& track : db.callAssignmentTracks(missionId)) {
        auto call = std::make_shared<clsCallAss>();
        call->CallName = track.name;
        // Every assignment gets the same red, and Visible stays false, so loaded tracks are hidden
        // until shown.
        call->CallColor = kCallAssignmentColor;
        for (const LoggedPosition& p : track.positions)
            call->CallPoints->add(std::make_shared<clsCallPoint>(p.x, p.y));
        collection->add(std::move(call));
    }
    return collection;
}

} // namespace fenmap

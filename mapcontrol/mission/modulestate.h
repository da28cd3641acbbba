// The module state shared by every control instance: collections, mission, day, database.
#pragma once
// The map control's shared module state: one set per process, shared by every
// control instance. It holds the thirteen mission object collections, the
// current mission and day, the incident database connection, the two
// coordinate systems every part of the control works with, and the selection
// record. All of it is used on the host's user-interface thread only.

#include "mission/incidentdb.h"
#include "mission/missionobjects.h"

#include "mapcomponent/coordsys.h"

#include <QString>

#include <memory>
#include <vector>

class QSettings;

namespace fenmap {

using AreaCollectionPtr = CollectionPtr<AreaPtr>;
using TrailCollectionPtr = CollectionPtr<TrailPtr>;
using PntIntCollectionPtr = CollectionPtr<PntIntPtr>;
using BearingCollectionPtr = CollectionPtr<BearingPtr>;
using ConRingCollectionPtr = CollectionPtr<ConRingPtr>;
using SecACollectionPtr = CollectionPtr<SecAPtr>;
using CallAssCollectionPtr = CollectionPtr<CallAssPtr>;

// Colour of call assignment tracks: pure red, RGB(255, 0, 0) with red in the low byte.
constexpr qint32 kCallAssignmentColor = 0x0000FF;

// Codes of the two coordinate systems: WGS 72 / UTM zone 10N, the first UTM
// system before the pointer chooses a zone, and geographic Clarke 1866, in
// which every layer record is stored.
constexpr int kInitialUtmCode = 32210;
constexpr int kStorageCode = 4008;

// One played GPS fix, kept geographic: NMEA positions are WGS 84 (code 4326), in degrees,
// east and north positive. The overlay converts them into the map's system when it draws.
struct GpsTrackPoint {
    double lonDeg = 0;
    double latDeg = 0;
};

struct ModuleState {
    // Every collection exists from the start (empty), so no reader meets a null one.
    ModuleState();

    AreaCollectionPtr colDefaultAreas;        // layer "DefaultAreas", table dfltarea
    TrailCollectionPtr colDefaultRoutes;      // layer "DefaultTrails", table dfltrail
    AreaCollectionPtr colMissionAreas;        // mission polygon layer (Desc "Area"), table ms_area
    AreaCollectionPtr colDrawnPolygons;       // mission polygon layer, other records
    TrailCollectionPtr colMissionRoutes;      // mission line layer (Desc "Trail"), table ms_trail
    TrailCollectionPtr colDrawnLines;         // mission line layer, other records
    PntIntCollectionPtr colPointsOfInterest;  // mission point layer (Name "PI")
    PntIntCollectionPtr colTextLabels;        // mission point layer, other records
    BearingCollectionPtr colBearings;         // in memory only
    ConRingCollectionPtr colDistanceRings;    // in memory only
    ConRingCollectionPtr colProbabilityRings; // in memory only
    SecACollectionPtr colSectors;             // in memory only
    CallAssCollectionPtr colCallAssignments;  // read from tables i204 and i309

    qint16 MissionID = 1;                             // until the host sets it
    qint16 DayID = 0;                                 // until the host sets it
    QString MapUnitsName = QStringLiteral("Unknown"); // until the map units are known
    std::shared_ptr<IncidentDatabase> IncidentConnection;
    CoordSysPtr UtmCoordSys;     // projected UTM; later the zone under the pointer
    CoordSysPtr StorageCoordSys; // geographic, code 4008
    // The systems the shapes of the collections are held in, which the coordinate system
    // follow-up converts from: MissionObjectsCoordSys for the collections a load fills (default
    // areas and routes, the day's areas, polygons, routes, lines, points and labels), set by
    // the load to the map's system; MemoryObjectsCoordSys for bearings, rings and sectors,
    // which a load leaves as they are. Null until a load or a follow-up records one.
    CoordSysPtr MissionObjectsCoordSys;
    CoordSysPtr MemoryObjectsCoordSys;
    bool MissionLoadPending = true;            // true until the first load of mission objects
    QString MapCoordSysName;                   // shown in the status bar
    TempSelectPtr CurrentSelection;            // the selection record
    std::vector<GpsTrackPoint> GPSTrackPoints; // played fixes in order; empty until playback

    // Replaces all thirteen collections by new, empty ones (control initialisation).
    void createCollections();
    // Replaces the six collections of a day's objects (mission areas, drawn
    // polygons, mission routes, drawn lines, points of interest, text labels)
    // by new, empty ones, before a load fills them. Bearings, rings and sectors stay.
    void replaceDayCollections();
    // The state of a control being initialised: all collections new and empty,
    // MissionID 1, DayID 0, UtmCoordSys code 32210, StorageCoordSys code 4008,
    // MapUnitsName "Unknown", MissionLoadPending true, no held systems recorded, a fresh
    // selection record.
    // The incident connection is left to openIncidentConnection.
    void initialise();
    // Opens the configured incident database (configuredDatabaseLocation) and
    // makes it the shared connection, replacing the previous one. Throws
    // IncidentDbError and keeps the previous connection when it fails.
    void openIncidentConnection(const QSettings& settings);

    // The collection a selection code searches, for the area and route codes;
    // null for other codes.
    AreaCollectionPtr areasFor(SelectionType type) const;
    TrailCollectionPtr routesFor(SelectionType type) const;
};

// The process's module state.
ModuleState& moduleState();

// The call assignments of a mission with their logged positions, as loading
// puts them into colCallAssignments: each a clsCallAss with the trimmed name,
// pure red and invisible; each position a clsCallPoint in logging order. An
// empty collection for a mission id of 0 or less. Throws IncidentDbError.
CallAssCollectionPtr loadCallAssignments(IncidentDatabase& db, qint16 missionId);

} // namespace fenmap

// Another planner's change of a mission layer applied to this host's shared collections, one
// object at a time, so that the map never has to be loaded again for it.
//
// An insert or update reads the record again through the store and builds its object by the
// rules of the mission load (missionlayers.h): the polygon layer's "Area" records are mission
// areas with their probabilities from the incident database, its other records drawn polygons;
// the line layer's "Trail" records are mission routes, its others drawn lines; the point
// layer's "PI" records points of interest, its others text labels; default areas and routes
// stay hidden until shown. An object already on the map with the same record is changed in
// place (the same object, so a selection of it stays); a record that left the mission's day,
// a deleted record, or one that can no longer be read leaves the map. Changes of another
// mission or day are not this map's and are ignored.
//
// The selection survives: removing an object ends the selection only when it was that object,
// and moves the selection's position down when an object before it in the same collection went.
#pragma once

#include "mission/modulestate.h"
#include "mission/store/missionrecord.h"
#include "mission/store/teamchannel.h"

#include <functional>
#include <optional>

namespace fenmap {

// Reads one stored record by layer and key (readStoredRecord bound to the GIS data folder).
using StoredRecordReader =
    std::function<std::optional<StoredRecord>(const QString& layer, qint32 idRec)>;

enum class TeamApplyResult {
    Ignored,  // not an object of this map's mission and day, or nothing to do
    Added,    // a new object joined its collection
    Replaced, // an object on the map took the record's new fields and shape
    Removed,  // an object left the map
    Failed,   // the record's shape could not be brought into the map's system
};

// Applies `change` to the state's collections (shapes converted from the storage system into
// the system the mission objects are held in). Never throws.
TeamApplyResult applyTeamChange(ModuleState& state, const TeamChange& change,
                                const StoredRecordReader& read);

// Whether the record's object belongs on this map: its layer is a default layer or one of the
// current mission's, and for a mission layer the day is the current day.
bool teamChangeConcernsMap(const ModuleState& state, const QString& layer, qint32 day);

} // namespace fenmap

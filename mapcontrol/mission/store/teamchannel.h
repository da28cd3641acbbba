// The notice every planner's host receives when a mission layer kept in a PostgreSQL/PostGIS
// incident database changes.
//
// Contract between the writer (the mission layer store) and the listeners (the hosts):
//
// - Channel: "fenmap_" + the schema that holds the layer tables, exactly as the store resolved
//   it (the schema of the database text, or the server's current_schema() when the text names
//   none), e.g. "fenmap_public", "fenmap_incident7". The name is sent as it is (case kept),
//   so a listener subscribes to teamChannel(schema) quoted, never lower-cased.
// - Every write of the store to a layer table (insert of a record, delete of a record, update
//   of one of its fields) runs, inside the write's own transaction and after the change,
//       SELECT pg_notify(:channel, :payload)
//   so the notice is delivered when, and only when, the change is committed; a rolled back
//   write sends nothing.
// - Payload: compact JSON, one object, keys in this order:
//       {"layer":"Mission3ply","op":"insert","idrec":17,"mission":3,"day":0,"origin":4242}
//   layer   the layer name ("Mission<id>ply" / "ln" / "pnt", "DefaultAreas", "DefaultTrails")
//   op      "insert", "delete" or "update"
//   idrec   the record's key (IDRec) after the change; negative for objects without a row
//   mission the mission of the layer; -1 for DefaultAreas and DefaultTrails
//   day     the record's Day (for a delete, the day the deleted record had; 0 when empty)
//   origin  pg_backend_pid() of the writer's connection: a host skips notices whose origin is
//           its own connection's pid (it already holds the change).
// - Template tables send no notice (templates are not on anyone's map until opened).
//
// A listener applies a notice by reading the record again: readStoredRecord(folder, layer,
// idRec) in mission/store/missionrecord.h gives the stored record (shape in the storage
// system, fields) through the same store, or nullopt when it is gone.
#pragma once

#include <QString>

#include <optional>

namespace fenmap {

enum class TeamOp { Insert, Delete, Update };

struct TeamChange {
    QString layer;
    TeamOp op = TeamOp::Insert;
    qint32 idRec = 0;
    qint16 mission = -1;
    qint32 day = 0;
    qint64 origin = 0; // pg_backend_pid() of the writer
};

// "fenmap_" + schema.
QString teamChannel(const QString& schema);

// The compact JSON payload of a change (see above).
QString teamPayload(const TeamChange& change);

// The change a payload describes; nullopt for anything that is not such an object (missing or
// mistyped keys, an unknown op, values out of range), never an exception.
std::optional<TeamChange> parseTeamPayload(const QString& payload);

// The mission a layer name belongs to: the id of "Mission<id>ply|ln|pnt", -1 for the default
// layers and for any other name.
qint16 missionOfLayer(const QString& layer);

} // namespace fenmap

// The missions of an incident, as the host's mission chooser lists them: the mission ids the
// incident database holds (mission areas, mission routes, call assignments, named missions)
// and those whose layers hold objects (shapefiles in the GIS data folder, or on a team's
// PostgreSQL server tables mission<id>ply, ln, pnt beside the incident tables), each with the name
// a planner gave it and the days that have objects. Names live in a table of the host's own
// (host_mission_name), created when missing; values reach the database as bound parameters.
// No widgets: the chooser form and the scripts both use it.
#pragma once

#include "mission/databaselocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>

class QSqlQuery;

namespace fenmap {

class MissionCatalogError : public std::runtime_error {
public:
    explicit MissionCatalogError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct MissionSummary {
    int id = 0;
    QString name;    // empty when the planner gave none
    QList<int> days; // days with objects in the mission's layers, ascending
};

// The window title for a mission and day: "Mission 3 Ridge search - day 2 - fenmap", or
// without a name "Mission 3 - day 2 - fenmap".
QString missionWindowTitle(int missionId, const QString& name, int dayId);

// How a mission is listed in the chooser: "3  Ridge search", or "3" without a name.
QString missionListText(const MissionSummary& mission);

// The days of the objects in the mission's layers (Mission<id>ply, ln, pnt in the folder),
// ascending, each once; a record with an empty Day counts as day 0. Empty when the mission has
// no layers or they hold no records.
QList<int> missionLayerDays(const QString& gisDataFolder, int missionId);

// The missions whose layers in the folder hold at least one record, ascending.
QList<int> missionsWithLayerObjects(const QString& gisDataFolder);

class MissionCatalog {
public:
    static constexpr int kNameWidth = 60;    // characters of cmission_name
    static constexpr int kLargestId = 32767; // ids are 16-bit in the incident tables

    // Opens a connection of its own to the incident database and creates the names table
    // when it is missing. A database where the table cannot be made (read-only) is still
    // listed, its missions without names; setMissionName then says why. Throws
    // MissionCatalogError when the database cannot be opened or read.
    static std::unique_ptr<MissionCatalog> open(const DatabaseLocation& location);
    ~MissionCatalog();
    MissionCatalog(const MissionCatalog&) = delete;
    MissionCatalog& operator=(const MissionCatalog&) = delete;

    // The mission ids of the incident tables and of the names table, ascending.
    QList<int> databaseMissionIds();
    // The planner's name of a mission; empty when none.
    QString missionName(int missionId);
    // Gives a mission a name (trimmed); an empty name removes it. Throws MissionCatalogError
    // for an id outside 0..32767 or a name longer than 60 characters.
    void setMissionName(int missionId, const QString& name);
    // Every mission of the database and of the folder's layers, ascending, with name and days.
    QList<MissionSummary> missions(const QString& gisDataFolder);

private:
    MissionCatalog() = default;
    QSqlQuery run(const QString& text, const QVariantList& binds, const char* what);

    DatabaseLocation mLocation;
    QString mConnectionName;
    QSqlDatabase mDb;
    QString mNamesError; // why there is no names table; empty when there is one
    bool mPostgres = false;
    // PostgreSQL: the days of the records in the mission layer tables of the schema
    // (mission<id>ply, ln, pnt), by mission.
    std::map<int, std::set<int>> tableLayerDays();
};

} // namespace fenmap

// GPX exchange of the mission with other programs: the mission routes as GPX routes, the
// points of interest as waypoints and the played GPS track as a track (all converted from the
// map's system into WGS 84), and GPX files of other programs read as map layers.
//
// Import goes through GDAL's GPX driver: the file's layers "waypoints", "routes" and
// "tracks" that hold features are copied into shapefiles of a folder (named after the file:
// "hike_waypoints.shp" ...), which the map then adds like any other shapefile. An import never
// replaces files of an earlier one: a second "hike.gpx" (another team's handheld, another
// folder) becomes "hike_2_waypoints.shp" ..., a third "hike_3_...".
#pragma once

#include "gps/gpx.h"
#include "mission/modulestate.h"

#include <QString>
#include <QStringList>

namespace fenmap {

struct MissionGpxContent {
    bool routes = true;           // colMissionRoutes, one <rte> per part, named TrailName
    bool pointsOfInterest = true; // colPointsOfInterest as <wpt>, named PntName
    bool track = true;            // GPSTrackPoints as one <trk>
};

// The document of the mission objects; vertices converted from `mapSystem` (null: already
// WGS 84 degrees). False with `error` set when a conversion fails.
bool missionGpx(const ModuleState& state, const CoordSys* mapSystem,
                const MissionGpxContent& content, GpxDocument& doc, QString& error);

// Writes the document to `path`, whole or not at all.
bool writeMissionGpx(const QString& path, const ModuleState& state, const CoordSys* mapSystem,
                     const MissionGpxContent& content, QString& error);

// Copies the waypoints, routes and tracks of a GPX file into new shapefiles in `folder` (no
// file of the folder is overwritten); answers their paths (only layers with features). False with
// `error` set when GDAL cannot read the file as GPX or the shapefiles cannot be written.
bool importGpx(const QString& gpxPath, const QString& folder, QStringList& shapefiles,
               QString& error);

} // namespace fenmap

// The pre-configured map templates ("default maps"): named sets of lines and polygons, kept
// where the mission layers are kept. With a PostgreSQL incident database that has PostGIS
// (and no layers=local), in the one templates table of its schema (postgislayers.h), the
// template's name a value of a column; otherwise in the template folder as a pair of
// shapefiles, N + "ln" and N + "ply" (the mission layer layout, each with its ".prj").
// Shapes are in the storage system. Nothing outside the store knows which back end holds them.
//
// The shapefile back end uses the name as part of a file name; callers check it
// (templateNameProblem in tools/preconfig.h) before they pass it.
#pragma once

#include "mission/incidentdb.h"

#include "mapcomponent/coordsys.h"
#include "mapcomponent/shapes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace fenmap {

// One shape of a template. Templates also come from other programs (ogr2ogr, a GIS), whose
// layers may lack "Name" or "Color" or hold an empty value there: such a shape has no name
// and no colour.
struct TemplateShape {
    ShapePtr shape;
    QString name;
    std::optional<qint32> color;
};

struct MissionTemplate {
    std::vector<TemplateShape> lines;
    std::vector<TemplateShape> polygons;
};

// The templates, sorted. Empty when there are none or they cannot be read. Never throws.
QStringList listMissionTemplates(const QString& folder,
                                 const std::shared_ptr<IncidentDatabase>& db);

// The template's shapes in the order written; nullopt when there is no such template or it
// cannot be read. Never throws.
std::optional<MissionTemplate> readMissionTemplate(const QString& folder,
                                                   const std::shared_ptr<IncidentDatabase>& db,
                                                   const QString& name);

// Appends the shapes to the template, creating it (with no shapes, too) when missing. Returns
// the problems met, each a sentence; empty when all was written. In the table everything is
// written in one transaction (all or nothing); shapefiles keep what was written before a
// failure. Never throws.
QStringList writeMissionTemplate(const QString& folder, const std::shared_ptr<IncidentDatabase>& db,
                                 const QString& name, const MissionTemplate& shapes,
                                 const CoordSysPtr& storageCoordSys);

// Deletes the template; false when there was none or it could not be deleted. Never throws.
bool deleteMissionTemplate(const QString& folder, const std::shared_ptr<IncidentDatabase>& db,
                           const QString& name);

} // namespace fenmap

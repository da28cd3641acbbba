// Pre-configured maps ("default maps"): named templates of the drawn lines and polygons, kept
// by the mission store where the mission layers are (mission/store/templatestore.h: the
// template folder's shapefiles, or the team database's templates table when the state's
// incident connection is one with PostGIS); shapes hold the storage system, a name and a
// colour. Saving appends to an
// existing template; loading adds the template's shapes to colDrawnLines and colDrawnPolygons.
// A template made by another program may lack "Name" or "Color" (or leave them empty): its
// shapes load without a name and in the default colour.
//
// A template name may name files, so it is trimmed once, before anything else, and refused with
// a message when it could reach outside the template folder or is not a plain file name: a
// name with a folder separator ("/" or "\"), "..", a leading ".", a drive colon or one of the
// characters * ? " < > | or a control character.
#pragma once

#include "frame/prompts.h"
#include "mission/modulestate.h"

#include "mapcomponent/coordsys.h"

#include <QString>
#include <QStringList>

namespace fenmap {

struct ToolContext;

inline const QString kCreatePreConfigCaption = QStringLiteral("Enter Name for Default Map");
inline const QString kLoadPreConfigCaption = QStringLiteral("Choose the Pre-Config Template");
inline const QString kPreConfigOpenFailed = QStringLiteral("Could not access the PreConfig File.");

// The message refusing a (trimmed) template name; empty for an acceptable name. An empty name
// is acceptable here: the callers stop on it without a message.
QString templateNameProblem(const QString& name);

// The templates of the store, sorted.
QStringList listTemplates(const ModuleState& state, const QString& preConfigFolder);

// Saves colDrawnLines and colDrawnPolygons of the state as template `name` (already trimmed
// and checked), converting shapes from `mapCoordSys` into the storage system. Creates the
// template when missing, so a template without shapes is still listed.
// Returns the problems met (layers that could not be made, records not written); empty when
// everything was written.
QStringList savePreConfig(ModuleState& state, const QString& preConfigFolder, const QString& name,
                          const CoordSysPtr& mapCoordSys);

// Loads template `name` (trimmed here; a refused name shows its message and loads nothing)
// into colDrawnLines and colDrawnPolygons, converting from the storage system into
// `mapCoordSys` (nothing converted without one). True when the template exists.
bool openPreConfig(ModuleState& state, const QString& preConfigFolder, const QString& name,
                   const CoordSysPtr& mapCoordSys, MessageSink& messages);

// The toolbar's actions: "CreatePreConfig" asks for a name and saves; "LoadPreConfig" lists
// the templates, lets the user choose one and opens it. Both use the ToolFolders service and
// refresh the map.
void createPreConfig(ToolContext& ctx);
void loadPreConfig(ToolContext& ctx);

} // namespace fenmap

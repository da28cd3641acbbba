// Area and route drawing: the tools "DefaultArea", "DefaultTrail", "AddTrail" and "AddArea".
// Each tracks a shape, asks for the record in its dialogs, stores the record in the incident
// database and the shapefile layer of its kind, appends the new object to its collection
// and refreshes the map.
//
// Sizes and lengths are measured in the UTM zone of the object's own centre and handed to
// the dialogs (and the database) in square kilometres and kilometres, whatever the map's
// units.
//
// The database row and the layer record are stored together or not at all: the layer record
// is written first under a key of its own, then the row is inserted and its id becomes the
// record's IDRec (the key by which Delete finds it again); when the insert fails (database gone, id
// past 32767, a locked table) the record is taken out of the layer again and the planner is told
// why. An object that could not be stored stays on the map for this session, with its name, and the
// planner is told that it was not stored. Cancelling a route's dialog leaves no route.
#pragma once

#include "dialogs/displaymodels.h"
#include "dialogs/recordmodel.h"
#include "tools/toolcontext.h"
#include "tools/tooldispatch.h"

namespace fenmap {

// The modal record dialogs, as the drawing tools reach them: each shows its dialog over the
// model and returns when it closed; the model's flags tell what the user did. The control
// provides the Qt forms (ToolContext::provide<RecordDialogs>); tests provide scripted ones.
// Without one the tools take every dialog as cancelled.
class RecordDialogs {
public:
    virtual ~RecordDialogs() = default;
    virtual void showDTArea(DTAreaModel& model) = 0;
    virtual void showDTData(DTDataModel& model) = 0;
    virtual void showTrailData(TrailDataModel& model) = 0;
    virtual void showAreaData(AreaDataModel& model) = 0;
    virtual void showShading(ShadingModel& model) = 0;
};

// Messages of the drawing tools (error icon).
inline const QString kDefaultAreaNotStored =
    QStringLiteral("Could Not Access the Database to store this default Area.");
inline const QString kDefaultTrailNotStored =
    QStringLiteral("Could Not Access the Database to store this default Trail.");
inline const QString kDefaultTrailCancelled =
    QStringLiteral("Could not open connection to Default Trails Directory");
inline const QString kTrailTableUnreachable = QStringLiteral("Could not access Quorl Trail Table.");

// The four actions on a shape already tracked (map coordinates). An empty or missing shape
// (an abandoned tracking) creates nothing. Errors of the incident database are reported and
// end the action; nothing they cover escapes.
void DefaultArea(ToolContext& ctx, const PolygonPtr& polygon);
void DefaultTrail(ToolContext& ctx, const LinePtr& line);
void AddTrail(ToolContext& ctx, const LinePtr& line);
void AddArea(ToolContext& ctx, const PolygonPtr& polygon);

// Area in square kilometres and length in kilometres, measured in the UTM zone of the
// shape's own centre; with no map system the map units are taken as metres. The area is NaN
// and the length 0 when the shape cannot be measured; the area tools then refuse the area
// with a message rather than store a size of 0.
double areaKm2(const Polygon& polygon, const CoordSysPtr& mapCs);
double lengthKm(const Line& line, const CoordSysPtr& mapCs);

// The route buffer of frmBufferTrails: `totalWidthKm` wide, half on each side of the line,
// measured in the line's own UTM zone, returned in the map's system (metres when the map has
// none). An empty polygon when the line cannot be converted.
PolygonPtr bufferRoute(const Line& line, double totalWidthKm, const CoordSysPtr& mapCs);

// Registers the four tools (tracking, then the actions above).
void registerDrawingTools(ToolRegistry& registry);

} // namespace fenmap

// Selection and the two commands of the shape menu that act on it: the selection tool
// ("SelectItem") marks the mission object nearest to the clicked point; "Delete" (rshape)
// removes it from its collection and takes its record out of the layer it was loaded from or
// written to, so that it stays deleted (a default area or route, which every mission shares,
// only after asking; an object from a map template leaves the template alone; the incident
// database row stays, since call assignments refer to it); "Change Color" (dshape) recolours
// it in memory. Both act only on an object still highlighted: releasing the tools, a finished
// Change Color and a Delete end the selection.
//
// Searched collections, in this order, with their SelectionType code; the first five only
// for visible objects: colMissionAreas (1), colDrawnPolygons (2), colDefaultAreas (3),
// colDefaultRoutes (4), colMissionRoutes (5), colDrawnLines (6), colPointsOfInterest (7),
// colDistanceRings (8). Text labels, probability rings, bearings, sectors and call
// assignments cannot be selected. Distances are planar, in map units: 0 inside an area or a
// ring; on equal distances the object found first stays.
#pragma once

#include "mission/modulestate.h"

#include "mapcomponent/shapes.h"

namespace fenmap {

class ToolRegistry;
struct ToolContext;

// Distance in map units from p to the shape: 0 inside a polygon (by the even-odd rule over
// its rings, which is the nesting rule for rings that do not cross) or an ellipse; NaN for an
// empty shape.
double pointToShapeDistance(const Point& p, const Shape& shape);

// The selection record of the object nearest to p (TypeInt 0 and no reference when no
// object is eligible). Flags are not touched.
TempSelectPtr findNearest(const ModuleState& state, const Point& p);

// The selection tool's click: clears the flags of the previous selection, makes the record of
// the nearest object the state's CurrentSelection and sets that object's Selected flag.
void SelectItem(ModuleState& state, const Point& p);

// Ends the selection: clears the flags of the objects it refers to and replaces the record
// by an empty one (what releasing the tools does).
void ReleaseSelection(ModuleState& state);

// Delete in memory: removes the selected object itself from the collection its code names,
// when it is still highlighted (an object released since, or no longer in its collection
// after a load replaced them, is left alone), then ends the selection, so a second Delete
// removes nothing. True when an object was removed. Records are rshapeClick's business.
bool DeleteSelection(ModuleState& state);

// "Change Color": gives the highlighted object the colour and ends the selection; the record
// itself keeps its colour. Nothing highlighted: nothing changes.
void ChangeSelectionColor(ModuleState& state, qint32 color);

// The question Delete asks before it removes the record of a default area or route, which
// every mission shares. The control provides a message box (ToolContext::provide); without
// one the answer is no.
class SharedDeleteQuestion {
public:
    virtual ~SharedDeleteQuestion() = default;
    virtual bool confirmSharedDelete(const QString& text) = 0;
};

// The menu commands as the control runs them. Delete: nothing highlighted, nothing deleted;
// an object with a record loses it first (ToolFolders names the folder; a record that cannot
// be removed is reported and the object kept). Change Color opens the colour chooser first
// (a cancelled chooser keeps each object's colour and still ends the selection). Both
// refresh the map.
void rshapeClick(ToolContext& ctx);
void dshapeClick(ToolContext& ctx);

// Registers "SelectItem".
void registerSelectionTools(ToolRegistry& registry);

} // namespace fenmap

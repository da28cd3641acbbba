// Selection and the two commands of the shape menu that act on it: the selection tool
// ("SelectItem") marks the mission object nearest to the clicked point; "Delete" (rshape)
// removes it from its collection and "Change Color" (dshape) recolours it, both in memory only
// (layer records and database rows stay, so a deleted object of the day returns when the day
// is loaded again).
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

// "Delete": removes the selected object itself from the collection its code names (an object
// that is no longer in it, after a load replaced the collections, is left alone), then clears
// its flag and the selection, so a second Delete removes nothing. True when an object was
// removed.
bool DeleteSelection(ModuleState& state);

// "Change Color": gives each object the selection refers to the colour and clears its
// Selected flag; the record itself stays.
void ChangeSelectionColor(ModuleState& state, qint32 color);

// The menu commands as the control runs them: Delete ignores every failure; Change Color
// opens the colour chooser first (a cancelled chooser keeps each object's colour). Both
// refresh the map.
void rshapeClick(ToolContext& ctx);
void dshapeClick(ToolContext& ctx);

// Registers "SelectItem".
void registerSelectionTools(ToolRegistry& registry);

} // namespace fenmap

// The mission overlay: every mission object, the played GPS track and the teams' logged
// positions, drawn over the map after each drawing of its layers (the map's afterDraw), on
// screen, into exported images and on printed pages alike.
//
// Groups, in drawing order: 1 points of interest, 2 bearings, 3 probability rings, 4 distance
// rings, 5 route buffers, 6 default areas, 7 mission areas with their grids, 8 default
// routes, 9 mission routes, 10 GPS positions, 11 text labels, 12 drawn lines, 13 drawn
// polygons, 14 sectors, 15 call assignments. Within a group, objects go in collection order;
// objects without a shape are skipped. Labels are "Arial" 10 with alignment codes 0 and 6 in
// the object's own colour; a selected object is drawn (or outlined) in cyan.
//
// Lengths, areas and ring radii in labels are measured in the UTM zone of each object's own
// centre (utmzones.h). An object that cannot be drawn or measured is skipped and counted; the
// pass always goes on to the end, and the caller reports a failed pass once, after it
// (never from inside the pass, where a message box would start the next refresh).
#pragma once

#include "mission/modulestate.h"
#include "tools/areadisplay.h"

#include "mapcomponent/mapwindow/mapview.h"
#include "mapcomponent/mapwindow/symbols.h"

#include <QString>

namespace fenmap {

inline const QString kRefreshFailure = QStringLiteral("An error has occured refreshing the map.");

// Cyan, RGB(0, 255, 255).
constexpr OleColor kSelectionColor = 0xFFFF00;
// The system colour of the active window border, the fill of drawn polygons.
constexpr OleColor kActiveBorderColor = 0x8000000A;
// The initial colour of route symbols, hexadecimal 0FFF00.
constexpr OleColor kRouteInitialColor = 1048320;
// Square miles per square kilometre, and miles per kilometre, as the labels use them.
constexpr double kSqMilesPerKm2 = 0.386102159;
constexpr double kLabelMilesPerKm = 0.621371192;
// The degree mark of the labels.
inline const QString kDegreeMark = QString(QChar(0x00BA));

struct OverlayResult {
    int drawn = 0;   // objects drawn
    int skipped = 0; // objects that failed (not drawn, or drawn without their label)
    bool failed() const { return skipped > 0; }
};

// The label texts of the groups.
QString pointOfInterestLabel(const QString& name); // "-PI name>"
QString bearingLabel(double angleDeg);             // "-BT 45. º > "
QString ringLabel(double heightM);                 // radius km "0.00" + " Km"
QString defaultAreaLabel(const QString& name, double areaM2);
QString missionAreaLabel(int position, const clsArea& area);
// The label with a host's value in place of the area's own ("-A # 3 =Ridge> POA now 21.43 %>");
// the area's own label when `shown` is null or has no label.
QString missionAreaLabel(int position, const clsArea& area, const AreaDisplayValue* shown);
QString defaultRouteLabel(const QString& name, double lengthM);
QString missionRouteLabel(const QString& name, double lengthM);

// The fill colour and outline of a mission area, with shading and selection applied.
struct AreaFill {
    OleColor color = 0;
    OleColor outline = 0;
    int style = 0;
};
AreaFill missionAreaFill(const clsArea& area);
// The same with a host's shading strength (0 to 1) in place of the value the area's shading
// choice picks; an area without shading stays unshaded.
AreaFill missionAreaFill(const clsArea& area, const AreaDisplayValue* shown);

// The label of each mission area as the overlay draws it, by the area's IDRec (collection
// order decides the number; an area without a shape has none).
std::map<int, QString> missionAreaLabels(const ModuleState& state, const AreaDisplay* display);

// Draws all groups into the view's current pass (call from its afterDraw).
// `display` (may be null) puts a host's labels and shading on the mission areas.
OverlayResult drawMissionOverlay(MapView& view, ModuleState& state,
                                 const AreaDisplay* display = nullptr);

} // namespace fenmap

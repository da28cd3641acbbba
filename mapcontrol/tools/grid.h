// The grid over a mission search area ("Grid"): the user draws a guide line for the direction
// and chooses a mission area; the area gets parallel lines at the guide line's angle, one
// seventh of the area's extent width apart, clipped to its polygon and appended to its grid
// (clsArea::AddGridLine). Grids live in memory only.
//
// The rule for every guide angle. A guide line and its reverse give the same grid, so the
// angle r is first brought into [0, pi) (pi is taken off once when r >= pi; MakeGridLine
// does this in its caller's variable). The lines run along u = (cos r, sin r) and are spaced
// along the normal n = (-sin r, cos r). Project the corners of the area's extent onto n: they
// span [smin, smax]. Candidate k (k = 1, 2, ...) lies at the offset smin + k * d with
// d = W / 7, as long as that offset is below smax; it crosses the whole extent, from one
// half-diagonal (plus d) before the foot of the extent's centre on it to as far after. So
// horizontal (r = 0), vertical (pi / 2) and left-leaning (between pi / 2 and pi) guides are
// treated alike: every strip of the area between two neighbouring lines, or between a line
// and the area's edge, is at most d wide, measured perpendicular to the lines. The number of
// candidates follows from the extent's span across the lines, so a tall narrow area is covered
// end to end; past kGridMaxLines (an extent over 285 times as long across the lines as it is
// wide) that many lines spread evenly over the whole span, further apart than d, and the tool
// says so.
//
// The tool says why a use gave no grid: a guide line without two different points, an area
// without width, or an outline that GEOS cannot clip against (one crossing itself beyond what
// the map component repairs). Cancelling the area chooser ends the tool silently.
#pragma once

#include "mission/missionobjects.h"

#include "mapcomponent/shapes.h"

#include <QString>

namespace fenmap {

class ToolRegistry;

// Number of grid lines one use makes at most, and the divisor of the extent width.
constexpr int kGridMaxLines = 2000;
constexpr int kGridDivisor = 7;

inline const QString kGridNoAreaMessage =
    QStringLiteral("You must create an Area on the map before the generating a Grid.");
inline const QString kGridChooserCaption = QStringLiteral("Choose Area the Grid Generated for");
inline const QString kGridLineError =
    QStringLiteral("An error has occured generating the gridlines ");
inline const QString kGridNoGuideMessage =
    QStringLiteral("No grid was made: the guide line needs two different points. Press where "
                   "it starts, then double-click where it ends.");
// %1: the area's position in the chooser.
inline const QString kGridRefusedMessage =
    QStringLiteral("No grid was made over area %1: its outline crosses itself. Redraw the area "
                   "so that its edges do not cross.");
inline const QString kGridNothingInsideMessage =
    QStringLiteral("No grid line crosses area %1: it is narrower across the guide line than "
                   "the lines' spacing, or its outline encloses no ground.");
inline const QString kGridNoWidthMessage =
    QStringLiteral("No grid was made over area %1: it has no width to lay lines across.");
// %1: the number of lines, %2 their spacing, %3 the usual spacing (a seventh of the width),
// both in map units.
inline const QString kGridWidenedMessage =
    QStringLiteral("The area is too long across the guide line for lines a seventh of its "
                   "width apart: its %1 grid lines are %2 apart instead of %3.");

// One candidate: the line from `start`, `length` map units long, in the direction `angle`
// (radians counter-clockwise from +x). An angle of pi or more is first reduced by pi, in the
// caller's variable. Null when the inputs are not finite or the length not positive.
LinePtr MakeGridLine(const Point& start, double length, double& angle);

struct GridResult {
    int candidates = 0;   // candidate lines made
    int stored = 0;       // lines appended to the area's grid
    bool failed = false;  // a candidate could not be made (shown once by the tool)
    bool refused = false; // GEOS could not clip against the area's outline: nothing stored
    bool widened = false; // kGridMaxLines reached: the lines are further apart than W / 7
    double spacing = 0;   // the distance between neighbouring lines, in map units
};

// Adds the grid of the guide angle `angle` (radians; reduced into [0, pi) in the caller's
// variable) over the area's polygon. Earlier grid lines stay: using it twice doubles the grid.
// Nothing happens for an area without a polygon or of zero width.
GridResult addGrid(clsArea& area, double& angle);

// The angle of the last guide line the tool used, in radians, reduced into [0, pi); 0 before
// the first use.
double GridAngle();

// Registers "Grid".
void registerGridTools(ToolRegistry& registry);

} // namespace fenmap

// The grid over a mission area.
#include "tools/grid.h"

#include "tools/angles.h"
#include "tools/tooldispatch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace fenmap {

using std::numbers::pi;

LinePtr MakeGridLine(const Point& start, double length, double& angle) {
    if (angle >= pi)
        angle -= pi;
    if (!(std::isfinite(start.x()) && std::isfinite(start.y()) && std::isfinite(angle) &&
          length > 0 && std::isfinite(length)))
        return nullptr;
    auto line = std::make_shared<Line>();
    line->addPart(Points{Point(start.x(), start.y()), Point(start.x() + length * std::cos(angle),
                                                            start.y() + length * std::sin(angle))});
    return line;
}

GridResult addGrid(clsArea& area, double& angle) {
    GridResult result;
    if (angle >= pi)
        angle -= pi;
    const PolygonPtr polygon = area.AreaPolygon();
    if (!polygon || polygon->isEmpty())
        return result;
    const Rectangle e = polygon->extent();
    double d = e.width() / kGridDivisor;
    if (!(d > 0 && std::isfinite(d)))
        return result;
    const double ux = std::cos(angle);
    const double uy = std::sin(angle);
    const double nx = -uy;
    const double ny = ux;
    const Point c = e.center();
    const double cornerOffsets[] = {
        e.left() * nx + e.bottom() * ny,
        e.left() * nx + e.top() * ny,
        e.right() * nx + e.bottom() * ny,
        e.right() * nx + e.top() * ny,
    };
    const double smin = *std::min_element(std::begin(cornerOffsets), std::end(cornerOffsets));
    const double smax = *std::max_element(std::begin(cornerOffsets), std::end(cornerOffsets));
    const double cOffset = c.x() * nx + c.y() * ny;
    // As many candidates as the extent's span across the guide needs, d apart; past the bound
    // the lines spread out evenly over the whole span instead.
    const double wanted = std::ceil((smax - smin) / d) - 1;
    const int needed = wanted >= INT_MAX ? INT_MAX : wanted > 0 ? static_cast<int>(wanted) : 0;
    const int count = std::min(needed, kGridMaxLines);
    if (needed > kGridMaxLines && std::isfinite(smax - smin)) {
        d = (smax - smin) / (kGridMaxLines + 1);
        result.widened = true;
    }
    result.spacing = d;
    const double reach = std::hypot(e.width(), e.height()) / 2 + d;
    // All candidates go to GEOS as one multi-part line and are clipped in one overlay (hundreds
    // of separate overlays of a detailed area each node its whole outline again). The pieces are
    // then sorted back to their candidate by their offset across the guide; candidates are
    // d apart, so rounding finds each piece's own.
    Line candidates;
    std::vector<int> index; // candidate number k of each part of `candidates`
    for (int k = 1; k <= count; ++k) {
        const double s = smin + k * d;
        if (!(s < smax))
            break;
        // The foot of the extent's centre on the candidate, then back along it.
        const double fx = c.x() + (s - cOffset) * nx;
        const double fy = c.y() + (s - cOffset) * ny;
        LinePtr candidate = MakeGridLine(Point(fx - reach * ux, fy - reach * uy), 2 * reach, angle);
        ++result.candidates;
        if (!candidate) {
            result.failed = true;
            continue;
        }
        candidates.addPart(candidate->part(0));
        index.push_back(k);
    }
    if (candidates.partCount() == 0)
        return result;
    bool refused = false;
    LinePtr inside = polygon->intersectLine(candidates, &refused);
    if (refused) {
        result.refused = true;
        return result;
    }
    std::vector<std::vector<Points>> pieces(static_cast<std::size_t>(count) + 1);
    for (Points& part : inside->parts()) {
        if (part.count() < 2)
            continue;
        const Point& a = part.item(0);
        const Point& b = part.item(part.count() - 1);
        const double s = ((a.x() + b.x()) / 2) * nx + ((a.y() + b.y()) / 2) * ny;
        const long k = std::lround((s - smin) / d);
        if (k >= 1 && k <= count)
            pieces[static_cast<std::size_t>(k)].push_back(std::move(part));
    }
    for (const int k : index) {
        std::vector<Points>& parts = pieces[static_cast<std::size_t>(k)];
        if (parts.empty())
            continue;
        // Pieces in order along the guide, as one grid line.
        std::sort(parts.begin(), parts.end(), [&](const Points& p, const Points& q) {
            return p.item(0).x() * ux + p.item(0).y() * uy <
                   q.item(0).x() * ux + q.item(0).y() * uy;
        });
        area.AddGridLine(std::make_shared<Line>(std::move(parts)));
        ++result.stored;
    }
    return result;
}

namespace {

double gGridAngle = 0;

// The guide's direction: its first point and the first later one that differs from it. The
// map window keeps every point the user pressed, so a guide can repeat its first point (a
// second press, or a double click, on the same spot) before it leaves it.
std::optional<std::pair<Point, Point>> guideDirection(const Line* guide) {
    if (!guide || guide->partCount() == 0)
        return std::nullopt;
    const Points& part = guide->part(0);
    for (int i = 1; i < part.count(); ++i) {
        const Point& a = part.item(0);
        const Point& b = part.item(i);
        if (std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) &&
            std::isfinite(b.y()) && (a.x() != b.x() || a.y() != b.y()))
            return std::make_pair(a, b);
    }
    return std::nullopt;
}

ToolResult grid(ToolContext& ctx, const ToolClick&) {
    const AreaCollectionPtr areas = ctx.state.colMissionAreas;
    if (areas->count() == 0) {
        ctx.messages.showMessage(kGridNoAreaMessage, MessageIcon::Information);
        return ToolResult::EndHandler;
    }
    const LinePtr guide = ctx.tracker.trackLine();
    // A guide without direction (a double click where it starts, Escape) is said at once,
    // before an area is asked for that could not be gridded.
    const std::optional<std::pair<Point, Point>> direction = guideDirection(guide.get());
    if (!direction) {
        ctx.messages.showMessage(kGridNoGuideMessage, MessageIcon::Information);
        return ToolResult::Continue;
    }
    QStringList positions;
    for (int i = 1; i <= areas->count(); ++i)
        positions << QString::number(i);
    const std::optional<int> k =
        ctx.choices ? ctx.choices->chooseItem(kGridChooserCaption, positions) : std::nullopt;
    if (k && *k >= 0 && *k < areas->count()) {
        const AreaPtr area = areas->item(*k + 1);
        double angle = GetLineAngle(direction->first, direction->second);
        const GridResult made = addGrid(*area, angle);
        gGridAngle = angle;
        const int position = *k + 1;
        if (made.refused) {
            ctx.messages.showMessage(kGridRefusedMessage.arg(position), MessageIcon::Warning);
        } else if (made.candidates == 0) {
            ctx.messages.showMessage(kGridNoWidthMessage.arg(position), MessageIcon::Information);
        } else if (made.failed) {
            // One message per use, however many candidates failed.
            ctx.messages.showMessage(kGridLineError, MessageIcon::None);
        } else if (made.stored == 0) {
            ctx.messages.showMessage(kGridNothingInsideMessage.arg(position),
                                     MessageIcon::Information);
        }
        if (made.widened)
            ctx.messages.showMessage(
                kGridWidenedMessage.arg(kGridMaxLines)
                    .arg(made.spacing, 0, 'f', 1)
                    .arg(area->AreaPolygon()->extent().width() / kGridDivisor, 0, 'f', 1),
                MessageIcon::Information);
    }
    ctx.refresh();
    return ToolResult::Continue;
}

} // namespace

double GridAngle() {
    return gGridAngle;
}

void registerGridTools(ToolRegistry& registry) {
    registry.add(QStringLiteral("Grid"), grid);
}

} // namespace fenmap

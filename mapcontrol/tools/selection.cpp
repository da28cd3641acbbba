// Selection, Delete and Change Color.
#include "tools/selection.h"

#include "mission/store/missionrecord.h"
#include "tools/toolcontext.h"
#include "tools/tooldispatch.h"
#include "tools/toolfolders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace fenmap {

namespace {

// Stands for "no distance", for an empty shape or one with no edges; since a comparison with NaN
// is false, such a shape never beats the running best in search and so is never selected.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Squared distance from (px, py) to the segment a-b.
double segmentDistance2(double px, double py, const Point& a, const Point& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // Projects p onto the segment: t is where the foot of the perpendicular falls, clamped to 0..1
    // so that a foot beyond either end is replaced by that end. Example: p (1, 1), a (0, 0), b (2,
    // 0) gives dx 2, len2 4, t 0.5, foot (1, 0), result 1.
    const double len2 = dx * dx + dy * dy;
    // With len2 0 (a equals b) t stays 0 and the result is the squared distance to a, which is how
    // a single point is measured.
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((px - a.x()) * dx + (py - a.y()) * dy) / len2, 0.0, 1.0);
    const double ex = a.x() + t * dx - px;
    const double ey = a.y() + t * dy - py;
    return ex * ex + ey * ey;
}

// Smallest squared distance to the edges of a point list (closed when `ring`), and whether
// a ray to +x crosses it an odd number of times.
double pointsDistance2(double px, double py, const Points& pts, bool ring, bool* odd) {
    // Stays infinite for an empty list, which callers turn into NaN.
    double best = std::numeric_limits<double>::infinity();
    const int n = pts.count();
    // A single point has no edge, so it is measured as a segment of zero length.
    if (n == 1)
        return segmentDistance2(px, py, pts.item(0), pts.item(0));
    // Open lists visit the n-1 edges between neighbours; when `ring` is set one more pass runs,
    // and the modulo below joins the last point back to the first.
    for (int i = 0; i + 1 < n || (ring && i < n); ++i) {
        const Point& a = pts.item(i);
        const Point& b = pts.item((i + 1) % n);
        best = std::min(best, segmentDistance2(px, py, a, b));
        // Even-odd crossing test: counts the edge only when it straddles the horizontal line
        // through p, with one end strictly above and one not, and the crossing lies to the right
        // of p. The division is only reached when the ends differ in y, so it never divides by
        // zero.
        if (odd && ((a.y() > py) != (b.y() > py)) &&
            px < (b.x() - a.x()) * (py - a.y()) / (b.y() - a.y()) + a.x())
            *odd = !*odd;
    }
    return best;
}

double polygonDistance(const Point& p, const std::vector<Points>& rings) {
    // One parity flag shared by every ring, so a point inside an outer ring and inside a hole ends
    // up outside.
    bool inside = false;
    double best2 = std::numeric_limits<double>::infinity();
    for (const Points& r : rings)
        best2 = std::min(best2, pointsDistance2(p.x(), p.y(), r, true, &inside));
    // No ring had any edge or point.
    if (!std::isfinite(best2))
        return kNaN;
    // Inside gives 0 however far p is from the nearest edge, so a click anywhere in an area
    // selects it.
    return inside ? 0 : std::sqrt(best2);
}

template <class Ptr, class ShapeOf>
void search(const CollectionPtr<Ptr>& items, SelectionType code, bool visibleOnly, const Point& p,
            ShapeOf shapeOf, double& best, TempSelect& found) {
    // One-based position, the numbering removeObject also uses, stored as IndexInt.
    int index = 0;
    for (const Ptr& item : *items) {
        ++index;
        // Only types with a Visible member can be skipped; for the others visibleOnly has no
        // effect.
        if constexpr (requires { item->Visible; }) {
            if (visibleOnly && !item->Visible)
                continue;
        }
        const auto shape = shapeOf(*item);
        if (!shape)
            continue;
        const double d = pointToShapeDistance(p, *shape);
        // Strictly smaller: on equal distances the object met first keeps the selection, both
        // within a collection and across the fixed order of findNearest's calls.
        if (d < best) {
            best = d;
            found.TypeInt = static_cast<qint16>(code);
            found.IndexInt = static_cast<qint16>(index);
            // All four references are cleared before one is set, so the record refers to exactly
            // one object, of the type of the winning collection.
            found.pArea = nullptr;
            found.pTrail = nullptr;
            found.pPntInt = nullptr;
            found.pConRing = nullptr;
            if constexpr (std::is_same_v<Ptr, AreaPtr>)
                found.pArea = item;
            else if constexpr (std::is_same_v<Ptr, TrailPtr>)
                found.pTrail = item;
            else if constexpr (std::is_same_v<Ptr, PntIntPtr>)
                found.pPntInt = item;
            else
                found.pConRing = item;
        }
    }
}

// Removes the element that is `object` itself; false when the collection does not hold it.
template <class Ptr> bool removeObject(const CollectionPtr<Ptr>& items, const Ptr& object) {
    // Compares pointers, not contents: an equal copy left after a load replaced the collection is
    // not removed.
    if (!items || !object)
        return false;
    int index = 0;
    for (const Ptr& item : *items) {
        ++index;
        if (item == object) {
            // Returns at once after removing, so the loop does not continue over the changed
            // collection.
            items->remove(index);
            return true;
        }
    }
    return false;
}

// The object the selection record refers to, when it is still highlighted (its Selected flag
// set): a record whose object was released, recoloured or replaced refers to nothing.
struct Highlighted {
    RecordKey* record = nullptr; // null for rings, which have no record
    QString kind;                // for messages
    QString name;
    bool shared = false; // a default area or route, which every mission shares
};

std::optional<Highlighted> highlighted(const TempSelect& sel) {
    // A record refers to something only while its object still carries the Selected flag; after a
    // release or recolouring the flag is cleared and the record counts as empty.
    switch (static_cast<SelectionType>(sel.TypeInt)) {
    case SelectionType::MissionArea:
    case SelectionType::DrawnPolygon:
    case SelectionType::DefaultArea:
        if (!sel.pArea || !sel.pArea->Selected)
            return std::nullopt;
        return Highlighted{&sel.pArea->Record,
                           sel.TypeInt == qint16(SelectionType::DefaultArea)   ? "default area"
                           : sel.TypeInt == qint16(SelectionType::MissionArea) ? "area"
                                                                               : "polygon",
                           sel.pArea->Areaname(),
                           sel.TypeInt == qint16(SelectionType::DefaultArea)};
    case SelectionType::DefaultRoute:
    case SelectionType::MissionRoute:
    case SelectionType::DrawnLine:
        if (!sel.pTrail || !sel.pTrail->Selected)
            return std::nullopt;
        return Highlighted{&sel.pTrail->Record,
                           sel.TypeInt == qint16(SelectionType::DefaultRoute)   ? "default route"
                           : sel.TypeInt == qint16(SelectionType::MissionRoute) ? "route"
                                                                                : "line",
                           sel.pTrail->TrailName(),
                           sel.TypeInt == qint16(SelectionType::DefaultRoute)};
    case SelectionType::PointOfInterest:
        if (!sel.pPntInt || !sel.pPntInt->Selected)
            return std::nullopt;
        return Highlighted{&sel.pPntInt->Record, "point of interest", sel.pPntInt->PntName, false};
    case SelectionType::DistanceRing:
        if (!sel.pConRing || !sel.pConRing->Selected)
            return std::nullopt;
        // Rings have no record and no name, so messages call it "this ring".
        return Highlighted{nullptr, "ring", QString(), false};
    case SelectionType::None:
        break;
    }
    return std::nullopt;
}

QString named(const Highlighted& h) {
    // Example: an empty name with kind "route" gives 'this route'; a name Ridge gives 'the route
    // "Ridge"'.
    return h.name.isEmpty() ? QStringLiteral("this %1").arg(h.kind)
                            : QStringLiteral("the %1 \"%2\"").arg(h.kind, h.name);
}

ToolResult selectItem(ToolContext& ctx, const ToolClick& click) {
    // The click arrives in control pixels and is converted to map coordinates before the search.
    SelectItem(ctx.state, ctx.toMapPoint(click.x, click.y));
    ctx.refresh();
    return ToolResult::Continue;
}

} // namespace

double pointToShapeDistance(const Point& p, const Shape& shape) {
    switch (shape.shapeType()) {
    case ShapeType::Point: {
        const auto& q = static_cast<const Point&>(shape);
        return std::hypot(q.x() - p.x(), q.y() - p.y());
    }
    case ShapeType::MultiPoint: {
        const auto& pts = static_cast<const Points&>(shape);
        // Starts at NaN, which fmin drops in favour of any number, so the first point sets the
        // value and an empty list stays NaN.
        double best = kNaN;
        for (const Point& q : pts)
            best = std::fmin(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
        return best;
    }
    case ShapeType::Line: {
        // Each part is an open polyline; a point inside a line's outline has no special meaning.
        double best2 = std::numeric_limits<double>::infinity();
        for (const Points& part : static_cast<const Line&>(shape).parts())
            best2 = std::min(best2, pointsDistance2(p.x(), p.y(), part, false, nullptr));
        return std::isfinite(best2) ? std::sqrt(best2) : kNaN;
    }
    case ShapeType::Polygon:
        return polygonDistance(p, static_cast<const Polygon&>(shape).parts());
    case ShapeType::Rectangle: {
        const auto& r = static_cast<const Rectangle&>(shape);
        if (r.isEmpty())
            return kNaN;
        // Only one of the three terms can be positive: left minus x when p is left of the
        // rectangle, x minus right when right of it. Example: left 0, right 10, bottom 0, top 5, p
        // (13, 9) gives dx 3, dy 4, distance 5.
        const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
        const double dy = std::max({r.bottom() - p.y(), 0.0, p.y() - r.top()});
        return std::hypot(dx, dy);
    }
    case ShapeType::Ellipse: {
        const auto& e = static_cast<const Ellipse&>(shape);
        if (e.isEmpty())
            return kNaN;
        const Point c = e.center();
        const double a = std::abs(e.width()) / 2;
        const double b = std::abs(e.height()) / 2;
        const double rx = p.x() - c.x();
        const double ry = p.y() - c.y();
        // Example: width 4 about (0, 0) gives a 2; p (3, 4) gives 5 - 2 = 3, and any point within
        // the circle gives 0.
        if (a == b) // a circle: exact
            return std::max(0.0, std::hypot(rx, ry) - a);
        // Inside test by the ellipse equation; the check for positive axes keeps it from dividing
        // by zero.
        if (a > 0 && b > 0 && (rx * rx) / (a * a) + (ry * ry) / (b * b) <= 1)
            return 0;
        // Outside a true ellipse the distance is measured to its polygon approximation.
        return polygonDistance(p, e.toPolygon()->parts());
    }
    case ShapeType::Null:
        break;
    }
    return kNaN;
}

TempSelectPtr findNearest(const ModuleState& state, const Point& p) {
    auto found = std::make_shared<TempSelect>();
    // Objects farther than this many map units are never found.
    double best = 1000000000.0;
    auto areaShape = [](const clsArea& a) { return a.AreaPolygon(); };
    auto trailShape = [](const clsTrail& t) { return t.AreaLine(); };
    // The order of these calls fixes both the SelectionType code and which object wins a tie.
    search(state.colMissionAreas, SelectionType::MissionArea, true, p, areaShape, best, *found);
    search(state.colDrawnPolygons, SelectionType::DrawnPolygon, true, p, areaShape, best, *found);
    search(state.colDefaultAreas, SelectionType::DefaultArea, true, p, areaShape, best, *found);
    search(state.colDefaultRoutes, SelectionType::DefaultRoute, true, p, trailShape, best, *found);
    search(state.colMissionRoutes, SelectionType::MissionRoute, true, p, trailShape, best, *found);
    search(state.colDrawnLines, SelectionType::DrawnLine, false, p, trailShape, best, *found);
    // Points of interest and rings are searched whether visible or not.
    search(
        state.colPointsOfInterest, SelectionType::PointOfInterest, false, p,
        [](const clsPntInt& pi) { return pi.MapPnt; }, best, *found);
    search(
        state.colDistanceRings, SelectionType::DistanceRing, false, p,
        [](const clsConRing& r) { return r.ConRing(); }, best, *found);
    return found;
}

void SelectItem(ModuleState& state, const Point& p) {
    // The old object's flag is cleared first, so at most one object stays highlighted.
    if (state.CurrentSelection)
        clearSelectedFlags(*state.CurrentSelection);
    // The state holds an empty record while the search runs.
    state.CurrentSelection = std::make_shared<TempSelect>();
    TempSelectPtr found = findNearest(state, p);
    // findNearest leaves at most one reference set, so only one flag is set here.
    if (found->pArea)
        found->pArea->Selected = true;
    if (found->pTrail)
        found->pTrail->Selected = true;
    if (found->pPntInt)
        found->pPntInt->Selected = true;
    if (found->pConRing)
        found->pConRing->Selected = true;
    state.CurrentSelection = std::move(found);
}

void ReleaseSelection(ModuleState& state) {
    if (state.CurrentSelection)
        clearSelectedFlags(*state.CurrentSelection);
    state.CurrentSelection = std::make_shared<TempSelect>();
}

bool DeleteSelection(ModuleState& state) {
    const TempSelectPtr sel = state.CurrentSelection;
    if (!sel)
        return false;
    // A stale record is discarded without touching any collection.
    if (!highlighted(*sel)) {
        ReleaseSelection(state);
        return false;
    }
    bool removed = false;
    switch (static_cast<SelectionType>(sel->TypeInt)) {
    case SelectionType::MissionArea:
    case SelectionType::DrawnPolygon:
    case SelectionType::DefaultArea:
        // The code picks which of the three area collections (or route collections below) is
        // searched.
        removed =
            removeObject(state.areasFor(static_cast<SelectionType>(sel->TypeInt)), sel->pArea);
        break;
    case SelectionType::DefaultRoute:
    case SelectionType::MissionRoute:
    case SelectionType::DrawnLine:
        removed =
            removeObject(state.routesFor(static_cast<SelectionType>(sel->TypeInt)), sel->pTrail);
        break;
    case SelectionType::PointOfInterest:
        removed = removeObject(state.colPointsOfInterest, sel->pPntInt);
        break;
    case SelectionType::DistanceRing:
        removed = removeObject(state.colDistanceRings, sel->pConRing);
        break;
    case SelectionType::None:
        break;
    }
    // Clears the removed object's flag as well, in case it is still held elsewhere.
    clearSelectedFlags(*sel);
    state.CurrentSelection = std::make_shared<TempSelect>();
    return removed;
}

void ChangeSelectionColor(ModuleState& state, qint32 color) {
    const TempSelectPtr sel = state.CurrentSelection;
    if (!sel)
        return;
    if (!highlighted(*sel)) {
        ReleaseSelection(state);
        return;
    }
    // Each object's own flag is cleared as it is recoloured.
    if (sel->pArea) {
        sel->pArea->setAreaColor(color);
        sel->pArea->Selected = false;
    }
    if (sel->pConRing) {
        sel->pConRing->setAreaColor(color);
        sel->pConRing->Selected = false;
    }
    if (sel->pPntInt) {
        sel->pPntInt->PntColor = color;
        sel->pPntInt->Selected = false;
    }
    if (sel->pTrail) {
        sel->pTrail->setAreaColor(color);
        sel->pTrail->Selected = false;
    }
    // The recoloured object is released: a later Delete or Change Color acts on nothing.
    state.CurrentSelection = std::make_shared<TempSelect>();
}

void rshapeClick(ToolContext& ctx) {
    try {
        const TempSelectPtr sel = ctx.state.CurrentSelection;
        const std::optional<Highlighted> object = sel ? highlighted(*sel) : std::nullopt;
        if (!object) {
            // Nothing highlighted: nothing is deleted, and the stale record goes.
            ReleaseSelection(ctx.state);
            ctx.refresh();
            return;
        }
        // Only an object whose record has been stored has a layer row to take out; any other is
        // removed from memory only.
        if (object->record && object->record->stored()) {
            // The key is copied before anything is removed.
            const RecordKey key = *object->record;
            if (object->shared) {
                SharedDeleteQuestion* question = ctx.service<SharedDeleteQuestion>();
                const QString text =
                    QStringLiteral("%1 is shared by every mission. Delete it from the layer %2 "
                                   "for every mission?")
                        .arg(named(*object), key.layer);
                // No question service, or a "no", stops here with nothing removed and the
                // selection kept.
                if (!question || !question->confirmSharedDelete(text))
                    return;
            }
            const ToolFolders* folders = ctx.service<ToolFolders>();
            // The layer record is removed before the object, so a failure here leaves the object
            // on the map together with its record.
            if (!folders || !RemoveMissionRecord(folders->gisDataFolder, key.layer, key.idRec)) {
                ctx.messages.showMessage(
                    QStringLiteral("The record of %1 could not be removed from the layer %2, so "
                                   "it was not deleted.")
                        .arg(named(*object), key.layer),
                    MessageIcon::Error);
                return;
            }
        }
        // Takes the object out of memory and ends the selection.
        DeleteSelection(ctx.state);
        ctx.refresh();
    } catch (const std::exception&) {
        // Any other failure leaves the objects as they are.
    }
}

void dshapeClick(ToolContext& ctx) {
    // Without a chooser the colour counts as cancelled; 0 is the colour the chooser opens with.
    const std::optional<qint32> color =
        ctx.colors ? ctx.colors->chooseColor(0) : std::optional<qint32>();
    if (color) {
        ChangeSelectionColor(ctx.state, *color);
    } else {
        // A cancelled chooser changes no colour; the objects are released all the same.
        ReleaseSelection(ctx.state);
    }
    ctx.refresh();
}

void registerSelectionTools(ToolRegistry& registry) {
    // Delete and Change Color are not tools; the shape menu runs them through rshapeClick and
    // dshapeClick.
    registry.add(QStringLiteral("SelectItem"), selectItem);
}

} // namespace fenmap

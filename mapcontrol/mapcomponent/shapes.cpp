// The shape classes and their bridge to GEOS: measures, ring handling and GEOS operations.
#include "mapcomponent/shapes.h"

#include "mapcomponent/geosbridge.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <numbers>

namespace fenmap {

namespace {

// Stands for "no value": the bounds of a default Rectangle, a point that cannot be measured, and
// the answer of distanceTo and centroid when GEOS gives no result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Quarter-circle segments of GEOS buffers: 8 gives a circle of 32 sides, within 0.5 % of the
// true area (the polygon/circle area ratio is sin(2 pi/n) n / (2 pi)).
constexpr int kQuadrantSegments = 8;

// Widens r to cover every finite point and skips NaN or infinite ones. An empty r starts at the
// first finite point, so (1,2) then (3,-1) give left 1, right 3, bottom -1, top 2. Passing in an r
// already built lets Line and Polygon gather one extent over all their parts.
Rectangle boundsOf(const std::vector<Point>& pts, Rectangle r = Rectangle()) {
    for (const Point& p : pts) {
        if (!(std::isfinite(p.x()) && std::isfinite(p.y()))) {
            continue;
        }
        if (r.isEmpty()) {
            r = Rectangle(p.x(), p.y(), p.x(), p.y());
            continue;
        }
        r.setLeft(std::min(r.left(), p.x()));
        r.setRight(std::max(r.right(), p.x()));
        r.setBottom(std::min(r.bottom(), p.y()));
        r.setTop(std::max(r.top(), p.y()));
    }
    return r;
}

// Also true for a shape with no parts at all, since all_of over an empty list holds.
bool partsEmpty(const std::vector<Points>& parts) {
    return std::all_of(parts.begin(), parts.end(), [](const Points& p) { return p.isEmpty(); });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GEOS bridge

namespace detail {

namespace {

// Drops GEOS notices and errors so nothing is printed. Failures show up only as null results from
// the GEOS calls.
void silentHandler(const char*, void*) {}

// Owns one GEOS context. It is created through geosContext() once per thread and finished when
// that thread ends.
struct GeosContextHolder {
    GEOSContextHandle_t handle;
    GeosContextHolder() : handle(GEOS_init_r()) {
        GEOSContext_setNoticeMessageHandler_r(handle, silentHandler, nullptr);
        GEOSContext_setErrorMessageHandler_r(handle, silentHandler, nullptr);
    }
    ~GeosContextHolder() { GEOS_finish_r(handle); }
};

// Returns null as soon as any coordinate is not finite, so one bad vertex rejects the whole part.
// With close set, the first point is appended unless it already repeats at the end, so an open
// four-corner square becomes five coordinates.
GEOSCoordSequence* makeSequence(const Points& pts, bool close) {
    GEOSContextHandle_t ctx = geosContext();
    const auto& v = pts.points();
    std::vector<double> xy;
    xy.reserve(v.size() * 2 + 2);
    for (const Point& p : v) {
        if (!(std::isfinite(p.x()) && std::isfinite(p.y()))) {
            return nullptr;
        }
        xy.push_back(p.x());
        xy.push_back(p.y());
    }
    if (close && !v.empty() && (v.front().x() != v.back().x() || v.front().y() != v.back().y())) {
        xy.push_back(v.front().x());
        xy.push_back(v.front().y());
    }
    return GEOSCoordSeq_copyFromBuffer_r(ctx, xy.data(), static_cast<unsigned>(xy.size() / 2), 0,
                                         0);
}

// Counts vertices that differ from their predecessor, then drops a closing repeat of the first.
// For example (0,0),(1,0),(1,0),(0,1),(0,0) counts 4 and gives 3. For an empty list n stays 0, so
// front() and back() are never reached.
int distinctCount(const Points& pts) {
    const auto& v = pts.points();
    int n = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i == 0 || v[i].x() != v[i - 1].x() || v[i].y() != v[i - 1].y()) {
            ++n;
        }
    }
    if (n > 1 && v.front().x() == v.back().x() && v.front().y() == v.back().y()) {
        --n;
    }
    return n;
}

// Null when a coordinate is not finite or GEOS refuses the ring, for example one with too few
// coordinates. The ring takes over the sequence.
GEOSGeometry* makeRing(const Points& ring) {
    GEOSCoordSequence* seq = makeSequence(ring, true);
    return seq ? GEOSGeom_createLinearRing_r(geosContext(), seq) : nullptr;
}

// Takes over every geometry in geoms and always leaves the vector empty, so the caller must not
// free them. A single geometry comes back as itself rather than as a one-member collection, and an
// empty list gives null.
GEOSGeometry* collect(int type, std::vector<GEOSGeometry*>& geoms) {
    GEOSContextHandle_t ctx = geosContext();
    if (geoms.empty()) {
        return nullptr;
    }
    if (geoms.size() == 1) {
        GEOSGeometry* g = geoms.front();
        geoms.clear();
        return g;
    }
    GEOSGeometry* g =
        GEOSGeom_createCollection_r(ctx, type, geoms.data(), static_cast<unsigned>(geoms.size()));
    if (!g) {
        for (GEOSGeometry* part : geoms) {
            GEOSGeom_destroy_r(ctx, part);
        }
    }
    geoms.clear();
    return g;
}

// Sorts the rings into shells and holes by nesting, through groupRings, not by their direction. A
// shell GEOS refuses is skipped together with its holes, and a refused hole is left out. The
// polygon takes over the shell and hole rings.
GEOSGeometry* polygonToGeos(const std::vector<Points>& rings) {
    GEOSContextHandle_t ctx = geosContext();
    std::vector<GEOSGeometry*> polys;
    for (const RingGroup& group : groupRings(rings)) {
        GEOSGeometry* shell = makeRing(rings[group.outer]);
        if (!shell) {
            continue;
        }
        std::vector<GEOSGeometry*> holes;
        for (int h : group.holes) {
            if (GEOSGeometry* hole = makeRing(rings[h])) {
                holes.push_back(hole);
            }
        }
        GEOSGeometry* poly =
            GEOSGeom_createPolygon_r(ctx, shell, holes.data(), static_cast<unsigned>(holes.size()));
        if (poly) {
            polys.push_back(poly);
        }
    }
    GEOSGeometry* g = collect(GEOS_MULTIPOLYGON, polys);
    if (g && GEOSisValid_r(ctx, g) != 1) {
        // A tracked polygon may cross itself; MakeValid keeps all of its area, split into the
        // pieces a valid polygon needs.
        GEOSGeometry* fixed = GEOSMakeValid_r(ctx, g);
        // The input is freed either way, so a failed MakeValid leaves g null.
        GEOSGeom_destroy_r(ctx, g);
        g = fixed;
    }
    return g;
}

// Copies the rings of every polygon in g into out, closing point included, and skips rings of
// fewer than 4 coordinates. Multipolygons and collections are walked recursively, and lines or
// points inside a collection are ignored.
void appendPolygons(const GEOSGeometry* g, std::vector<Points>& out) {
    GEOSContextHandle_t ctx = geosContext();
    auto readRing = [&](const GEOSGeometry* ring, bool outer) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(ctx, ring);
        unsigned n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(ctx, seq, &n) || n < 4) {
            return;
        }
        std::vector<double> xy(2 * static_cast<std::size_t>(n));
        GEOSCoordSeq_copyToBuffer_r(ctx, seq, xy.data(), 0, 0);
        Points pts;
        pts.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            pts.add(xy[2 * i], xy[2 * i + 1]);
        }
        // Outer rings clockwise and holes counter-clockwise, as shapefiles keep them.
        const bool ccw = signedArea2(pts) > 0;
        // A positive signedArea2 means counter-clockwise with y up. The unit square
        // (0,0),(1,0),(1,1),(0,1) gives +2, so as an outer ring it is reversed.
        if (ccw == outer) {
            std::reverse(pts.points().begin(), pts.points().end());
        }
        out.push_back(std::move(pts));
    };
    const int type = GEOSGeomTypeId_r(ctx, g);
    if (type == GEOS_POLYGON) {
        if (GEOSisEmpty_r(ctx, g) == 1) {
            return;
        }
        readRing(GEOSGetExteriorRing_r(ctx, g), true);
        const int holes = GEOSGetNumInteriorRings_r(ctx, g);
        for (int i = 0; i < holes; ++i) {
            readRing(GEOSGetInteriorRingN_r(ctx, g, i), false);
        }
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int n = GEOSGetNumGeometries_r(ctx, g);
        for (int i = 0; i < n; ++i) {
            appendPolygons(GEOSGetGeometryN_r(ctx, g, i), out);
        }
    }
}

// Copies each line of g, walking multilines and collections recursively. Lines under 2 coordinates
// are skipped, and polygons or points met in a collection are ignored.
void appendLines(const GEOSGeometry* g, std::vector<Points>& out) {
    GEOSContextHandle_t ctx = geosContext();
    const int type = GEOSGeomTypeId_r(ctx, g);
    if (type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(ctx, g);
        unsigned n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(ctx, seq, &n) || n < 2) {
            return;
        }
        std::vector<double> xy(2 * static_cast<std::size_t>(n));
        GEOSCoordSeq_copyToBuffer_r(ctx, seq, xy.data(), 0, 0);
        Points pts;
        pts.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            pts.add(xy[2 * i], xy[2 * i + 1]);
        }
        out.push_back(std::move(pts));
    } else if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
        const int n = GEOSGetNumGeometries_r(ctx, g);
        for (int i = 0; i < n; ++i) {
            appendLines(GEOSGetGeometryN_r(ctx, g, i), out);
        }
    }
}

} // namespace

// thread_local gives each thread its own context, so GEOS calls on different threads never share
// one.
GEOSContextHandle_t geosContext() {
    thread_local GeosContextHolder holder;
    return holder.handle;
}

// Frees the geometry with the context of the thread that runs the deleter.
void GeosDeleter::operator()(GEOSGeometry* g) const {
    if (g) {
        GEOSGeom_destroy_r(geosContext(), g);
    }
}

// Twice the signed area: positive for counter-clockwise rings with y up, negative for clockwise
// rings, and 0 for fewer than 3 points. A closing repeat of the first vertex adds a zero term, so
// open and closed rings give the same value.
double signedArea2(const Points& ring) {
    const auto& v = ring.points();
    const std::size_t n = v.size();
    if (n < 3) {
        return 0.0;
    }
    // Shoelace sum about the first vertex, which keeps the rounding error of far-off
    // coordinates (UTM northings of 10^6 m) small.
    const double x0 = v[0].x();
    const double y0 = v[0].y();
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        sum += (v[i].x() - x0) * (v[i + 1].y() - y0) - (v[i + 1].x() - x0) * (v[i].y() - y0);
    }
    return sum;
}

// Even-odd test, true when a horizontal ray to the right crosses the ring's edges an odd number of
// times. A point on the boundary may fall either way, and an empty ring gives false.
bool ringContains(const Points& ring, double x, double y) {
    // Crossing-number test (Haines, Graphics Gems IV, "Point in Polygon Strategies").
    const auto& v = ring.points();
    const std::size_t n = v.size();
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = v[i].x(), yi = v[i].y(), xj = v[j].x(), yj = v[j].y();
        // The first half of the test ensures yi differs from yj, so the division never divides by
        // zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

// Groups rings into outer rings with their holes by nesting depth. Rings with fewer than 3
// distinct points are dropped. The returned indexes refer to the input vector, not to the sorted
// order.
std::vector<RingGroup> groupRings(const std::vector<Points>& rings) {
    struct Info {
        int index;
        double area;
        Rectangle bounds;
        int depth = 0;
    };
    std::vector<Info> infos;
    for (int i = 0; i < static_cast<int>(rings.size()); ++i) {
        if (distinctCount(rings[i]) >= 3) {
            infos.push_back({i, std::abs(signedArea2(rings[i])), rings[i].extent()});
        }
    }
    // Largest first, so any ring that can contain another is tested before it. The stable sort
    // keeps input order among equal areas.
    std::stable_sort(infos.begin(), infos.end(),
                     [](const Info& a, const Info& b) { return a.area > b.area; });
    std::vector<RingGroup> groups;
    std::vector<int> groupOf(infos.size(), -1);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const Points& ring = rings[infos[i].index];
        // A vertex of the smaller ring that is not on the larger ring's boundary decides; the
        // first vertex is enough for rings that do not cross, which valid input guarantees.
        const Point& probe = ring.item(0);
        int depth = 0;
        int smallestOuter = -1;
        for (std::size_t j = 0; j < i; ++j) {
            // The bounds test spares the full test for the many islands of a country.
            if (infos[j].bounds.contains(probe) &&
                ringContains(rings[infos[j].index], probe.x(), probe.y())) {
                ++depth;
                // A container of even depth is itself an outer ring. The last one found is the
                // smallest one holding the probe.
                if (infos[j].depth % 2 == 0) {
                    smallestOuter = static_cast<int>(j); // later j are smaller
                }
            }
        }
        infos[i].depth = depth;
        // Even depth makes a new outer ring. For example, a country (depth 0) holding a lake
        // (depth 1, a hole of the country) holding an island (depth 2) gives two groups. An odd
        // depth with no even-depth container still becomes an outer ring, so its area is not lost.
        if (depth % 2 == 0 || smallestOuter < 0) {
            groupOf[i] = static_cast<int>(groups.size());
            groups.push_back({infos[i].index, {}});
        } else {
            // smallestOuter is a position in infos; groupOf maps it to that ring's group.
            groups[groupOf[smallestOuter]].holes.push_back(infos[i].index);
        }
    }
    return groups;
}

// Builds the GEOS form of a shape, owned by the returned pointer; null for an empty shape or when
// nothing convertible is left. Multipoints drop non-finite points. Lines drop parts under 2 points
// or with a non-finite coordinate. Rectangles and ellipses go through their polygon form.
GeosPtr toGeos(const Shape& shape) {
    GEOSContextHandle_t ctx = geosContext();
    if (shape.isEmpty()) {
        return nullptr;
    }
    switch (shape.shapeType()) {
    case ShapeType::Point: {
        const auto& p = static_cast<const Point&>(shape);
        if (!(std::isfinite(p.x()) && std::isfinite(p.y()))) {
            return nullptr;
        }
        return GeosPtr(GEOSGeom_createPointFromXY_r(ctx, p.x(), p.y()));
    }
    case ShapeType::MultiPoint: {
        std::vector<GEOSGeometry*> pts;
        for (const Point& p : static_cast<const Points&>(shape)) {
            if (std::isfinite(p.x()) && std::isfinite(p.y())) {
                pts.push_back(GEOSGeom_createPointFromXY_r(ctx, p.x(), p.y()));
            }
        }
        if (pts.empty()) {
            return nullptr;
        }
        return GeosPtr(
            GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOINT, pts.data(), unsigned(pts.size())));
    }
    case ShapeType::Line: {
        std::vector<GEOSGeometry*> lines;
        for (const Points& part : static_cast<const Line&>(shape).parts()) {
            if (part.count() < 2) {
                continue;
            }
            if (GEOSCoordSequence* seq = makeSequence(part, false)) {
                if (GEOSGeometry* l = GEOSGeom_createLineString_r(ctx, seq)) {
                    lines.push_back(l);
                }
            }
        }
        return GeosPtr(collect(GEOS_MULTILINESTRING, lines));
    }
    case ShapeType::Polygon:
        return GeosPtr(polygonToGeos(static_cast<const Polygon&>(shape).parts()));
    case ShapeType::Rectangle: {
        auto poly = static_cast<const Rectangle&>(shape).toPolygon();
        return GeosPtr(polygonToGeos(poly->parts()));
    }
    case ShapeType::Ellipse: {
        auto poly = static_cast<const Ellipse&>(shape).toPolygon();
        return GeosPtr(polygonToGeos(poly->parts()));
    }
    case ShapeType::Null:
        break;
    }
    return nullptr;
}

// Never returns null: a null g, or one holding no polygons, gives an empty Polygon. Rings come out
// oriented by appendPolygons.
PolygonPtr polygonFromGeos(const GEOSGeometry* g) {
    auto poly = std::make_shared<Polygon>();
    if (g) {
        appendPolygons(g, poly->parts());
    }
    return poly;
}

// Never returns null: a null g gives an empty Line.
LinePtr lineFromGeos(const GEOSGeometry* g) {
    auto line = std::make_shared<Line>();
    if (g) {
        appendLines(g, line->parts());
    }
    return line;
}

} // namespace detail

using detail::geosContext;
using detail::GeosPtr;
using detail::toGeos;

// ---------------------------------------------------------------------------------------------
// Shape

double Shape::distanceTo(const Shape& other) const {
    // NaN when either shape has no GEOS form or GEOS fails. Touching or overlapping shapes give 0.
    GeosPtr a = toGeos(*this);
    GeosPtr b = toGeos(other);
    double d = kNaN;
    if (a && b && GEOSDistance_r(geosContext(), a.get(), b.get(), &d) == 1) {
        return d;
    }
    return kNaN;
}

bool Shape::intersects(const Shape& other) const {
    GeosPtr a = toGeos(*this);
    GeosPtr b = toGeos(other);
    return a && b && GEOSIntersects_r(geosContext(), a.get(), b.get()) == 1;
}

PolygonPtr Shape::buffer(double distance) const {
    // NaN and infinite distances give an empty polygon instead of reaching GEOS.
    if (!std::isfinite(distance)) {
        return std::make_shared<Polygon>();
    }
    // A zero buffer of an ellipse is just its polygon form, returned without a GEOS round trip.
    if (distance == 0.0 && shapeType() == ShapeType::Ellipse) {
        return static_cast<const Ellipse&>(*this).toPolygon();
    }
    GeosPtr g = toGeos(*this);
    if (!g) {
        return std::make_shared<Polygon>();
    }
    // A negative distance shrinks areas, and for points and lines it leaves nothing, which then
    // comes back as an empty polygon.
    GeosPtr b(GEOSBuffer_r(geosContext(), g.get(), distance, kQuadrantSegments));
    return detail::polygonFromGeos(b.get());
}

// ---------------------------------------------------------------------------------------------
// Point, Points

bool Point::isEmpty() const {
    // Any NaN or infinite coordinate marks the point empty.
    return !(std::isfinite(mX) && std::isfinite(mY));
}

Rectangle Point::extent() const {
    return isEmpty() ? Rectangle() : Rectangle(mX, mY, mX, mY);
}

ShapePtr Point::clone() const {
    return std::make_shared<Point>(*this);
}

const Point& Points::item(int index) const {
    assert(index >= 0 && index < count());
    return mPoints[static_cast<std::size_t>(index)];
}

Point& Points::item(int index) {
    assert(index >= 0 && index < count());
    return mPoints[static_cast<std::size_t>(index)];
}

void Points::insert(int index, const Point& p) {
    // Out-of-range indexes are clamped: -5 inserts at the front, and anything past count()
    // appends.
    index = std::clamp(index, 0, count());
    mPoints.insert(mPoints.begin() + index, p);
}

// Out-of-range indexes are ignored.
void Points::remove(int index) {
    if (index >= 0 && index < count()) {
        mPoints.erase(mPoints.begin() + index);
    }
}

Rectangle Points::extent() const {
    return boundsOf(mPoints);
}

ShapePtr Points::clone() const {
    return std::make_shared<Points>(*this);
}

// ---------------------------------------------------------------------------------------------
// Line

const Points& Line::part(int index) const {
    assert(index >= 0 && index < partCount());
    return mParts[static_cast<std::size_t>(index)];
}

Points& Line::part(int index) {
    assert(index >= 0 && index < partCount());
    return mParts[static_cast<std::size_t>(index)];
}

// Sums segment lengths within each part only, never the gap between parts; a part (0,0),(3,4) adds
// 5.
double Line::length() const {
    double total = 0.0;
    for (const Points& part : mParts) {
        const auto& v = part.points();
        for (std::size_t i = 1; i < v.size(); ++i) {
            total += std::hypot(v[i].x() - v[i - 1].x(), v[i].y() - v[i - 1].y());
        }
    }
    return total;
}

bool Line::isEmpty() const {
    return partsEmpty(mParts);
}

Rectangle Line::extent() const {
    Rectangle r;
    for (const Points& part : mParts) {
        r = boundsOf(part.points(), r);
    }
    return r;
}

ShapePtr Line::clone() const {
    return std::make_shared<Line>(*this);
}

// ---------------------------------------------------------------------------------------------
// Polygon

const Points& Polygon::part(int index) const {
    assert(index >= 0 && index < partCount());
    return mParts[static_cast<std::size_t>(index)];
}

Points& Polygon::part(int index) {
    assert(index >= 0 && index < partCount());
    return mParts[static_cast<std::size_t>(index)];
}

// Subtracts holes from their outer ring as groupRings sorts them, so ring direction does not
// matter. A 10 by 10 square with a 2 by 2 hole gives 100 - 4 = 96; the sums are of doubled areas,
// hence the halving.
double Polygon::area() const {
    double total = 0.0;
    for (const detail::RingGroup& g : detail::groupRings(mParts)) {
        total += std::abs(detail::signedArea2(mParts[g.outer]));
        for (int h : g.holes) {
            total -= std::abs(detail::signedArea2(mParts[h]));
        }
    }
    return total / 2;
}

// Every ring, holes included, is walked with the edge from last point back to first. A ring stored
// closed adds a zero-length edge, and an open one still gets its closing side.
double Polygon::perimeter() const {
    double total = 0.0;
    for (const Points& ring : mParts) {
        const auto& v = ring.points();
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Point& a = v[i];
            const Point& b = v[(i + 1) % v.size()];
            total += std::hypot(b.x() - a.x(), b.y() - a.y());
        }
    }
    return total;
}

Point Polygon::centroid() const {
    // Uses the same grouped, repaired geometry as the GEOS operations, so a self-crossing polygon
    // still has a centroid. NaN when there is no geometry or GEOS gives none.
    GeosPtr g = toGeos(*this);
    if (g) {
        GeosPtr c(GEOSGetCentroid_r(geosContext(), g.get()));
        double x = kNaN, y = kNaN;
        if (c && GEOSisEmpty_r(geosContext(), c.get()) == 0 &&
            GEOSGeomGetX_r(geosContext(), c.get(), &x) == 1 &&
            GEOSGeomGetY_r(geosContext(), c.get(), &y) == 1) {
            return {x, y};
        }
    }
    return {kNaN, kNaN};
}

bool Polygon::contains(const Point& p) const {
    GeosPtr g = toGeos(*this);
    GeosPtr q = toGeos(p);
    // Intersects rather than a strict containment test, so a point on the boundary counts as
    // inside.
    return g && q && GEOSIntersects_r(geosContext(), g.get(), q.get()) == 1;
}

LinePtr Polygon::intersectLine(const Line& line, bool* refused) const {
    if (refused) {
        *refused = false;
    }
    GeosPtr a = toGeos(*this);
    GeosPtr b = toGeos(line);
    // Either shape may lack a GEOS form here; only a polygon with a usable ring and a usable line
    // is reported as refused.
    if (!a || !b) {
        // A polygon with a ring of three distinct points that still gives no geometry is one
        // GEOS refused; fewer points, or an empty line, simply hold nothing to clip.
        if (refused && !a && b && !detail::groupRings(mParts).empty()) {
            *refused = true;
        }
        return std::make_shared<Line>();
    }
    // A null intersection means GEOS failed on valid inputs, which is also reported through
    // refused.
    GeosPtr cut(GEOSIntersection_r(geosContext(), a.get(), b.get()));
    if (!cut) {
        if (refused) {
            *refused = true;
        }
        return std::make_shared<Line>();
    }
    // The overlay splits the line at every vertex of the polygon it passes; merging joins
    // those pieces back so each stretch inside the polygon is one part.
    GeosPtr merged(GEOSLineMerge_r(geosContext(), cut.get()));
    // If merging fails, the unmerged pieces are returned rather than nothing.
    return detail::lineFromGeos(merged ? merged.get() : cut.get());
}

PolygonPtr Polygon::intersectPolygon(const Polygon& other) const {
    GeosPtr a = toGeos(*this);
    GeosPtr b = toGeos(other);
    // Either side lacking geometry yields an empty result, since nothing can overlap it.
    if (!a || !b) {
        return std::make_shared<Polygon>();
    }
    GeosPtr r(GEOSIntersection_r(geosContext(), a.get(), b.get()));
    return detail::polygonFromGeos(r.get());
}

PolygonPtr Polygon::unitePolygon(const Polygon& other) const {
    GeosPtr a = toGeos(*this);
    GeosPtr b = toGeos(other);
    // A side with no geometry adds nothing, so the other side comes back alone, still in
    // normalised ring order.
    if (!a) {
        return b ? detail::polygonFromGeos(b.get()) : std::make_shared<Polygon>();
    }
    if (!b) {
        return detail::polygonFromGeos(a.get());
    }
    GeosPtr r(GEOSUnion_r(geosContext(), a.get(), b.get()));
    return detail::polygonFromGeos(r.get());
}

bool Polygon::isEmpty() const {
    return partsEmpty(mParts);
}

Rectangle Polygon::extent() const {
    Rectangle r;
    for (const Points& part : mParts) {
        r = boundsOf(part.points(), r);
    }
    return r;
}

ShapePtr Polygon::clone() const {
    return std::make_shared<Polygon>(*this);
}

// ---------------------------------------------------------------------------------------------
// Rectangle

Rectangle::Rectangle() : mLeft(kNaN), mTop(kNaN), mRight(kNaN), mBottom(kNaN) {}

// Afterwards left <= right and bottom <= top; y grows upward, so top is the larger y.
void Rectangle::normalise() {
    if (mLeft > mRight) {
        std::swap(mLeft, mRight);
    }
    if (mBottom > mTop) {
        std::swap(mBottom, mTop);
    }
}

// A default rectangle has NaN edges and is therefore empty.
bool Rectangle::isEmpty() const {
    return !(std::isfinite(mLeft) && std::isfinite(mTop) && std::isfinite(mRight) &&
             std::isfinite(mBottom));
}

bool Rectangle::contains(const Point& p) const {
    // Expects a normalised rectangle. Any NaN edge makes every comparison false, so an empty
    // rectangle contains nothing.
    return p.x() >= mLeft && p.x() <= mRight && p.y() >= mBottom && p.y() <= mTop;
}

// An empty side is ignored rather than spreading NaN into the result; both sides are expected to
// be normalised.
Rectangle Rectangle::united(const Rectangle& other) const {
    if (isEmpty()) {
        return other;
    }
    if (other.isEmpty()) {
        return *this;
    }
    return {std::min(mLeft, other.mLeft), std::max(mTop, other.mTop),
            std::max(mRight, other.mRight), std::min(mBottom, other.mBottom)};
}

// Keeps the centre and moves each edge so that its distance from the centre is multiplied by
// factor.
void Rectangle::scale(double factor) {
    const Point c = center();
    const double hw = width() * factor / 2;
    const double hh = height() * factor / 2;
    mLeft = c.x() - hw;
    mRight = c.x() + hw;
    mBottom = c.y() - hh;
    mTop = c.y() + hh;
}

// Moves all four edges, so width and height stay the same.
void Rectangle::offset(double dx, double dy) {
    mLeft += dx;
    mRight += dx;
    mTop += dy;
    mBottom += dy;
}

Rectangle Rectangle::fromQRectF(const QRectF& r) {
    // Qt's y grows downward, so its top (the smaller y) becomes the bottom here. For example
    // QRectF(0, 0, 10, 5) gives left 0, bottom 0, right 10, top 5.
    return {r.left(), r.top() + r.height(), r.left() + r.width(), r.top()};
}

PolygonPtr Rectangle::toPolygon() const {
    auto poly = std::make_shared<Polygon>();
    if (isEmpty()) {
        return poly;
    }
    // Normalising first keeps the ring clockwise even for a rectangle whose edges were given
    // swapped.
    Rectangle n = *this;
    n.normalise();
    // Clockwise from the lower left corner.
    poly->addPart(
        Points{{n.mLeft, n.mBottom}, {n.mLeft, n.mTop}, {n.mRight, n.mTop}, {n.mRight, n.mBottom}});
    // The ring is left open; makeSequence closes it when it goes to GEOS.
    return poly;
}

ShapePtr Rectangle::clone() const {
    return std::make_shared<Rectangle>(*this);
}

// ---------------------------------------------------------------------------------------------
// Ellipse

Ellipse Ellipse::circle(const Point& center, double radius) {
    // Arguments run left, top, right, bottom, as in the other rectangle-shaped constructors here.
    return Ellipse(center.x() - radius, center.y() + radius, center.x() + radius,
                   center.y() - radius);
}

double Ellipse::area() const {
    if (isEmpty()) {
        return 0.0;
    }
    // std::abs makes the area the same for an unnormalised ellipse.
    return std::numbers::pi * std::abs(width() / 2) * std::abs(height() / 2);
}

PolygonPtr Ellipse::toPolygon(int segments) const {
    auto poly = std::make_shared<Polygon>();
    if (isEmpty()) {
        return poly;
    }
    // Fewer than 8 segments are raised to 8.
    segments = std::max(segments, 8);
    const Point c = center();
    const double a = std::abs(width() / 2);
    const double b = std::abs(height() / 2);
    Points ring;
    ring.reserve(static_cast<std::size_t>(segments));
    // Clockwise (decreasing angle), starting at the top.
    for (int i = 0; i < segments; ++i) {
        // With 8 segments, i = 0 is the top (t = pi/2), i = 1 the north-east (t = pi/4) and i = 2
        // the east (t = 0), so the ring runs clockwise. It is left open.
        const double t = std::numbers::pi / 2 - 2 * std::numbers::pi * i / segments;
        ring.add(c.x() + a * std::cos(t), c.y() + b * std::sin(t));
    }
    poly->addPart(std::move(ring));
    return poly;
}

ShapePtr Ellipse::clone() const {
    return std::make_shared<Ellipse>(*this);
}

} // namespace fenmap

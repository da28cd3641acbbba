// Sweep lines: parallel lines in the area's Transverse Mercator plane, clipped with GEOS.
#include "search/sweeplines.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <geos_c.h>

#include <algorithm>
#include <cmath>

namespace fenmap::search {

namespace {

// Degrees to radians, applied to the grid azimuth before sin and cos.
constexpr double kDegree = 3.14159265358979323846 / 180;

// Projects between WGS 84 degrees and metres in the UTM-scaled Transverse Mercator plane about
// centralMeridian. sweepLines sets the meridian once and uses the same plane for the outline, the
// centre and the clipped pieces, so pieces turned back into degrees line up with the outline.
struct Plane {
    double centralMeridian = 0;
    // gamma receives the meridian convergence at p in degrees; the scale k is dropped.
    void forward(const LonLat& p, double& x, double& y, double* gamma = nullptr) const {
        double g = 0, k = 0;
        GeographicLib::TransverseMercator::UTM().Forward(centralMeridian, p.latDeg, p.lonDeg, x, y,
                                                         g, k);
        if (gamma)
            *gamma = g;
    }
    LonLat reverse(double x, double y) const {
        double lat = 0, lon = 0, g = 0, k = 0;
        GeographicLib::TransverseMercator::UTM().Reverse(centralMeridian, x, y, lat, lon, g, k);
        // LonLat is built longitude first, while GeographicLib hands back latitude first.
        return {lon, lat};
    }
};

// Builds a closed ring for GEOS with one coordinate more than the ring has vertices; i % size
// takes the first vertex again as the last, so a ring of 4 vertices gives 5 coordinates, the 5th
// equal to the 1st.
GEOSCoordSequence* ringSequence(GEOSContextHandle_t h, const Plane& plane,
                                const std::vector<LonLat>& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i) {
        double x = 0, y = 0;
        plane.forward(ring[i % ring.size()], x, y);
        GEOSCoordSeq_setXY_r(h, seq, unsigned(i), x, y);
    }
    return seq;
}

// Appends each line string of a clip result, turned back into degrees, to out. Multi-line strings
// and collections are walked recursively, and any other type, such as a point where a line only
// touches the outline, is dropped.
void collectPieces(GEOSContextHandle_t h, const Plane& plane, const GEOSGeometry* g,
                   std::vector<std::vector<LonLat>>& out) {
    const int type = GEOSGeomTypeId_r(h, g);
    if (type == GEOS_LINESTRING) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, seq, &n);
        // A degenerate string with fewer than two points makes no piece.
        if (n < 2)
            return;
        std::vector<LonLat> piece;
        for (unsigned i = 0; i < n; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
            piece.push_back(plane.reverse(x, y));
        }
        out.push_back(std::move(piece));
    } else if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i)
            collectPieces(h, plane, GEOSGetGeometryN_r(h, g, i), out);
    }
}

} // namespace

bool sweepLines(const AreaOutline& area, double spacingM, double headingDeg,
                std::vector<SweepLine>& lines, std::string& error) {
    // Written as a negated test so that a NaN spacing fails as well as 0 or a negative one.
    if (!(spacingM > 0 && std::isfinite(spacingM))) {
        error = "The spacing of sweep lines must be above 0 m.";
        return false;
    }
    if (!std::isfinite(headingDeg)) {
        error = "The heading of sweep lines must be a number of degrees.";
        return false;
    }
    if (area.empty()) {
        error = "The area has no outline.";
        return false;
    }
    Plane plane;
    // Central meridian of a UTM zone: zone 32 gives 6 x 32 - 183 = 9 degrees east.
    plane.centralMeridian = 6.0 * utmZoneOf(area) - 183;

    // Ends the GEOS context on every return path; geometries made in it are destroyed explicitly
    // before that.
    struct Context {
        GEOSContextHandle_t h = GEOS_init_r();
        ~Context() { GEOS_finish_r(h); }
    } context;
    GEOSContextHandle_t h = context.h;
    std::vector<GEOSGeometry*> polygons;
    double cx = 0, cy = 0;
    std::size_t n = 0;
    // A polygon's first ring is its shell and the rest are holes; only shell vertices feed the
    // centre sum, which averages the degrees directly.
    for (const auto& rings : area.polygons) {
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, ringSequence(h, plane, rings[0]));
        std::vector<GEOSGeometry*> holes;
        for (std::size_t r = 1; r < rings.size(); ++r)
            holes.push_back(GEOSGeom_createLinearRing_r(h, ringSequence(h, plane, rings[r])));
        polygons.push_back(
            GEOSGeom_createPolygon_r(h, shell, holes.data(), unsigned(holes.size())));
        for (const LonLat& p : rings[0]) {
            cx += p.lonDeg;
            cy += p.latDeg;
            ++n;
        }
    }
    GEOSGeometry* outline = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(),
                                                        unsigned(polygons.size()));
    // A zero-width buffer rebuilds an invalid outline, such as a self-crossing shell, as a valid
    // geometry, and the result replaces it.
    if (outline && GEOSisValid_r(h, outline) != 1) {
        GEOSGeometry* repaired = GEOSBuffer_r(h, outline, 0, 8);
        GEOSGeom_destroy_r(h, outline);
        outline = repaired;
    }
    if (!outline) {
        error = "The area's outline cannot be used.";
        return false;
    }
    // Grid azimuth = true heading - convergence (GeographicLib's gamma: grid north's bearing
    // from true north) at the outline's mean vertex.
    double gx = 0, gy = 0, gamma = 0;
    // Convergence is taken at the mean of the shell vertices, so a heading of 0 follows true north
    // there and departs from it slightly away from that point.
    plane.forward({cx / double(n), cy / double(n)}, gx, gy, &gamma);
    const double az = (headingDeg - gamma) * kDegree;
    // With az clockwise from grid north, sin is the east part and cos the north part: az 0 gives u
    // = (0, 1) and n = (1, 0), so the normal points to the right of the heading.
    const double ux = std::sin(az), uy = std::cos(az); // along the lines
    const double nx = uy, ny = -ux;                    // across them
    // s is a vertex's offset across the lines and t its offset along them; only shells count,
    // since holes lie inside them.
    double smin = INFINITY, smax = -INFINITY, tmin = INFINITY, tmax = -INFINITY;
    for (const auto& rings : area.polygons)
        for (const LonLat& p : rings[0]) {
            double x = 0, y = 0;
            plane.forward(p, x, y);
            smin = std::min(smin, x * nx + y * ny);
            smax = std::max(smax, x * nx + y * ny);
            tmin = std::min(tmin, x * ux + y * uy);
            tmax = std::max(tmax, x * ux + y * uy);
        }
    // Matches the count the loop below makes: a span of 1000 m at spacing 300 gives ceil(3.33 -
    // 0.5) = 3, with lines at 150, 450 and 750 m, and 1050 ends the loop. It is checked before any
    // line is built.
    const double count = std::ceil((smax - smin) / spacingM - 0.5);
    if (count > kMaxSweepLines) {
        GEOSGeom_destroy_r(h, outline);
        error = "The area would need more than " + std::to_string(kMaxSweepLines) +
                " sweep lines at this spacing.";
        return false;
    }
    std::vector<SweepLine> result;
    // A prepared outline makes the repeated intersects tests cheap; the full intersection is
    // computed only for lines that meet it.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, outline);
    for (int k = 1;; ++k) {
        const double s = smin + (k - 0.5) * spacingM;
        // Negated so that a NaN offset also ends the loop.
        if (!(s < smax))
            break;
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
        // The endpoints reach 1 m past the outline's extent along u on both sides, so each line
        // crosses the whole outline before clipping.
        GEOSCoordSeq_setXY_r(h, seq, 0, s * nx + (tmin - 1) * ux, s * ny + (tmin - 1) * uy);
        GEOSCoordSeq_setXY_r(h, seq, 1, s * nx + (tmax + 1) * ux, s * ny + (tmax + 1) * uy);
        GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
        SweepLine sweep;
        // k is kept even after lines before it were dropped, so numbers skip where a line misses
        // the area, for example between separate parts.
        sweep.number = k;
        if (GEOSPreparedIntersects_r(h, prepared, line) == 1) {
            GEOSGeometry* clipped = GEOSIntersection_r(h, outline, line);
            if (clipped) {
                collectPieces(h, plane, clipped, sweep.pieces);
                GEOSGeom_destroy_r(h, clipped);
            }
        }
        GEOSGeom_destroy_r(h, line);
        for (const auto& piece : sweep.pieces)
            sweep.lengthM += geodesicLengthM(piece);
        // A line with no piece inside the area is dropped, and its number goes unused.
        if (!sweep.pieces.empty())
            result.push_back(std::move(sweep));
    }
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, outline);
    // lines is replaced only here, after every check has passed.
    lines = std::move(result);
    return true;
}

// Hands out lines in index order, so each team's run is a block of neighbouring lines.
GpxDocument sweepRoutes(const std::vector<SweepLine>& lines, int teams,
                        const std::string& areaName) {
    GpxDocument doc;
    if (teams < 1 || lines.empty())
        return doc;
    const std::size_t total = lines.size();
    const std::size_t perTeam = total / std::size_t(teams);
    const std::size_t extra = total % std::size_t(teams);
    std::size_t next = 0;
    for (int t = 0; t < teams && next < total; ++t) {
        const std::size_t take = perTeam + (std::size_t(t) < extra ? 1 : 0);
        GpxPath route;
        route.name = areaName + " team " + std::to_string(t + 1);
        for (std::size_t i = 0; i < take && next < total; ++i, ++next) {
            const SweepLine& line = lines[next];
            // Back and forth: every second line of the run is walked the other way.
            const bool reverse = i % 2 == 1;
            std::vector<LonLat> points;
            // The pieces are joined into one list, so only its first and last points become
            // waypoints, and gaps between pieces are not marked.
            for (const auto& piece : line.pieces)
                points.insert(points.end(), piece.begin(), piece.end());
            if (reverse)
                std::reverse(points.begin(), points.end());
            const std::string number = std::to_string(line.number);
            GpxPoint a, b;
            // Lines made by sweepLines have at least one piece of two or more points, so front and
            // back exist for them.
            a.latDeg = points.front().latDeg;
            a.lonDeg = points.front().lonDeg;
            a.name = number + "A";
            b.latDeg = points.back().latDeg;
            b.lonDeg = points.back().lonDeg;
            b.name = number + "B";
            route.points.push_back(a);
            route.points.push_back(b);
        }
        doc.routes.push_back(std::move(route));
    }
    return doc;
}

} // namespace fenmap::search

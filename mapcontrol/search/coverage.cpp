// Track length inside an area: GEOS clipping in the area's Transverse Mercator zone, geodesic
// measures by GeographicLib.
#include "search/coverage.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace fenmap::search {

namespace {

// The result of geodesicAreaM2 for an empty area.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The widest outline, in degrees of longitude or latitude, clipped in one projection.
// GeographicLib's Transverse Mercator (Krueger's series to sixth order) is accurate to 5 nm
// within 3900 km of the central meridian (Karney 2011, J. Geodesy 85(8) 475-485); 20 degrees
// keeps an outline and the tracks that reach it well inside that.
constexpr double kWidestAreaDeg = 20;

// The bounds are inclusive. NaN fails every comparison, so it is refused.
bool validPoint(const LonLat& p) {
    return p.lonDeg >= -180 && p.lonDeg <= 180 && p.latDeg >= -90 && p.latDeg <= 90;
}

// Each GEOS error overwrites the text held in the std::string passed as userdata, so only the
// latest error is kept.
void geosMessage(const char* message, void* userdata) {
    *static_cast<std::string*>(userdata) = message;
}

// A GEOS context for one computation, with its error text.
class Geos {
public:
    // The error handler points at mError, so copying is deleted to keep that pointer tied to this
    // one object. Notices are dropped by giving no handler.
    Geos() : mHandle(GEOS_init_r()) {
        GEOSContext_setErrorMessageHandler_r(mHandle, &geosMessage, &mError);
        GEOSContext_setNoticeMessageHandler_r(mHandle, nullptr, nullptr);
    }
    ~Geos() { GEOS_finish_r(mHandle); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;
    GEOSContextHandle_t h() const { return mHandle; }
    const std::string& error() const { return mError; }

    // Destroying a geometry needs the context it was made in, so the deleter carries the handle. A
    // null geometry is skipped.
    struct GeomDeleter {
        GEOSContextHandle_t h;
        void operator()(GEOSGeometry* g) const {
            if (g)
                GEOSGeom_destroy_r(h, g);
        }
    };
    using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;
    // A null GEOS result stays null, so callers test the returned Geom to catch errors.
    Geom own(GEOSGeometry* g) const { return Geom(g, GeomDeleter{mHandle}); }

private:
    GEOSContextHandle_t mHandle;
    std::string mError;
};

// The Transverse Mercator of one UTM zone without false easting and northing.
struct ZoneProjection {
    double centralMeridian = 0;
    // GeographicLib's UTM() is the WGS 84 Transverse Mercator with scale 0.9996. Here x is metres
    // east of the central meridian and y is metres from the equator. Convergence and scale are
    // discarded.
    void forward(const LonLat& p, double& x, double& y) const {
        double gamma = 0, k = 0;
        GeographicLib::TransverseMercator::UTM().Forward(centralMeridian, p.latDeg, p.lonDeg, x, y,
                                                         gamma, k);
    }
    LonLat reverse(double x, double y) const {
        double lat = 0, lon = 0, gamma = 0, k = 0;
        GeographicLib::TransverseMercator::UTM().Reverse(centralMeridian, x, y, lat, lon, gamma, k);
        return {lon, lat};
    }
};

// Projects the points into a new two-dimensional sequence. For a ring that is not already closed,
// the first point is repeated at the end, because GEOS rings must be closed. Three open points
// give n = 4, and index 3 reads points[0]. `points` must not be empty. The sequence is handed over
// to the geometry built from it.
GEOSCoordSequence* sequenceOf(const Geos& g, const ZoneProjection& zone,
                              const std::vector<LonLat>& points, bool closeRing) {
    const bool addClose = closeRing && (points.front().lonDeg != points.back().lonDeg ||
                                        points.front().latDeg != points.back().latDeg);
    const unsigned n = static_cast<unsigned>(points.size() + (addClose ? 1 : 0));
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(g.h(), n, 2);
    for (unsigned i = 0; i < n; ++i) {
        double x = 0, y = 0;
        zone.forward(points[i < points.size() ? i : 0], x, y);
        GEOSCoordSeq_setXY_r(g.h(), seq, i, x, y);
    }
    return seq;
}

// The outline as one GEOS (multi)polygon in the zone's projection; null on a GEOS error.
Geos::Geom projectedOutline(const Geos& g, const ZoneProjection& zone, const AreaOutline& area) {
    std::vector<GEOSGeometry*> polygons;
    for (const auto& rings : area.polygons) {
        // The first ring of each polygon is its shell and the rest are its holes, as parseAreaWkt
        // builds them. Each GEOS constructor takes ownership of the sequences and rings passed to
        // it.
        GEOSGeometry* shell =
            GEOSGeom_createLinearRing_r(g.h(), sequenceOf(g, zone, rings.front(), true));
        std::vector<GEOSGeometry*> holes;
        for (std::size_t r = 1; r < rings.size(); ++r)
            holes.push_back(
                GEOSGeom_createLinearRing_r(g.h(), sequenceOf(g, zone, rings[r], true)));
        polygons.push_back(GEOSGeom_createPolygon_r(g.h(), shell, holes.data(),
                                                    static_cast<unsigned>(holes.size())));
    }
    // The collection takes ownership of the polygons, so only `multi` is freed.
    GEOSGeometry* multi = GEOSGeom_createCollection_r(g.h(), GEOS_MULTIPOLYGON, polygons.data(),
                                                      static_cast<unsigned>(polygons.size()));
    // Outlines drawn by hand may touch themselves; a zero buffer makes them valid polygons.
    Geos::Geom owned = g.own(multi);
    // Reassigning `owned` frees the invalid original. A failed buffer leaves `owned` null, and the
    // caller reports g.error().
    if (owned && GEOSisValid_r(g.h(), owned.get()) != 1)
        owned = g.own(GEOSBuffer_r(g.h(), owned.get(), 0, 8));
    return owned;
}

// Geodesic length of the line pieces of a clipped geometry, their points taken back to
// longitude and latitude.
double piecesLengthM(const Geos& g, const ZoneProjection& zone, const GEOSGeometry* geom) {
    // Recursion handles what an intersection can return: a line, several lines, or a collection
    // that mixes lines and points.
    const int type = GEOSGeomTypeId_r(g.h(), geom);
    if (type == GEOS_LINESTRING) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.h(), geom);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(g.h(), seq, &n);
        std::vector<LonLat> line;
        for (unsigned i = 0; i < n; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(g.h(), seq, i, &x, &y);
            // The points are taken back to degrees, so the length is measured on the ellipsoid and
            // not in projected metres.
            line.push_back(zone.reverse(x, y));
        }
        return geodesicLengthM(line);
    }
    if (type == GEOS_MULTILINESTRING || type == GEOS_GEOMETRYCOLLECTION) {
        double sum = 0;
        const int n = GEOSGetNumGeometries_r(g.h(), geom);
        for (int i = 0; i < n; ++i)
            sum += piecesLengthM(g, zone, GEOSGetGeometryN_r(g.h(), geom, i));
        return sum;
    }
    return 0; // points where the track only touches the outline
}

// Averages only shell vertices, each with equal weight. The closing point was dropped when
// parsing, so it is not counted twice. For example, (10, 50), (12, 50) and (11, 52) give (11,
// 50.667). An outline with no vertices gives a default LonLat.
LonLat meanVertex(const AreaOutline& area) {
    double lon = 0, lat = 0;
    std::size_t n = 0;
    for (const auto& rings : area.polygons)
        for (const LonLat& p : rings.front()) {
            lon += p.lonDeg;
            lat += p.latDeg;
            ++n;
        }
    return n ? LonLat{lon / double(n), lat / double(n)} : LonLat{};
}

} // namespace

// Reads the text with GEOS and accepts only a POLYGON or MULTIPOLYGON, taking x as longitude and y
// as latitude. Empty member polygons are skipped. Every ring needs three points once its repeated
// closing point is removed, and every point must be in range. `area` is replaced only when all
// checks pass.
bool parseAreaWkt(const std::string& wkt, AreaOutline& area, std::string& error) {
    Geos g;
    GEOSWKTReader* reader = GEOSWKTReader_create_r(g.h());
    Geos::Geom geom = g.own(GEOSWKTReader_read_r(g.h(), reader, wkt.c_str()));
    GEOSWKTReader_destroy_r(g.h(), reader);
    if (!geom) {
        error = "The area's well-known text cannot be read: " + g.error();
        return false;
    }
    // GEOS reports one sub-geometry for a plain polygon, so the loop below treats POLYGON and
    // MULTIPOLYGON alike.
    const int type = GEOSGeomTypeId_r(g.h(), geom.get());
    if (type != GEOS_POLYGON && type != GEOS_MULTIPOLYGON) {
        // The type name is allocated by GEOS and released with GEOSFree_r.
        char* name = GEOSGeomType_r(g.h(), geom.get());
        error = "The area must be a POLYGON or MULTIPOLYGON in longitude and latitude, not " +
                std::string(name ? name : "another geometry") + ".";
        GEOSFree_r(g.h(), name);
        return false;
    }
    auto readRing = [&](const GEOSGeometry* ring, std::vector<LonLat>& out) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.h(), ring);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(g.h(), seq, &n);
        for (unsigned i = 0; i < n; ++i) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(g.h(), seq, i, &x, &y);
            out.push_back({x, y});
        }
        // A closed square of five points keeps four, and a closed triangle such as "0 0, 1 0, 0 1,
        // 0 0" keeps three, which passes the size check.
        if (out.size() > 1 && out.front().lonDeg == out.back().lonDeg &&
            out.front().latDeg == out.back().latDeg)
            out.pop_back();
    };
    AreaOutline result;
    const int count = GEOSGetNumGeometries_r(g.h(), geom.get());
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* poly = GEOSGetGeometryN_r(g.h(), geom.get(), i);
        if (GEOSisEmpty_r(g.h(), poly))
            continue;
        std::vector<std::vector<LonLat>> rings(1);
        readRing(GEOSGetExteriorRing_r(g.h(), poly), rings[0]);
        const int holes = GEOSGetNumInteriorRings_r(g.h(), poly);
        for (int h = 0; h < holes; ++h) {
            rings.emplace_back();
            readRing(GEOSGetInteriorRingN_r(g.h(), poly, h), rings.back());
        }
        for (const auto& ring : rings) {
            if (ring.size() < 3) {
                error = "A ring of the area has fewer than three distinct points.";
                return false;
            }
            for (const LonLat& p : ring)
                if (!validPoint(p)) {
                    error = "The area has a point outside longitude -180 to 180 and latitude "
                            "-90 to 90 (" +
                            std::to_string(p.lonDeg) + " " + std::to_string(p.latDeg) +
                            "); the text must be longitude then latitude in degrees.";
                    return false;
                }
        }
        result.polygons.push_back(std::move(rings));
    }
    // This is reached by, for example, "POLYGON EMPTY", or a multipolygon whose members are all
    // empty.
    if (result.empty()) {
        error = "The area is empty.";
        return false;
    }
    area = std::move(result);
    return true;
}

// Sums each polygon's shell area minus its hole areas on the WGS 84 ellipsoid. For example, a 10
// km² shell with a 1 km² hole adds 9e6 m².
double geodesicAreaM2(const AreaOutline& area) {
    if (area.empty())
        return kNaN;
    double total = 0;
    for (const auto& rings : area.polygons)
        for (std::size_t r = 0; r < rings.size(); ++r) {
            GeographicLib::PolygonArea polygon(GeographicLib::Geodesic::WGS84());
            for (const LonLat& p : rings[r])
                polygon.AddPoint(p.latDeg, p.lonDeg);
            double perimeter = 0, size = 0;
            // Signed, then taken positive: the rings may run either way round.
            polygon.Compute(false, true, perimeter, size);
            total += (r == 0 ? 1 : -1) * std::fabs(size);
        }
    return total;
}

// Uses the UTM zone of the mean shell vertex; an empty area gives 0. Passing UTM forces a UTM zone
// even at polar latitudes. For example, longitude 11 and latitude 50.7 fall in zone 32.
int utmZoneOf(const AreaOutline& area) {
    if (area.empty())
        return 0;
    const LonLat c = meanVertex(area);
    return GeographicLib::UTMUPS::StandardZone(c.latDeg, c.lonDeg, GeographicLib::UTMUPS::UTM);
}

// Adds up the WGS 84 geodesic distances between consecutive points; a line of 0 or 1 points has
// length 0.
double geodesicLengthM(std::span<const LonLat> line) {
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    double sum = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        double s12 = 0;
        wgs84.Inverse(line[i - 1].latDeg, line[i - 1].lonDeg, line[i].latDeg, line[i].lonDeg, s12);
        sum += s12;
    }
    return sum;
}

// Checks the track's points and the outline's extent, then projects the outline into its zone. For
// each non-empty segment it counts the points inside the outline. It adds each step's geodesic
// length to the total, and to insideM the part of that step within the outline. `effort` is
// written only on success.
bool trackEffort(const AreaOutline& area, std::span<const std::vector<LonLat>> segments,
                 TrackEffort& effort, std::string& error) {
    if (area.empty()) {
        error = "The area has no outline.";
        return false;
    }
    TrackEffort result;
    for (const auto& segment : segments)
        for (const LonLat& p : segment)
            if (!validPoint(p)) {
                error = "The track has a point outside the range of longitude and latitude.";
                return false;
            }
    // The outline's extent: segments wholly beside it are passed over unprojected, and an
    // outline wider than a projection can carry is refused.
    double west = 180, east = -180, south = 90, north = -90;
    // The extent uses only the shells, since holes lie inside them.
    for (const auto& rings : area.polygons)
        for (const LonLat& p : rings.front()) {
            west = std::min(west, p.lonDeg);
            east = std::max(east, p.lonDeg);
            south = std::min(south, p.latDeg);
            north = std::max(north, p.latDeg);
        }
    // For example, an outline from longitude 5 to 26 spans 21 degrees and is refused.
    if (east - west > kWidestAreaDeg || north - south > kWidestAreaDeg) {
        error = "The area spans more than " + std::to_string(int(kWidestAreaDeg)) +
                " degrees; a search area is measured in one UTM zone's projection.";
        return false;
    }
    // True when both ends lie on the same outer side of the outline's bounding box, so the step
    // cannot cross the outline. beside(p, p) tests a single point.
    auto beside = [&](const LonLat& a, const LonLat& b) {
        return (a.lonDeg < west && b.lonDeg < west) || (a.lonDeg > east && b.lonDeg > east) ||
               (a.latDeg < south && b.latDeg < south) || (a.latDeg > north && b.latDeg > north);
    };
    ZoneProjection zone;
    // With zone 32, 6 × 32 − 183 gives a central meridian of 9°. The zone is never 0 here, because
    // an empty area was refused above.
    zone.centralMeridian = 6.0 * utmZoneOf(area) - 183;
    Geos g;
    Geos::Geom outline = projectedOutline(g, zone, area);
    if (!outline) {
        error = "The area's outline cannot be used: " + g.error();
        return false;
    }
    // Preparing the outline speeds up the many tests against it. The prepared geometry refers to
    // `outline`, so it must be destroyed before every return.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h(), outline.get());
    for (const auto& segment : segments) {
        // Empty segments add nothing, not even to the segment count. `points` also counts fixes
        // that lie outside the box.
        if (segment.empty())
            continue;
        ++result.segments;
        result.points += segment.size();
        for (const LonLat& p : segment) {
            if (beside(p, p))
                continue;
            double x = 0, y = 0;
            zone.forward(p, x, y);
            Geos::Geom point = g.own(GEOSGeom_createPointFromXY_r(g.h(), x, y));
            // Intersects is true on the boundary too, so a fix lying on the outline counts as
            // inside.
            if (GEOSPreparedIntersects_r(g.h(), prepared, point.get()) == 1)
                ++result.pointsInside;
        }
        for (std::size_t i = 1; i < segment.size(); ++i) {
            const LonLat pair[2] = {segment[i - 1], segment[i]};
            // The whole length goes into totalM even for steps beside the outline. Zero-length
            // steps, such as repeated fixes, are skipped after that.
            const double whole = geodesicLengthM(pair);
            result.totalM += whole;
            if (whole == 0 || beside(pair[0], pair[1]))
                continue;
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(g.h(), 2, 2);
            for (unsigned k = 0; k < 2; ++k) {
                double x = 0, y = 0;
                zone.forward(pair[k], x, y);
                GEOSCoordSeq_setXY_r(g.h(), seq, k, x, y);
            }
            Geos::Geom line = g.own(GEOSGeom_createLineString_r(g.h(), seq));
            // A step wholly in the outline's interior counts its full geodesic length without
            // clipping. One that crosses or touches the outline is clipped, and its pieces are
            // measured. A step that touches at a single point adds 0.
            if (GEOSPreparedContainsProperly_r(g.h(), prepared, line.get()) == 1) {
                result.insideM += whole;
            } else if (GEOSPreparedIntersects_r(g.h(), prepared, line.get()) == 1) {
                // Clipping uses the unprepared outline. GEOS gives null on failure.
                Geos::Geom clipped = g.own(GEOSIntersection_r(g.h(), outline.get(), line.get()));
                if (!clipped) {
                    GEOSPreparedGeom_destroy_r(g.h(), prepared);
                    error = "A track segment cannot be clipped to the area: " + g.error();
                    return false;
                }
                result.insideM += piecesLengthM(g, zone, clipped.get());
            }
        }
    }
    GEOSPreparedGeom_destroy_r(g.h(), prepared);
    effort = result;
    return true;
}

} // namespace fenmap::search

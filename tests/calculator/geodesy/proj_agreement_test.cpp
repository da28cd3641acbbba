// Agreement of the UTM projection and the datum shift with PROJ.
//
// PROJ's "+proj=utm +approx" evaluates the same Transverse Mercator series
// (Snyder, USGS Professional Paper 1395) carried one order further, and its
// default is the exact Poder/Engsager algorithm; "+proj=molodensky" is the
// standard Molodensky transformation with every term at the source position.

#include "geodesy/datums.h"
#include "geodesy/projection.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace kestrin {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

struct ContextDeleter {
    void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};
struct PjDeleter {
    void operator()(PJ* p) const { proj_destroy(p); }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using Operation = std::unique_ptr<PJ, PjDeleter>;

std::string number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string ellipsoidOf(int datum) {
    const Ellipsoid& e =
        kEllipsoids[static_cast<std::size_t>(kDatums[static_cast<std::size_t>(datum)].ellipsoid)];
    return " +a=" + number(e.a) + " +b=" + number(e.b);
}

double semiMajorOf(int datum) {
    return kEllipsoids[static_cast<std::size_t>(kDatums[static_cast<std::size_t>(datum)].ellipsoid)]
        .a;
}

Operation create(PJ_CONTEXT* ctx, const std::string& definition) {
    Operation op(proj_create(ctx, definition.c_str()));
    EXPECT_NE(op, nullptr) << definition;
    return op;
}

// Largest differences seen, with where they occurred, for the closing figures.
struct Worst {
    double value = 0.0;
    std::string where;
    void take(double v, const std::string& at) {
        if (!(v <= value)) {
            value = v;
            where = at;
        }
    }
};

// Points of one zone: offsets from the central meridian up to 3.5 degrees and
// latitudes from the equator to 84 degrees in the zone's hemisphere.
std::vector<std::pair<double, double>> zonePoints(int zone, bool south) {
    static const double kOffsets[] = {-3.5, -2.75, -1.0, -0.01, 0.0, 0.6, 2.2, 3.0, 3.5};
    static const double kLatitudes[] = {0.0,  0.3,  7.5,  21.0, 33.3, 45.0,
                                        52.7, 61.0, 72.4, 80.0, 84.0};
    std::vector<std::pair<double, double>> points;
    const double center = 6.0 * zone - 183.0;
    for (double offset : kOffsets) {
        for (double lat : kLatitudes) {
            if (south && lat == 0.0) {
                continue; // the equator belongs to the northern zones
            }
            points.emplace_back((center + offset) * kDeg, (south ? -lat : lat) * kDeg);
        }
    }
    return points;
}

TEST(ProjAgreement, UtmForwardAndInverseOnEveryDatumZoneAndHemisphere) {
    Context ctx(proj_context_create());
    Worst forwardApprox, forwardExact, inverseApprox, inverseExact, roundTrip;

    for (int datum = 0; datum < kDatumCount; ++datum) {
        for (int zone = 1; zone <= 60; ++zone) {
            for (bool south : {false, true}) {
                const std::string base = "+proj=utm +zone=" + std::to_string(zone) +
                                         (south ? " +south" : "") + ellipsoidOf(datum);
                Operation approx = create(ctx.get(), base + " +approx");
                Operation exact = create(ctx.get(), base);
                ASSERT_TRUE(approx && exact);

                for (const auto& [lon, lat] : zonePoints(zone, south)) {
                    utm projection(datum, (6.0 * zone - 183.0) * kDeg, south ? -1.0 : 1.0);
                    ASSERT_EQ(projection.get_zone(), south ? -zone : zone);
                    char at[96];
                    std::snprintf(at, sizeof at, "datum %d zone %d%s lon %.4f lat %.4f", datum,
                                  zone, south ? "S" : "N", lon / kDeg, lat / kDeg);

                    double x = 0, y = 0;
                    ASSERT_FALSE(projection.forward(lon, lat, x, y));
                    const PJ_COORD geographic = proj_coord(lon, lat, 0, 0);
                    const PJ_COORD a = proj_trans(approx.get(), PJ_FWD, geographic);
                    const PJ_COORD g = proj_trans(exact.get(), PJ_FWD, geographic);
                    forwardApprox.take(std::hypot(x - a.xy.x, y - a.xy.y), at);
                    forwardExact.take(std::hypot(x - g.xy.x, y - g.xy.y), at);

                    // Inverse from PROJ's exact grid values; the difference in
                    // position is expressed in metres on the ellipsoid.
                    double lonBack = 0, latBack = 0;
                    ASSERT_FALSE(projection.inverse(g.xy.x, g.xy.y, lonBack, latBack)) << at;
                    const PJ_COORD ai = proj_trans(approx.get(), PJ_INV, g);
                    const double radius = semiMajorOf(datum);
                    auto metres = [&](double lonRef, double latRef) {
                        return radius *
                               std::hypot(latBack - latRef,
                                          wrap_longitude(lonBack - lonRef) * std::cos(latRef));
                    };
                    inverseApprox.take(metres(ai.lp.lam, ai.lp.phi), at);
                    inverseExact.take(metres(lon, lat), at);

                    double lonTrip = 0, latTrip = 0;
                    ASSERT_FALSE(projection.inverse(x, y, lonTrip, latTrip)) << at;
                    roundTrip.take(std::max(std::fabs(wrap_longitude(lonTrip - lon)),
                                            std::fabs(latTrip - lat)),
                                   at);
                }
            }
        }
    }
    std::printf("forward  vs +approx: %.3e m at %s\n", forwardApprox.value,
                forwardApprox.where.c_str());
    std::printf("forward  vs exact:   %.3e m at %s\n", forwardExact.value,
                forwardExact.where.c_str());
    std::printf("inverse  vs +approx: %.3e m at %s\n", inverseApprox.value,
                inverseApprox.where.c_str());
    std::printf("inverse  vs exact:   %.3e m at %s\n", inverseExact.value,
                inverseExact.where.c_str());
    std::printf("round trip:          %.3e rad at %s\n", roundTrip.value, roundTrip.where.c_str());

    // The meridian distance series (Snyder 3-21) stops at e^6; PROJ's goes to
    // e^8. On Clarke 1866 at 72.4 degrees the truncated series is 0.99 mm
    // longer than the arc integrated numerically (Clarke 1880 alike), and that
    // is the bulk of the difference from both PROJ algorithms. PROJ's approx
    // series also carries the x^7 and x^8 terms left out here (about 0.2 mm at
    // 3.5 degrees from the central meridian on the equator).
    EXPECT_LT(forwardApprox.value, 1.5e-3) << forwardApprox.where;
    EXPECT_LT(forwardExact.value, 5e-3) << forwardExact.where;
    EXPECT_LT(inverseApprox.value, 2e-3) << inverseApprox.where;
    EXPECT_LT(inverseExact.value, 5e-3) << inverseExact.where;
    EXPECT_LT(roundTrip.value, 1e-9) << roundTrip.where;
}

// The grid convergence against PROJ's meridian convergence (proj_factors),
// sign included: positive where grid north lies east of true north. The
// calculator's series carries its own third-order term, about three times the
// textbook one (2.1242 against PROJ's 2.1223 degrees at 45 N, 3 degrees from
// the meridian); at 3.5 degrees from the meridian that stays below 0.004
// degree.
TEST(ProjAgreement, ConvergenceMatchesMeridianConvergenceWithItsSign) {
    Context ctx(proj_context_create());
    Worst worst;
    for (int datum : {13, 22}) {
        for (int zone = 1; zone <= 60; ++zone) {
            for (bool south : {false, true}) {
                Operation op = create(ctx.get(), "+proj=utm +zone=" + std::to_string(zone) +
                                                     (south ? " +south" : "") + ellipsoidOf(datum));
                ASSERT_TRUE(op);
                const utm projection(datum, (6.0 * zone - 183.0) * kDeg, south ? -1.0 : 1.0);
                for (const auto& [lon, lat] : zonePoints(zone, south)) {
                    const PJ_FACTORS f = proj_factors(op.get(), proj_coord(lon, lat, 0, 0));
                    const double ours = projection.convergence(lon, lat) / kDeg;
                    const double theirs = f.meridian_convergence / kDeg;
                    char at[96];
                    std::snprintf(at, sizeof at, "datum %d zone %d%s lon %.4f lat %.4f", datum,
                                  zone, south ? "S" : "N", lon / kDeg, lat / kDeg);
                    worst.take(std::fabs(ours - theirs), at);
                    EXPECT_NEAR(ours, theirs, 0.004) << at;
                }
            }
        }
    }
    std::printf("convergence vs PROJ: %.5f degree at %s\n", worst.value, worst.where.c_str());
}

// Positions spread over the globe: longitude, latitude in degrees, height in
// metres.
struct Position {
    double lon, lat, h;
};
constexpr Position kShiftPositions[] = {
    {-90.0, 45.0, 0.0},  {0.0, 0.0, 0.0},        {-179.5, -89.0, 120.0}, {179.9, 89.5, -30.0},
    {12.5, 51.5, 250.0}, {-58.4, -34.6, 25.0},   {139.7, 35.7, 40.0},    {30.0, -25.0, 1500.0},
    {77.2, 28.6, 216.0}, {-122.3, 47.6, 4392.0}, {151.2, -33.9, 8848.0}, {-3.2, 55.9, -400.0},
    {114.2, 22.3, 0.5},  {46.7, 24.7, 612.0},    {-70.6, -33.4, 6962.0},
};

TEST(ProjAgreement, DatumShiftMatchesStandardMolodenskyForEveryPair) {
    Context ctx(proj_context_create());
    Worst angle, height;

    for (int from = 0; from < kDatumCount; ++from) {
        const Datum& s = kDatums[static_cast<std::size_t>(from)];
        for (int to = 0; to < kDatumCount; ++to) {
            const Datum& t = kDatums[static_cast<std::size_t>(to)];
            // PROJ takes the source ellipsoid and the differences target minus
            // source of the axes and flattening, and the translation source to
            // target.
            const std::string definition =
                "+proj=molodensky" + ellipsoidOf(from) +
                " +dx=" + number(double(s.dx) - double(t.dx)) +
                " +dy=" + number(double(s.dy) - double(t.dy)) +
                " +dz=" + number(double(s.dz) - double(t.dz)) +
                " +da=" + number(semiMajorOf(to) - semiMajorOf(from)) +
                " +df=" + number(flattening(t.ellipsoid) - flattening(s.ellipsoid));
            Operation molodensky = create(ctx.get(), definition);
            ASSERT_TRUE(molodensky);
            const geo target(to);

            for (const Position& p : kShiftPositions) {
                double lon = p.lon * kDeg, lat = p.lat * kDeg, elevationKm = p.h / 1000.0;
                target.shift_from_datum(from, lon, lat, elevationKm);
                const PJ_COORD ref = proj_trans(molodensky.get(), PJ_FWD,
                                                proj_coord(p.lon * kDeg, p.lat * kDeg, p.h, 0));
                char at[96];
                std::snprintf(at, sizeof at, "%d -> %d at %.1f %.1f %.0f m", from, to, p.lon, p.lat,
                              p.h);
                angle.take(std::max(std::fabs(lon - ref.lpz.lam), std::fabs(lat - ref.lpz.phi)) /
                               kDeg,
                           at);
                height.take(std::fabs(elevationKm * 1000.0 - ref.lpz.z), at);
            }
        }
    }
    std::printf("molodensky angle:  %.3e deg at %s\n", angle.value, angle.where.c_str());
    std::printf("molodensky height: %.3e m at %s\n", height.value, height.where.c_str());
    EXPECT_LT(angle.value, 1e-9) << angle.where;
    EXPECT_LT(height.value, 1e-3) << height.where;
}

} // namespace
} // namespace kestrin

// UTM forward and inverse per point, side by side on the same points: the
// calculator's series, PROJ through proj_trans ("+approx", the same kind of
// series, and the default exact algorithm) and GeographicLib's
// TransverseMercator (Krueger's series to sixth order).
//
// Run: build/bin/bench_geodesy  (items_per_second is points per second)

#include "geodesy/datums.h"
#include "geodesy/projection.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kDatum = 13; // North American 1927, Clarke 1866
constexpr int kZone = 16;  // central meridian -87 degrees
// Centre of the 6-degree zone: 6 × 16 − 183 = −87 degrees.
constexpr double kCentralMeridianDeg = 6.0 * kZone - 183.0;

// Points of zone 16 north: up to 3.5 degrees either side of the meridian,
// latitudes 0 to 84, in a fixed pseudo-random order.
struct Points {
    std::vector<double> lon, lat;       // radians
    std::vector<double> lonDeg, latDeg; // degrees, for GeographicLib
    std::vector<double> x, y;           // grid metres
    // The grid coordinates come from the calculator's own forward projection, so every inverse
    // benchmark starts from the same grid points and all three libraries invert identical inputs.
    Points() {
        unsigned state = 12345u;
        auto next = [&state] {
            // A linear congruential step; the top 24 bits of the 32-bit state divided by 2^24 give
            // a value in [0, 1).
            state = state * 1664525u + 1013904223u;
            return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
        };
        const kestrin::utm projection(kDatum, kCentralMeridianDeg * kDeg, 0.5);
        for (int i = 0; i < 4096; ++i) {
            // Longitudes run from −90.5 to −83.5 degrees, and latitudes from 0 to just under 84.
            const double lonDegree = kCentralMeridianDeg - 3.5 + 7.0 * next();
            const double latDegree = 84.0 * next();
            lonDeg.push_back(lonDegree);
            latDeg.push_back(latDegree);
            lon.push_back(lonDegree * kDeg);
            lat.push_back(latDegree * kDeg);
            double px = 0, py = 0;
            projection.forward(lon.back(), lat.back(), px, py);
            x.push_back(px);
            y.push_back(py);
        }
    }
};

const Points& points() {
    static const Points p;
    return p;
}

// Looks up the datum's ellipsoid in the tables, so every library projects on the same a and b.
const kestrin::Ellipsoid& ellipsoid() {
    return kestrin::kEllipsoids[static_cast<std::size_t>(
        kestrin::kDatums[static_cast<std::size_t>(kDatum)].ellipsoid)];
}

PJ* createProj(bool approx) {
    char definition[200];
    // %.17g prints a and b with enough digits to read back as the same doubles; +approx selects
    // PROJ's series instead of its default exact algorithm.
    std::snprintf(definition, sizeof definition, "+proj=utm +zone=%d +a=%.17g +b=%.17g%s", kZone,
                  ellipsoid().a, ellipsoid().b, approx ? " +approx" : "");
    return proj_create(PJ_DEFAULT_CTX, definition);
}

// Counts every point of every iteration: 100 iterations over 4,096 points report 409,600 items.
void finish(benchmark::State& state, std::size_t perIteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(perIteration));
}

// ---------------------------------------------------------------- forward

void BM_Forward_Kestrin(benchmark::State& state) {
    const Points& p = points();
    const kestrin::utm projection(kDatum, kCentralMeridianDeg * kDeg, 0.5);
    for (auto _ : state) {
        // One iteration covers the whole set of 4,096 points, not a single point.
        for (std::size_t i = 0; i < p.lon.size(); ++i) {
            double x, y;
            // The return value and both outputs are kept live so no part of the call is optimised
            // away.
            benchmark::DoNotOptimize(projection.forward(p.lon[i], p.lat[i], x, y));
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    finish(state, p.lon.size());
}

void projForward(benchmark::State& state, bool approx) {
    const Points& p = points();
    PJ* pj = createProj(approx);
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.lon.size(); ++i) {
            // A bare PROJ operation takes angles in radians, so the radian arrays go in unchanged.
            PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(p.lon[i], p.lat[i], 0, 0));
            benchmark::DoNotOptimize(out);
        }
    }
    // Creating and destroying the PROJ object both stay outside the timed loop.
    proj_destroy(pj);
    finish(state, p.lon.size());
}
void BM_Forward_ProjApprox(benchmark::State& state) {
    projForward(state, true);
}
void BM_Forward_ProjExact(benchmark::State& state) {
    projForward(state, false);
}

void BM_Forward_GeographicLib(benchmark::State& state) {
    const Points& p = points();
    // GeographicLib takes the flattening, here (a − b) / a, and 0.9996 is the UTM scale on the
    // central meridian.
    const GeographicLib::TransverseMercator tm(
        ellipsoid().a, (ellipsoid().a - ellipsoid().b) / ellipsoid().a, 0.9996);
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.lonDeg.size(); ++i) {
            double x, y;
            // Arguments are central meridian, latitude and longitude in degrees; x comes back
            // relative to the meridian, so the 500,000 m false easting is added to match the other
            // libraries, and northern points need no false northing.
            tm.Forward(kCentralMeridianDeg, p.latDeg[i], p.lonDeg[i], x, y);
            x += 500000.0;
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    finish(state, p.lonDeg.size());
}

// ---------------------------------------------------------------- inverse

void BM_Inverse_Kestrin(benchmark::State& state) {
    const Points& p = points();
    const kestrin::utm projection(kDatum, kCentralMeridianDeg * kDeg, 0.5);
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.x.size(); ++i) {
            double lon, lat;
            benchmark::DoNotOptimize(projection.inverse(p.x[i], p.y[i], lon, lat));
            benchmark::DoNotOptimize(lon);
            benchmark::DoNotOptimize(lat);
        }
    }
    finish(state, p.x.size());
}

void projInverse(benchmark::State& state, bool approx) {
    const Points& p = points();
    PJ* pj = createProj(approx);
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.x.size(); ++i) {
            PJ_COORD out = proj_trans(pj, PJ_INV, proj_coord(p.x[i], p.y[i], 0, 0));
            benchmark::DoNotOptimize(out);
        }
    }
    proj_destroy(pj);
    finish(state, p.x.size());
}
void BM_Inverse_ProjApprox(benchmark::State& state) {
    projInverse(state, true);
}
void BM_Inverse_ProjExact(benchmark::State& state) {
    projInverse(state, false);
}

void BM_Inverse_GeographicLib(benchmark::State& state) {
    const Points& p = points();
    const GeographicLib::TransverseMercator tm(
        ellipsoid().a, (ellipsoid().a - ellipsoid().b) / ellipsoid().a, 0.9996);
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.x.size(); ++i) {
            double lat, lon;
            // The false easting is removed before the reverse call, and latitude comes out before
            // longitude.
            tm.Reverse(kCentralMeridianDeg, p.x[i] - 500000.0, p.y[i], lat, lon);
            benchmark::DoNotOptimize(lat);
            benchmark::DoNotOptimize(lon);
        }
    }
    finish(state, p.x.size());
}

} // namespace

BENCHMARK(BM_Forward_Kestrin);
BENCHMARK(BM_Forward_ProjApprox);
BENCHMARK(BM_Forward_ProjExact);
BENCHMARK(BM_Forward_GeographicLib);
BENCHMARK(BM_Inverse_Kestrin);
BENCHMARK(BM_Inverse_ProjApprox);
BENCHMARK(BM_Inverse_ProjExact);
BENCHMARK(BM_Inverse_GeographicLib);

BENCHMARK_MAIN();

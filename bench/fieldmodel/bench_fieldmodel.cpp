// Cost of one field calculation: magnet1 (degree 10), magnet2 (degree 12), the IGRF-14 slot
// 2010-2015 (degree 13) and WMM2025 (degree 12, on WGS 84) on 10,000 scattered positions, side by
// side with GeographicLib's SphericalHarmonic evaluating the same coefficients (in double) at the
// same points. Heap allocations are counted by replacing the global allocation functions;
// `calculate` must make none.
//
// Figures per point:
//   magnet1/magnet2             calculate(): geodetic to geocentric, synthesis, rotation back,
//                               intensities and angles.
//   GeographicLib/full          the same work with GeographicLib: Geocentric::Forward,
//                               SphericalHarmonic with gradient, rotation into the local frame,
//                               intensities and angles.
//   GeographicLib/harmonic      SphericalHarmonic with gradient alone at precomputed geocentric
//                               points.
// The summary at the end prints the ratios.

#include "fieldmodel/coefficients.h"
#include "fieldmodel/magnet.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/SphericalHarmonic.hpp>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

// --- allocation counting ----------------------------------------------------------------------

namespace {
// Counts every allocation call made through the replaced functions below; relaxed ordering is
// enough because only the running total matters, not its order against other memory.
std::atomic<long> gAllocations{0};
}

extern "C" {
// The glibc entry points the replacements forward to, so a counted malloc hands the request on
// without calling itself.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

// Each malloc, calloc and realloc adds one to the counter before passing the request on; free adds
// nothing, so the counter measures allocations made, not memory held.
void* malloc(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
// A realloc counts as one allocation whether it grows, shrinks or starts from a null pointer.
void* realloc(void* p, std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
}

// Goes to __libc_malloc directly rather than through the replaced malloc, so each new counts once,
// not twice; a zero-byte request asks for one byte so it still gets its own non-null pointer, and
// a failure throws as the throwing form must.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __libc_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The array forms forward to the single-object forms, so each adds exactly one count.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Counts the same way but returns null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return operator new(size, t);
}
// Every delete form releases through __libc_free, matching the __libc_malloc behind every new
// above; the sized forms ignore the size.
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}

namespace {

// Radians per degree; dividing radians by it gives the degrees GeographicLib takes.
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int kPoints = 10000;
constexpr float kDate1 = 1987.3f;
constexpr float kDate2 = 2003.5f;
constexpr float kDate3 = 2012.5f;
constexpr float kDate4 = 2027.5f;

struct Point {
    float longitude, latitude, elevation; // radians, km
};

// Positions spread evenly over the sphere (uniform in sin(latitude)), elevations 0 to 5 km.
const std::vector<Point>& points() {
    // Built once, on the first call, from a fixed seed, so every benchmark and every run walks the
    // same 10,000 points in the same order.
    static const std::vector<Point> list = [] {
        std::mt19937 random(20001);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::uniform_real_distribution<double> h(0.0, 5.0);
        std::vector<Point> p;
        for (int i = 0; i < kPoints; ++i) {
            // The asin of a uniform value gives latitudes uniform in sin(latitude), which spreads
            // them evenly over the sphere's area; the 0.999 factor keeps them off the poles, at
            // most about 87.4 degrees.
            const double lat = std::asin(0.999 * u(random));
            const double lon = std::numbers::pi * u(random);
            p.push_back(
                {static_cast<float>(lon), static_cast<float>(lat), static_cast<float>(h(random))});
        }
        return p;
    }();
    return list;
}

// Every model is passed as magnet1, so one loop serves all four; each iteration handles one point,
// whose position is written into the model's fields before calculate runs.
void runModel(benchmark::State& state, kestrin::magnet1& model) {
    const auto& list = points();
    char message[kestrin::kMessageBufferSize] = {};
    std::size_t i = 0;
    long failures = 0;
    // The snapshot is taken after the model and message buffer exist, so only allocations inside
    // the timed loop count; a run that allocates nothing reports allocs_per_call 0.
    const long before = gAllocations.load();
    for (auto _ : state) {
        const Point& p = list[i];
        // Wraps to 0 after the last point, so when there are more iterations than points the list
        // repeats in the same order.
        i = i + 1 == list.size() ? 0 : i + 1;
        model.longitude = p.longitude;
        model.latitude = p.latitude;
        model.elevation = p.elevation;
        // A false return counts as a failure; the failures counter should read 0 for the timing to
        // reflect completed calculations.
        failures += !model.calculate(message);
        // Keeps the result live so the compiler cannot drop the calculation.
        benchmark::DoNotOptimize(model.declination);
    }
    const long allocations = gAllocations.load() - before;
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
}

void BM_magnet1_calculate(benchmark::State& state) {
    char message[kestrin::kMessageBufferSize] = {};
    // Built at the model's date and a zero position; runModel overwrites the position before each
    // call.
    kestrin::magnet1 model(kDate1, 0.0f, 0.0f, 0.0f, message);
    runModel(state, model);
}
BENCHMARK(BM_magnet1_calculate);

void BM_magnet2_calculate(benchmark::State& state) {
    char message[kestrin::kMessageBufferSize] = {};
    kestrin::magnet2 model(kDate2, 0.0f, 0.0f, 0.0f, message);
    runModel(state, model);
}
BENCHMARK(BM_magnet2_calculate);

void BM_igrf14_calculate(benchmark::State& state) {
    char message[kestrin::kMessageBufferSize] = {};
    kestrin::magnet_igrf14 model(kDate3, 0.0f, 0.0f, 0.0f, message);
    runModel(state, model);
}
BENCHMARK(BM_igrf14_calculate);

void BM_wmm2025_calculate(benchmark::State& state) {
    char message[kestrin::kMessageBufferSize] = {};
    kestrin::magnet_wmm2025 model(kDate4, 0.0f, 0.0f, 0.0f, message);
    runModel(state, model);
}
BENCHMARK(BM_wmm2025_calculate);

// The same coefficients at the same date in double, in GeographicLib's layout: C(n,m) column by
// column (order outer, degree inner, degree from 0) at m N - m (m - 1) / 2 + n, S without the
// m = 0 column.
struct GeographicLibModel {
    // C holds (N+1)(N+2)/2 entries covering orders 0 to N, and S holds N(N+1)/2 because it has no
    // m = 0 column; for N = 10 that is 66 and 55.
    std::vector<double> C, S;
    GeographicLib::SphericalHarmonic harmonic;
    GeographicLib::Geocentric earth;

    // `wgs84`: the current models' ellipsoid, else the designed models' one.
    GeographicLibModel(const std::vector<double>& gauss, int N, bool wgs84 = false)
        : earth(wgs84 ? GeographicLib::Geocentric(6378.137, 1 / 298.257223563)
                      : GeographicLib::Geocentric(6378.160, (6378.160 - 6356.775) / 6378.160)) {
        // Column-major position of C(n,m): column m starts after the columns of lengths N+1, N,
        // and so on, so for N = 10, C(1,1) is at 11 and C(10,10) at 65, the last slot.
        const auto index = [N](int n, int m) { return m * N - m * (m - 1) / 2 + n; };
        C.assign((N + 1) * (N + 2) / 2, 0.0);
        S.assign(N * (N + 1) / 2, 0.0);
        // n starts at 1, so C(0,0) stays zero and the expansion has no degree-0 term.
        for (int n = 1; n <= N; ++n) {
            for (int m = 0; m <= n; ++m) {
                C[index(n, m)] = gauss[kestrin::coefficientIndex(n, m, false)];
                // S drops the N + 1 entries of the m = 0 column, so for N = 10, S(1,1) lands at 11
                // − 11 = 0.
                if (m > 0)
                    S[index(n, m) - (N + 1)] = gauss[kestrin::coefficientIndex(n, m, true)];
            }
        }
        // 6371.2 km is the reference radius of the expansion; SCHMIDT tells GeographicLib that the
        // coefficients are Schmidt semi-normalised.
        harmonic = GeographicLib::SphericalHarmonic(C, S, N, 6371.2,
                                                    GeographicLib::SphericalHarmonic::SCHMIDT);
    }
};

// Interpolates linearly between the two sets: f = (1987.3 − 1985) / 5 ≈ 0.46, so each coefficient
// lies 46% of the way from its 1985 value to its 1990 value.
std::vector<double> reference1987() {
    const auto a = kestrin::referenceFieldSet(17); // 1985
    const auto b = kestrin::referenceFieldSet(18); // 1990
    const double f = (static_cast<double>(kDate1) - 1985.0) / 5.0;
    std::vector<double> c(a.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = a[i] + f * (static_cast<double>(b[i]) - a[i]);
    return c;
}

// Adds 3.5 years of secular variation to the main field, coefficient by coefficient.
std::vector<double> wmm2003() {
    const auto main = kestrin::wmm2000MainField();
    const auto sv = kestrin::wmm2000SecularVariation();
    const double t = static_cast<double>(kDate2) - 2000.0;
    std::vector<double> c(main.begin(), main.end());
    for (std::size_t i = 0; i < sv.size(); ++i)
        c[i] += t * sv[i];
    return c;
}

// The same interpolation with f = 0.5, the midpoint of the 2010 and 2015 sets.
std::vector<double> igrf2012() {
    const auto a = kestrin::igrf14Set(22); // 2010
    const auto b = kestrin::igrf14Set(23); // 2015
    const double f = (static_cast<double>(kDate3) - 2010.0) / 5.0;
    std::vector<double> c(a.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = a[i] + f * (static_cast<double>(b[i]) - a[i]);
    return c;
}

// Adds 2.5 years of secular variation to the main field.
std::vector<double> wmm2027() {
    const auto main = kestrin::wmm2025MainField();
    const auto sv = kestrin::wmm2025SecularVariation();
    const double t = static_cast<double>(kDate4) - 2025.0;
    std::vector<double> c(main.begin(), main.end());
    for (std::size_t i = 0; i < sv.size(); ++i)
        c[i] += t * sv[i];
    return c;
}

// Repeats calculate's steps with GeographicLib, one point per iteration, in the same cycling order
// as runModel.
void runGeographicLibFull(benchmark::State& state, const GeographicLibModel& model) {
    const auto& list = points();
    // Sized before the loop and before the counter snapshot, so holding the rotation matrix adds
    // no counted allocation per call.
    std::vector<double> M(9);
    std::size_t i = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        const Point& p = list[i];
        i = i + 1 == list.size() ? 0 : i + 1;
        double X, Y, Z;
        // Latitude and longitude go in as degrees; elevation stays in km, matching the ellipsoid
        // radius given in km.
        model.earth.Forward(p.latitude / kDeg, p.longitude / kDeg, p.elevation, X, Y, Z, M);
        double gx, gy, gz;
        model.harmonic(X, Y, Z, gx, gy, gz);
        // The field is minus the gradient of the potential, and GeographicLib returns the sum
        // without the reference-radius factor, so that factor is multiplied back in here.
        const double bx = -6371.2 * gx, by = -6371.2 * gy, bz = -6371.2 * gz;
        // M maps local east-north-up axes into geocentric ones, so reading it column by column
        // applies its transpose and brings the geocentric field back to east, north and up; down
        // is minus up.
        const double east = M[0] * bx + M[3] * by + M[6] * bz;
        const double north = M[1] * bx + M[4] * by + M[7] * bz;
        const double down = -(M[2] * bx + M[5] * by + M[8] * bz);
        const double horizontal = std::hypot(north, east);
        const double total = std::hypot(horizontal, down);
        // Declination is measured from north toward east, and inclination is positive when the
        // field points downward.
        double declination = std::atan2(east, north);
        double inclination = std::atan2(down, horizontal);
        benchmark::DoNotOptimize(declination);
        benchmark::DoNotOptimize(inclination);
        benchmark::DoNotOptimize(total);
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

// The geocentric positions are computed before the counter snapshot and the timed loop, so only
// the harmonic sum is measured and counted.
void runGeographicLibHarmonic(benchmark::State& state, const GeographicLibModel& model) {
    struct Xyz {
        double x, y, z;
    };
    std::vector<Xyz> geocentric;
    for (const Point& p : points()) {
        Xyz g{};
        model.earth.Forward(p.latitude / kDeg, p.longitude / kDeg, p.elevation, g.x, g.y, g.z);
        geocentric.push_back(g);
    }
    std::size_t i = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        const Xyz& g = geocentric[i];
        i = i + 1 == geocentric.size() ? 0 : i + 1;
        double gx, gy, gz;
        model.harmonic(g.x, g.y, g.z, gx, gy, gz);
        benchmark::DoNotOptimize(gx);
        benchmark::DoNotOptimize(gy);
        benchmark::DoNotOptimize(gz);
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}

// Degree 10 against magnet1, using the same interpolated 1987.3 coefficients and the default
// ellipsoid.
void BM_GeographicLib_full_degree10(benchmark::State& state) {
    const GeographicLibModel model(reference1987(), 10);
    runGeographicLibFull(state, model);
}
BENCHMARK(BM_GeographicLib_full_degree10);

void BM_GeographicLib_full_degree12(benchmark::State& state) {
    const GeographicLibModel model(wmm2003(), 12);
    runGeographicLibFull(state, model);
}
BENCHMARK(BM_GeographicLib_full_degree12);

void BM_GeographicLib_harmonic_degree10(benchmark::State& state) {
    const GeographicLibModel model(reference1987(), 10);
    runGeographicLibHarmonic(state, model);
}
BENCHMARK(BM_GeographicLib_harmonic_degree10);

void BM_GeographicLib_harmonic_degree12(benchmark::State& state) {
    const GeographicLibModel model(wmm2003(), 12);
    runGeographicLibHarmonic(state, model);
}
BENCHMARK(BM_GeographicLib_harmonic_degree12);

// The two current models pass true and so use the WGS 84 ellipsoid.
void BM_GeographicLib_full_degree13_igrf14(benchmark::State& state) {
    const GeographicLibModel model(igrf2012(), 13, true);
    runGeographicLibFull(state, model);
}
BENCHMARK(BM_GeographicLib_full_degree13_igrf14);

void BM_GeographicLib_full_degree12_wmm2025(benchmark::State& state) {
    const GeographicLibModel model(wmm2027(), 12, true);
    runGeographicLibFull(state, model);
}
BENCHMARK(BM_GeographicLib_full_degree12_wmm2025);

void BM_GeographicLib_harmonic_degree13_igrf14(benchmark::State& state) {
    const GeographicLibModel model(igrf2012(), 13, true);
    runGeographicLibHarmonic(state, model);
}
BENCHMARK(BM_GeographicLib_harmonic_degree13_igrf14);

// Console output plus a closing summary of the ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Records each benchmark's CPU time and allocs_per_call by name for the summary, then passes
    // every run on to the console reporter unchanged.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Single runs, or the mean of repetitions (--benchmark_repetitions, with or
            // without --benchmark_report_aggregates_only).
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if ((run.run_type == Run::RT_Iteration || mean) && !run.error_occurred) {
                const std::string name = run.run_name.str();
                // Once a name has a mean, later single runs of it are ignored; the mean, which
                // arrives after a name's repetitions, overwrites the figure those repetitions
                // left.
                if (run.run_type == Run::RT_Iteration && mMeans.count(name))
                    continue;
                if (mean)
                    mMeans.insert(name);
                // No benchmark here sets a time unit, so the adjusted time is in nanoseconds; runs
                // with errors never reach this line.
                mNs[name] = run.GetAdjustedCPUTime(); // default unit: ns
                const auto a = run.counters.find("allocs_per_call");
                if (a != run.counters.end())
                    mAllocs[name] = a->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // After the console's own closing output, prints GeographicLib's time divided by ours for each
    // pair: 600 ns over 300 ns prints 2.00.
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ratio = [this](const char* theirs, const char* ours) {
            // A pair is skipped when either benchmark did not run, for example under
            // --benchmark_filter, or when ours reports zero time.
            if (mNs.count(theirs) && mNs.count(ours) && mNs[ours] > 0)
                std::printf("  %-36s / %-22s = %.2f\n", theirs, ours, mNs[theirs] / mNs[ours]);
        };
        std::printf("\nPer point, GeographicLib time divided by ours (higher: ours faster):\n");
        ratio("BM_GeographicLib_full_degree10", "BM_magnet1_calculate");
        ratio("BM_GeographicLib_harmonic_degree10", "BM_magnet1_calculate");
        ratio("BM_GeographicLib_full_degree12", "BM_magnet2_calculate");
        ratio("BM_GeographicLib_harmonic_degree12", "BM_magnet2_calculate");
        ratio("BM_GeographicLib_full_degree13_igrf14", "BM_igrf14_calculate");
        ratio("BM_GeographicLib_harmonic_degree13_igrf14", "BM_igrf14_calculate");
        ratio("BM_GeographicLib_full_degree12_wmm2025", "BM_wmm2025_calculate");
        // operator[] inserts zero for a name that never ran, so a model left out of the run prints
        // 0 here rather than a measured figure.
        std::printf("Heap allocations per calculate: magnet1 %g, magnet2 %g, IGRF-14 %g, "
                    "WMM2025 %g\n",
                    mAllocs["BM_magnet1_calculate"], mAllocs["BM_magnet2_calculate"],
                    mAllocs["BM_igrf14_calculate"], mAllocs["BM_wmm2025_calculate"]);
    }

private:
    std::map<std::string, double> mNs;
    std::map<std::string, double> mAllocs;
    std::set<std::string> mMeans; // names whose figures are means of repetitions
};

} // namespace

int main(int argc, char** argv) {
    // The counter must see allocations, or its zeros would mean nothing.
    {
        // The probe makes at least two allocations, the vector object and its 100-int buffer, so
        // fewer than two counted means the replacements are not in use.
        const long before = gAllocations.load();
        auto* probe = new std::vector<int>(100);
        benchmark::DoNotOptimize(probe);
        delete probe;
        if (gAllocations.load() - before < 2) {
            std::fprintf(stderr, "allocation counting does not work\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    // Unknown command-line options end the program with status 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Takes the place of the default console reporter and adds the ratios after the normal output.
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Agreement with an independent synthesis: GeographicLib's SphericalHarmonic (double
// precision, Clenshaw summation) fed with the published coefficients, brought to the date in
// double, on the same ellipsoid. Every five-year slot of magnet1 (at its start, inside and at
// its end) and magnet2 (2000.0 to 2005.0), over latitudes, longitudes and elevations from
// -1 km to 600 km.

#include "fieldmodel/magnet.h"
#include "published_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace kestrin::test {
namespace {

// Turns the radians of the model into degrees and back, so both sides are compared in the same
// units.
constexpr double kDeg = std::numbers::pi / 180.0;

// Tolerances of the single-precision synthesis against the double reference.
constexpr double kDeclinationTolDeg = 0.01; // where the horizontal intensity exceeds 1000 nT
constexpr double kMinHorizontalNt = 1000.0;
constexpr double kInclinationTolDeg = 0.01;
constexpr double kComponentTolNt = 1.0; // x, y, z, horizontal and total intensity

// `name` becomes the test-name suffix through caseName.
struct ModelCase {
    const char* name;
    int slot; // 0 ... 19: magnet1 of epoch 1900 + 5 slot; -1: magnet2
};

std::string caseName(const testing::TestParamInfo<ModelCase>& info) {
    return info.param.name;
}

// Keeps the largest value offered, together with where it occurred. Only a strictly larger value
// replaces it, so the first of equal values stays, and nothing is recorded while every difference
// is 0.
struct Worst {
    double value = 0;
    double latDeg = 0, lonDeg = 0, heightKm = 0, date = 0;
    double horizontal = 0;
    void offer(double v, double lat, double lon, double h, double d, double hz) {
        if (v > value)
            *this = {v, lat, lon, h, d, hz};
    }
    void print(const char* what, const char* model) const {
        std::printf("%s %s: largest difference %.6g at lat %.2f lon %.2f h %.0f km date %.2f "
                    "(H %.0f nT)\n",
                    model, what, value, latDeg, lonDeg, heightKm, date, horizontal);
    }
};

// Shared by every case of the suite and printed once in TearDownTestSuite.
Worst gWorstDeclination;

class ReferenceComparison : public testing::TestWithParam<ModelCase> {
public:
    static void SetUpTestSuite() {
        // The tables are read once for all 21 cases; a malformed file throws here.
        sets = std::make_unique<PublishedSets>(readPublishedSets(geomagFolder()));
    }
    static void TearDownTestSuite() {
        gWorstDeclination.print("declination (deg), all models", "overall");
        sets.reset();
    }
    static std::unique_ptr<PublishedSets> sets;
};
std::unique_ptr<PublishedSets> ReferenceComparison::sets;

// The coefficients at `date` in double: interpolated between the two sets of the slot, or
// extrapolated from the WMM2000 main field with its secular variation (degrees 1 to 8).
GaussTable coefficientsAt(const PublishedSets& sets, int slot, double date) {
    // Linear interpolation between set `slot` and set `slot + 1`. For slot 3 and date 1917.3, f =
    // (1917.3 - 1915) / 5 = 0.46. At epoch + 5, f = 1 and the result is exactly the next set. Slot
    // 19 reads igrf[20], the last of the 21 sets.
    if (slot >= 0) {
        const GaussTable a = toTable(sets.igrf[slot], 10);
        const GaussTable b = toTable(sets.igrf[slot + 1], 10);
        const double f = (date - (1900.0 + 5.0 * slot)) / 5.0;
        GaussTable t = a;
        for (int n = 1; n <= 10; ++n) {
            for (int m = 0; m <= n; ++m) {
                t.g[n][m] = a.g[n][m] + f * (b.g[n][m] - a.g[n][m]);
                t.h[n][m] = a.h[n][m] + f * (b.h[n][m] - a.h[n][m]);
            }
        }
        return t;
    }
    // Degrees 1 to 8 are moved by years times the secular variation, while degrees 9 to 12 keep
    // the main-field values; at 2002.7 the step is 2.7 years.
    const GaussTable main = toTable(sets.wmmMain, 12);
    const GaussTable sv = toTable(sets.wmmSecular, 12);
    GaussTable t = main;
    const double years = date - 2000.0;
    for (int n = 1; n <= 8; ++n) {
        for (int m = 0; m <= n; ++m) {
            t.g[n][m] += years * sv.g[n][m];
            t.h[n][m] += years * sv.h[n][m];
        }
    }
    return t;
}

TEST_P(ReferenceComparison, FieldAgreesOverGrid) {
    const ModelCase c = GetParam();
    char message[kMessageBufferSize] = {};
    std::unique_ptr<magnet1> model;
    std::vector<float> dates;
    if (c.slot >= 0) {
        // The constructor date is only a starting value, because `date` is set again for every
        // point.
        const float epoch = 1900.0f + 5.0f * static_cast<float>(c.slot);
        model = std::make_unique<magnet1>(epoch + 1.0f, 0.0f, 0.0f, 0.0f, message);
        // Start of the slot, inside it, and its end, where the next set applies exactly.
        dates = {epoch, epoch + 2.3f, epoch + 5.0f};
    } else {
        model = std::make_unique<magnet2>(2000.0f, 0.0f, 0.0f, 0.0f, message);
        dates = {2000.0f, 2002.7f, 2005.0f};
    }

    // The latitudes stop at ±89.9 and never reach the poles themselves.
    const double latitudes[] = {-89.9, -85, -75, -60, -45, -30, -15, -5, 0,
                                5,     15,  30,  45,  60,  75,  80,  85, 89.9};
    // Elevations are in km and are passed unchanged to ReferenceField::at.
    const double heights[] = {-1.0, 0.0, 3.5, 100.0, 600.0};
    Worst decl, incl, comp, tot;
    int compared = 0;
    for (const float date : dates) {
        // One reference is built per date, outside the grid loops; it cannot be copied, so it is
        // constructed in place.
        const ReferenceField reference(coefficientsAt(*sets, c.slot, date));
        for (const double h : heights) {
            for (const double latDeg : latitudes) {
                for (double lonDeg = -180.0; lonDeg < 180.0; lonDeg += 15.0) {
                    // All four inputs are set before each calculate, with latitude and longitude
                    // in radians.
                    model->date = date;
                    model->elevation = static_cast<float>(h);
                    model->latitude = static_cast<float>(latDeg * kDeg);
                    model->longitude = static_cast<float>(lonDeg * kDeg);
                    ASSERT_TRUE(model->calculate(message)) << message;
                    // The reference sees exactly the float inputs.
                    const FieldVector ref = reference.at(model->latitude / kDeg,
                                                         model->longitude / kDeg, model->elevation);
                    const double H = ref.horizontal();
                    const double dx = std::abs(model->x - ref.x);
                    const double dy = std::abs(model->y - ref.y);
                    const double dz = std::abs(model->z - ref.z);
                    const double dtotal = std::abs(model->total - ref.total());
                    const double dhorizontal = std::abs(model->horizontal - H);
                    const double dincl = std::abs(model->inclination / kDeg - ref.inclinationDeg());
                    // An ASSERT ends this case at its first failing point, so the Worst records
                    // hold only points that passed.
                    ASSERT_LE(std::max({dx, dy, dz, dhorizontal}), kComponentTolNt)
                        << "lat " << latDeg << " lon " << lonDeg << " h " << h << " date " << date;
                    ASSERT_LE(dtotal, kComponentTolNt)
                        << "lat " << latDeg << " lon " << lonDeg << " h " << h << " date " << date;
                    ASSERT_LE(dincl, kInclinationTolDeg)
                        << "lat " << latDeg << " lon " << lonDeg << " h " << h << " date " << date;
                    comp.offer(std::max({dx, dy, dz, dhorizontal}), latDeg, lonDeg, h, date, H);
                    tot.offer(dtotal, latDeg, lonDeg, h, date, H);
                    incl.offer(dincl, latDeg, lonDeg, h, date, H);
                    // The comparisons use the reference H, so the filter does not depend on the
                    // model's own output.
                    if (H > kMinHorizontalNt) {
                        double dd = std::abs(model->declination / kDeg - ref.declinationDeg());
                        // Wraps the difference across ±180: a model value of 179.99 against a
                        // reference of -179.99 gives 359.98 raw, and 0.02 after this line.
                        dd = std::min(dd, 360.0 - dd);
                        ASSERT_LE(dd, kDeclinationTolDeg)
                            << "lat " << latDeg << " lon " << lonDeg << " h " << h << " date "
                            << date << " H " << H << " reference " << ref.declinationDeg();
                        decl.offer(dd, latDeg, lonDeg, h, date, H);
                        gWorstDeclination.offer(dd, latDeg, lonDeg, h, date, H);
                        // Counts only the points whose declination was compared.
                        ++compared;
                    }
                }
            }
        }
    }
    // Each case visits 3 dates × 5 heights × 18 latitudes × 24 longitudes = 6480 points, so at
    // most 1480 of them may fall at or below 1000 nT.
    EXPECT_GT(compared, 5000);
    decl.print("declination (deg)", c.name);
    incl.print("inclination (deg)", c.name);
    comp.print("x, y, z, H (nT)", c.name);
    tot.print("total intensity (nT)", c.name);
}

// Twenty-one cases: slots 0 to 19 cover the sets of 1900 to 1995 with magnet1, and slot -1 covers
// WMM2000 with magnet2.
INSTANTIATE_TEST_SUITE_P(
    AllModels, ReferenceComparison,
    testing::Values(ModelCase{"DGRF00", 0}, ModelCase{"DGRF05", 1}, ModelCase{"DGRF10", 2},
                    ModelCase{"DGRF15", 3}, ModelCase{"DGRF20", 4}, ModelCase{"DGRF25", 5},
                    ModelCase{"DGRF30", 6}, ModelCase{"DGRF35", 7}, ModelCase{"DGRF40", 8},
                    ModelCase{"DGRF45", 9}, ModelCase{"DGRF50", 10}, ModelCase{"DGRF55", 11},
                    ModelCase{"DGRF60", 12}, ModelCase{"DGRF65", 13}, ModelCase{"DGRF70", 14},
                    ModelCase{"DGRF75", 15}, ModelCase{"DGRF80", 16}, ModelCase{"DGRF85", 17},
                    ModelCase{"DGRF90", 18}, ModelCase{"DGRF95", 19}, ModelCase{"WMM2000", -1}),
    caseName);

} // namespace
} // namespace kestrin::test

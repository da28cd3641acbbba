// The current models, IGRF-14 and WMM2025: agreement with GeographicLib's synthesis of the
// published coefficients (double precision, on WGS 84) over every slot, the annual change of
// the declination against the reference's rates, the model chosen at the edges of its dates in
// both settings, and the compass cautions.

#include "fieldmodel/coefficients.h"
#include "fieldmodel/magnet.h"
#include "fieldmodel/modelchoice.h"
#include "published_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace kestrin::test {
namespace {

// Model angles are stored in radians, so multiplying by kDeg converts degrees to radians and
// dividing by it converts back.
constexpr double kDeg = std::numbers::pi / 180.0;

// Tolerances of the single-precision synthesis against the double reference, as for the
// designed models.
constexpr double kDeclinationTolDeg = 0.01; // where the horizontal intensity exceeds 1000 nT
// Declination and its rate are compared only where the horizontal intensity exceeds this value,
// because near zero H a component error of a fraction of a nanotesla turns into a large angle
// error.
constexpr double kMinHorizontalNt = 1000.0;
constexpr double kInclinationTolDeg = 0.01;
constexpr double kComponentTolNt = 1.0;
// Annual change of the declination, degrees per year, where H exceeds 1000 nT.
constexpr double kChangeTolDegPerYear = 0.001;

// The name must equal the model's model_name, and after gtestName it also becomes the test's name.
struct SlotCase {
    const char* name;
    int slot; // 0 ... 24: IGRF-14 of epoch 1900 + 5 slot; -1: WMM2025
};

std::string slotName(const testing::TestParamInfo<SlotCase>& info) {
    return info.param.name;
}

// The published sets are read once in SetUpTestSuite and shared by every parameter instance of the
// suite, then released in TearDownTestSuite.
class CurrentModels : public testing::TestWithParam<SlotCase> {
public:
    static void SetUpTestSuite() {
        sets = std::make_unique<PublishedSets>(readPublishedSets(geomagFolder()));
    }
    static void TearDownTestSuite() { sets.reset(); }
    static std::unique_ptr<PublishedSets> sets;
};
std::unique_ptr<PublishedSets> CurrentModels::sets;

// Coefficients at `date` and their rates, in double.
struct DatedTables {
    GaussTable field;
    GaussTable rate;
};

// IGRF slots interpolate linearly between the sets of epochs slot and slot + 1, with a rate of (b
// - a) / 5 per year that is constant over the slot; for example slot 20 at 2002.3 gives f = 0.46.
// WMM2025 extrapolates linearly from 2025 with its secular variation. A slot needs a set at slot +
// 1, which exists for slots 0 to 24.
DatedTables tablesAt(const PublishedSets& sets, int slot, double date) {
    DatedTables t;
    if (slot >= 0) {
        const GaussTable a = toTable(sets.igrf14[slot], 13);
        const GaussTable b = toTable(sets.igrf14[slot + 1], 13);
        // f runs from 0 at the slot's epoch to 1 five years later, so at the end of the slot the
        // field equals the next epoch's set.
        const double f = (date - (1900.0 + 5.0 * slot)) / 5.0;
        t.field = a;
        t.rate = a;
        for (int n = 1; n <= 13; ++n) {
            for (int m = 0; m <= n; ++m) {
                t.field.g[n][m] = a.g[n][m] + f * (b.g[n][m] - a.g[n][m]);
                t.field.h[n][m] = a.h[n][m] + f * (b.h[n][m] - a.h[n][m]);
                t.rate.g[n][m] = (b.g[n][m] - a.g[n][m]) / 5.0;
                t.rate.h[n][m] = (b.h[n][m] - a.h[n][m]) / 5.0;
            }
        }
        return t;
    }
    const GaussTable main = toTable(sets.wmm2025Main, 12);
    t.rate = toTable(sets.wmm2025Secular, 12);
    t.field = main;
    for (int n = 1; n <= 12; ++n) {
        for (int m = 0; m <= n; ++m) {
            // A date before 2025 gives a negative offset, so the same formula also runs backwards.
            t.field.g[n][m] += (date - 2025.0) * t.rate.g[n][m];
            t.field.h[n][m] += (date - 2025.0) * t.rate.h[n][m];
        }
    }
    return t;
}

TEST_P(CurrentModels, AgreeWithGeographicLibOverTheGrid) {
    const SlotCase c = GetParam();
    char message[kMessageBufferSize] = {};
    std::unique_ptr<magnet1> model;
    std::vector<float> dates;
    if (c.slot >= 0) {
        const float epoch = 1900.0f + 5.0f * static_cast<float>(c.slot);
        // The construction date epoch + 1 lies inside the slot, and the model_name check below
        // confirms which slot was chosen; for example slot 20 is built at 2001 and must be named
        // IGRF14-2000.
        model = std::make_unique<magnet_igrf14>(epoch + 1.0f, 0.0f, 0.0f, 0.0f, message);
        // The dates are both ends of the slot and one point inside it, so the accepted end date is
        // compared as well.
        dates = {epoch, epoch + 2.3f, epoch + 5.0f};
        // Sets from 1995 on are used to degree 13, and earlier sets to degree 10 because their
        // published values are zero beyond it.
        EXPECT_EQ(model->used_degree, epoch >= 1995.0f ? 13 : 10);
    } else {
        model = std::make_unique<magnet_wmm2025>(2025.0f, 0.0f, 0.0f, 0.0f, message);
        dates = {2025.0f, 2027.7f, 2030.0f};
        EXPECT_EQ(model->used_degree, 12);
    }
    EXPECT_EQ(model->model_name, c.name);

    // ±89.9 stays just off the poles, and the heights include the accepted limits of -1 km and 600
    // km.
    const double latitudes[] = {-89.9, -85, -75, -60, -45, -30, -15, -5, 0,
                                5,     15,  30,  45,  60,  75,  80,  85, 89.9};
    const double heights[] = {-1.0, 0.0, 3.5, 100.0, 600.0};
    double worstDecl = 0, worstIncl = 0, worstComp = 0, worstChange = 0;
    int compared = 0;
    for (const float date : dates) {
        const DatedTables tables = tablesAt(*sets, c.slot, date);
        const ReferenceField reference(tables.field, Earth::Wgs84);
        const ReferenceField rates(tables.rate, Earth::Wgs84);
        for (const double h : heights) {
            for (const double latDeg : latitudes) {
                // 24 longitudes per latitude; the same model object is reused, so each point only
                // changes its inputs and recalculates.
                for (double lonDeg = -180.0; lonDeg < 180.0; lonDeg += 15.0) {
                    // calculate reads these public fields, so all four must be set before the
                    // call.
                    model->date = date;
                    model->elevation = static_cast<float>(h);
                    model->latitude = static_cast<float>(latDeg * kDeg);
                    model->longitude = static_cast<float>(lonDeg * kDeg);
                    ASSERT_TRUE(model->calculate(message)) << message;
                    // The reference gets the position back from the stored float radians, not from
                    // latDeg, so both sides see exactly the same rounded position.
                    const double lat = model->latitude / kDeg;
                    const double lon = model->longitude / kDeg;
                    const FieldVector ref = reference.at(lat, lon, model->elevation);
                    const double H = ref.horizontal();
                    // One worst-case difference covers all five components, each checked against
                    // the same 1 nT tolerance.
                    const double dcomp =
                        std::max({std::abs(model->x - ref.x), std::abs(model->y - ref.y),
                                  std::abs(model->z - ref.z), std::abs(model->horizontal - H),
                                  std::abs(model->total - ref.total())});
                    const double dincl = std::abs(model->inclination / kDeg - ref.inclinationDeg());
                    const std::string where = "lat " + std::to_string(latDeg) + " lon " +
                                              std::to_string(lonDeg) + " h " + std::to_string(h) +
                                              " date " + std::to_string(date);
                    ASSERT_LE(dcomp, kComponentTolNt) << where;
                    ASSERT_LE(dincl, kInclinationTolDeg) << where;
                    worstComp = std::max(worstComp, dcomp);
                    worstIncl = std::max(worstIncl, dincl);
                    if (H > kMinHorizontalNt) {
                        double dd = std::abs(model->declination / kDeg - ref.declinationDeg());
                        // The difference wraps around ±180 degrees; for example 179.99 against
                        // -179.99 gives 359.98, which becomes 0.02.
                        dd = std::min(dd, 360.0 - dd);
                        ASSERT_LE(dd, kDeclinationTolDeg) << where << " H " << H;
                        worstDecl = std::max(worstDecl, dd);
                        // dD/dt = (x dy/dt - y dx/dt) / H^2 from the reference's rates.
                        const FieldVector r = rates.at(lat, lon, model->elevation);
                        // The reference rate is synthesised from the rate table as a field in its
                        // own right, then combined with the field's own x and y; dividing by kDeg
                        // turns radians per year into degrees per year.
                        const double refChange = (ref.x * r.y - ref.y * r.x) / (H * H) / kDeg;
                        const double change = model->declination_change() / kDeg;
                        ASSERT_NEAR(change, refChange, kChangeTolDegPerYear) << where << " H " << H;
                        worstChange = std::max(worstChange, std::abs(change - refChange));
                        ++compared;
                    }
                }
            }
        }
    }
    // Each slot has 3 × 5 × 18 × 24 = 6480 points, so this check fails if the H > 1000 nT filter
    // leaves out most of them without any other sign.
    EXPECT_GT(compared, 5000);
    std::printf("%s: largest differences: declination %.6f deg, inclination %.6f deg, "
                "components %.4f nT, annual change %.6f deg/year (%d points)\n",
                c.name, worstDecl, worstIncl, worstComp, worstChange, compared);
}

// Index i is the slot and must match the name's epoch 1900 + 5 i; WMM2025 is added last as slot
// -1.
std::vector<SlotCase> allSlots() {
    static const char* const names[] = {
        "IGRF14-1900", "IGRF14-1905", "IGRF14-1910", "IGRF14-1915", "IGRF14-1920",
        "IGRF14-1925", "IGRF14-1930", "IGRF14-1935", "IGRF14-1940", "IGRF14-1945",
        "IGRF14-1950", "IGRF14-1955", "IGRF14-1960", "IGRF14-1965", "IGRF14-1970",
        "IGRF14-1975", "IGRF14-1980", "IGRF14-1985", "IGRF14-1990", "IGRF14-1995",
        "IGRF14-2000", "IGRF14-2005", "IGRF14-2010", "IGRF14-2015", "IGRF14-2020"};
    std::vector<SlotCase> cases;
    for (int i = 0; i < 25; ++i)
        cases.push_back({names[i], i});
    cases.push_back({"WMM2025", -1});
    return cases;
}

// gtest accepts only letters, digits and underscores in parameter names, so each '-' becomes '_'.
std::string gtestName(const testing::TestParamInfo<SlotCase>& info) {
    std::string name = slotName(info);
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllSlots, CurrentModels, testing::ValuesIn(allSlots()), gtestName);

// The model that answers at the edges of the date ranges, in both settings, as the calculator
// and kestrin-cli build it for a date typed from scratch. An empty name: no model answers and
// the date message is written.
struct ChoiceRow {
    float date;
    ModelSet set;
    const char* model;
};

class ModelChoiceAtEdges : public testing::TestWithParam<ChoiceRow> {};

TEST_P(ModelChoiceAtEdges, NamesTheModelOrRefuses) {
    const ChoiceRow r = GetParam();
    char message[kMessageBufferSize] = {};
    // makeModel returns an object even for a refused date; the refusal shows only when calculate
    // runs.
    const auto model = makeModel(r.date, 0.1f, 0.7f, 0.0f, message, r.set);
    ASSERT_TRUE(model);
    const bool ok = model->calculate(message);
    // An empty expected name stands for a refused date: calculate fails, the date message is
    // written, and the family lookup agrees that no model answers.
    if (*r.model == '\0') {
        EXPECT_FALSE(ok) << model->model_name;
        EXPECT_STREQ(message, kDateMessage);
        EXPECT_EQ(modelFamilyFor(r.date, r.set), ModelFamily::None);
    } else {
        EXPECT_TRUE(ok) << message;
        EXPECT_EQ(model->model_name, r.model);
        // familyOf and modelFamilyFor must agree, so the model that is built and the family that
        // is reported cannot drift apart.
        EXPECT_EQ(familyOf(*model), modelFamilyFor(r.date, r.set));
    }
}

constexpr ModelSet D = ModelSet::Designed;
constexpr ModelSet L = ModelSet::Latest;

// In the Designed setting the DGRF slots run to 1999.99, WMM2000 from 2000 to 2005, IGRF-14 slots
// from 2005.01 to 2024.99, and WMM2025 from 2025 to 2030. The Latest setting uses IGRF-14 up to
// 2024.99. Both refuse 2030.01 and before 1900, and a NaN date is refused.
INSTANTIATE_TEST_SUITE_P(
    BothSettings, ModelChoiceAtEdges,
    testing::Values(ChoiceRow{1899.99f, D, ""}, ChoiceRow{1900.0f, D, "DGRF00"},
                    ChoiceRow{1999.99f, D, "DGRF95"}, ChoiceRow{2000.0f, D, "WMM2000"},
                    ChoiceRow{2005.0f, D, "WMM2000"}, ChoiceRow{2005.01f, D, "IGRF14-2005"},
                    ChoiceRow{2024.99f, D, "IGRF14-2020"}, ChoiceRow{2025.0f, D, "WMM2025"},
                    ChoiceRow{2030.0f, D, "WMM2025"}, ChoiceRow{2030.01f, D, ""},
                    ChoiceRow{1899.99f, L, ""}, ChoiceRow{1900.0f, L, "IGRF14-1900"},
                    ChoiceRow{1999.99f, L, "IGRF14-1995"}, ChoiceRow{2000.0f, L, "IGRF14-2000"},
                    ChoiceRow{2005.0f, L, "IGRF14-2005"}, ChoiceRow{2005.01f, L, "IGRF14-2005"},
                    ChoiceRow{2024.99f, L, "IGRF14-2020"}, ChoiceRow{2025.0f, L, "WMM2025"},
                    ChoiceRow{2030.0f, L, "WMM2025"}, ChoiceRow{2030.01f, L, ""},
                    ChoiceRow{std::numeric_limits<float>::quiet_NaN(), D, ""}));

// An IGRF-14 slot accepts its five years, both ends included, like magnet1; WMM2025 its own.
TEST(CurrentModelLimits, SlotsAndWmm2025AcceptTheirDatesOnly) {
    char message[kMessageBufferSize] = {};
    // The date 2012 selects the slot of epoch 2010.
    magnet_igrf14 igrf(2012.0f, 0.0f, 0.5f, 0.0f, message);
    EXPECT_EQ(igrf.model_name, "IGRF14-2010");
    for (const float date : {2010.0f, 2015.0f}) {
        igrf.date = date;
        EXPECT_TRUE(igrf.calculate(message)) << date;
    }
    // Dates just outside either end fail with the date message.
    for (const float date : {2009.99f, 2015.01f}) {
        igrf.date = date;
        EXPECT_FALSE(igrf.calculate(message)) << date;
        EXPECT_STREQ(message, kDateMessage);
    }
    // At 2015.0 the slot gives the next epoch's set exactly.
    igrf.date = 2015.0f;
    ASSERT_TRUE(igrf.calculate(message));
    // Set 23 is epoch 1900 + 5 × 23 = 2015, and memcmp requires bit-identical coefficients, not
    // just close ones.
    const auto next = igrf14Set(23);
    EXPECT_EQ(std::memcmp(igrf.coefficients, next.data(), next.size_bytes()), 0);

    magnet_wmm2025 wmm(2027.0f, 0.0f, 0.5f, 0.0f, message);
    // Both the elevation and the date are out of range here, so the message shows which check runs
    // first.
    wmm.elevation = -1.001f;
    wmm.date = 2031.0f;
    EXPECT_FALSE(wmm.calculate(message));
    EXPECT_STREQ(message, kElevationMessage); // the elevation is checked first
    // With the elevation back in range, the date of 2031 is now the only failure.
    wmm.elevation = 600.0f;
    EXPECT_FALSE(wmm.calculate(message));
    EXPECT_STREQ(message, kDateMessage);
}

struct CautionRow {
    float horizontalNt;
    CompassCaution expected;
};

class CompassCautions : public testing::TestWithParam<CautionRow> {};

// The WMM specification's blackout zones: caution below 6000 nT, warning below 2000 nT.
TEST_P(CompassCautions, FollowTheHorizontalIntensity) {
    EXPECT_EQ(compassCaution(GetParam().horizontalNt), GetParam().expected);
}

// 6000 and 2000 are the lowest values of their bands: None at 6000 and above, Caution from 2000 up
// to just below 6000, and Warning below 2000. NaN gets Warning.
INSTANTIATE_TEST_SUITE_P(Thresholds, CompassCautions,
                         testing::Values(CautionRow{20000.0f, CompassCaution::None},
                                         CautionRow{6000.0f, CompassCaution::None},
                                         CautionRow{5999.9f, CompassCaution::Caution},
                                         CautionRow{2000.0f, CompassCaution::Caution},
                                         CautionRow{1999.9f, CompassCaution::Warning},
                                         CautionRow{0.0f, CompassCaution::Warning},
                                         CautionRow{std::numeric_limits<float>::quiet_NaN(),
                                                    CompassCaution::Warning}));

// Near the north magnetic pole (2025: about 85.8 N, 139 E) the field is nearly vertical: WMM2025
// puts the point in the blackout zone, and 10 degrees of latitude south of it only in caution or
// in none.
TEST(CompassCautions, NearTheNorthMagneticPoleIn2025) {
    char message[kMessageBufferSize] = {};
    // The constructor takes longitude before latitude, both in radians, and runs the first
    // calculation.
    magnet_wmm2025 wmm(2025.5f, 139.0f * static_cast<float>(kDeg), 85.8f * static_cast<float>(kDeg),
                       0.0f, message);
    ASSERT_TRUE(wmm.calculate(message));
    EXPECT_EQ(compassCaution(wmm.horizontal), CompassCaution::Warning) << wmm.horizontal;
    // Only the latitude changes, to 45 N at the same longitude, and the result must drop to no
    // caution at all.
    wmm.latitude = 45.0f * static_cast<float>(kDeg);
    ASSERT_TRUE(wmm.calculate(message));
    EXPECT_EQ(compassCaution(wmm.horizontal), CompassCaution::None) << wmm.horizontal;
}

} // namespace
} // namespace kestrin::test

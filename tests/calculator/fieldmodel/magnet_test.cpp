// Construction, limits, failure behaviour and the edge cases of the synthesis of magnet1 and
// magnet2.

#include "fieldmodel/coefficients.h"
#include "fieldmodel/magnet.h"
#include "published_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace kestrin::test {
namespace {

// Model angles are stored in radians, so multiplying by kDeg converts degrees to radians and
// dividing by it converts back.
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The model's coordinate fields are float radians, so test positions are written in degrees and
// rounded once here.
float rad(double degrees) {
    return static_cast<float>(degrees * kDeg);
}

// Compares bytes, so the tables must match exactly: a rounding difference fails, and NaN bit
// patterns count as equal.
bool sameFloats(const float* a, const float* b, int count) {
    return std::memcmp(a, b, sizeof(float) * count) == 0;
}

// Everything `calculate` may change, compared bit for bit (NaN included).
struct Outputs {
    // The eighth value is always zero, so memcmp compares only the seven outputs that calculate
    // sets.
    float values[8];
    float coefficients[kMaxCoefficients];
    std::int32_t used_degree;

    // Takes a snapshot of a model so its state can be compared after a later calculate call.
    explicit Outputs(const magnet1& m)
        : values{m.x, m.y, m.z, m.inclination, m.declination, m.horizontal, m.total, 0.0f},
          used_degree(m.used_degree) {
        std::memcpy(coefficients, m.coefficients, sizeof coefficients);
    }
    // Bitwise comparison makes a NaN output equal to itself, which operator== on floats would not
    // do.
    bool operator==(const Outputs& o) const {
        return std::memcmp(values, o.values, sizeof values) == 0 &&
               std::memcmp(coefficients, o.coefficients, sizeof coefficients) == 0 &&
               used_degree == o.used_degree;
    }
};

// --- construction ---------------------------------------------------------------------------

struct SlotCase {
    float date;
    const char* name;
    int slot;         // index of the first set (epoch 1900 + 5 slot)
    bool firstCalcOk; // result of the calculation run by the constructor
};

class Magnet1Slots : public testing::TestWithParam<SlotCase> {};

// Besides choosing the slot, the constructor loads the slot's set and the next one and keeps a
// pointer to the caller's message buffer, which is compared by address.
TEST_P(Magnet1Slots, PickTheSlotOfTheDate) {
    const SlotCase c = GetParam();
    char message[kMessageBufferSize] = {};
    const magnet1 m(c.date, rad(10), rad(45), 0.0f, message);
    const float epoch = 1900.0f + 5.0f * static_cast<float>(c.slot);
    EXPECT_EQ(m.model_name, c.name);
    EXPECT_EQ(m.base_epoch, epoch);
    EXPECT_EQ(m.min_date, epoch);
    EXPECT_EQ(m.max_date, epoch);
    EXPECT_EQ(m.min_elevation, -1.0f);
    EXPECT_EQ(m.max_elevation, 600.0f);
    EXPECT_EQ(m.first_degree, 10);
    EXPECT_EQ(m.second_degree, 0);
    EXPECT_TRUE(sameFloats(m.first_set, referenceFieldSet(c.slot).data(), 120));
    EXPECT_TRUE(sameFloats(m.second_set, referenceFieldSet(c.slot + 1).data(), 120));
    EXPECT_EQ(m.message_buffer, message);
    // When the constructor's own calculation succeeds, degree 10 is used and the total exceeds
    // 20000 nT; when it fails, the outputs stay at zero.
    if (c.firstCalcOk) {
        EXPECT_EQ(m.used_degree, 10);
        EXPECT_GT(m.total, 20000.0f);
    } else {
        EXPECT_STREQ(message, kDateMessage);
        // Nothing was ever computed: the outputs keep their neutral zero.
        EXPECT_EQ(m.declination, 0.0f);
        EXPECT_EQ(m.total, 0.0f);
    }
}

// The slot is clamped to 0 or 19 when no pair of sets matches the date: 2000 still fits slot 19
// because its end is included, 2010 does not, NaN and -inf go to slot 0, and +inf goes to slot 19.
INSTANTIATE_TEST_SUITE_P(
    Dates, Magnet1Slots,
    testing::Values(SlotCase{1900.0f, "DGRF00", 0, true}, SlotCase{1903.7f, "DGRF00", 0, true},
                    SlotCase{1904.999f, "DGRF00", 0, true}, SlotCase{1905.0f, "DGRF05", 1, true},
                    SlotCase{1952.0f, "DGRF50", 10, true}, SlotCase{1995.0f, "DGRF95", 19, true},
                    SlotCase{1999.99f, "DGRF95", 19, true},
                    // Outside 1900 <= date < 2000 there is no pair of sets E, E + 5: the
                    // nearest slot is taken and its date check decides.
                    SlotCase{2000.0f, "DGRF95", 19, true}, SlotCase{2010.0f, "DGRF95", 19, false},
                    SlotCase{1850.0f, "DGRF00", 0, false}, SlotCase{kNaN, "DGRF00", 0, false},
                    SlotCase{kInf, "DGRF95", 19, false}, SlotCase{-kInf, "DGRF00", 0, false}));

// Built at 2003, so the coefficients are the main field adjusted by three years of secular
// variation, at degree 12.
TEST(Magnet2, HoldsTheWmm2000MainFieldAndSecularVariation) {
    char message[kMessageBufferSize] = {};
    const magnet2 m(2003.0f, rad(-70), rad(-30), 1.0f, message);
    EXPECT_EQ(m.model_name, "WMM2000");
    EXPECT_EQ(m.base_epoch, 2000.0f);
    EXPECT_EQ(m.min_date, 2000.0f);
    EXPECT_EQ(m.max_date, 2005.0f);
    EXPECT_EQ(m.first_degree, 12);
    EXPECT_EQ(m.second_degree, 8);
    EXPECT_EQ(m.used_degree, 12);
    EXPECT_TRUE(sameFloats(m.first_set, wmm2000MainField().data(), 168));
    EXPECT_TRUE(sameFloats(m.second_set, wmm2000SecularVariation().data(), 80));
    // Degrees 9 to 12 have no secular change.
    EXPECT_TRUE(sameFloats(m.coefficients + 80, wmm2000MainField().data() + 80, 88));
}

// --- limits ---------------------------------------------------------------------------------

enum class Kind { Magnet1, Magnet2 };
enum class Expect { Ok, DateMessage, ElevationMessage };

// constructDate gives a valid model first; date and elevation are then changed before the
// calculate call that is tested.
struct LimitCase {
    const char* label;
    Kind kind;
    float constructDate;
    float date;
    float elevation;
    Expect expect;
};

// Lets gtest print a failing parameter by its label instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const LimitCase& c) {
    return os << c.label;
}

// Both classes are built at the same position, and magnet2 is used through a magnet1 pointer.
std::unique_ptr<magnet1> make(Kind kind, float date, char* message) {
    if (kind == Kind::Magnet1)
        return std::make_unique<magnet1>(date, rad(-3), rad(51), 0.0f, message);
    return std::make_unique<magnet2>(date, rad(-3), rad(51), 0.0f, message);
}

class Limits : public testing::TestWithParam<LimitCase> {};

// A failure writes its message (and nothing past its terminating zero) and changes no output
// and no coefficient; a success recomputes.
TEST_P(Limits, AreCheckedElevationFirstAndFailuresChangeNothing) {
    const LimitCase c = GetParam();
    char first[kMessageBufferSize] = {};
    auto m = make(c.kind, c.constructDate, first);
    // An empty message shows that the construction succeeded, so the snapshot holds real outputs.
    ASSERT_EQ(first[0], '\0') << first;
    const Outputs before(*m);

    // The '#' fill shows every byte that calculate writes: success leaves the first byte alone,
    // and on failure the byte after the message must still be '#'.
    char message[64];
    std::memset(message, '#', sizeof message);
    m->date = c.date;
    m->elevation = c.elevation;
    // Moving the latitude away from the constructor's 51 degrees means a successful run must
    // change the outputs, so a silent skip cannot pass the Ok case.
    m->latitude = rad(-20);
    const bool ok = m->calculate(message);
    switch (c.expect) {
    case Expect::Ok:
        EXPECT_TRUE(ok);
        EXPECT_EQ(message[0], '#');
        EXPECT_FALSE(Outputs(*m) == before);
        break;
    case Expect::DateMessage:
        EXPECT_FALSE(ok);
        // The literal text is checked as well as the constant, so a change of wording fails here.
        EXPECT_STREQ(message, "Date out of range, try again.\n");
        EXPECT_EQ(message[sizeof kDateMessage], '#');
        EXPECT_TRUE(Outputs(*m) == before);
        break;
    case Expect::ElevationMessage:
        EXPECT_FALSE(ok);
        EXPECT_STREQ(message, "Elevation out of range, try again.\n");
        EXPECT_EQ(message[sizeof kElevationMessage], '#');
        EXPECT_TRUE(Outputs(*m) == before);
        break;
    }
}

// These rows cover both ends of each range, values just outside them, non-finite inputs, and a
// case where elevation and date are both out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, Limits,
    testing::Values(
        // magnet1 of the 1950 slot accepts 1950.0 to 1955.0, both ends included
        LimitCase{"slot1950_at_1950", Kind::Magnet1, 1952.0f, 1950.0f, 0.0f, Expect::Ok},
        LimitCase{"slot1950_at_1955", Kind::Magnet1, 1952.0f, 1955.0f, 0.0f, Expect::Ok},
        LimitCase{"slot1950_at_1955_5", Kind::Magnet1, 1952.0f, 1955.5f, 0.0f, Expect::DateMessage},
        LimitCase{"slot1950_at_1949_99", Kind::Magnet1, 1952.0f, 1949.99f, 0.0f,
                  Expect::DateMessage},
        LimitCase{"slot1995_at_2000", Kind::Magnet1, 1997.0f, 2000.0f, 0.0f, Expect::Ok},
        // magnet2 accepts 2000.0 to 2005.0
        LimitCase{"wmm_at_2000", Kind::Magnet2, 2002.0f, 2000.0f, 0.0f, Expect::Ok},
        LimitCase{"wmm_at_2005", Kind::Magnet2, 2002.0f, 2005.0f, 0.0f, Expect::Ok},
        LimitCase{"wmm_at_2005_01", Kind::Magnet2, 2002.0f, 2005.01f, 0.0f, Expect::DateMessage},
        LimitCase{"wmm_at_1999_99", Kind::Magnet2, 2002.0f, 1999.99f, 0.0f, Expect::DateMessage},
        // not-a-number and infinite dates fail the date check
        LimitCase{"slot1950_nan_date", Kind::Magnet1, 1952.0f, kNaN, 0.0f, Expect::DateMessage},
        LimitCase{"wmm_nan_date", Kind::Magnet2, 2002.0f, kNaN, 0.0f, Expect::DateMessage},
        LimitCase{"wmm_inf_date", Kind::Magnet2, 2002.0f, kInf, 0.0f, Expect::DateMessage},
        LimitCase{"slot1950_minus_inf_date", Kind::Magnet1, 1952.0f, -kInf, 0.0f,
                  Expect::DateMessage},
        // elevation limits -1 km and 600 km, both included
        LimitCase{"elevation_minus_1", Kind::Magnet2, 2002.0f, 2002.0f, -1.0f, Expect::Ok},
        LimitCase{"elevation_600", Kind::Magnet1, 1952.0f, 1952.0f, 600.0f, Expect::Ok},
        LimitCase{"elevation_minus_1_001", Kind::Magnet2, 2002.0f, 2002.0f, -1.001f,
                  Expect::ElevationMessage},
        LimitCase{"elevation_600_001", Kind::Magnet1, 1952.0f, 1952.0f, 600.001f,
                  Expect::ElevationMessage},
        // the elevation is checked before the date
        LimitCase{"elevation_and_date_out", Kind::Magnet2, 2002.0f, 2005.01f, -1.001f,
                  Expect::ElevationMessage},
        LimitCase{"elevation_nan", Kind::Magnet1, 1952.0f, 1952.0f, kNaN, Expect::ElevationMessage},
        LimitCase{"elevation_inf", Kind::Magnet2, 2002.0f, 2002.0f, kInf, Expect::ElevationMessage},
        LimitCase{"elevation_minus_inf", Kind::Magnet2, 2002.0f, 2002.0f, -kInf,
                  Expect::ElevationMessage}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.label); });

// A magnet2 built after its range still reports the date message, and its outputs and used_degree
// stay zero.
TEST(Magnet2, StartedAfter2005KeepsItsOutputsUnset) {
    char message[kMessageBufferSize] = {};
    const magnet2 m(2007.5f, rad(20), rad(60), 0.0f, message);
    EXPECT_STREQ(message, kDateMessage);
    EXPECT_EQ(m.declination, 0.0f);
    EXPECT_EQ(m.total, 0.0f);
    EXPECT_EQ(m.used_degree, 0);
}

// --- time adjustment ------------------------------------------------------------------------

TEST(TimeAdjustment, SlotStartUsesItsSetAndSlotEndTheNextSetExactly) {
    char message[kMessageBufferSize] = {};
    // Built exactly at 1905, this model takes the 1905 slot, and its coefficients are the 1905 set
    // with no change.
    const magnet1 at1905(1905.0f, rad(10), rad(50), 0.0f, message);
    EXPECT_TRUE(sameFloats(at1905.coefficients, referenceFieldSet(1).data(), 120));

    // At 1904.999, just before the slot's end, the declination must already be within 0.001 degree
    // of the next slot's value.
    magnet1 slot1900(1904.999f, rad(10), rad(50), 0.0f, message);
    EXPECT_NEAR(slot1900.declination, at1905.declination, 0.001 * kDeg);
    // Changing the date moves the same object to its accepted end date, where the coefficients and
    // the declination must equal the 1905 model exactly.
    slot1900.date = 1905.0f;
    ASSERT_TRUE(slot1900.calculate(message));
    EXPECT_TRUE(sameFloats(slot1900.coefficients, referenceFieldSet(1).data(), 120));
    EXPECT_EQ(slot1900.declination, at1905.declination);
}

TEST(TimeAdjustment, At2000TheDeclinationDependsOnTheModelClass) {
    char message[kMessageBufferSize] = {};
    magnet1 slot1995(1997.0f, rad(-0.1), rad(51.5), 0.0f, message);
    slot1995.date = 2000.0f;
    ASSERT_TRUE(slot1995.calculate(message));
    // At its end date the 1995 slot gives the 2000 set exactly, set 20.
    EXPECT_TRUE(sameFloats(slot1995.coefficients, referenceFieldSet(20).data(), 120));

    const magnet2 wmm(2000.0f, rad(-0.1), rad(51.5), 0.0f, message);
    EXPECT_TRUE(sameFloats(wmm.coefficients, wmm2000MainField().data(), 168));
    // IGRF 2000 (degree 10) and WMM2000 (degree 12) differ by a few hundredths of a degree.
    EXPECT_NE(slot1995.declination, wmm.declination);
    // Both models are correct at 2000 but give different values, so a date typed as 2000 depends
    // on which class answers.
    EXPECT_NEAR(slot1995.declination, wmm.declination, 0.5 * kDeg);
}

// --- synthesis edge cases -------------------------------------------------------------------

class FieldEdges : public testing::Test {
protected:
    // The published sets are read once for the suite and released in TearDownTestSuite.
    static void SetUpTestSuite() {
        sets = std::make_unique<PublishedSets>(readPublishedSets(geomagFolder()));
    }
    static void TearDownTestSuite() { sets.reset(); }
    static std::unique_ptr<PublishedSets> sets;
};
std::unique_ptr<PublishedSets> FieldEdges::sets;

// At the poles the latitude entering the cosine is held 0.0001 rad away (1.5706964): the
// result is finite and is the field at that latitude.
TEST_F(FieldEdges, PolesAreComputedAtTheGuardLatitude) {
    const ReferenceField reference(toTable(sets->wmmMain, 12));
    // Computes the guard latitude in degrees as it comes back through the cosine, about 89.994, so
    // the reference is evaluated where the model actually computes.
    const double guardDeg = std::acos(std::cos(1.5706964f)) / kDeg;
    // Two float values just above π/2, and one at minus that, all with pole latitudes.
    for (const float latitude : {1.5707964f, -1.5707964f, 1.5707963267948966f}) {
        for (const double lonDeg : {-150.0, 0.0, 77.0}) {
            char message[kMessageBufferSize] = {};
            const magnet2 m(2000.0f, rad(lonDeg), latitude, 0.0f, message);
            ASSERT_TRUE(std::isfinite(m.declination) && std::isfinite(m.total));
            const FieldVector ref =
                reference.at(latitude > 0 ? guardDeg : -guardDeg, rad(lonDeg) / kDeg, 0.0);
            EXPECT_NEAR(m.x, ref.x, 1.0) << latitude << " " << lonDeg;
            EXPECT_NEAR(m.y, ref.y, 1.0) << latitude << " " << lonDeg;
            EXPECT_NEAR(m.z, ref.z, 1.0) << latitude << " " << lonDeg;
        }
    }
}

struct SouthCase {
    double latDeg, lonDeg, heightKm;
    float date;
};

// Where the horizontal field points nearly south (H + x below 200 nT, H above 1000 nT) the
// declination still follows the field: these places have |D| between 172 and 180 degrees
// (positions found on the comparison grid against GeographicLib).
TEST_F(FieldEdges, NearlySouthwardFieldKeepsItsDeclination) {
    const SouthCase cases[] = {
        {-89.9, 150.0, -1.0, 1900.0f}, // H 13261 nT, D -172.69
        {-75.0, 150.0, 3.5, 1935.0f},  // H 4362 nT, D -179.99
        {-85.0, 150.0, 600.0, 1945.0f},
        {85.0, -120.0, -1.0, 1955.0f}, // H 1333 nT, D -179.99
    };
    for (const auto& c : cases) {
        char message[kMessageBufferSize] = {};
        // Integer division gives the slot, for example 1935 → (1935 - 1900) / 5 = 7.
        const int slot = (static_cast<int>(c.date) - 1900) / 5;
        const magnet1 m(c.date, rad(c.lonDeg), rad(c.latDeg), static_cast<float>(c.heightKm),
                        message);
        // These preconditions make sure each case still has a nearly southward field with enough
        // horizontal intensity; otherwise the test would be checking a different case.
        ASSERT_LT(m.horizontal + m.x, 200.0f) << c.latDeg;
        ASSERT_GT(m.horizontal, 1000.0f) << c.latDeg;
        const ReferenceField reference(toTable(sets->igrf[slot], 10));
        const FieldVector ref =
            reference.at(rad(c.latDeg) / kDeg, rad(c.lonDeg) / kDeg, c.heightKm);
        double diff = std::abs(m.declination / kDeg - ref.declinationDeg());
        // The difference wraps around ±180 degrees, where these declinations lie.
        diff = std::min(diff, 360.0 - diff);
        EXPECT_LT(diff, 0.001) << c.latDeg << " " << c.lonDeg << " reference "
                               << ref.declinationDeg();
    }
}

// A model without field: both angles take the undetermined marker.
class NoField : public magnet2 {
public:
    using magnet2::magnet2;
    // Runs magnet2's adjustment and then zeroes every coefficient, so the synthesis sees no field
    // at all.
    void adjust_coefficients() override {
        magnet2::adjust_coefficients();
        std::fill(std::begin(coefficients), std::end(coefficients), 0.0f);
    }
};

TEST(DerivedElements, AnglesWithoutFieldAreMarkedUndetermined) {
    char message[kMessageBufferSize] = {};
    NoField m(2001.0f, 0.0f, 0.0f, 0.0f, message);
    // The constructor ran magnet2's adjustment; the override runs from here on.
    ASSERT_TRUE(m.calculate(message));
    EXPECT_EQ(m.total, 0.0f);
    // Both angles must equal this exact marker value bit for bit, not NaN.
    EXPECT_EQ(m.inclination, 57238.484375f);
    EXPECT_EQ(m.declination, 57238.484375f);
}

// Not-a-number or infinite coordinates pass the checks (they are the caller's to validate)
// and give NaN outputs, never a crash or a stale value.
TEST(DerivedElements, NonFiniteCoordinatesGiveNaN) {
    // In each case only one coordinate is non-finite, so each input is tested on its own.
    struct {
        float longitude, latitude;
    } const cases[] = {{kNaN, 0.5f},  {0.5f, kNaN}, {kInf, 0.5f},
                       {-kInf, 0.5f}, {0.5f, kInf}, {0.5f, -kInf}};
    for (const auto& c : cases) {
        for (const Kind kind : {Kind::Magnet1, Kind::Magnet2}) {
            char message[kMessageBufferSize] = {};
            // The dates lie inside each class's range, so only the coordinates are unusual.
            auto m = make(kind, kind == Kind::Magnet1 ? 1980.0f : 2001.0f, message);
            m->longitude = c.longitude;
            m->latitude = c.latitude;
            // The limit checks cover only date and elevation, so calculate still succeeds and the
            // NaN shows up in the outputs.
            EXPECT_TRUE(m->calculate(message));
            EXPECT_TRUE(std::isnan(m->declination)) << c.longitude << " " << c.latitude;
            EXPECT_TRUE(std::isnan(m->total)) << c.longitude << " " << c.latitude;
        }
    }
}

} // namespace
} // namespace kestrin::test

// The fast float arctangent against the C library's atan2f: within two units in the last place
// over dense sweeps of directions and magnitudes, and bit for bit on the special values.

#include "fieldmodel/arctangent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace kestrin::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr float kMinNormal = std::numeric_limits<float>::min();

// Position of a float on the line of all floats, so that neighbours differ by one (and +0 and
// -0 coincide).
std::int64_t floatLine(float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits < 0 ? -static_cast<std::int64_t>(bits & 0x7fffffff) : bits;
}

std::int64_t ulps(float a, float b) {
    const std::int64_t d = floatLine(a) - floatLine(b);
    return d < 0 ? -d : d;
}

struct Sweep {
    std::int64_t worst = 0;
    long count = 0;
    long beyondOne = 0;
    float worstY = 0, worstX = 0;

    void check(float y, float x) {
        const std::int64_t d = ulps(arctangent2(y, x), std::atan2(y, x));
        ++count;
        beyondOne += d > 1;
        if (d > worst) {
            worst = d;
            worstY = y;
            worstX = x;
        }
    }
    void report(const char* name) const {
        std::printf("%s: %ld pairs, largest difference %lld ulp at atan2(%.9g, %.9g), %ld beyond "
                    "one ulp\n",
                    name, count, static_cast<long long>(worst), worstY, worstX, beyondOne);
    }
};

constexpr std::int64_t kMaxUlps = 2;

// Every direction: y/x stepping through the floats from 2^-40 to 2^40 (every 1021st float), in
// all four quadrants, at unit x and at a large and a small scale.
TEST(Arctangent, AgreesWithLibraryOverAllRatios) {
    Sweep sweep;
    const float scales[] = {1.0f, 3.7e30f, 2.9e-30f};
    for (float scale : scales) {
        for (float r = std::ldexp(1.0f, -40); r < std::ldexp(1.0f, 40);) {
            for (float sy : {1.0f, -1.0f}) {
                for (float sx : {1.0f, -1.0f}) {
                    sweep.check(sy * r * scale, sx * scale);
                    sweep.check(sx * scale, sy * r * scale);
                }
            }
            std::int32_t bits;
            std::memcpy(&bits, &r, sizeof bits);
            bits += 1021;
            std::memcpy(&r, &bits, sizeof bits);
        }
    }
    sweep.report("ratios");
    EXPECT_LE(sweep.worst, kMaxUlps) << "at atan2(" << sweep.worstY << ", " << sweep.worstX << ")";
}

// Pairs of random magnitudes over the whole exponent range, subnormals included, and
// field-like values (components up to 70000 nT, as the declination and inclination use).
TEST(Arctangent, AgreesWithLibraryOnRandomPairs) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> anyBits(0, 0x7f7fffffu); // finite, >= 0
    std::uniform_real_distribution<float> field(-70000.0f, 70000.0f);
    std::bernoulli_distribution negative(0.5);
    Sweep wide;
    Sweep fieldLike;
    for (int i = 0; i < 1000000; ++i) {
        std::uint32_t by = anyBits(random), bx = anyBits(random);
        float y, x;
        std::memcpy(&y, &by, sizeof y);
        std::memcpy(&x, &bx, sizeof x);
        wide.check(negative(random) ? -y : y, negative(random) ? -x : x);
        fieldLike.check(field(random), field(random));
    }
    wide.report("random magnitudes");
    fieldLike.report("field components");
    EXPECT_LE(wide.worst, kMaxUlps);
    EXPECT_LE(fieldLike.worst, kMaxUlps);
}

// Signed zeros, infinities, NaN, the extremes of the range and the axes: the same bits as the
// library (any NaN for NaN).
TEST(Arctangent, SpecialValuesAsLibrary) {
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 200.0f, -13503.0f, kInf,       -kInf,
                            kNaN, -kNaN, kMax, -kMax, kTiny,  -kTiny,    kMinNormal, -kMinNormal};
    for (float y : values) {
        for (float x : values) {
            const float ours = arctangent2(y, x);
            const float library = std::atan2(y, x);
            if (std::isnan(library)) {
                EXPECT_TRUE(std::isnan(ours)) << "atan2(" << y << ", " << x << ")";
            } else {
                // Exact for every special case; the finite pairs are within the sweep bound.
                const bool special = std::isinf(y) || std::isinf(x) || (y == 0.0f && x == 0.0f) ||
                                     y == 0.0f || x == 0.0f || std::fabs(y) == std::fabs(x);
                if (special) {
                    EXPECT_EQ(floatLine(ours), floatLine(library))
                        << "atan2(" << y << ", " << x << ") = " << ours << ", library " << library;
                    EXPECT_EQ(std::signbit(ours), std::signbit(library))
                        << "atan2(" << y << ", " << x << ")";
                } else {
                    EXPECT_LE(ulps(ours, library), kMaxUlps) << "atan2(" << y << ", " << x << ")";
                }
            }
        }
    }
    // A field pointing due south gives exactly a half turn, of the sign of the zero.
    EXPECT_EQ(arctangent2(0.0f, -13503.0f), 3.14159274f);
    EXPECT_EQ(arctangent2(-0.0f, -13503.0f), -3.14159274f);
}

// Two pairs at once: each lane is its own arctangent, whatever the other lane holds; a special
// value in one lane sends both to the library.
TEST(Arctangent, PairsAreIndependentLanes) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> field(-70000.0f, 70000.0f);
    const float specials[] = {0.0f, -0.0f, kInf, -kInf, kNaN};
    for (int i = 0; i < 100000; ++i) {
        const float y0 = field(random), x0 = field(random);
        const float y1 = field(random), x1 = field(random);
        const AnglePair both = arctangent2Pair(y0, x0, y1, x1);
        EXPECT_EQ(floatLine(both.first), floatLine(arctangent2(y0, x0)));
        EXPECT_EQ(floatLine(both.second), floatLine(arctangent2(y1, x1)));
        if (i % 1000 == 0) {
            for (float special : specials) {
                const AnglePair mixed = arctangent2Pair(special, x0, y1, special);
                EXPECT_EQ(floatLine(mixed.second), floatLine(std::atan2(y1, special)));
                if (!std::isnan(special))
                    EXPECT_EQ(floatLine(mixed.first), floatLine(std::atan2(special, x0)));
                else
                    EXPECT_TRUE(std::isnan(mixed.first));
            }
        }
    }
}

} // namespace
} // namespace kestrin::test

// Tables of the shared helpers: UTM zones and their systems, number patterns, plain decimal
// texts and the shading intensity.
#include "tools/numberformat.h"
#include "tools/shading.h"
#include "tools/utmzones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fenmap {
namespace {

// Zone = whole part of (longitude + 180) / 6, plus 1; 0 outside (-180, 180). Rows from the
// UTM zone definition (zone 1 is 180 W to 174 W, zone 31 is 0 to 6 E, zone 60 is 174 E to
// 180).
struct ZoneCase {
    double lon;
    int zone;
};
class UtmZoneTable : public ::testing::TestWithParam<ZoneCase> {};
TEST_P(UtmZoneTable, ZoneOfLongitude) {
    EXPECT_EQ(GetUTMZone(GetParam().lon), GetParam().zone) << GetParam().lon;
}
INSTANTIATE_TEST_SUITE_P(
    Edges, UtmZoneTable,
    ::testing::Values(ZoneCase{-180.0, 0}, ZoneCase{-179.999999, 1}, ZoneCase{-177.0, 1},
                      ZoneCase{-176.0, 1}, ZoneCase{-174.000001, 1}, ZoneCase{-174.0, 2},
                      ZoneCase{-0.000001, 30}, ZoneCase{0.0, 31}, ZoneCase{5.999999, 31},
                      ZoneCase{6.0, 32}, ZoneCase{12.5, 33}, ZoneCase{174.0, 60},
                      ZoneCase{179.999999, 60}, ZoneCase{180.0, 0}, ZoneCase{-200.0, 0},
                      ZoneCase{365.0, 0}, ZoneCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// 32200 + zone north of the equator, 32300 + zone on and south of it (the equator counts as
// south); no system outside every zone.
struct SysCase {
    double lon;
    double lat;
    int code; // 0: none
};
class UtmSysTable : public ::testing::TestWithParam<SysCase> {};
TEST_P(UtmSysTable, SystemOfPoint) {
    const SysCase c = GetParam();
    const CoordSysPtr cs = GetUTMCoordSys(Point(c.lon, c.lat));
    if (c.code == 0) {
        EXPECT_FALSE(cs);
        return;
    }
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->typeCode(), c.code);
    EXPECT_TRUE(cs->isProjected());
}
INSTANTIATE_TEST_SUITE_P(
    Edges, UtmSysTable,
    ::testing::Values(SysCase{12.5, 47.25, 32233}, SysCase{12.5, 0.0, 32333},
                      SysCase{12.5, -0.000001, 32333}, SysCase{12.5, 0.000001, 32233},
                      SysCase{-179.5, 10.0, 32201}, SysCase{179.5, -10.0, 32360},
                      SysCase{-123.0, 37.0, 32210}, SysCase{0.0, 51.5, 32231},
                      SysCase{-180.0, 10.0, 0}, SysCase{180.0, 10.0, 0}, SysCase{190.0, 0.0, 0}));

// Number patterns: rounding halves away from zero on the 15-digit decimal form, minimum
// digits from the '0's, grouping, the decimal point kept without decimals.
struct FormatCase {
    const char* pattern;
    double value;
    const char* text;
};
class FormatTable : public ::testing::TestWithParam<FormatCase> {};
TEST_P(FormatTable, Formats) {
    const FormatCase c = GetParam();
    EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
        << c.pattern << " " << c.value;
}
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTable,
    ::testing::Values(
        // Bearing labels.
        FormatCase{"##0.##", 45.0, "45."}, FormatCase{"##0.##", 45.1, "45.1"},
        FormatCase{"##0.##", 45.125, "45.13"}, FormatCase{"##0.##", -45.125, "-45.13"},
        FormatCase{"##0.##", 0.004, "0."}, FormatCase{"##0.##", 359.999, "360."},
        // Measured distances: 12,345.6 m is 12.35 km and 7.67 statute miles.
        FormatCase{"###,###,##0.00", 12.3456, "12.35"},
        FormatCase{"###,###,##0.00", 12.3456 * 0.621371192237334, "7.67"},
        FormatCase{"###,###,##0.00", 1500.0, "1,500.00"},
        FormatCase{"###,###,##0.00", 1234567.891, "1,234,567.89"},
        FormatCase{"###,###,##0.00", -1234.5, "-1,234.50"},
        FormatCase{"###,###,##0.00", 0.005, "0.01"}, FormatCase{"###,###,##0.00", -0.004, "0.00"},
        FormatCase{"##,##0.00", 2.5, "2.50"}, FormatCase{"##,##0.00", 2147.4836, "2,147.48"},
        // Labels of areas and routes.
        FormatCase{"#####0.0", 2.25, "2.3"}, FormatCase{"#####0.0", 2.35, "2.4"},
        FormatCase{"#####0.0", 0.04, "0.0"}, FormatCase{"####0.0", 99999.96, "100000.0"},
        FormatCase{"0.00", 1.005, "1.01"}, FormatCase{"0.00", 0.0, "0.00"},
        // Status panels.
        FormatCase{"#0.0000", 47.25, "47.2500"}, FormatCase{"##0.0000", 12.5, "12.5000"},
        FormatCase{"########0.0", 5234567.04, "5234567.0"}, FormatCase{"########0.0", 0.05, "0.1"},
        // Without '0' in the integer part, no integer digit for a value below 1.
        FormatCase{"#.##", 0.5, ".5"}, FormatCase{"0", 2.5, "3"}, FormatCase{"0", -2.5, "-3"}));

TEST(FormatNumber, NonFiniteValues) {
    EXPECT_EQ(formatNumber(std::nan(""), QStringLiteral("0.00")), QStringLiteral("NaN"));
    EXPECT_EQ(formatNumber(-INFINITY, QStringLiteral("0.00")), QStringLiteral("-Infinity"));
}

// The plain decimal text: a space before a value that is not negative, no zero before the
// point, the shortest text of the value's own type.
TEST(PlainText, Table) {
    EXPECT_EQ(plainText(0.5f), QStringLiteral(" .5"));
    EXPECT_EQ(plainText(0.1f), QStringLiteral(" .1"));
    EXPECT_EQ(plainText(1.2f), QStringLiteral(" 1.2"));
    EXPECT_EQ(plainText(50.0f), QStringLiteral(" 50"));
    EXPECT_EQ(plainText(0.0f), QStringLiteral(" 0"));
    EXPECT_EQ(plainText(-0.25), QStringLiteral("-.25"));
    EXPECT_EQ(plainText(12.5), QStringLiteral(" 12.5"));
    EXPECT_EQ(plainText(1234567.5), QStringLiteral(" 1234567.5"));
    EXPECT_EQ(plainText(1e16), QStringLiteral(" 1E+16"));
    EXPECT_EQ(plainText(0.00001), QStringLiteral(" 1E-05"));
}

// value / scale x 255, halves to even, clamped into 0 to 255.
struct ShadeCase {
    double value;
    double scale;
    int intensity;
};
class ShadeTable : public ::testing::TestWithParam<ShadeCase> {};
TEST_P(ShadeTable, Intensity) {
    const ShadeCase c = GetParam();
    EXPECT_EQ(ShadeIntensity(c.value, c.scale), c.intensity) << c.value << " / " << c.scale;
}
INSTANTIATE_TEST_SUITE_P(Values, ShadeTable,
                         ::testing::Values(ShadeCase{50, 100, 128}, // 127.5 -> 128
                                           ShadeCase{1.5, 10, 38},  // 38.25
                                           ShadeCase{100, 100, 255}, ShadeCase{0, 100, 0},
                                           ShadeCase{1.2, 1, 255},   // 306, clamped
                                           ShadeCase{250, 100, 255}, // POA above 100
                                           ShadeCase{-0.5, 1, 0},    // negative, clamped
                                           ShadeCase{10, -1, 0},     // negative scale
                                           ShadeCase{std::numeric_limits<double>::quiet_NaN(), 1,
                                                     0},
                                           ShadeCase{0.5, 0, 255}, ShadeCase{0, 0, 0}));

TEST(ShadeIntensity, HalvesGoToEven) {
    // 2.5 / 255 x 255 and 3.5 / 255 x 255 land on halves (checked below), which go to 2 and 4.
    ASSERT_EQ(2.5 / 255.0 * 255.0, 2.5);
    ASSERT_EQ(3.5 / 255.0 * 255.0, 3.5);
    EXPECT_EQ(ShadeIntensity(2.5, 255), 2);
    EXPECT_EQ(ShadeIntensity(3.5, 255), 4);
}

} // namespace
} // namespace fenmap

// MGRS references of WGS 84 positions and the Go to reader: tables of references and of
// readable and unreadable texts, and round trips from each accepted form.
#include "frame/positiontext.h"

#include <GeographicLib/UTMUPS.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace fenmap {
namespace {

struct MgrsCase {
    double latDeg;
    double lonDeg;
    const char* mgrs;
};

void PrintTo(const MgrsCase& c, std::ostream* os) {
    *os << c.latDeg << ' ' << c.lonDeg << " -> " << c.mgrs;
}

class MgrsTextTest : public ::testing::TestWithParam<MgrsCase> {};

TEST_P(MgrsTextTest, MatchesGeoConvert) {
    const MgrsCase& c = GetParam();
    EXPECT_EQ(mgrsText(c.lonDeg, c.latDeg).toStdString(), c.mgrs);
}

// Every row: GeoConvert 2.1.2, `echo "LAT LON" | GeoConvert -m -p 0` (1 m, truncated), grouped
// and the zone's leading zero dropped. Zone edges (3° E inside Norway's widened 32V, 9°, 21°
// and 33° in Svalbard's 33X/35X/37X, 42°), band edges (56°, 64°, 72°, 84° N, 80° S), the
// equator either side, UPS at both poles and a zone below 10.
INSTANTIATE_TEST_SUITE_P(
    Table, MgrsTextTest,
    ::testing::Values(
        MgrsCase{47.3456789, -122.4567891, "10T ET 41030 43722"},
        MgrsCase{0, 3, "31N EA 00000 00000"}, MgrsCase{-0.0000001, 3, "31M EV 00000 99999"},
        MgrsCase{0, -179.9999, "1N AA 66032 00000"}, MgrsCase{60, 6.5, "32V LM 60577 54046"},
        MgrsCase{60, 2.9999999, "31V DG 99999 51411"}, MgrsCase{63.9999, 3.5, "32V KS 31236 08609"},
        MgrsCase{64, 3.5, "31W EL 24455 97110"}, MgrsCase{56, 3.00001, "32V JH 26050 22336"},
        MgrsCase{55.9999, 3.5, "31U EC 31183 06181"}, MgrsCase{78, 8.9999, "31X FG 39024 65496"},
        MgrsCase{78, 9, "33X UG 60973 65496"}, MgrsCase{78, 20.9999, "33X XG 39024 65496"},
        MgrsCase{78, 21, "35X LG 60973 65496"}, MgrsCase{78, 33, "37X CG 60973 65496"},
        MgrsCase{78, 42.00001, "38X MM 30399 60152"}, MgrsCase{83.9999, 20, "33X WP 58279 30613"},
        MgrsCase{84, 20, "Z CA 28034 73480"}, MgrsCase{-80, 0, "31C DM 41867 16915"},
        MgrsCase{-80.0000001, 0, "B AZ 00000 12951"}, MgrsCase{-89.9, 45, "B AN 07850 07850"},
        MgrsCase{90, 0, "Z AH 00000 00000"}, MgrsCase{-90, 0, "B AN 00000 00000"},
        MgrsCase{-33.8568, 151.2153, "56H LH 34900 52288"},
        MgrsCase{71.9999, 100, "47W NV 34489 89207"}, MgrsCase{72, 100, "47X NV 34489 89218"},
        MgrsCase{19.5, -159, "4Q EG 00000 56152"}));

TEST(MgrsText, OutsideTheGlobeIsEmpty) {
    EXPECT_TRUE(mgrsText(0, 90.5).isEmpty());
    EXPECT_TRUE(mgrsText(NAN, 45).isEmpty());
    EXPECT_TRUE(mgrsText(10, NAN).isEmpty());
    EXPECT_TRUE(mgrsText(INFINITY, 45).isEmpty());
}

struct ParseCase {
    const char* text;
    PositionParse::Form form;
    int readings; // 0 unreadable, 1, or 2 (ask)
    double latDeg;
    double lonDeg;
    double toleranceDeg;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParsePositionTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePositionTest, ReadsOrRefuses) {
    const ParseCase& c = GetParam();
    const PositionParse p = parsePosition(QString::fromUtf8(c.text));
    ASSERT_EQ(static_cast<int>(p.readings.size()), c.readings) << c.text;
    if (c.readings == 0) {
        EXPECT_TRUE(p.error.contains(QStringLiteral("10T ER 97168 20358"))) << c.text;
        return;
    }
    EXPECT_EQ(p.form, c.form) << c.text;
    EXPECT_NEAR(p.readings[0].latDeg, c.latDeg, c.toleranceDeg) << c.text;
    EXPECT_NEAR(p.readings[0].lonDeg, c.lonDeg, c.toleranceDeg) << c.text;
}

using F = PositionParse::Form;
constexpr double kArithmetic = 1e-9; // hand arithmetic of degrees, minutes and seconds
constexpr double kGeoConvert = 1e-8; // GeoConvert -g -p 4 prints 1e-9°

// Latitude and longitude rows: the value is the hand sum deg + min/60 + sec/3600.
INSTANTIATE_TEST_SUITE_P(
    LatLong, ParsePositionTest,
    ::testing::Values(
        ParseCase{"47.6062 -122.3321", F::LatLong, 1, 47.6062, -122.3321, kArithmetic},
        ParseCase{"47.6062N 122.3321W", F::LatLong, 1, 47.6062, -122.3321, kArithmetic},
        ParseCase{"122.3321W 47.6062N", F::LatLong, 1, 47.6062, -122.3321, kArithmetic},
        ParseCase{"n 47 36.372 w 122 19.926", F::LatLong, 1, 47.6062, -122.3321, kArithmetic},
        ParseCase{"47 36 22.32 N, 122 19 55.56 W", F::LatLong, 1, 47.6062, -122.3321, kArithmetic},
        ParseCase{"47°36'22.32\"N 122°19'55.56\"W", F::LatLong, 1, 47.6062, -122.3321, kArithmetic},
        ParseCase{"47° 36′ 22.32″ N; 122° 19′ 55.56″ W", F::LatLong, 1, 47.6062, -122.3321,
                  kArithmetic},
        ParseCase{"-33 52 4 151 12 26", F::LatLong, 1, -(33 + 52 / 60.0 + 4 / 3600.0),
                  151 + 12 / 60.0 + 26 / 3600.0, kArithmetic},
        ParseCase{"-33°52.5' +151°12.5'", F::LatLong, 1, -33.875, 151.208333333333, kArithmetic},
        ParseCase{"S 0 30 E 0 0", F::LatLong, 1, -0.5, 0, kArithmetic},
        ParseCase{"90, -180", F::LatLong, 1, 90, -180, kArithmetic},
        ParseCase{"78.25 15.5", F::LatLong, 1, 78.25, 15.5, kArithmetic}));

// UTM rows: GeoConvert 2.1.2, `echo "10n 597168 5020358" | GeoConvert -g -p 4`. "10S" with a
// northing of 5 020 358 m lies in no band S (45° N) and reads as the southern hemisphere only;
// with a northing of 3 800 000 m it reads both as the southern hemisphere (55.94° S) and as band S
// (34.34° N): two readings, the first the hemisphere's.
INSTANTIATE_TEST_SUITE_P(
    Utm, ParsePositionTest,
    ::testing::Values(
        ParseCase{"10N 597168 5020358", F::Utm, 1, 45.329999091, -121.760003385, kGeoConvert},
        ParseCase{"10 n 597168m 5020358m", F::Utm, 1, 45.329999091, -121.760003385, kGeoConvert},
        ParseCase{"10T 597168E 5020358N", F::Utm, 1, 45.329999091, -121.760003385, kGeoConvert},
        ParseCase{"10S 597168 3800000", F::Utm, 2, -55.935556642, -121.444533028, kGeoConvert},
        ParseCase{"33S 500000 6000000", F::Utm, 1, -36.144718099, 15.0, kGeoConvert},
        ParseCase{"10S 597168 5020358", F::Utm, 1, -44.963571511, -121.767923615, kGeoConvert},
        ParseCase{"56H 334900 6252288", F::Utm, 1, -33.856806698, 151.215293704, kGeoConvert},
        ParseCase{"10N 500000 0", F::Utm, 1, 0, -123, kGeoConvert},
        ParseCase{"31X 500000 9000000", F::Utm, 1, 81.060880975, 3, kGeoConvert}));

// MGRS rows: GeoConvert 2.1.2, `echo REF | GeoConvert -g -p 4` (the centre of the square the
// reference names).
INSTANTIATE_TEST_SUITE_P(
    Mgrs, ParsePositionTest,
    ::testing::Values(
        ParseCase{"10TER9716820358", F::Mgrs, 1, 45.330003521, -121.759996908, kGeoConvert},
        ParseCase{"10T ER 97168 20358", F::Mgrs, 1, 45.330003521, -121.759996908, kGeoConvert},
        ParseCase{" 10t er 97168 20358 ", F::Mgrs, 1, 45.330003521, -121.759996908, kGeoConvert},
        ParseCase{"4QFJ12345678", F::Mgrs, 1, 21.309478092, -157.916818906, kGeoConvert},
        ParseCase{"04Q FJ 1234 5678", F::Mgrs, 1, 21.309478092, -157.916818906, kGeoConvert},
        ParseCase{"33XWG0000058369", F::Mgrs, 1, 77.999999231, 15.000021543, kGeoConvert},
        ParseCase{"Z AH 00000 00000", F::Mgrs, 1, 89.999993631, 135, kGeoConvert},
        ParseCase{"BAN0785007850", F::Mgrs, 1, -89.900000907, 45, kGeoConvert}));

// Unreadable texts: empty, words, out of range, bad minutes, letters on one side only, two
// latitudes, a sign and a letter, a fraction before minutes, an odd count of bare numbers,
// a zone past 60, an easting outside the zone's 1000 km, a band the northing is not in, a band
// letter that does not exist, an MGRS reference with an odd count of digits, with the letter O, or
// a bare grid zone, and junk.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, ParsePositionTest,
    ::testing::Values(ParseCase{"", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"Seattle", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"91 10", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"45 181", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"47 60 N 122 W", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"47N 122", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"47N 12S", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"-47S 122W", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"47.5 30 122 30", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"47 30 122", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"61N 500000 5000000", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"10N 1200000 5020358", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"10T 597168 3800000", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"10I 597168 5020358", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"10TER971682035", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"10TEO9716820358", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"10T", F::Unreadable, 0, 0, 0, 0},
                      ParseCase{"\x01\x02 47 -- 3", F::Unreadable, 0, 0, 0, 0}));

// "10S" with a northing in band S (34.34° N) and a valid southern one: both readings, the
// band's second, so the host can ask.
TEST(ParsePosition, AmbiguousUtmGivesBothReadings) {
    const PositionParse p = parsePosition(QStringLiteral("10S 597168 3800000"));
    ASSERT_EQ(p.readings.size(), 2u);
    EXPECT_NEAR(p.readings[1].latDeg, 34.336745873, kGeoConvert);
    EXPECT_NEAR(p.readings[1].lonDeg, -121.943639398, kGeoConvert);
    EXPECT_TRUE(p.readings[0].description.contains(QStringLiteral("southern hemisphere")));
    EXPECT_TRUE(p.readings[1].description.contains(QStringLiteral("band S")));
}

// Round trips: a position written in each accepted form reads back as the same position (to
// the form's precision), and an MGRS reference read back gives the same reference. The
// positions lie inside their zones: a reference on a zone's edge reads back to the centre of
// its square, which may lie across the edge (78° N 9° E gives 33X UG 60973 65496, whose
// centre is half a metre west, in 31X). MGRS rows from GeoConvert 2.1.2 as above.
class GoToRoundTripTest : public ::testing::TestWithParam<MgrsCase> {};

TEST_P(GoToRoundTripTest, EveryFormReadsBack) {
    const MgrsCase& c = GetParam();
    const double lat = c.latDeg, lon = c.lonDeg;
    // Decimal degrees with hemisphere letters, longitude first.
    {
        const QString text = QStringLiteral("%1%2 %3%4")
                                 .arg(std::fabs(lon), 0, 'f', 9)
                                 .arg(lon < 0 ? 'W' : 'E')
                                 .arg(std::fabs(lat), 0, 'f', 9)
                                 .arg(lat < 0 ? 'S' : 'N');
        const PositionParse p = parsePosition(text);
        ASSERT_EQ(p.readings.size(), 1u) << text.toStdString();
        EXPECT_NEAR(p.readings[0].latDeg, lat, 1e-9);
        EXPECT_NEAR(p.readings[0].lonDeg, lon, 1e-9);
    }
    // Degrees, minutes and seconds with signs.
    {
        auto dms = [](double v) {
            const double a = std::fabs(v);
            const int d = static_cast<int>(a);
            const int m = static_cast<int>((a - d) * 60);
            const double s = std::max(0.0, (a - d - m / 60.0) * 3600);
            return QStringLiteral("%1%2°%3'%4\"")
                .arg(v < 0 ? "-" : "")
                .arg(d)
                .arg(m)
                .arg(s, 0, 'f', 6);
        };
        const QString text = dms(lat) + QLatin1Char(' ') + dms(lon);
        const PositionParse p = parsePosition(text);
        ASSERT_EQ(p.readings.size(), 1u) << text.toStdString();
        EXPECT_NEAR(p.readings[0].latDeg, lat, 1e-9);
        EXPECT_NEAR(p.readings[0].lonDeg, lon, 1e-9);
    }
    // UTM (outside the polar regions) with the hemisphere letter, to the millimetre.
    if (lat > -80 && lat < 84) {
        int zone = 0;
        bool northp = false;
        double x = 0, y = 0;
        GeographicLib::UTMUPS::Forward(lat, lon, zone, northp, x, y);
        const QString text = QStringLiteral("%1%2 %3 %4")
                                 .arg(zone)
                                 .arg(northp ? 'N' : 'S')
                                 .arg(x, 0, 'f', 3)
                                 .arg(y, 0, 'f', 3);
        const PositionParse p = parsePosition(text);
        ASSERT_GE(p.readings.size(), 1u) << text.toStdString();
        EXPECT_NEAR(p.readings[0].latDeg, lat, 1e-7) << text.toStdString();
        EXPECT_NEAR(std::remainder(p.readings[0].lonDeg - lon, 360.0), 0, 1e-7)
            << text.toStdString();
    }
    // MGRS: the reference of the status bar reads back to the same reference.
    {
        const QString ref = QString::fromUtf8(c.mgrs);
        const PositionParse p = parsePosition(ref);
        ASSERT_EQ(p.readings.size(), 1u) << c.mgrs;
        EXPECT_EQ(mgrsText(p.readings[0].lonDeg, p.readings[0].latDeg).toStdString(), c.mgrs);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, GoToRoundTripTest,
                         ::testing::Values(MgrsCase{47.3456789, -122.4567891, "10T ET 41030 43722"},
                                           MgrsCase{0, 3, "31N EA 00000 00000"},
                                           MgrsCase{60, 6.5, "32V LM 60577 54046"},
                                           MgrsCase{78, 15, "33X WG 00000 58369"},
                                           MgrsCase{88, 10, "Z AE 38561 81304"},
                                           MgrsCase{-85, 30, "B CS 77728 81040"},
                                           MgrsCase{-33.8568, 151.2153, "56H LH 34900 52288"},
                                           MgrsCase{19.5, -159, "4Q EG 00000 56152"}));

} // namespace
} // namespace fenmap

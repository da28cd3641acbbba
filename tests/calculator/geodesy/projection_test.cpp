// The projection classes: zone rule, Transverse Mercator series, convergence,
// zone test, reports, datum shift and their behaviour on bad input.

#include "geodesy/datums.h"
#include "geodesy/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace kestrin {
namespace {

// The calculator's conversions between degrees and radians.
constexpr double kRad = 0.017453292519943295;
// Reciprocal of kRad (180/pi); results are turned back into degrees with it, so every expected
// value below is written in degrees, and kRad times kDegPerRad is 1 up to rounding.
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Datum table indexes: 13 is the row whose report reads North American 1927 and 22 the row reading
// WGS 1984, which is also what any index outside the table falls back to.
constexpr int kNad27 = 13;
constexpr int kWgs84 = 22;

// Renders an object's report into a stack buffer of kReportCapacity and copies it into a
// std::string; this relies on report always writing a terminator within the given size, which
// ShortTextIsCutAndNeverOverrun checks.
std::string reportOf(geo& object) {
    char text[kReportCapacity];
    object.report(text, sizeof text);
    return text;
}

// ------------------------------------------------------------ zone rule

struct ZoneCase {
    // Only documents the row; the generated test names use the row index instead.
    const char* why;
    double lonDeg, latDeg;
    int zone;
    double centralMeridianDeg;
    // 0 m for a northern zone and 10,000,000 m for a southern one, as the rows below show.
    double falseNorthing;
};

class ZoneRule : public testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneRule, ChoosesZoneCentralMeridianAndFalseNorthing) {
    const ZoneCase& c = GetParam();
    // The constructor chooses the zone from the position it is given. For example, -90 degrees
    // gives floor((-90 + 180) / 6) + 1 = 16, whose central meridian is 16 * 6 - 183 = -87.
    const utm projection(kNad27, c.lonDeg * kRad, c.latDeg * kRad);
    EXPECT_EQ(projection.get_zone(), c.zone);
    EXPECT_NEAR(projection.get_central_meridian() * kDegPerRad, c.centralMeridianDeg, 1e-12);
    // The position that chose the zone must never test as outside that zone.
    EXPECT_FALSE(projection.outside_zone(c.lonDeg * kRad, c.latDeg * kRad));
    // On the central meridian at the equator the grid is the false origin.
    double x = 0, y = 0;
    // forward returns an ErrorText that is false on success, so ASSERT_FALSE means the conversion
    // worked.
    ASSERT_FALSE(projection.forward(projection.get_central_meridian(), 0.0, x, y));
    EXPECT_DOUBLE_EQ(x, 500000.0);
    EXPECT_DOUBLE_EQ(y, c.falseNorthing);
}

// Edges go to the eastern zone: -90.0001 stays in zone 15 (meridian -93). +180 opens a zone 61
// with meridian 61 * 6 - 183 = 183 instead of wrapping to zone 1. Latitude 0 counts as north,
// while any negative latitude gives a negated zone number and the southern false northing.
INSTANTIATE_TEST_SUITE_P(
    Examples, ZoneRule,
    testing::Values(ZoneCase{"zone edge belongs to the eastern zone", -90.0, 45.0, 16, -87.0, 0.0},
                    ZoneCase{"just west of the edge", -90.0001, 45.0, 15, -93.0, 0.0},
                    ZoneCase{"+180 gives zone 61", 180.0, 10.0, 61, 183.0, 0.0},
                    ZoneCase{"-180 opens zone 1", -180.0, 10.0, 1, -177.0, 0.0},
                    ZoneCase{"last degree of zone 60", 179.999, 10.0, 60, 177.0, 0.0},
                    ZoneCase{"the equator counts as north", 0.0, 0.0, 31, 3.0, 0.0},
                    ZoneCase{"just south of the equator", 0.0, -0.0000001, -31, 3.0, 10000000.0},
                    ZoneCase{"southern hemisphere", 6.0, -45.0, -32, 9.0, 10000000.0}),
    [](const testing::TestParamInfo<ZoneCase>& info) {
        // The why strings hold spaces and punctuation, which test names may not, so each row is
        // named by its index.
        return "row" + std::to_string(info.index);
    });

TEST(Utm, ZoneSixtyOneProjectsFromMeridian183) {
    // 180 degrees is 3 degrees west of zone 61's meridian and 3 degrees east
    // of zone 60's: mirror images about the false easting.
    const utm zone61(kNad27, 180.0 * kRad, 30.0 * kRad);
    // 177 degrees lies in zone 60, whose central meridian is 177, so this point is 3 degrees east
    // of it.
    const utm zone60(kNad27, 177.0 * kRad, 30.0 * kRad);
    double x61 = 0, y61 = 0, x60 = 0, y60 = 0;
    ASSERT_FALSE(zone61.forward(180.0 * kRad, 30.0 * kRad, x61, y61));
    ASSERT_FALSE(zone60.forward(180.0 * kRad, 30.0 * kRad, x60, y60));
    EXPECT_LT(x61, 500000.0);
    // Eastings 500000 - d and 500000 + d sum to 1,000,000, so equal offsets on opposite sides of
    // the false easting show the mirror image.
    EXPECT_NEAR(x61 + x60, 1000000.0, 1e-6);
    EXPECT_NEAR(y61, y60, 1e-6);
}

// ------------------------------------------------------------ forward, inverse

TEST(Utm, NorthAmerican1927WorkedExample) {
    // 45 N, 90 W on North American 1927: zone 16, easting 263546.993 m,
    // northing 4987112.443 m (given to the millimetre).
    const double lon = -90.0 * kRad, lat = 45.0 * kRad;
    const utm projection(kNad27, lon, lat);
    ASSERT_EQ(projection.get_zone(), 16);
    double x = 0, y = 0;
    ASSERT_FALSE(projection.forward(lon, lat, x, y));
    // The tolerance of 0.6 mm allows for the expected figures being rounded to the millimetre.
    EXPECT_NEAR(x, 263546.993, 0.6e-3);
    EXPECT_NEAR(y, 4987112.443, 0.6e-3);

    double lonBack = 0, latBack = 0;
    // Inverting the forward result must recover the start to within 1e-9 rad, which is well under
    // a millimetre on the ground.
    ASSERT_FALSE(projection.inverse(x, y, lonBack, latBack));
    EXPECT_NEAR(lonBack, lon, 1e-9);
    EXPECT_NEAR(latBack, lat, 1e-9);
}

struct PoleCase {
    int zone;        // signed
    // For zone -16, the southern false northing of 10,000,000 m puts -5000 past the south pole.
    double northing; // beyond the quadrant of the meridian
    double latitude; // expected
};

TEST(Utm, InverseBeyondTheQuadrantGivesThePoleOnTheCentralMeridian) {
    for (const PoleCase& c :
         {PoleCase{16, 10000500.0, kPi / 2}, PoleCase{-16, -5000.0, -kPi / 2}}) {
        // A latitude of +1 or -1 rad only picks the hemisphere, and -88 degrees picks zone 16
        // either way.
        const utm projection(kNad27, -88.0 * kRad, c.zone > 0 ? 1.0 : -1.0);
        double lon = 0, lat = 0;
        ASSERT_FALSE(projection.inverse(400000.0, c.northing, lon, lat)) << c.zone;
        // Exact equality: past the quadrant, the pole latitude and the central meridian come back
        // exactly, not as the result of an iteration.
        EXPECT_EQ(lat, c.latitude) << c.zone;
        EXPECT_EQ(lon, projection.get_central_meridian()) << c.zone;
    }
}

TEST(Utm, InverseThatCannotConvergeFailsAndLeavesOutputsAlone) {
    const utm projection(kWgs84, 0.1, 0.1);
    for (double northing : {kNaN, kInf, -kInf}) {
        // Sentinel values; on failure neither output may be written.
        double lon = 1.25, lat = -0.5;
        const ErrorText error = projection.inverse(500000.0, northing, lon, lat);
        ASSERT_TRUE(error) << northing;
        EXPECT_STREQ(error.c_str(), "Latitude failed to converge");
        EXPECT_EQ(lon, 1.25);
        EXPECT_EQ(lat, -0.5);
    }
}

// ------------------------------------------------------------ bad input

TEST(Utm, ZoneSetupTakesAnyLongitudeWithoutFailing) {
    // Too large for a zone number or no number at all: wrapped, or taken as 0.
    for (double lon : {kNaN, kInf, -kInf, 1e300, -1e300, 4e9, -3e12}) {
        for (double lat : {0.5, kNaN, -kInf}) {
            utm projection(kNad27, 0.0, 0.0);
            // setup_zone chooses the zone again on an existing object, here from values that
            // cannot be a real position.
            projection.setup_zone(lon, lat);
            const int zone = std::abs(projection.get_zone());
            // Zone numbers run from 1 to 61 in either sign; 61 is reachable only from +180.
            EXPECT_TRUE(zone >= 1 && zone <= 61) << lon << " " << lat << " zone " << zone;
            EXPECT_TRUE(std::isfinite(projection.get_central_meridian())) << lon;
            // The result is ignored; the call only has to return.
            projection.outside_zone(lon, lat);
        }
    }
    // Not-a-number latitude is "not >= 0": south.
    EXPECT_LT(utm(kNad27, 0.1, kNaN).get_zone(), 0);
}

// Every combination of bad values returns (the longitude wrap's pass limit
// holds, nothing is converted to an integer out of range; the sanitizer build
// runs this too), and what cannot be a footpoint latitude is a failure.
TEST(Utm, ForwardInverseAndConvergenceReturnOnAnyInput) {
    // -1.5 rad is about -85.9 degrees, which falls in zone 16, and 0.7 rad is in the north.
    const utm projection(kNad27, -1.5, 0.7);
    // Non-finite, huge and exact-pole values are combined with every other value, 64 pairs in all.
    const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e18, kPi / 2, -kPi / 2};
    for (double a : values) {
        for (double b : values) {
            double x = 0, y = 0, lon = 0, lat = 0;
            // forward reports no failure even for these inputs; only its return is checked, not
            // its outputs.
            EXPECT_FALSE(projection.forward(a, b, x, y));
            const ErrorText error = projection.inverse(a, b, lon, lat);
            // inverse fails exactly when the northing is non-finite; any easting, even NaN, still
            // yields success.
            EXPECT_EQ(static_cast<bool>(error), !std::isfinite(b)) << a << " " << b;
            // Only required to return; the value is checked just for the two cases below.
            projection.convergence(a, b);
        }
    }
    // A NaN longitude or an infinite latitude comes out as NaN rather than as an error.
    EXPECT_TRUE(std::isnan(projection.convergence(kNaN, 0.7)));
    EXPECT_TRUE(std::isnan(projection.convergence(0.1, kInf)));
}

struct WrapCase {
    double in;
    double out;
};

TEST(LongitudeWrap, RemovesWholeTurnsTowardZero) {
    // Values already in [-pi, pi] are kept, pi included. 3.5 exceeds pi, so one turn is removed:
    // 3.5 - 6.2832 = -2.7832. Larger values match fmod, which keeps the input's sign.
    const WrapCase cases[] = {
        {0.0, 0.0},
        {kPi, kPi},
        {-kPi, -kPi},
        {3.5, 3.5 - 2 * kPi},
        {-7.0, -7.0 + 2 * kPi},
        {10 * kPi + 0.25, std::fmod(10 * kPi + 0.25, 2 * kPi)},
        {-1001.0, std::fmod(-1001.0, 2 * kPi)},
    };
    for (const WrapCase& c : cases) {
        EXPECT_NEAR(wrap_longitude(c.in), c.out, 1e-12) << c.in;
    }
    // Even where fmod-style reduction loses all precision, the result must still land within [-pi,
    // pi].
    for (double huge : {1e300, -1e300, 1e18, -std::numeric_limits<double>::max()}) {
        EXPECT_LE(std::fabs(wrap_longitude(huge)), kPi) << huge;
    }
    // Non-finite input gives NaN, not an error.
    EXPECT_TRUE(std::isnan(wrap_longitude(kNaN)));
    EXPECT_TRUE(std::isnan(wrap_longitude(kInf)));
}

// ------------------------------------------------------------ convergence

TEST(Utm, ConvergenceIsAntisymmetricAboutTheCentralMeridianAndSignedByHemisphere) {
    // North American 1927, zone 16 (meridian -87): 3 degrees east at 45 N
    // gives 2.1242 degrees, 3 degrees west -2.1242 (PROJ's meridian
    // convergence of +proj=utm +zone=16 +ellps=clrk66 has the same sign);
    // on the meridian 0; mirrored in the south.
    const utm north(kNad27, -88.0 * kRad, 45.0 * kRad);
    // Same longitude in the south, so zone -16 with the same meridian of -87.
    const utm south(kNad27, -88.0 * kRad, -45.0 * kRad);
    // Holds a reference to one of the two projections, so one table can cover both hemispheres.
    struct Row {
        const utm& projection;
        double lonDeg, latDeg, expectedDeg;
    } rows[] = {
        {north, -87.0, 45.0, 0.0},     {north, -90.0, 45.0, -2.1242},  {north, -84.0, 45.0, 2.1242},
        {south, -90.0, -45.0, 2.1242}, {south, -84.0, -45.0, -2.1242},
    };
    // The tolerance of 0.5e-4 degrees matches the four decimals of the expected 2.1242.
    for (const Row& r : rows) {
        EXPECT_NEAR(r.projection.convergence(r.lonDeg * kRad, r.latDeg * kRad) * kDegPerRad,
                    r.expectedDeg, 0.5e-4)
            << r.lonDeg << " " << r.latDeg;
    }
}

// ------------------------------------------------------------ zone test

TEST(Utm, OutsideZoneNoticesAnotherZoneOrHemisphere) {
    // Both objects use zone 16's meridian of -87; the southern one has zone number -16.
    const utm north16(kNad27, -88.0 * kRad, 10.0 * kRad);
    const utm south16(kNad27, -88.0 * kRad, -10.0 * kRad);
    struct Row {
        const utm& projection;
        double lonDeg, latDeg;
        bool outside;
    } rows[] = {
        {north16, -90.0, 45.0, false},  {north16, -84.0001, 45.0, false},
        {north16, -84.0, 45.0, true},   {north16, -90.0001, 45.0, true},
        {north16, -88.0, 0.0, false},   {north16, -88.0, -0.0000001, true},
        {south16, -88.0, -10.0, false}, {south16, -88.0, 0.0, true},
        {south16, -95.0, -10.0, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.projection.outside_zone(r.lonDeg * kRad, r.latDeg * kRad), r.outside)
            << r.projection.get_zone() << " " << r.lonDeg << " " << r.latDeg;
    }
}

// ------------------------------------------------------------ datum choice

TEST(Utm, DatumIndexOutsideTheTableTakesWgs1984) {
    // The reference uses index 22 directly; every bad index below must produce exactly its grid
    // values.
    const utm reference(kWgs84, 0.3, 0.8);
    double xr = 0, yr = 0;
    ASSERT_FALSE(reference.forward(0.31, 0.79, xr, yr));
    // 23 is one past the last row of a 23-row datum table; -1 and 1000 are also out of range.
    for (int index : {23, -1, 1000}) {
        utm projection(index, 0.3, 0.8);
        EXPECT_EQ(projection.datum_index(), kWgs84) << index;
        EXPECT_NE(reportOf(projection).find("   Datum:     WGS 1984\n"), std::string::npos);
        double x = 0, y = 0;
        ASSERT_FALSE(projection.forward(0.31, 0.79, x, y));
        // Exact equality: the fallback must compute the same figures, not merely close ones.
        EXPECT_EQ(x, xr);
        EXPECT_EQ(y, yr);
    }
}

// ------------------------------------------------------------ operations table

TEST(Projections, OperationsTableAnswersOfEachClass) {
    // All three classes are used through geo&, so each answers the same queries in its own way.
    geo g(kNad27);
    trans tm(kNad27, 10.0 * kRad, 20.0 * kRad, 0.9996, 500000.0, 100000.0);
    utm u(kNad27, -88.0 * kRad, 45.0 * kRad);
    geo* objects[] = {&g, &tm, &u};
    const int codes[] = {5, 4, 0};
    // trans lists its central meridian and origin latitude in radians, then its scale factor and a
    // 0, then the same two angles in degrees. utm lists only its central meridian, -87 degrees for
    // zone 16. geo lists six zeros.
    const std::array<double, 6> parameters[] = {
        {0, 0, 0, 0, 0, 0},
        {10.0 * kRad, 20.0 * kRad, 0.9996, 0, 10.0 * kRad * kDegPerRad, 20.0 * kRad * kDegPerRad},
        {-87.0 * kRad, 0, 0, 0, 0, 0}};
    const double scale[] = {0.0, 0.9996, 0.9996};
    const int zones[] = {0, 0, 16};
    for (int i = 0; i < 3; ++i) {
        geo& object = *objects[i];
        EXPECT_EQ(object.projection_code(), codes[i]) << i;
        std::array<double, 6> values{};
        // Filling the array with -1 shows that parameters writes all six entries, zeros included.
        values.fill(-1.0);
        object.parameters(values);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(values[k], parameters[i][k], 1e-15) << i << " " << k;
        }
        EXPECT_EQ(object.reserved_value_a(), 0.0);
        EXPECT_EQ(object.reserved_value_b(), 0.0);
        EXPECT_EQ(object.get_scale_factor(), scale[i]);
        EXPECT_EQ(object.get_zone(), zones[i]);
        // geo and trans never report a position as outside; for utm this point lies inside its own
        // zone 16.
        EXPECT_FALSE(object.outside_zone(-88.0 * kRad, 45.0 * kRad)) << i;
    }
    // Only utm has a convergence.
    EXPECT_EQ(g.convergence(-90.0 * kRad, 45.0 * kRad), 0.0);
    EXPECT_EQ(tm.convergence(-90.0 * kRad, 45.0 * kRad), 0.0);
    EXPECT_LT(u.convergence(-90.0 * kRad, 45.0 * kRad), 0.0); // west of the meridian -87
    // geo hands the position back as it came.
    double x = 0, y = 0;
    // geo's forward conversion is the identity on radians.
    ASSERT_FALSE(g.forward(0.25, 0.5, x, y));
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.5);
}

// ------------------------------------------------------------ reports

TEST(Reports, UtmReportOnNorthAmerican1927ZoneSixteen) {
    utm projection(kNad27, -90.0 * kRad, 45.0 * kRad);
    EXPECT_EQ(reportOf(projection), "\n"
                                    "UNIVERSAL TRANSVERSE MERCATOR (UTM) PROJECTION PARAMETERS:\n"
                                    "\n"
                                    "   Datum:     North American 1927\n"
                                    "   Ellipsoid:     Clarke 1866\n"
                                    "   Offset dx,dy and dz:       -8.0, 160.0, 176.0\n"
                                    "   Zone:      16\n"
                                    "   Semi-Major Axis of Ellipsoid:     6378206.400000 meters\n"
                                    "   Semi-Minor Axis of Ellipsoid:     6356583.800000 meters\n"
                                    "   Ellipsoid Flattening:     0.003390\n"
                                    "   Scale Factor at C. Meridian:      0.999600\n"
                                    "   Longitude of Central Meridian:     -87.000000 degrees\n");
}

TEST(Reports, SouthernZoneReportsTheSignedZone) {
    // 151.2 degrees gives zone floor(331.2 / 6) + 1 = 56, negated for the south, with central
    // meridian 56 * 6 - 183 = 153.
    utm projection(21, 151.2 * kRad, -33.9 * kRad); // WGS 1972, zone 56 south
    const std::string text = reportOf(projection);
    // This datum's only shift is a dz of -4.5 m, printed with one decimal in a fixed field width.
    EXPECT_NE(text.find("   Offset dx,dy and dz:        0.0,   0.0,  -4.5\n"), std::string::npos);
    EXPECT_NE(text.find("   Zone:      -56\n"), std::string::npos);
    EXPECT_NE(text.find("   Longitude of Central Meridian:     153.000000 degrees\n"),
              std::string::npos);
}

TEST(Reports, TransverseMercatorAndGeodeticReports) {
    // The arguments are datum, central meridian, origin latitude, scale factor, false easting and
    // false northing, in the order the report prints them.
    trans tm(kNad27, 10.0 * kRad, 20.0 * kRad, 0.9996, 500000.0, 100000.0);
    EXPECT_EQ(reportOf(tm), "\n"
                            "TRANSVERSE MERCATOR (TM) PROJECTION PARAMETERS:\n"
                            "\n"
                            "   Datum:     North American 1927\n"
                            "   Ellipsoid:     Clarke 1866\n"
                            "   Semi-Major Axis of Ellipsoid:     6378206.400000 meters\n"
                            "   Semi-Minor Axis of Ellipsoid:     6356583.800000 meters\n"
                            "   Ellipsoid Flattening:     0.003390\n"
                            "   Offset dx,dy and dz:       -8.0, 160.0, 176.0\n"
                            "   Scale Factor at C. Meridian:      0.999600\n"
                            "   Longitude of Central Meridian:     10.000000 degrees\n"
                            "   Latitude of Origin:     20.000000 degrees\n"
                            "   False Easting:      500000.000000 meters \n"
                            "   False Northing:     100000.000000 meters \n");
    // Index 16 is the row reported as Ordnance Survey 1936 on the Airy ellipsoid.
    geo g(16);
    EXPECT_EQ(reportOf(g), "\n"
                           "Geodetic PROJECTION PARAMETERS:\n"
                           "\n"
                           "   Datum:     Ordnance Survey 1936\n"
                           "   Ellipsoid:     Airy\n"
                           "   Semi-Major Axis of Ellipsoid:     6377563.396000 meters\n"
                           "   Semi-Minor Axis of Ellipsoid:     6356256.910000 meters\n"
                           "   Ellipsoid Flattening:     0.003341\n"
                           "   Offset dx,dy and dz:      375.0,-111.0, 431.0\n");
}

TEST(Reports, ShortTextIsCutAndNeverOverrun) {
    utm projection(kNad27, -90.0 * kRad, 45.0 * kRad);
    const std::string full = reportOf(projection);
    // Filler byte for the region beyond the capacity; any change to it means report wrote too far.
    constexpr char kGuard = '\x5a';
    // A capacity of 1 leaves room only for the terminator, giving an empty string. full.size()
    // drops the final newline, and full.size() + 1 fits the whole report.
    for (std::size_t capacity : {std::size_t{1}, std::size_t{10}, std::size_t{61}, std::size_t{200},
                                 full.size(), full.size() + 1}) {
        // 16 guard bytes past the capacity catch writes beyond the size given to report.
        auto text = std::make_unique<char[]>(capacity + 16);
        std::memset(text.get(), kGuard, capacity + 16);
        projection.report(text.get(), capacity);
        const std::string written(text.get());
        // report keeps at most capacity - 1 characters and always terminates within capacity.
        EXPECT_EQ(written, full.substr(0, capacity - 1)) << capacity;
        for (std::size_t i = capacity; i < capacity + 16; ++i) {
            ASSERT_EQ(text[i], kGuard) << "written past " << capacity;
        }
    }
}

// ------------------------------------------------------------ datum shift

struct ShiftCase {
    const char* why;
    int from, to;
    double lonDeg, latDeg, elevationKm;
    double dLonArcsec, dLatArcsec, dElevationKm, tolerance; // tolerance in arcsec and km
};

class DatumShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(DatumShift, MovesThePositionOntoTheObjectsDatum) {
    const ShiftCase& c = GetParam();
    // The target object's datum is the destination; shift_from_datum converts the values in place
    // from datum c.from onto it.
    const geo target(c.to);
    double lon = c.lonDeg * kRad, lat = c.latDeg * kRad, elevation = c.elevationKm;
    target.shift_from_datum(c.from, lon, lat, elevation);
    // Differences are converted from radians to arcseconds, so the tolerance is in arcseconds too.
    EXPECT_NEAR((lon - c.lonDeg * kRad) * kDegPerRad * 3600.0, c.dLonArcsec, c.tolerance);
    EXPECT_NEAR((lat - c.latDeg * kRad) * kDegPerRad * 3600.0, c.dLatArcsec, c.tolerance);
    // Elevation is in kilometres, so this tolerance is in kilometres.
    EXPECT_NEAR(elevation - c.elevationKm, c.dElevationKm, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DatumShift,
    testing::Values(
        // A datum onto itself and between the two datums with equal axes and
        // no shift: nothing moves (elevation up to rounding).
        ShiftCase{"itself", 13, 13, -90.0, 45.0, 0.2, 0.0, 0.0, 0.0, 1e-12},
        ShiftCase{"itself", 20, 20, 139.7, 35.7, 1.0, 0.0, 0.0, 0.0, 1e-12},
        ShiftCase{"NAD83 to WGS84", 14, 22, -122.3, 47.6, 0.1, 0.0, 0.0, 0.0, 1e-12},
        ShiftCase{"WGS84 to NAD83", 22, 14, 12.0, -33.0, 2.0, 0.0, 0.0, 0.0, 1e-12},
        // NAD27 to WGS84 at 45 N, 90 W, elevation 0: about -0.365" in
        // longitude, -0.011" in latitude and -0.038 km.
        ShiftCase{"NAD27 to WGS84", 13, 22, -90.0, 45.0, 0.0, -0.365, -0.011, -0.038, 0.5e-3},
        // A source index outside the table is WGS 1984.
        ShiftCase{"source 23 is WGS84", 23, 22, 10.0, 50.0, 0.3, 0.0, 0.0, 0.0, 1e-12},
        ShiftCase{"source -1 is WGS84", -1, 14, 10.0, 50.0, 0.3, 0.0, 0.0, 0.0, 1e-12}),
    [](const testing::TestParamInfo<ShiftCase>& info) {
        // Rows repeat their why text, so each one is named by its index.
        return "row" + std::to_string(info.index);
    });

} // namespace
} // namespace kestrin

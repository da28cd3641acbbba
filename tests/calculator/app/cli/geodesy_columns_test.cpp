// The batch tool's grid side: UTM columns of field lines, the datum column and --datum, the
// inverse and shift modes, the report and the arguments that choose them.

#include "app/cli/cli_core.h"
#include "app/cli/geodesy_columns.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kestrin::cli {
namespace {

std::vector<std::string> split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Digits after the decimal point of a printed number.
std::size_t decimals(const std::string& number) {
    const auto point = number.find('.');
    return point == std::string::npos ? 0 : number.size() - point - 1;
}

// ------------------------------------------------------------ field lines

struct GridLine {
    const char* line;
    Options options;
    // Expected zone and the PROJ definition of the ellipsoid of the datum in force.
    int zone;
    const char* ellipsoid;
};

std::ostream& operator<<(std::ostream& os, const GridLine& g) {
    return os << g.line;
}

Options withDatum(int datum) {
    Options o;
    o.datum = datum;
    return o;
}

class GridColumnsOfFieldLines : public testing::TestWithParam<GridLine> {};

// The four columns after MODEL: the zone of the position, easting and northing within 2 mm
// of PROJ's exact UTM on the ellipsoid of the datum in force, 4 and 4 and 6 decimals.
TEST_P(GridColumnsOfFieldLines, FollowTheDatumInForce) {
    const GridLine& c = GetParam();
    const LineResult result = processLine(c.line, c.options);
    ASSERT_TRUE(result.ok) << result.text;
    const auto words = split(result.text);
    // then the four words of the MGRS reference, and DUNC for WMM2025 (cli_core_test.cpp)
    ASSERT_GE(words.size(), 16u) << result.text;
    ASSERT_LE(words.size(), 17u) << result.text;
    EXPECT_EQ(std::stoi(words[5]), c.zone);
    EXPECT_EQ(decimals(words[6]), 4u);
    EXPECT_EQ(decimals(words[7]), 4u);
    EXPECT_EQ(decimals(words[8]), 6u);

    const auto input = split(c.line);
    const double lon = std::stod(input[0]), lat = std::stod(input[1]);
    char definition[160];
    std::snprintf(definition, sizeof definition, "+proj=utm +zone=%d%s %s", std::abs(c.zone),
                  c.zone < 0 ? " +south" : "", c.ellipsoid);
    PJ* pj = proj_create(PJ_DEFAULT_CTX, definition);
    ASSERT_NE(pj, nullptr) << definition;
    const PJ_COORD grid =
        proj_trans(pj, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
    proj_destroy(pj);
    EXPECT_NEAR(std::stod(words[6]), grid.xy.x, 2e-3);
    EXPECT_NEAR(std::stod(words[7]), grid.xy.y, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GridColumnsOfFieldLines,
    testing::Values(
        // default datum North American 1927 (Clarke 1866)
        GridLine{"-90 45 2000", Options{}, 16, "+a=6378206.4 +b=6356583.8"},
        // DATUM column: WGS 1984, southern hemisphere
        GridLine{"151.2 -33.9 2004.0 50 22", Options{}, -56, "+a=6378137 +b=6356752.31414"},
        // --datum for lines without a column: Tokyo (Bessel)
        GridLine{"139.7 35.7 1995", withDatum(20), 54, "+a=6377397.155 +b=6356078.96284"},
        // the column wins over --datum: Ordnance Survey 1936 (Airy)
        GridLine{"-3.2 55.9 1990 0 16", withDatum(20), 30, "+a=6377563.396 +b=6356256.91"},
        // the equator counts as north
        GridLine{"0.5 0 1980 0 22", Options{}, 31, "+a=6378137 +b=6356752.31414"}));

TEST(FieldLines, NorthAmerican1927WorkedExampleColumns) {
    // 45 N, 90 W: zone 16, easting 263546.993 m, northing 4987112.443 m, and 3 degrees west
    // of the zone's meridian a convergence of -2.1242 degrees (grid north west of true north).
    const LineResult result = processLine("-90 45 2000 0 13", Options{});
    ASSERT_TRUE(result.ok) << result.text;
    const auto words = split(result.text);
    ASSERT_EQ(words.size(), 16u); // no DUNC before WMM2025
    EXPECT_EQ(words[5], "16");
    EXPECT_NEAR(std::stod(words[6]), 263546.993, 0.6e-3);
    EXPECT_NEAR(std::stod(words[7]), 4987112.443, 0.6e-3);
    EXPECT_NEAR(std::stod(words[8]), -2.1242, 0.5e-4);
    // Without the column the default datum gives the same line.
    EXPECT_EQ(processLine("-90 45 2000 0", Options{}).text, result.text);
}

struct ErrorLine {
    const char* line;
    Options options;
    const char* output;
};

std::ostream& operator<<(std::ostream& os, const ErrorLine& e) {
    return os << e.line;
}

Options mode(Mode m) {
    Options o;
    o.mode = m;
    return o;
}

Options shift(int from, int to) {
    Options o = mode(Mode::Shift);
    o.shiftFrom = from;
    o.shiftTo = to;
    return o;
}

class GridErrorLines : public testing::TestWithParam<ErrorLine> {};

TEST_P(GridErrorLines, AnswerTheReason) {
    const ErrorLine& c = GetParam();
    const LineResult result = processLine(c.line, c.options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GridErrorLines,
    testing::Values(
        ErrorLine{"10 50 2000 0 23", Options{}, "error: datum outside 0 to 22: 23"},
        ErrorLine{"10 50 2000 0 -1", Options{}, "error: datum outside 0 to 22: -1"},
        ErrorLine{"10 50 2000 0 4.5", Options{}, "error: datum outside 0 to 22: 4.5"},
        ErrorLine{"10 50 2000 0 x", Options{}, "error: datum outside 0 to 22: x"},
        ErrorLine{"10 50 2000 0 7 1", Options{}, "error: expected LON LAT DATE [ELEV_M [DATUM]]"},
        ErrorLine{"500000 0", mode(Mode::Inverse), "error: expected EASTING NORTHING ZONE [DATUM]"},
        ErrorLine{"500000 0 16 13 1", mode(Mode::Inverse),
                  "error: expected EASTING NORTHING ZONE [DATUM]"},
        ErrorLine{"500000 nan 16", mode(Mode::Inverse), "error: not a number: nan"},
        ErrorLine{"500000 0 0", mode(Mode::Inverse), "error: zone outside 1 to 61 or -61 to -1: 0"},
        ErrorLine{"500000 0 62", mode(Mode::Inverse),
                  "error: zone outside 1 to 61 or -61 to -1: 62"},
        ErrorLine{"500000 0 -16.5", mode(Mode::Inverse),
                  "error: zone outside 1 to 61 or -61 to -1: -16.5"},
        ErrorLine{"500000 0 16 23", mode(Mode::Inverse), "error: datum outside 0 to 22: 23"},
        ErrorLine{"10 50", shift(13, 22), "error: expected LON LAT ELEV_M"},
        ErrorLine{"10 50 0 1", shift(13, 22), "error: expected LON LAT ELEV_M"},
        ErrorLine{"10 inf 0", shift(13, 22), "error: not a number: inf"},
        ErrorLine{"190 50 0", shift(13, 22), "error: longitude outside -180 to 180"},
        ErrorLine{"10 -91 0", shift(13, 22), "error: latitude outside -90 to 90"},
        ErrorLine{"10 50 600001", shift(13, 22), "error: elevation outside -1000 to 600000 m"}));

// ------------------------------------------------------------ inverse mode

struct InverseLine {
    const char* line;
    Options options;
    double lonDeg, latDeg; // expected
};

std::ostream& operator<<(std::ostream& os, const InverseLine& l) {
    return os << l.line;
}

Options inverseWithDatum(int datum) {
    Options o = mode(Mode::Inverse);
    o.datum = datum;
    return o;
}

class InverseLines : public testing::TestWithParam<InverseLine> {};

// LON LAT in degrees with 10 decimals; the grid values come from the field lines above
// (4 decimals, so the position comes back to about 1e-8 degrees).
TEST_P(InverseLines, ReturnThePosition) {
    const InverseLine& c = GetParam();
    const LineResult result = processLine(c.line, c.options);
    ASSERT_TRUE(result.ok) << result.text;
    const auto words = split(result.text);
    ASSERT_EQ(words.size(), 2u) << result.text;
    EXPECT_EQ(decimals(words[0]), 10u);
    EXPECT_EQ(decimals(words[1]), 10u);
    EXPECT_NEAR(std::stod(words[0]), c.lonDeg, 1e-8);
    EXPECT_NEAR(std::stod(words[1]), c.latDeg, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InverseLines,
    testing::Values(
        InverseLine{"263546.9935 4987112.4434 16", mode(Mode::Inverse), -90.0, 45.0},
        InverseLine{"263546.9935 4987112.4434 16 13", inverseWithDatum(22), -90.0, 45.0},
        InverseLine{"333568.9410 6247473.3369 -56", inverseWithDatum(22), 151.2, -33.9},
        InverseLine{"333568.9410 6247473.3369 -56 22", mode(Mode::Inverse), 151.2, -33.9},
        // beyond the quadrant of the meridian: the pole on the central meridian
        InverseLine{"400000 10000500 16", mode(Mode::Inverse), -87.0, 90.0}));

// ------------------------------------------------------------ shift mode

TEST(ShiftLines, NorthAmerican1927ToWgs1984) {
    // At 45 N, 90 W and elevation 0 the shift is about -0.365" in longitude, -0.011" in
    // latitude and -38 m in height.
    const LineResult result = processLine("-90 45 0", shift(13, 22));
    ASSERT_TRUE(result.ok) << result.text;
    const auto words = split(result.text);
    ASSERT_EQ(words.size(), 3u) << result.text;
    EXPECT_EQ(decimals(words[0]), 10u);
    EXPECT_EQ(decimals(words[1]), 10u);
    EXPECT_EQ(decimals(words[2]), 4u);
    EXPECT_NEAR((std::stod(words[0]) + 90.0) * 3600.0, -0.365, 0.5e-3);
    EXPECT_NEAR((std::stod(words[1]) - 45.0) * 3600.0, -0.011, 0.5e-3);
    EXPECT_NEAR(std::stod(words[2]), -38.0, 0.5);

    // North American 1983 and WGS 1984 share axes and shifts: nothing moves.
    EXPECT_EQ(processLine("12.5 -33.25 250", shift(14, 22)).text,
              "12.5000000000 -33.2500000000 250.0000");
}

// ------------------------------------------------------------ report

TEST(Report, NorthAmerican1927ZoneSixteen) {
    const std::string_view arguments[] = {"-90", "45"};
    std::string error;
    const auto text = reportFor(arguments, 13, error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text, "\n"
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

TEST(Report, DatumArgumentAndItsChecks) {
    std::string error;
    const std::string_view full[] = {"151.2", "-33.9", "2004.5", "50", "22"};
    const auto text = reportFor(full, 13, error);
    ASSERT_TRUE(text) << error;
    EXPECT_NE(text->find("   Datum:     WGS 1984\n"), std::string::npos);
    EXPECT_NE(text->find("   Zone:      -56\n"), std::string::npos);

    struct Bad {
        std::vector<std::string_view> arguments;
        const char* error;
    } bad[] = {
        {{"10"}, "expected LON LAT [DATE [ELEV_M [DATUM]]]"},
        {{"10", "50", "2000", "0", "13", "1"}, "expected LON LAT [DATE [ELEV_M [DATUM]]]"},
        {{"10", "north"}, "not a number: north"},
        {{"10", "95"}, "latitude outside -90 to 90"},
        {{"10", "50", "2031"}, "date outside 1900 to 2030"},
        {{"10", "50", "2000", "0", "23"}, "datum outside 0 to 22: 23"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(reportFor(b.arguments, 13, error)) << b.error;
        EXPECT_EQ(error, b.error);
    }
}

// ------------------------------------------------------------ arguments

TEST(GridArguments, ModesAndDatum) {
    {
        const std::string_view a[] = {"--datum", "22", "--inverse"};
        const auto parsed = parseArguments(a);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        EXPECT_EQ(parsed.options.datum, 22);
        EXPECT_EQ(parsed.options.mode, Mode::Inverse);
    }
    {
        const std::string_view a[] = {"--shift", "13", "22"};
        const auto parsed = parseArguments(a);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        EXPECT_EQ(parsed.options.mode, Mode::Shift);
        EXPECT_EQ(parsed.options.shiftFrom, 13);
        EXPECT_EQ(parsed.options.shiftTo, 22);
    }
    {
        // Negative numbers after --report are its values, not options.
        const std::string_view a[] = {"--report", "-90", "-45.5", "2000", "-10", "7"};
        const auto parsed = parseArguments(a);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        EXPECT_EQ(parsed.options.mode, Mode::Report);
        EXPECT_EQ(parsed.options.reportArguments,
                  (std::vector<std::string>{"-90", "-45.5", "2000", "-10", "7"}));
    }
    {
        const std::string_view a[] = {"--report", "-90", "45", "--datum", "16"};
        const auto parsed = parseArguments(a);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        EXPECT_EQ(parsed.options.reportArguments, (std::vector<std::string>{"-90", "45"}));
        EXPECT_EQ(parsed.options.datum, 16);
    }
    EXPECT_EQ(parseArguments({}).options.datum, 13);
    EXPECT_EQ(parseArguments({}).options.mode, Mode::Field);

    const std::vector<std::vector<std::string_view>> bad = {
        {"--datum"},
        {"--datum", "23"},
        {"--datum", "x"},
        {"--shift", "13"},
        {"--shift", "13", "99"},
        {"--report", "10"},
        {"--report"},
        {"--inverse", "--shift", "1", "2"},
        {"--report", "1", "2", "--inverse"},
    };
    for (const auto& a : bad) {
        EXPECT_FALSE(parseArguments(a).error.empty()) << a.front() << " " << a.size();
    }
}

TEST(GridBatch, InverseModeRunsEveryLine) {
    std::istringstream in("263546.9935 4987112.4434 16\n\n500000 0 0\n");
    std::ostringstream out;
    EXPECT_EQ(runBatch(in, out, mode(Mode::Inverse)), 1);
    const auto lines = out.str();
    EXPECT_EQ(lines, processLine("263546.9935 4987112.4434 16", mode(Mode::Inverse)).text +
                         "\n\nerror: zone outside 1 to 61 or -61 to -1: 0\n");
}

} // namespace
} // namespace kestrin::cli

// The batch tool's line format: parsing, range checks, model choice, output columns, error
// lines and the exit status.

#include "app/cli/cli_core.h"

#include "app/calculatormodel.h"
#include "fieldmodel/magnet.h"
#include "fieldmodel/modelchoice.h"
#include "app/cli/geodesy_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace kestrin::cli {
namespace {

// One case for the valid-line suite: the text fed to processLine, the model name expected in the
// MODEL column, and the position the test hands to makeModel itself. The line gives elevation in
// metres while the struct holds km, so "300" is stored as 0.3.
struct ValidLine {
    const char* line;
    const char* model;
    // The position as the model must see it: degrees, km, year.
    double lonDeg, latDeg, date, elevationKm;
};

// Lets googletest name a failing case by its input line instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const ValidLine& v) {
    return os << v.line;
}

class ValidLines : public testing::TestWithParam<ValidLine> {};

// Each column equals the model's output at the position in the model's units (radians, km),
// rounded as printed; the model is the one the calculator picks for the date.
TEST_P(ValidLines, GiveTheFieldOfTheModelForTheDate) {
    const ValidLine c = GetParam();
    const LineResult result = processLine(c.line, Options{});
    ASSERT_TRUE(result.ok) << result.text;

    std::istringstream columns(result.text);
    double decl = 0, incl = 0, h = 0, f = 0;
    std::string model, rest;
    // The first five words are DECL INCL H F MODEL. ASSERT stops the case if any of them is
    // missing or not a number.
    ASSERT_TRUE(columns >> decl >> incl >> h >> f >> model) << result.text;
    // then the four grid columns (geodesy_columns_test.cpp), the annual change, the compass
    // caution and the grid-magnetic angle, the four words of the MGRS reference
    // (mgrs_test.cpp), the declination's uncertainty for WMM2025 only, and nothing more
    std::string grid[4];
    ASSERT_TRUE(columns >> grid[0] >> grid[1] >> grid[2] >> grid[3]) << result.text;
    double change = 0, gma = 0;
    std::string caution;
    ASSERT_TRUE(columns >> change >> caution >> gma) << result.text;
    std::string mgrs[4];
    ASSERT_TRUE(columns >> mgrs[0] >> mgrs[1] >> mgrs[2] >> mgrs[3]) << result.text;
    std::string uncertainty;
    // Read without a check because only WMM2025 lines have this word. When it is absent the
    // extraction fails, uncertainty stays empty, and the stream stays failed.
    columns >> uncertainty;
    // Passes only if no word is left after the last column. After a failed uncertainty read the
    // stream is already failed, so this read also fails.
    EXPECT_FALSE(columns >> rest) << result.text;
    EXPECT_EQ(model, c.model);

    // pi/180. The model works in radians, so the line's degrees are converted before the reference
    // call, and the model's angles are converted back for comparison.
    const double radPerDeg = 0.017453292519943295;
    char message[kMessageBufferSize] = {};
    // The inputs are narrowed to float exactly as they are passed to makeModel, so the reference
    // sees the same rounded position.
    const float lon = static_cast<float>(c.lonDeg * radPerDeg);
    const float lat = static_cast<float>(c.latDeg * radPerDeg);
    const float date = static_cast<float>(c.date);
    const float elev = static_cast<float>(c.elevationKm);
    // Designed is the set the default Options{} select: at 2003.5 the default gives WMM2000, where
    // Latest gives IGRF14-2000 (see LatestModelsForPastDates).
    const auto expected = makeModel(date, lon, lat, elev, message, ModelSet::Designed);
    const magnet1& m = *expected;
    // Tolerances are a little over half a unit in the last printed place: the sixth decimal for
    // angles, the third for nT, and the fourth for the annual change.
    EXPECT_NEAR(decl, m.declination / radPerDeg, 0.6e-6) << result.text;
    EXPECT_NEAR(incl, m.inclination / radPerDeg, 0.6e-6) << result.text;
    EXPECT_NEAR(h, m.horizontal, 0.6e-3) << result.text;
    EXPECT_NEAR(f, m.total, 0.6e-3) << result.text;
    EXPECT_NEAR(change, m.declination_change() / radPerDeg, 0.6e-4) << result.text;
    // COMPASS comes from H alone. For example, H = 1500 nT gives warning, 4500 nT gives caution,
    // and 18000 nT gives ok.
    EXPECT_EQ(caution, m.horizontal < 2000.0f   ? "warning"
                       : m.horizontal < 6000.0f ? "caution"
                                                : "ok")
        << result.text;
    // Grid bearing = magnetic bearing + GMA, with GMA = declination - convergence.
    EXPECT_NEAR(gma, decl - std::stod(grid[3]), 1.5e-6) << result.text;
    // The MGRS words are the calculator's reference of the position on the default datum
    // (checked against GeoConvert in mgrs_test.cpp).
    const CalculatorModel onNad27(c.lonDeg * radPerDeg, c.latDeg * radPerDeg, c.elevationKm,
                                  float(c.date), 13);
    // The four MGRS words joined by single spaces must match the reference for datum 13, the
    // default datum that parseArguments sets.
    EXPECT_EQ(mgrs[0] + " " + mgrs[1] + " " + mgrs[2] + " " + mgrs[3], onNad27.MgrsReference());
    // WMM2025's error model (WMM2025 technical report): sqrt(0.26^2 + (5417 nT / H)^2)
    // degrees; in the blackout zones (H below 2000 nT) the warning stands in its place.
    if (std::string(c.model) != "WMM2025") {
        // Models other than WMM2025 print no uncertainty column, so the read on the line above
        // left the string empty.
        EXPECT_EQ(uncertainty, "") << result.text;
    } else if (m.horizontal < 2000.0f) {
        EXPECT_EQ(uncertainty, "warning") << result.text;
    } else {
        // Worked example: H = 18000 nT gives 5417/18000 ≈ 0.301, and hypot(0.26, 0.301) ≈ 0.398
        // degrees. The 0.0051 tolerance fits a value printed with two decimals.
        const double expected = std::hypot(0.26, 5417.0 / m.horizontal);
        EXPECT_NEAR(std::stod(uncertainty), expected, 0.0051) << result.text;
    }
}

// The cases probe each model's date boundary. 1999.999 is still DGRF95 and 2000 is WMM2000.
// 2005.01 switches to IGRF14-2005, and 2025 switches to WMM2025. The elevation ends are 600000 m
// (600 km) and -1000 m (-1 km). In the last case, 1.9875e3 reads as 1987.5.
INSTANTIATE_TEST_SUITE_P(
    Lines, ValidLines,
    testing::Values(
        ValidLine{"-88.5 44.5 2003.5 300", "WMM2000", -88.5, 44.5, 2003.5, 0.3},
        ValidLine{"-122.25 37.75 1995.0 0", "DGRF95", -122.25, 37.75, 1995.0, 0.0},
        ValidLine{"151.2 -33.9 2004.0 50", "WMM2000", 151.2, -33.9, 2004.0, 0.05},
        // elevation defaults to 0
        ValidLine{"151.2 -33.9 1963.25", "DGRF60", 151.2, -33.9, 1963.25, 0.0},
        // the ends of the date and elevation ranges, and the change of model at 2000.0
        ValidLine{"0 0 1900", "DGRF00", 0, 0, 1900.0, 0.0},
        ValidLine{"10 50 1999.999", "DGRF95", 10, 50, 1999.999, 0.0},
        ValidLine{"10 50 2000", "WMM2000", 10, 50, 2000.0, 0.0},
        ValidLine{"10 50 2005 600000", "WMM2000", 10, 50, 2005.0, 600.0},
        // the current models after 2005.0, to 2030.0
        ValidLine{"10 50 2005.01", "IGRF14-2005", 10, 50, 2005.01, 0.0},
        ValidLine{"-122.25 37.75 2012.5 100", "IGRF14-2010", -122.25, 37.75, 2012.5, 0.1},
        ValidLine{"151.2 -33.9 2024.99", "IGRF14-2020", 151.2, -33.9, 2024.99, 0.0},
        ValidLine{"10 50 2025", "WMM2025", 10, 50, 2025.0, 0.0},
        ValidLine{"-70 -50 2027.25 1500", "WMM2025", -70, -50, 2027.25, 1.5},
        ValidLine{"10 50 2030", "WMM2025", 10, 50, 2030.0, 0.0},
        // near the north magnetic pole of 2025: the blackout warning
        ValidLine{"139 85.8 2025.5", "WMM2025", 139, 85.8, 2025.5, 0.0},
        ValidLine{"10 50 1950 -1000", "DGRF50", 10, 50, 1950.0, -1.0},
        ValidLine{"-180 -90 1980", "DGRF80", -180, -90, 1980.0, 0.0},
        ValidLine{"180 90 1980", "DGRF80", 180, 90, 1980.0, 0.0},
        // separators: runs of blanks and tabs, a carriage return, signs and exponents
        ValidLine{"  +10.5\t-20.25   1.9875e3  \r", "DGRF85", 10.5, -20.25, 1987.5, 0.0}));

// One rejected line and the whole text processLine must return for it.
struct ErrorLine {
    const char* line;
    const char* output;
};

std::ostream& operator<<(std::ostream& os, const ErrorLine& e) {
    return os << e.line;
}

class ErrorLines : public testing::TestWithParam<ErrorLine> {};

TEST_P(ErrorLines, AnswerTheReason) {
    const ErrorLine c = GetParam();
    const LineResult result = processLine(c.line, Options{});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, c.output);
}

// The field count is checked before any number is parsed, so "garbage" gets the usage error, not
// "not a number". A comma is not a separator, so "2000,5" is one bad word. nan, inf, hex, doubled
// signs and the overflowing 1e999 are all refused as numbers. The range checks are inclusive at
// the ends.
INSTANTIATE_TEST_SUITE_P(
    Lines, ErrorLines,
    testing::Values(ErrorLine{"garbage", "error: expected LON LAT DATE [ELEV_M [DATUM]]"},
                    ErrorLine{"10 50", "error: expected LON LAT DATE [ELEV_M [DATUM]]"},
                    ErrorLine{"10 50 2000 0 7 1", "error: expected LON LAT DATE [ELEV_M [DATUM]]"},
                    ErrorLine{"ten 50 2000", "error: not a number: ten"},
                    ErrorLine{"10 50N 2000", "error: not a number: 50N"},
                    ErrorLine{"10 50 2000,5", "error: not a number: 2000,5"},
                    ErrorLine{"10 50 2000 1e", "error: not a number: 1e"},
                    ErrorLine{"0x1A 50 2000", "error: not a number: 0x1A"},
                    ErrorLine{"++10 50 2000", "error: not a number: ++10"},
                    ErrorLine{"nan 50 2000", "error: not a number: nan"},
                    ErrorLine{"10 inf 2000", "error: not a number: inf"},
                    ErrorLine{"10 50 NaN", "error: not a number: NaN"},
                    ErrorLine{"10 50 2000 -infinity", "error: not a number: -infinity"},
                    ErrorLine{"10 50 1e999", "error: not a number: 1e999"},
                    ErrorLine{"180.0001 50 2000", "error: longitude outside -180 to 180"},
                    ErrorLine{"10 -90.5 2000", "error: latitude outside -90 to 90"},
                    ErrorLine{"10 50 1899.999", "error: date outside 1900 to 2030"},
                    ErrorLine{"10 50 2030.001", "error: date outside 1900 to 2030"},
                    ErrorLine{"10 50 2040", "error: date outside 1900 to 2030"},
                    ErrorLine{"10 50 2000 600001", "error: elevation outside -1000 to 600000 m"},
                    ErrorLine{"10 50 2000 -1000.5", "error: elevation outside -1000 to 600000 m"}));

// The batch writes one output line per input line, in order. An error stops neither the run nor
// later lines, but makes runBatch return 1. "what is this" has three fields, so it passes the
// count and is reported by its first non-number.
TEST(Batch, ErrorLinesKeepTheirPlaceAndLaterLinesStillRun) {
    std::istringstream in("-88.5 44.5 2003.5 300\n"
                          "what is this\n"
                          "\n"
                          "10 50 2031\n"
                          "151.2 -33.9 2004.0 50");
    std::ostringstream out;
    EXPECT_EQ(runBatch(in, out, Options{}), 1);

    std::istringstream lines(out.str());
    // Six reads of five output lines: the last getline must run into end of input, whether or not
    // the final line ends in a newline.
    std::string line[6];
    for (auto& l : line)
        std::getline(lines, l);
    EXPECT_EQ(line[0], processLine("-88.5 44.5 2003.5 300", Options{}).text);
    EXPECT_EQ(line[1], "error: not a number: what");
    // An empty input line echoes an empty output line rather than an error.
    EXPECT_EQ(line[2], "");
    EXPECT_EQ(line[3], "error: date outside 1900 to 2030");
    EXPECT_EQ(line[4], processLine("151.2 -33.9 2004.0 50", Options{}).text);
    EXPECT_NE(line[4].find(" WMM2000 "), std::string::npos);
    EXPECT_TRUE(lines.eof());
}

// Blank and whitespace-only lines count as neither errors nor field lines. Four input lines give
// exactly four newlines, and the exit status is 0.
TEST(Batch, AllComputedLinesExitZero) {
    std::istringstream in("0 0 1950\n\n   \n10 10 2001 5\n");
    std::ostringstream out;
    EXPECT_EQ(runBatch(in, out, Options{}), 0);
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

// parseArguments takes a span of words. An empty span gives default options and an empty error
// string. helpText must carry the usage line, the column header, and each model set's date range.
TEST(Arguments, HelpAndUnknownArguments) {
    const std::string_view help[] = {"--help"};
    EXPECT_TRUE(parseArguments(help).options.help);
    const std::string_view shortHelp[] = {"-h"};
    EXPECT_TRUE(parseArguments(shortHelp).options.help);
    EXPECT_FALSE(parseArguments({}).options.help);
    EXPECT_TRUE(parseArguments({}).error.empty());
    const std::string_view unknown[] = {"--frobnicate"};
    EXPECT_EQ(parseArguments(unknown).error, "unknown argument '--frobnicate'");
    EXPECT_NE(helpText().find("LON LAT DATE [ELEV_M]"), std::string::npos);
    EXPECT_NE(helpText().find("DECL INCL H F MODEL ZONE EASTING NORTHING CONV DDECL COMPASS GMA"),
              std::string::npos);
    // The date range of each model set.
    for (const char* range : {"1900.0 to 2000.0", "2000.0 to 2005.0", "2005.0 to 2025.0",
                              "2025.0 to 2030.0", "--models latest"})
        EXPECT_NE(helpText().find(range), std::string::npos) << range;
}

// --models latest: IGRF-14 answers for past dates; WMM2025 from 2025.0 in both settings.
TEST(Arguments, LatestModelsForPastDates) {
    const std::string_view latest[] = {"--models", "latest"};
    const ParsedArguments parsed = parseArguments(latest);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.models, ModelSet::Latest);
    EXPECT_NE(processLine("10 50 2003.5", parsed.options).text.find(" IGRF14-2000 "),
              std::string::npos);
    EXPECT_NE(processLine("10 50 1900", parsed.options).text.find(" IGRF14-1900 "),
              std::string::npos);
    EXPECT_NE(processLine("10 50 2025", parsed.options).text.find(" WMM2025 "), std::string::npos);
    EXPECT_NE(processLine("10 50 2003.5", Options{}).text.find(" WMM2000 "), std::string::npos);
    // A missing value and an unknown value give the same message.
    for (const std::vector<std::string_view>& bad :
         {std::vector<std::string_view>{"--models"}, {"--models", "newest"}})
        EXPECT_EQ(parseArguments(bad).error, "--models needs 'designed' or 'latest'");
}

// One datum-name case: the text and the index parseDatum must return.
struct DatumName {
    const char* text;
    int index; // -1: not a datum
};

class DatumNames : public testing::TestWithParam<DatumName> {};

// A datum by its index or its name as listed, case and spaces ignored.
TEST_P(DatumNames, NameTheDatum) {
    // googletest evaluates the streamed message only on failure, so *datum is dereferenced only
    // when a value was wrongly returned.
    const auto datum = parseDatum(GetParam().text);
    if (GetParam().index < 0)
        EXPECT_FALSE(datum) << *datum;
    else
        EXPECT_EQ(datum, GetParam().index);
}

// Matching ignores case and every space, so "  wGs 19 84 " is WGS 1984. It still needs the whole
// name: "wgs" and "wgs1984x" fail, a hyphen is not ignored, and empty, blank and out-of-range "23"
// all give no datum.
INSTANTIATE_TEST_SUITE_P(Table, DatumNames,
                         testing::Values(DatumName{"22", 22}, DatumName{"wgs1984", 22},
                                         DatumName{"WGS 1984", 22}, DatumName{"  wGs 19 84 ", 22},
                                         DatumName{"northamerican1927", 13},
                                         DatumName{"North American 1927", 13},
                                         DatumName{"Adindan", 0}, DatumName{"wgs", -1},
                                         DatumName{"wgs1984x", -1}, DatumName{"", -1},
                                         DatumName{"   ", -1}, DatumName{"23", -1},
                                         DatumName{"North-American 1927", -1}));

TEST(Arguments, DatumByNameAndTheList) {
    const std::string_view named[] = {"--datum", "wgs1984"};
    EXPECT_EQ(parseArguments(named).options.datum, 22);
    const std::string_view list[] = {"--list-datums"};
    EXPECT_TRUE(parseArguments(list).options.listDatums);
    const std::string text = datumListText();
    // 23 newlines means indices 0 through 22.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
    // rfind at position 0 tests that the list starts with index 0.
    EXPECT_EQ(text.rfind(" 0  Adindan", 0), 0u) << text;
    EXPECT_NE(text.find("13  North American 1927"), std::string::npos);
    EXPECT_NE(text.find("Clarke 1866"), std::string::npos);
    EXPECT_NE(text.find("22  WGS 1984"), std::string::npos);
    // Every listed name reads back as its index: "%2d  " and the name in 24 columns.
    std::istringstream lines(text);
    int index = 0;
    for (std::string line; std::getline(lines, line); ++index) {
        // Each line must run past the 4 index columns and the 24 name columns.
        ASSERT_GE(line.size(), 29u) << line;
        EXPECT_EQ(std::stoi(line.substr(0, 2)), index);
        // The name field still carries its padding, which parseDatum accepts because spaces are
        // ignored.
        EXPECT_EQ(parseDatum(line.substr(4, 24)), index) << line;
    }
}

} // namespace
} // namespace kestrin::cli

// The tolerant log reader: a table of RMC lines of every kind, the degree conversion by
// hemisphere, and every real receiver log checked against an independent reading of its
// own RMC sentences (a regular expression and sscanf, not the reader's code).
#include "nmealog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fenmap {
namespace {

struct LineCase {
    const char* line;
    RmcLine expected;
    double latDeg = 0; // for fixes
    double lonDeg = 0;
};

class RmcLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RmcLineTest, Classifies) {
    const LineCase& c = GetParam();
    NmeaFix fix;
    fix.latDeg = 99;
    EXPECT_EQ(readRmcLine(c.line, fix), c.expected) << c.line;
    if (c.expected == RmcLine::Fix) {
        EXPECT_NEAR(fix.latDeg, c.latDeg, 1e-9) << c.line;
        EXPECT_NEAR(fix.lonDeg, c.lonDeg, 1e-9) << c.line;
    } else {
        EXPECT_EQ(fix.latDeg, 99) << "untouched";
    }
}

// Expected degrees: degrees + minutes / 60 of the line's own fields, with the sign of the
// hemisphere letter.
INSTANTIATE_TEST_SUITE_P(
    Table, RmcLineTest,
    testing::Values(
        // NMEA 2.0, 12 fields, west (Garmin 15x log)
        LineCase{"$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6B",
                 RmcLine::Fix, 32 + 38.9148 / 60, -(108 + 22.4466 / 60)},
        // NMEA 2.3, 13 fields, south and east (BU-353 S4 log)
        LineCase{"$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D",
                 RmcLine::Fix, -(37 + 47.0873 / 60), 175 + 18.8938 / 60},
        // GN talker with a carriage return before the line end (BU-353 GLONASS log)
        LineCase{"$GNRMC,081411.000,A,5541.1955,N,03737.2872,E,0.60,301.29,260514,,,A*74\r\n",
                 RmcLine::Fix, 55 + 41.1955 / 60, 37 + 37.2872 / 60},
        // no checksum at all
        LineCase{"$GLRMC,081411.000,A,5541.1955,N,03737.2872,E,0.60,301.29,260514,,,A",
                 RmcLine::Fix, 55 + 41.1955 / 60, 37 + 37.2872 / 60},
        // NMEA 4.1, 14 fields (navigational status), BeiDou talker, checksum as received
        LineCase{"$GBRMC,000000,A,0030.0000,S,00030.0000,W,,,010120,,,A,V*15", RmcLine::Fix, -0.5,
                 -0.5},
        // receiver warning, position present (Geko 201 demo mode)
        LineCase{"$GPRMC,214350,V,4023.8600,N,00339.1630,W,10.8,0.0,140605,2.5,W,S*21",
                 RmcLine::NoFix, 0, 0},
        // no fix: empty position (BeiDou log), status V
        LineCase{"$GNRMC,053229.438,V,,,,,,,020315,,,N*56", RmcLine::NoFix, 0, 0},
        // status A but empty position
        LineCase{"$GPRMC,053229,A,,,,,,,020315,,", RmcLine::NoFix, 0, 0},
        // status A with the mode "N" (data not valid)
        LineCase{"$GPRMC,053229,A,3114.8789,N,12135.2442,E,,,020315,,,N", RmcLine::NoFix, 0, 0},
        // corrupt: checksum wrong, malformed, field counts 11 and 15, hemisphere in lower case,
        // minutes of 60, latitude beyond 90, three latitude degree digits, unknown status
        LineCase{"$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6C",
                 RmcLine::Invalid, 0, 0},
        LineCase{"$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6",
                 RmcLine::Invalid, 0, 0},
        LineCase{"$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,E", RmcLine::Invalid,
                 0, 0},
        LineCase{"$GPRMC,1,A,3238.9148,N,10822.4466,W,5,2,181022,9,E,A,V,X", RmcLine::Invalid, 0,
                 0},
        LineCase{"$GPRMC,113258,A,3238.9148,n,10822.4466,W,5,2,181022,9,E", RmcLine::Invalid, 0, 0},
        LineCase{"$GPRMC,113258,A,3260.0000,N,10822.4466,W,5,2,181022,9,E", RmcLine::Invalid, 0, 0},
        LineCase{"$GPRMC,113258,A,9100.0000,N,10822.4466,W,5,2,181022,9,E", RmcLine::Invalid, 0, 0},
        LineCase{"$GPRMC,113258,A,03238.914,N,10822.4466,W,5,2,181022,9,E", RmcLine::Invalid, 0, 0},
        LineCase{"$GPRMC,113258,X,3238.9148,N,10822.4466,W,5,2,181022,9,E", RmcLine::Invalid, 0, 0},
        // not RMC at all
        LineCase{"$GPGGA,081412.000,5541.1956,N,03737.2877,E,1,5,4.87,66.2,M,14.5,M,,*6A",
                 RmcLine::NotRmc, 0, 0},
        LineCase{"# from a GPRMC sentence", RmcLine::NotRmc, 0, 0},
        LineCase{"", RmcLine::NotRmc, 0, 0}, LineCase{"\r", RmcLine::NotRmc, 0, 0}));

TEST(RmcLineTest, TimeAndDate) {
    NmeaFix fix;
    ASSERT_EQ(
        readRmcLine("$GNRMC,053232.438,A,3114.8789,N,12135.2442,E,0.26,167.42,020315,,,A*70", fix),
        RmcLine::Fix);
    // 2015-03-02T05:32:32.438Z = 1425274352.438 s (date -u -d @1425274352)
    EXPECT_NEAR(fix.timeUtc, 1425274352.438, 1e-6);
    EXPECT_NEAR(fix.secondsOfDay, 5 * 3600 + 32 * 60 + 32.438, 1e-9);
    EXPECT_NEAR(fix.speedKnots, 0.26, 1e-12);
    EXPECT_NEAR(fix.courseDeg, 167.42, 1e-12);
    // Two-digit years: 80 to 99 are the 1900s (GPS began in 1980).
    ASSERT_EQ(readRmcLine("$GPRMC,000000,A,0000.0000,N,00000.0000,E,,,311299,,", fix),
              RmcLine::Fix);
    EXPECT_EQ(fix.timeUtc, 946598400.0); // 1999-12-31T00:00:00Z
    EXPECT_TRUE(std::isnan(fix.speedKnots));
    // Without a date the time of day stays known, the absolute time not.
    ASSERT_EQ(readRmcLine("$GPRMC,120000,A,0000.0000,N,00000.0000,E,,,,,", fix), RmcLine::Fix);
    EXPECT_TRUE(std::isnan(fix.timeUtc));
    EXPECT_EQ(fix.secondsOfDay, 43200.0);
}

TEST(NmeaToDegreesTest, Table) {
    struct Case {
        const char* text;
        const char* hemisphere;
        double expected; // NaN: rejected
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"3745.1234", "N", 37.752056666666667},   // 37 + 45.1234 / 60
        {"12225.6789", "W", -122.42798166666667}, // -(122 + 25.6789 / 60)
        {"01230.0000", "E", 12.5},                // east is positive
        {"4527.458", "S", -45.457633333333333},   // south is negative
        {"3745", "N", 37.75},                     // no fraction
        {"9000.0000", "N", 90.0},
        {"18000.0000", "W", -180.0},
        {"9000.0001", "S", nan},  // beyond the pole
        {"18000.0001", "E", nan}, // beyond the antimeridian
        {"3760.0000", "N", nan},  // 60 minutes
        {"374.5", "N", nan},      // 1 degree digit
        {"3745.1234", "E", nan},  // a latitude read as a longitude
        {"37.45.12", "N", nan},   // two points
        {"3745.1234", "n", nan},  // lower-case letter
        {"3745.1234", "", nan},   // no letter
        {"-3745.1234", "N", nan}, // sign
        {"37a5.1234", "N", nan},
        {"", "N", nan},
    };
    for (const Case& c : cases) {
        const double got = nmeaToDegrees(c.text, c.hemisphere);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.text << " " << c.hemisphere << " gave " << got;
        } else {
            EXPECT_NEAR(got, c.expected, 1e-12) << c.text << " " << c.hemisphere;
        }
    }
}

TEST(NmeaLogTest, CountsAndKeepsLineNumbersBeyond32767Lines) {
    std::string text;
    const std::string rmc = "$GPRMC,113258,A,3238.9148,N,10822.4466,W,5,2,181022,9,E\r\n";
    for (int i = 0; i < 40000; ++i) {
        text += i % 4 == 0 ? rmc : "$GPGSA,A,3,17,28,,,,,,,,,,,1.8,1.1,1.5*33\r\n";
    }
    text += "$GPRMC,113258,A,3238.9148,N,10822.4466,W,5,2,181022,9,E*00\n"; // corrupt
    text += "$GPRMC,113258,V,,,,,,,181022,,"; // no fix, no final line end
    const NmeaLog log = readNmeaLog(text);
    EXPECT_EQ(log.lines, 40002u);
    EXPECT_EQ(log.fixes.size(), 10000u);
    EXPECT_EQ(log.fixes.back().lineNumber, 39997u);
    EXPECT_EQ(log.rmcLines, 10002u);
    EXPECT_EQ(log.noFixLines, 1u);
    EXPECT_EQ(log.invalidLines, 1u);
    EXPECT_EQ(log.firstInvalidLine, 40001u);
}

TEST(NmeaLogTest, UnreadableFileReportsItself) {
    NmeaLog log;
    std::string error;
    EXPECT_FALSE(readNmeaLogFile("/nonexistent/track.log", log, error));
    EXPECT_NE(error.find("/nonexistent/track.log"), std::string::npos);
    EXPECT_TRUE(log.fixes.empty());
}

// ---- Real logs against an independent reading

struct ExpectedFix {
    double lat;
    double lon;
};

// The RMC sentences with status A of a log, read by a regular expression.
std::vector<ExpectedFix> independentFixes(const std::string& path) {
    std::ifstream in(path);
    std::vector<ExpectedFix> out;
    const std::regex rmc(
        R"(^\$(GP|GN)RMC,[0-9.]*,A,([0-9]{2})([0-9.]+),([NS]),([0-9]{3})([0-9.]+),([EW]),.*)");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::smatch m;
        if (std::regex_match(line, m, rmc)) {
            double latMin = 0;
            double lonMin = 0;
            std::sscanf(m[3].str().c_str(), "%lf", &latMin);
            std::sscanf(m[6].str().c_str(), "%lf", &lonMin);
            double lat = std::stoi(m[2].str()) + latMin / 60;
            double lon = std::stoi(m[5].str()) + lonMin / 60;
            out.push_back({m[4] == "S" ? -lat : lat, m[7] == "W" ? -lon : lon});
        }
    }
    return out;
}

struct LogCase {
    const char* file;
    std::size_t fixes; // RMC sentences with status A, counted with grep
};

class RealLogTest : public testing::TestWithParam<LogCase> {};

TEST_P(RealLogTest, EveryValidFixAtItsPlace) {
    const std::string path = std::string(SHARED_DATA_DIR) + "/nmea/" + GetParam().file;
    NmeaLog log;
    std::string error;
    ASSERT_TRUE(readNmeaLogFile(path, log, error)) << error;
    const std::vector<ExpectedFix> expected = independentFixes(path);
    ASSERT_EQ(expected.size(), GetParam().fixes);
    ASSERT_EQ(log.fixes.size(), expected.size());
    EXPECT_EQ(log.invalidLines, 0u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // tolerance 1e-9 degree (0.1 mm)
        EXPECT_NEAR(log.fixes[i].latDeg, expected[i].lat, 1e-9) << i;
        EXPECT_NEAR(log.fixes[i].lonDeg, expected[i].lon, 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, RealLogTest,
                         testing::Values(LogCase{"beidou-gb.log", 2},
                                         LogCase{"bu353-glonass.log", 9},
                                         LogCase{"bu353s4.log", 25}, LogCase{"eXplorist210.log", 4},
                                         LogCase{"garmin-geko201.log", 0},
                                         LogCase{"garmin15x.log", 7}, LogCase{"garmin48.log", 7},
                                         LogCase{"gr8013-w.log", 3}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
} // namespace fenmap

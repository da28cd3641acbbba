// The tolerant log reader: a table of RMC lines of every kind, the degree conversion by
// hemisphere, and every real receiver log checked against an independent reading of its
// own RMC sentences (a regular expression and sscanf, not the reader's code).
#include "gps/nmealog.h"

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
        // status A with the modes "E" (dead reckoning) and "S" (simulator): no real fix
        LineCase{"$GPRMC,053229,A,3114.8789,N,12135.2442,E,,,020315,,,E", RmcLine::NoFix, 0, 0},
        LineCase{"$GPRMC,053229,A,3114.8789,N,12135.2442,E,,,020315,,,S", RmcLine::NoFix, 0, 0},
        // differential mode
        LineCase{"$GPRMC,053229,A,3114.8789,N,12135.2442,E,,,020315,,,D", RmcLine::Fix,
                 31 + 14.8789 / 60, 121 + 35.2442 / 60},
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

// Time fields as loggers write them. Expected: hh * 3600 + mm * 60 + ss of the text.
TEST(RmcLineTest, TimeFields) {
    const double nan = std::nan("");
    const struct {
        const char* time;
        double secondsOfDay; // NaN: not a time
    } cases[] = {
        {"222509", 80709},
        {"222509.", 80709},          // trailing point
        {"222509.5", 80709.5},       // one decimal
        {"222509.1234", 80709.1234}, // four decimals
        {"222517 ", 80717},          // trailing blank
        {" 222517  ", 80717},        // blanks on both sides
        {"235960", 86400},           // leap second
        {"2225xx", nan},
        {"22251", nan}, // five digits
        {"222509.5.", nan},
        {"246000", nan},
        {"", nan},
    };
    for (const auto& c : cases) {
        const std::string line =
            std::string("$GPRMC,") + c.time + ",A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A";
        NmeaFix fix;
        const RmcLine got = readRmcLine(line, fix);
        ASSERT_EQ(got, RmcLine::Fix) << c.time; // a field that is not a time is no error
        if (std::isnan(c.secondsOfDay)) {
            EXPECT_TRUE(std::isnan(fix.secondsOfDay)) << c.time;
            EXPECT_TRUE(std::isnan(fix.timeUtc)) << c.time;
        } else {
            EXPECT_NEAR(fix.secondsOfDay, c.secondsOfDay, 1e-9) << c.time;
            // 2014-12-31 is day 16435 since 1970 (date -u -d 2014-12-31 +%s / 86400)
            EXPECT_NEAR(fix.timeUtc, 16435 * 86400.0 + c.secondsOfDay, 1e-6) << c.time;
        }
    }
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
    std::size_t rmcFixes; // RMC sentences with status A, counted with grep
    std::size_t fixes;    // all fixes: the RMC ones and those of GGA or GLL alone in a second
};

class RealLogTest : public testing::TestWithParam<LogCase> {};

TEST_P(RealLogTest, EveryValidFixAtItsPlace) {
    const std::string path = std::string(SHARED_DATA_DIR) + "/nmea/" + GetParam().file;
    NmeaLog log;
    std::string error;
    ASSERT_TRUE(readNmeaLogFile(path, log, error)) << error;
    const std::vector<ExpectedFix> expected = independentFixes(path);
    ASSERT_EQ(expected.size(), GetParam().rmcFixes);
    ASSERT_EQ(log.fixes.size(), GetParam().fixes);
    EXPECT_EQ(log.invalidLines, 0u);
    EXPECT_EQ(log.untimedFixes, 0u);
    EXPECT_TRUE(log.fixes.empty() || log.dated);
    // The RMC fixes in their order among all fixes; tolerance 1e-9 degree (0.1 mm).
    std::size_t at = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        while (at < log.fixes.size() &&
               !(std::abs(log.fixes[at].latDeg - expected[i].lat) < 1e-9 &&
                 std::abs(log.fixes[at].lonDeg - expected[i].lon) < 1e-9)) {
            ++at;
        }
        ASSERT_LT(at, log.fixes.size()) << "RMC fix " << i << " missing";
        ++at;
    }
    for (std::size_t i = 1; i < log.fixes.size(); ++i) {
        EXPECT_GT(log.fixes[i].timeUtc, log.fixes[i - 1].timeUtc) << i;
    }
}

// garmin48: each cycle has a GLL one second after its RMC and GGA, alone in its second (the
// log's own comment: "GLL can include a fix update").
INSTANTIATE_TEST_SUITE_P(
    Logs, RealLogTest,
    testing::Values(LogCase{"beidou-gb.log", 2, 2}, LogCase{"bu353-glonass.log", 9, 9},
                    LogCase{"bu353s4.log", 25, 25}, LogCase{"eXplorist210.log", 4, 4},
                    LogCase{"garmin-geko201.log", 0, 0}, LogCase{"garmin15x.log", 7, 7},
                    LogCase{"garmin48.log", 7, 14}, LogCase{"gr8013-w.log", 3, 3}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// ---- Logs as loggers write them: the small logs in tests/mapcontrol/gps/logs

NmeaLog smallLog(const std::string& name, const NmeaReadOptions& options = {}) {
    NmeaLog log;
    std::string error;
    EXPECT_TRUE(readNmeaLogFile(std::string(GPS_TEST_LOG_DIR) + "/" + name, log, error, options))
        << error;
    return log;
}

// Expected times: seconds since 1970 from Python's calendar.timegm of the sentence's date and
// time; positions: degrees + minutes / 60 of the sentence's fields.
TEST(LoggerLogTest, GgaOnlyDatedByALaterZdaAcrossMidnight) {
    const NmeaLog log = smallLog("gga-zda-midnight.log");
    EXPECT_EQ(log.ggaLines, 10u);
    EXPECT_EQ(log.rmcLines, 0u);
    EXPECT_TRUE(log.dated);
    // Qualities 0, 6, 7 and 8 are no fixes; 1 to 5 are.
    ASSERT_EQ(log.fixes.size(), 6u);
    EXPECT_EQ(log.noFixLines, 4u);
    const double t0 = 1704067197; // 2023-12-31T23:59:57Z, before the ZDA: dated backward
    const double expectedTimes[] = {t0, t0 + 1, t0 + 3, t0 + 7, t0 + 8, t0 + 9};
    const int qualities[] = {1, 2, 1, 4, 5, 3};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(log.fixes[i].timeUtc, expectedTimes[i]) << i;
        EXPECT_EQ(log.fixes[i].fixQuality, qualities[i]) << i;
    }
    EXPECT_NEAR(log.fixes[0].latDeg, 48 + 7.038 / 60, 1e-12);
    EXPECT_NEAR(log.fixes[0].lonDeg, 11 + 31.0 / 60, 1e-12);
    EXPECT_EQ(log.fixes[0].altitudeM, 545.4);
    EXPECT_EQ(log.fixes[0].geoidHeightM, 46.9);
    EXPECT_EQ(log.fixes[0].satellites, 8);
    EXPECT_EQ(log.fixes[0].hdop, 0.9);
    EXPECT_EQ(log.fixes[5].altitudeM, 546.2);
}

TEST(LoggerLogTest, MidnightCarriedBackwardFromADateAfterIt) {
    const NmeaLog log = readNmeaLog("$GPGGA,235959,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n"
                                    "$GPGGA,000001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n"
                                    "$GPZDA,000001,02,01,2024,,\n"
                                    "$GPGGA,130000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n"
                                    "$GPGGA,010000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n"
                                    "$GPGGA,000000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n"
                                    "$GPGGA,235900,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n"
                                    "$GPGGA,000100,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,\n");
    ASSERT_EQ(log.fixes.size(), 7u);
    const double day = 1704153600;            // 2024-01-02T00:00:00Z
    EXPECT_EQ(log.fixes[0].timeUtc, day - 1); // 23:59:59 of the day before the ZDA's
    EXPECT_EQ(log.fixes[1].timeUtc, day + 1);
    EXPECT_EQ(log.fixes[2].timeUtc, day + 13 * 3600.0);
    EXPECT_EQ(log.fixes[3].timeUtc, day + 3600);       // back by exactly 12 hours: the same day
    EXPECT_EQ(log.fixes[4].timeUtc, day);              // back by an hour: the same day
    EXPECT_EQ(log.fixes[5].timeUtc, day + 86340);      // forward: the same day
    EXPECT_EQ(log.fixes[6].timeUtc, day + 86400 + 60); // back by 23:58: the next day
}

TEST(LoggerLogTest, RmcAndGgaOfOneSecondAreOneFix) {
    const NmeaLog log = smallLog("rmc-gga.log");
    ASSERT_EQ(log.fixes.size(), 5u);
    const double t0 = 1118750400; // 2005-06-14T12:00:00Z, from the RMC dates, carried backward
    const double expectedTimes[] = {t0, t0 + 1, t0 + 3, t0 + 4, t0 + 5};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(log.fixes[i].timeUtc, expectedTimes[i]) << i;
    }
    // 12:00:01: the position of the RMC, the altitude and the rest of the GGA.
    EXPECT_NEAR(log.fixes[1].latDeg, 40 + 23.8611 / 60, 1e-12);
    EXPECT_NEAR(log.fixes[1].lonDeg, -(3 + 39.1641 / 60), 1e-12);
    EXPECT_EQ(log.fixes[1].altitudeM, 650.3);
    EXPECT_EQ(log.fixes[1].satellites, 6);
    EXPECT_EQ(log.fixes[1].lineNumber, 5u); // the RMC's line
    // 12:00:02 is gone: its RMC says V although its GGA has quality 1.
    EXPECT_EQ(log.fixes[2].fixQuality, 2);
    EXPECT_EQ(log.fixes[2].altitudeM, 652.5);
    // 12:00:04: an RMC alone, nothing of a GGA.
    EXPECT_TRUE(std::isnan(log.fixes[3].altitudeM));
    EXPECT_EQ(log.fixes[3].fixQuality, -1);
    EXPECT_EQ(log.fixes[3].satellites, -1);
    // 12:00:05: a GGA alone, below sea level.
    EXPECT_NEAR(log.fixes[4].latDeg, 40 + 23.8650 / 60, 1e-12);
    EXPECT_EQ(log.fixes[4].altitudeM, -3.5);
}

TEST(LoggerLogTest, GllOnlyForASecondThatNoRmcOrGgaSpeaksOf) {
    const NmeaLog log = smallLog("gll.log");
    EXPECT_EQ(log.gllLines, 6u);
    ASSERT_EQ(log.fixes.size(), 4u);
    const double t0 = 1148155579; // 2006-05-20T20:06:19Z, from the ZDA, carried backward
    // 19.295 (GLL) and 19.30 (GGA) are one second: the GGA's fix alone. 21 has status V and
    // 23 mode S (simulator).
    const double expectedTimes[] = {t0 + 0.3, t0 + 1.303, t0 + 3.3, t0 + 5.3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(log.fixes[i].timeUtc, expectedTimes[i], 1e-6) << i;
    }
    EXPECT_EQ(log.fixes[0].altitudeM, 12.0);
    EXPECT_NEAR(log.fixes[1].latDeg, 53 + 13.2230 / 60, 1e-12);
}

// Found by fuzz_nmea_text: numeric fields too long for an integer (satellites, quality, ZDA
// date) overflowed; they are corrupt or unknown fields now.
TEST(LoggerLogTest, OverlongNumbersInIntegerFields) {
    const NmeaLog log =
        readNmeaLog("$GPGGA,120000,4807.038,N,01131.000,E,1,2006190063111,0.9,545.4,M,,M,,\n"
                    "$GPGGA,120001,4807.038,N,01131.000,E,10000000001,08,0.9,545.4,M,,M,,\n"
                    "$GPZDA,120002,0000000000001,01,2024,,\n");
    ASSERT_EQ(log.fixes.size(), 1u);
    EXPECT_EQ(log.fixes[0].satellites, -1);
    EXPECT_EQ(log.invalidLines, 2u);
    EXPECT_FALSE(log.dated);
}

TEST(LoggerLogTest, TimeFieldsAsLoggersWriteThem) {
    const NmeaLog log = smallLog("time-fields.log");
    ASSERT_EQ(log.fixes.size(), 7u);
    EXPECT_EQ(log.invalidLines, 0u);
    EXPECT_EQ(log.untimedFixes, 1u);
    const double t0 = 1420064709; // 2014-12-31T22:25:09Z
    const double nan = std::nan("");
    const double expectedTimes[] = {t0, t0 + 1.5, t0 + 2.1234, t0 + 8, t0 + 9, nan, t0 + 11};
    for (std::size_t i = 0; i < 7; ++i) {
        if (std::isnan(expectedTimes[i])) {
            EXPECT_TRUE(std::isnan(log.fixes[i].timeUtc)) << i;
            EXPECT_TRUE(std::isnan(log.fixes[i].secondsOfDay)) << i;
        } else {
            EXPECT_NEAR(log.fixes[i].timeUtc, expectedTimes[i], 1e-6) << i;
        }
    }
}

TEST(LoggerLogTest, NoDateAtAllUnlessOneIsGiven) {
    const NmeaLog log = smallLog("gga-nodate.log");
    ASSERT_EQ(log.fixes.size(), 5u);
    EXPECT_FALSE(log.dated);
    for (const NmeaFix& f : log.fixes) {
        EXPECT_TRUE(std::isnan(f.timeUtc));
        EXPECT_FALSE(std::isnan(f.secondsOfDay));
    }
    NmeaReadOptions options;
    options.dateDays = daysFromCivil(2024, 3, 5);
    const NmeaLog dated = smallLog("gga-nodate.log", options);
    ASSERT_EQ(dated.fixes.size(), 5u);
    EXPECT_TRUE(dated.dated);
    EXPECT_EQ(dated.fixes[0].timeUtc, 1709630110.0); // 2024-03-05T09:15:10Z
    EXPECT_EQ(dated.fixes[4].timeUtc, 1709630114.0);
    // A log's own date wins over the one given.
    EXPECT_EQ(smallLog("rmc-gga.log", options).fixes[0].timeUtc, 1118750400.0);
}

TEST(LoggerLogTest, Waypoints) {
    const NmeaLog log = smallLog("waypoints.log");
    ASSERT_EQ(log.waypoints.size(), 3u);
    EXPECT_EQ(log.waypoints[0].name, "WPTNME");
    EXPECT_NEAR(log.waypoints[0].latDeg, 48 + 7.038 / 60, 1e-12);
    EXPECT_NEAR(log.waypoints[0].lonDeg, 11 + 31.0 / 60, 1e-12);
    EXPECT_EQ(log.waypoints[1].name, "Base & <Camp> 2");
    EXPECT_NEAR(log.waypoints[1].latDeg, -(33 + 42.1234 / 60), 1e-12);
    EXPECT_EQ(log.waypoints[2].name, "CAR"); // talker II (integrated instrumentation)
    EXPECT_EQ(log.fixes.size(), 2u);
}

struct EncodingCase {
    const char* file;
    TextEncoding encoding;
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

// The same log as rmc-gga.log (made from it with iconv, see logs/README.md).
TEST_P(EncodingTest, ReadsLikeTheUtf8Log) {
    const NmeaLog reference = smallLog("rmc-gga.log");
    const NmeaLog log = smallLog(GetParam().file);
    EXPECT_EQ(log.encoding, GetParam().encoding);
    EXPECT_EQ(log.lines, reference.lines);
    EXPECT_EQ(log.invalidLines, 0u);
    ASSERT_EQ(log.fixes.size(), reference.fixes.size());
    for (std::size_t i = 0; i < log.fixes.size(); ++i) {
        EXPECT_EQ(log.fixes[i].latDeg, reference.fixes[i].latDeg) << i;
        EXPECT_EQ(log.fixes[i].lonDeg, reference.fixes[i].lonDeg) << i;
        EXPECT_EQ(log.fixes[i].timeUtc, reference.fixes[i].timeUtc) << i;
        EXPECT_EQ(log.fixes[i].lineNumber, reference.fixes[i].lineNumber) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EncodingTest,
                         testing::Values(EncodingCase{"utf16le-crlf.log", TextEncoding::Utf16LE},
                                         EncodingCase{"utf16be.log", TextEncoding::Utf16BE},
                                         EncodingCase{"utf8-bom-cr.log", TextEncoding::Utf8Bom}),
                         [](const auto& info) { return "file" + std::to_string(info.index); });

TEST(EncodingTest, LineEndsAndUtf16WithoutAMark) {
    const std::string a = "$GPRMC,120001,A,4023.8611,N,00339.1641,W,,,140605,,";
    const std::string b = "$GPRMC,120002,A,4023.8621,N,00339.1651,W,,,140605,,";
    for (const char* end : {"\n", "\r\n", "\r", "\r\r\n"}) {
        const NmeaLog log = readNmeaLog(a + end + "# note" + end + b + end);
        EXPECT_EQ(log.lines, 3u);
        ASSERT_EQ(log.fixes.size(), 2u);
        EXPECT_EQ(log.fixes[1].lineNumber, 3u);
    }
    std::string utf16;
    for (char c : a + "\n" + b) {
        utf16 += c;
        utf16 += '\0';
    }
    const NmeaLog log = readNmeaLog(utf16);
    EXPECT_EQ(log.encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(log.fixes.size(), 2u);
    // Characters beyond ASCII in a comment, and a surrogate pair, come through as UTF-8.
    std::string storage;
    std::string_view text;
    EXPECT_EQ(decodeLogText(std::string("\xFF\xFE#\0\xE9\0=\xD8\x00\xDE", 10), storage, text),
              TextEncoding::Utf16LE);
    EXPECT_EQ(text, "#\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(EncodingTest, BinaryIsRefused) {
    // A gzip stream, bytes of a u-blox UBX log, random bytes.
    std::string gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    std::string ubx;
    std::string random;
    unsigned state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        const char byte = static_cast<char>(state >> 16);
        gzip += byte;
        random += byte;
        ubx += std::string("\xB5\x62\x01\x07\x5C\x00", 6) + std::string(8, '\0') + byte;
    }
    for (const std::string* bytes : {&gzip, &ubx, &random}) {
        const NmeaLog log = readNmeaLog(*bytes);
        EXPECT_EQ(log.encoding, TextEncoding::Binary);
        EXPECT_EQ(log.lines, 0u);
    }
    const std::string path = testing::TempDir() + "fenmap_gps_binary.log";
    std::ofstream(path, std::ios::binary) << gzip;
    NmeaLog log;
    std::string error;
    EXPECT_FALSE(readNmeaLogFile(path, log, error));
    EXPECT_NE(error.find("not a text file"), std::string::npos) << error;
    std::remove(path.c_str());
    // A few stray bytes of serial noise do not make a log binary (they spoil the first line).
    std::string noisy(3, '\0');
    for (int i = 0; i < 20; ++i) {
        noisy += "$GPRMC,120001,A,4023.8611,N,00339.1641,W,,,140605,,\r\n";
    }
    EXPECT_EQ(readNmeaLog(noisy).fixes.size(), 19u);
}

} // namespace
} // namespace fenmap

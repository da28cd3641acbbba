// fenmap-gps as a user runs it: the GPX of every real log read back with ogrinfo (point count,
// first and last fix with their times), the summary, and bad input.
#include "nmealog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fenmap {
namespace {

namespace fs = std::filesystem;

struct Shell {
    int status = -1;
    std::string out;
};

// Runs a shell command; its exit status and standard output.
Shell run(const std::string& command) {
    Shell r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        return r;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
        r.out.append(buffer, n);
    }
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CliTest : public testing::Test {
protected:
    void SetUp() override {
        mDir = fs::temp_directory_path() /
               ("fenmap_gps_cli_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir;
};

const char* kLogs[] = {"beidou-gb.log", "bu353-glonass.log", "bu353s4.log", "eXplorist210.log",
                       "garmin15x.log", "garmin48.log",      "gr8013-w.log"};

// ogrinfo's report of one track point: "POINT (lon lat)" and "time (DateTime) = ...".
struct OgrPoint {
    double lon = 0;
    double lat = 0;
    std::string time;
};

OgrPoint ogrPoint(const fs::path& gpx, long fid) {
    const Shell r = run("ogrinfo -ro -q " + gpx.string() + " track_points -fid " +
                        std::to_string(fid) + " 2>&1");
    OgrPoint p;
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex(R"(POINT \(([-0-9.e]+) ([-0-9.e]+)\))"))) {
        p.lon = std::stod(m[1]);
        p.lat = std::stod(m[2]);
    }
    if (std::regex_search(r.out, m, std::regex(R"(time \(DateTime\) = (\S+ \S+))"))) {
        p.time = m[1];
    }
    return p;
}

TEST_F(CliTest, EveryLogConvertsToATrackThatOgrinfoReadsBack) {
    for (const char* name : kLogs) {
        SCOPED_TRACE(name);
        const std::string log = std::string(SHARED_DATA_DIR) + "/nmea/" + name;
        const fs::path gpx = mDir / (std::string(name) + ".gpx");
        ASSERT_EQ(run(std::string(FENMAP_GPS_EXE) + " to-gpx " + log + " " + gpx.string()).status,
                  0);
        NmeaLog expected;
        std::string error;
        ASSERT_TRUE(readNmeaLogFile(log, expected, error));

        const Shell info = run("ogrinfo -ro -so " + gpx.string() + " track_points");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info.out, m, std::regex(R"(Feature Count: (\d+))")))
            << info.out;
        EXPECT_EQ(std::stoul(m[1]), expected.fixes.size());

        // GDAL numbers the features of track_points from 0.
        const OgrPoint first = ogrPoint(gpx, 0);
        const OgrPoint last = ogrPoint(gpx, static_cast<long>(expected.fixes.size()) - 1);
        // tolerance 1e-9 degree: the file holds 9 decimals
        EXPECT_NEAR(first.lat, expected.fixes.front().latDeg, 1e-9);
        EXPECT_NEAR(first.lon, expected.fixes.front().lonDeg, 1e-9);
        EXPECT_NEAR(last.lat, expected.fixes.back().latDeg, 1e-9);
        EXPECT_NEAR(last.lon, expected.fixes.back().lonDeg, 1e-9);
        EXPECT_FALSE(first.time.empty());
    }
}

TEST_F(CliTest, TimesOfTheFirstAndLastFix) {
    // The sentences' own date and time fields: 053232.438 on 020315 and 053233.438.
    const fs::path gpx = mDir / "beidou.gpx";
    ASSERT_EQ(run(std::string(FENMAP_GPS_EXE) + " to-gpx " + SHARED_DATA_DIR +
                  "/nmea/beidou-gb.log " + gpx.string())
                  .status,
              0);
    EXPECT_EQ(ogrPoint(gpx, 0).time, "2015/03/02 05:32:32.438+00");
    EXPECT_EQ(ogrPoint(gpx, 1).time, "2015/03/02 05:32:33.438+00");
}

TEST_F(CliTest, WithoutAnOutputFileTheGpxGoesToStandardOutput) {
    const Shell r =
        run(std::string(FENMAP_GPS_EXE) + " to-gpx " + SHARED_DATA_DIR + "/nmea/gr8013-w.log");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
    EXPECT_NE(r.out.find("<trkpt lat=\"52.514809167\" lon=\"13.464265167\">"
                         "<time>2015-06-19T18:11:41Z</time></trkpt>"),
              std::string::npos)
        << r.out;
}

TEST_F(CliTest, Summary) {
    const Shell r =
        run(std::string(FENMAP_GPS_EXE) + " summary " + SHARED_DATA_DIR + "/nmea/garmin48.log");
    EXPECT_EQ(r.status, 0);
    // Seven fixes from 22:53:08 to 22:53:34 on 2001-06-06, all at one place.
    EXPECT_EQ(r.out, "fixes: 7\nfirst: 2001-06-06T22:53:08Z\nlast: 2001-06-06T22:53:34Z\n"
                     "span: 26 s\ndistance: 0.00 m\n");
}

TEST_F(CliTest, BadInputIsReportedAndWhatCouldBeReadIsStillWritten) {
    const fs::path log = mDir / "damaged.log";
    {
        std::ofstream out(log);
        out << "$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6B\n"
               "$GPRMC,113259,A,3238.9145,N,10822.4482,W,005.0,246.3,181022,009.3,E*00\n"
               "$GPRMC,113300,A,3238.9141,N,10822.4498,W,005.0,245.0,181022,009.3,E*6F\n";
    }
    const fs::path gpx = mDir / "damaged.gpx";
    const Shell r = run(std::string(FENMAP_GPS_EXE) + " to-gpx " + log.string() + " " +
                        gpx.string() + " 2>" + (mDir / "err.txt").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(readText(mDir / "err.txt")
                  .find("1 corrupt RMC sentence(s) skipped, the first on "
                        "line 2"),
              std::string::npos);
    const Shell info = run("ogrinfo -ro -so " + gpx.string() + " track_points");
    EXPECT_NE(info.out.find("Feature Count: 2"), std::string::npos) << info.out;

    const Shell missing = run(std::string(FENMAP_GPS_EXE) + " summary " +
                              (mDir / "none.log").string() + " 2>" + (mDir / "err2.txt").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(readText(mDir / "err2.txt").find("cannot open"), std::string::npos);

    const fs::path text = mDir / "notes.txt";
    std::ofstream(text) << "not a GPS log\n";
    EXPECT_EQ(
        run(std::string(FENMAP_GPS_EXE) + " summary " + text.string() + " 2>/dev/null").status, 1);
    EXPECT_EQ(run(std::string(FENMAP_GPS_EXE) + " convert 2>/dev/null").status, 2);
}

} // namespace
} // namespace fenmap

// fenmap-gps as a user runs it: the GPX of every real log read back with ogrinfo (point count,
// first and last fix with their times), every log converted by GPSBabel as well and compared
// fix by fix, the summary, and bad input.
#include "gps/nmealog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fenmap {
namespace {

namespace fs = std::filesystem;

// Result of one shell command. Status stays -1 when popen fails or the child does not exit
// normally. Out holds only standard output unless the command redirects stderr itself.
struct Shell {
    int status = -1;
    std::string out;
};

// Runs a shell command; its exit status and standard output.
Shell run(const std::string& command) {
    Shell r;
    // popen runs the string through the shell, so redirections inside the command take effect,
    // such as 2>&1, 2>file and > file.
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        return r;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads 4096-byte chunks until fread returns 0 at the end of the pipe. Appending with the
    // count n keeps every byte read, NUL bytes included.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
        r.out.append(buffer, n);
    }
    // pclose waits for the child and returns a wait status. Only a normal exit yields the exit
    // code; a child ended by a signal leaves -1, which no test expects.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Reads a whole file as text. A file that cannot be opened gives an empty string, so a later find
// on it fails the check instead of throwing.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CliTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets a directory named after the process id and the test name, so concurrent
        // test processes do not share files. Anything left from an earlier run of the same name is
        // removed before the directory is made again.
        mDir = fs::temp_directory_path() /
               ("fenmap_gps_cli_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    // Removes the directory and everything in it, also when an assertion ended the test early.
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir;
};

// Logs for the first test. Each must give at least one fix, because that test reads back the
// feature numbered size - 1.
const char* kLogs[] = {"beidou-gb.log", "bu353-glonass.log", "bu353s4.log", "eXplorist210.log",
                       "garmin15x.log", "garmin48.log",      "gr8013-w.log"};

// ogrinfo's report of one track point: "POINT (lon lat)" and "time (DateTime) = ...".
struct OgrPoint {
    // Zero and empty mean ogrinfo's report held no match for that field.
    double lon = 0;
    double lat = 0;
    std::string time;
};

// Runs ogrinfo read-only and quiet on one feature of the track_points layer, with stderr merged
// into the output. Fields not found in the report keep their defaults, so a failed run shows up as
// a mismatch in the caller.
OgrPoint ogrPoint(const fs::path& gpx, long fid) {
    const Shell r = run("ogrinfo -ro -q " + gpx.string() + " track_points -fid " +
                        std::to_string(fid) + " 2>&1");
    OgrPoint p;
    std::smatch m;
    // WKT writes longitude before latitude. The number class admits a minus sign and an exponent,
    // as in 1e-05.
    if (std::regex_search(r.out, m, std::regex(R"(POINT \(([-0-9.e]+) ([-0-9.e]+)\))"))) {
        p.lon = std::stod(m[1]);
        p.lat = std::stod(m[2]);
    }
    // The DateTime value is two tokens, the date and then the time with its zone, for example
    // 2015/03/02 05:32:32.438+00.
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
        // Converts the log with the built program. A nonzero status stops the checks for this log,
        // since the GPX would be missing.
        ASSERT_EQ(run(std::string(FENMAP_GPS_EXE) + " to-gpx " + log + " " + gpx.string()).status,
                  0);
        NmeaLog expected;
        std::string error;
        // The expected fixes come from the library's own reader of the same log, so the count and
        // the end points are compared with what that reader parses.
        ASSERT_TRUE(readNmeaLogFile(log, expected, error));

        // -so prints only the layer summary, whose Feature Count line gives the number of track
        // points.
        const Shell info = run("ogrinfo -ro -so " + gpx.string() + " track_points");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info.out, m, std::regex(R"(Feature Count: (\d+))")))
            << info.out;
        EXPECT_EQ(std::stoul(m[1]), expected.fixes.size());

        // GDAL numbers the features of track_points from 0.
        const OgrPoint first = ogrPoint(gpx, 0);
        // The last fix is feature size - 1; for the 25 fixes of bu353s4.log that is feature 24.
        const OgrPoint last = ogrPoint(gpx, static_cast<long>(expected.fixes.size()) - 1);
        // tolerance 1e-9 degree: the file holds 9 decimals
        EXPECT_NEAR(first.lat, expected.fixes.front().latDeg, 1e-9);
        EXPECT_NEAR(first.lon, expected.fixes.front().lonDeg, 1e-9);
        EXPECT_NEAR(last.lat, expected.fixes.back().latDeg, 1e-9);
        EXPECT_NEAR(last.lon, expected.fixes.back().lonDeg, 1e-9);
        // Only the presence of the first fix's time is checked here; the exact times are checked
        // in the next test.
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
    // NMEA writes the date as ddmmyy, so 020315 is 2 March 2015. ogrinfo shows the UTC time with a
    // +00 zone.
    EXPECT_EQ(ogrPoint(gpx, 0).time, "2015/03/02 05:32:32.438+00");
    // Feature 1 is the log's second fix, one second later.
    EXPECT_EQ(ogrPoint(gpx, 1).time, "2015/03/02 05:32:33.438+00");
}

TEST_F(CliTest, WithoutAnOutputFileTheGpxGoesToStandardOutput) {
    // No output path is given, so the GPX has to come on standard output.
    const Shell r =
        run(std::string(FENMAP_GPS_EXE) + " to-gpx " + SHARED_DATA_DIR + "/nmea/gr8013-w.log");
    EXPECT_EQ(r.status, 0);
    // The output must start with the XML declaration. In the point searched for below, 5230.88855
    // N is 52 + 30.88855 / 60 = 52.514809167 and 01327.85591 E is 13 + 27.85591 / 60 =
    // 13.464265167. The GGA also gives altitude 62.6, geoid height 42.1, 12 satellites and HDOP
    // 0.93.
    EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
    // $GNGGA,181141.00,5230.88855,N,01327.85591,E,1,12,0.93,62.6,M,42.1,M,,*7B with the RMC
    // of that second.
    EXPECT_NE(r.out.find("<trkpt lat=\"52.514809167\" lon=\"13.464265167\"><ele>62.600</ele>"
                         "<time>2015-06-19T18:11:41Z</time><geoidheight>42.1</geoidheight>"
                         "<fix>3d</fix><sat>12</sat><hdop>0.93</hdop></trkpt>"),
              std::string::npos)
        << r.out;
}

TEST_F(CliTest, Summary) {
    const Shell r =
        run(std::string(FENMAP_GPS_EXE) + " summary " + SHARED_DATA_DIR + "/nmea/garmin48.log");
    // The summary is a fixed set of lines on standard output. The span is last minus first,
    // 22:53:35 - 22:53:08 = 27 s, and the distance is 0.00 m because every fix is at one place.
    EXPECT_EQ(r.status, 0);
    // Seven cycles from 22:53:08 to 22:53:34 on 2001-06-06, each with a GLL a second later,
    // all at one place; GGA altitudes 12.5 to 14.7 m.
    EXPECT_EQ(r.out, "fixes: 14\nfirst: 2001-06-06T22:53:08Z\nlast: 2001-06-06T22:53:35Z\n"
                     "span: 27 s\ndistance: 0.00 m\naltitude: 12.5 to 14.7 m\n");
    // A log without a date, and one with a time field that is not a time: said, no error.
    const Shell undated =
        run(std::string(FENMAP_GPS_EXE) + " summary " + GPS_TEST_LOG_DIR + "/gga-nodate.log");
    // A log without a date still succeeds. The first line shows - and a separate line counts the
    // five undated fixes.
    EXPECT_EQ(undated.status, 0);
    EXPECT_NE(undated.out.find("first: -\n"), std::string::npos) << undated.out;
    EXPECT_NE(undated.out.find("without date: 5 fix(es), the log has no date (--date YYYY-MM-DD "
                               "gives one)\n"),
              std::string::npos)
        << undated.out;
    // --date supplies the day that the GGA times lack, so first and last become full UTC times and
    // the without-date line disappears.
    const Shell dated = run(std::string(FENMAP_GPS_EXE) + " summary --date 2024-03-05 " +
                            GPS_TEST_LOG_DIR + "/gga-nodate.log");
    EXPECT_EQ(dated.status, 0);
    EXPECT_NE(dated.out.find("first: 2024-03-05T09:15:10Z\nlast: 2024-03-05T09:15:14Z\n"),
              std::string::npos)
        << dated.out;
    EXPECT_EQ(dated.out.find("without date"), std::string::npos);
    // A fix whose time field cannot be read is counted on its own line rather than failing the
    // command.
    const Shell times =
        run(std::string(FENMAP_GPS_EXE) + " summary " + GPS_TEST_LOG_DIR + "/time-fields.log");
    EXPECT_EQ(times.status, 0);
    EXPECT_NE(times.out.find("without time: 1 fix(es)\n"), std::string::npos) << times.out;
    // An impossible calendar date, 30 February, is refused with exit status 2, with stderr
    // discarded. The test expects the same status for convert without arguments, while input that
    // cannot be read gives 1.
    EXPECT_EQ(run(std::string(FENMAP_GPS_EXE) + " summary --date 2024-02-30 " + GPS_TEST_LOG_DIR +
                  "/gga-nodate.log 2>/dev/null")
                  .status,
              2);
}

TEST_F(CliTest, BadInputIsReportedAndWhatCouldBeReadIsStillWritten) {
    const fs::path log = mDir / "damaged.log";
    {
        std::ofstream out(log);
        // Three RMC fixes one second apart. The program must report only the second line as
        // corrupt and skip it.
        out << "$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6B\n"
               "$GPRMC,113259,A,3238.9145,N,10822.4482,W,005.0,246.3,181022,009.3,E*00\n"
               "$GPRMC,113300,A,3238.9141,N,10822.4498,W,005.0,245.0,181022,009.3,E*6F\n";
    }
    const fs::path gpx = mDir / "damaged.gpx";
    // Standard error goes to a file in the test directory so its message can be searched.
    const Shell r = run(std::string(FENMAP_GPS_EXE) + " to-gpx " + log.string() + " " +
                        gpx.string() + " 2>" + (mDir / "err.txt").string());
    // Status 1 reports the damage even though the GPX is still written from the two readable
    // sentences.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(readText(mDir / "err.txt")
                  .find("1 corrupt sentence(s) skipped, the first on "
                        "line 2"),
              std::string::npos);
    const Shell info = run("ogrinfo -ro -so " + gpx.string() + " track_points");
    EXPECT_NE(info.out.find("Feature Count: 2"), std::string::npos) << info.out;

    // A path that does not exist gives status 1 and a cannot open message.
    const Shell missing = run(std::string(FENMAP_GPS_EXE) + " summary " +
                              (mDir / "none.log").string() + " 2>" + (mDir / "err2.txt").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(readText(mDir / "err2.txt").find("cannot open"), std::string::npos);

    const fs::path text = mDir / "notes.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes the one line
    // before the program runs.
    std::ofstream(text) << "not a GPS log\n";
    EXPECT_EQ(run(std::string(FENMAP_GPS_EXE) + " summary " + text.string() + " 2>" +
                  (mDir / "err3.txt").string())
                  .status,
              1);
    // A text file with no RMC, GGA or GLL sentence is an error, and the message counts the lines
    // read.
    EXPECT_NE(readText(mDir / "err3.txt").find("no position sentence (RMC, GGA, GLL) in 1 line(s)"),
              std::string::npos);

    // A compressed log is refused as a whole, with a message.
    const fs::path gz = mDir / "track.log.gz";
    // gzip -c writes the compressed copy to the new file and leaves the shared log untouched.
    ASSERT_EQ(run("gzip -c " + std::string(SHARED_DATA_DIR) + "/nmea/bu353s4.log > " + gz.string())
                  .status,
              0);
    EXPECT_EQ(run(std::string(FENMAP_GPS_EXE) + " summary " + gz.string() + " 2>" +
                  (mDir / "err4.txt").string())
                  .status,
              1);
    EXPECT_NE(readText(mDir / "err4.txt").find("is not a text file (binary data)"),
              std::string::npos)
        << readText(mDir / "err4.txt");
    // convert without arguments exits with 2.
    EXPECT_EQ(run(std::string(FENMAP_GPS_EXE) + " convert 2>/dev/null").status, 2);
}

// ---- Against GPSBabel

// A point of a GPX file: position, time as "YYYY-MM-DDTHH:MM:SS.mmmZ" (empty without one), name.
struct GpxPt {
    double lat = 0;
    double lon = 0;
    std::string time;
    std::string name;
};

// The <trkpt> or <wpt> elements of a GPX text, GPX 1.0 of GPSBabel or 1.1 of fenmap-gps.
std::vector<GpxPt> gpxPoints(const std::string& gpx, const std::string& tag) {
    // Points are returned in document order, one for each element matched.
    std::vector<GpxPt> out;
    // Matches two forms. A self-closing element leaves group 4 unmatched, so the body is empty.
    // Otherwise the body is the shortest text, line breaks included, up to the closing tag. The
    // attributes must come lat then lon, written without an exponent.
    const std::regex element(
        "<" + tag + R"re( lat="([-0-9.]+)" lon="([-0-9.]+)"\s*(/>|>([\s\S]*?)</)re" + tag + ">)");
    // Matches seconds, an optional fraction and a Z. A time with a zone offset does not match and
    // leaves the time empty.
    const std::regex time(R"(<time>(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(\.\d+)?Z</time>)");
    const std::regex name(R"(<name>([^<]*)</name>)");
    for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), element);
         it != std::sregex_iterator(); ++it) {
        GpxPt p;
        p.lat = std::stod((*it)[1]);
        p.lon = std::stod((*it)[2]);
        const std::string body = (*it)[4];
        std::smatch m;
        if (std::regex_search(body, m, time)) {
            // The fraction is brought to a dot and three digits, so both programs' times compare
            // as strings and parse in timeMs. For example, .5 becomes .500, .4381 becomes .438,
            // and a missing fraction becomes .000.
            std::string fraction = m[2].matched ? m[2].str() : ".";
            fraction.resize(4, '0');
            p.time = m[1].str() + fraction + "Z";
        }
        if (std::regex_search(body, m, name)) {
            p.name = m[1];
        }
        out.push_back(p);
    }
    return out;
}

// One row of the comparison table: the log, the date passed to both programs, the expected point
// counts and the text printed when a count differs.
struct BabelCase {
    const char* log;  // "nmea/..." under the shared data, else under tests/mapcontrol/gps/logs
    const char* date; // YYYY-MM-DD for a log without a date, else empty
    // ours and theirs are the expected track point counts of fenmap-gps and of GPSBabel.
    std::size_t ours;
    std::size_t theirs;
    std::size_t both; // fixes of the same time in both tracks
    // Printed with any failed count check; it is empty where both programs agree fully.
    const char* reason;
    // Seconds by which GPSBabel's times run ahead of the fixes they belong to (0 but for logs
    // whose cycles begin with the RMC: GPSBabel gives each GGA fix the time of the next RMC).
    int babelAheadS = 0;
};

// "YYYY-MM-DDTHH:MM:SS.mmmZ" to milliseconds since 1970.
long long timeMs(const std::string& iso) {
    // Fields the string lacks stay 0. After gpxPoints the fraction always has three digits, so %d
    // reads it as milliseconds.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &y, &mo, &d, &h, &mi, &sec, &ms);
    // Adds the days from daysFromCivil in seconds to the seconds of the day, then the
    // milliseconds. For 2015-03-02T05:32:32.438Z the time of day adds 5*3600 + 32*60 + 32 = 19952
    // s, so 19952438 ms past the start of that day.
    return (daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec) * 1000LL + ms;
}

// Reuses CliTest's directory for each test and takes one BabelCase per instance.
class GpsbabelTest : public CliTest, public testing::WithParamInterface<BabelCase> {};

// Every fix that both give (the same time) lies within 2e-5 degree (about 2 m: GPSBabel takes
// the position of the GGA, fenmap-gps that of the RMC of the second, which may differ in the
// last digit) in both tracks; the counts are those of the table, whose reason names what each
// does differently.
TEST_P(GpsbabelTest, SameFixesAsGpsbabel) {
    // command -v succeeds only when gpsbabel is on the PATH. Without it the case is skipped, not
    // failed.
    if (run("command -v gpsbabel >/dev/null 2>&1").status != 0) {
        GTEST_SKIP() << "gpsbabel is not installed";
    }
    const BabelCase& c = GetParam();
    // Shared logs are named with the nmea/ prefix; all the others are in the test's own log
    // directory.
    const std::string log = std::string(c.log).rfind("nmea/", 0) == 0
                                ? std::string(SHARED_DATA_DIR) + "/" + c.log
                                : std::string(GPS_TEST_LOG_DIR) + "/" + c.log;
    const std::string date = c.date;
    const fs::path ours = mDir / "ours.gpx";
    const fs::path theirs = mDir / "theirs.gpx";
    ASSERT_EQ(run(std::string(FENMAP_GPS_EXE) + " to-gpx " +
                  (date.empty() ? "" : "--date " + date + " ") + log + " " + ours.string())
                  .status,
              0);
    std::string babelDate = date;
    // GPSBabel's nmea date option takes the date without dashes, so 2024-03-05 becomes 20240305.
    babelDate.erase(std::remove(babelDate.begin(), babelDate.end(), '-'), babelDate.end());
    const Shell babel = run("gpsbabel -i nmea" + (date.empty() ? "" : ",date=" + babelDate) +
                            " -f " + log + " -o gpx -F " + theirs.string() + " 2>&1");
    // GPSBabel's stderr was merged into babel.out, so a failure shows its message.
    ASSERT_EQ(babel.status, 0) << babel.out;

    const std::vector<GpxPt> a = gpxPoints(readText(ours), "trkpt");
    const std::vector<GpxPt> b = gpxPoints(readText(theirs), "trkpt");
    EXPECT_EQ(a.size(), c.ours) << c.reason;
    EXPECT_EQ(b.size(), c.theirs) << c.reason;
    // GPSBabel's points keyed by time in milliseconds. Points without a time are left out. A
    // second point with the same time fails the check instead of replacing the first.
    std::map<long long, const GpxPt*> byTime;
    for (const GpxPt& p : b) {
        if (!p.time.empty()) {
            EXPECT_TRUE(byTime.emplace(timeMs(p.time), &p).second) << "GPSBabel repeats " << p.time;
        }
    }
    std::size_t both = 0;
    for (const GpxPt& p : a) {
        // Each of our fixes is looked up at its time plus babelAheadS. For garmin15x.log, our fix
        // at hh:mm:ss is matched with GPSBabel's point one second later.
        const auto it =
            p.time.empty() ? byTime.end() : byTime.find(timeMs(p.time) + c.babelAheadS * 1000LL);
        if (it == byTime.end()) {
            continue;
        }
        // both counts only matched times, and each matched pair must agree within 2e-5 degree.
        ++both;
        // tolerance 2e-5 degree
        EXPECT_NEAR(p.lat, it->second->lat, 2e-5) << p.time;
        EXPECT_NEAR(p.lon, it->second->lon, 2e-5) << p.time;
    }
    EXPECT_EQ(both, c.both) << c.reason;

    // Waypoints: the same names at the same places.
    const std::vector<GpxPt> wa = gpxPoints(readText(ours), "wpt");
    const std::vector<GpxPt> wb = gpxPoints(readText(theirs), "wpt");
    // Waypoints are paired by position in the file, not by time, so both files must list them in
    // the same order.
    ASSERT_EQ(wa.size(), wb.size());
    for (std::size_t i = 0; i < wa.size(); ++i) {
        EXPECT_EQ(wa[i].name, wb[i].name);
        EXPECT_NEAR(wa[i].lat, wb[i].lat, 1e-9);
        EXPECT_NEAR(wa[i].lon, wb[i].lon, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, GpsbabelTest,
    testing::Values(
        BabelCase{"nmea/beidou-gb.log", "", 2, 2, 2, ""},
        BabelCase{"nmea/bu353-glonass.log", "", 9, 9, 9, ""},
        BabelCase{"nmea/bu353s4.log", "", 25, 25, 25, ""},
        BabelCase{"nmea/eXplorist210.log", "", 4, 5, 4,
                  "GPSBabel makes a point of the first GLL (20:06:19.295), 5 ms before the GGA "
                  "and RMC of that second; fenmap-gps takes one fix per second"},
        BabelCase{"nmea/garmin-geko201.log", "", 0, 0, 0, ""},
        BabelCase{"nmea/garmin15x.log", "", 7, 7, 6,
                  "each cycle begins with the RMC: GPSBabel makes a point of the first RMC alone "
                  "and gives every GGA fix the time of the next cycle's RMC (compared one second "
                  "later)",
                  1},
        BabelCase{"nmea/garmin48.log", "", 14, 7, 7,
                  "each cycle's GLL comes a second after its RMC and GGA; GPSBabel reads no GLL "
                  "once it has seen a GGA, fenmap-gps makes a fix of a GLL alone in its second"},
        BabelCase{"nmea/gr8013-w.log", "", 3, 3, 3, ""},
        BabelCase{"gga-zda-midnight.log", "", 6, 9, 6,
                  "GPSBabel makes fixes of the GGA qualities 6 (estimated), 7 (manual) and 8 "
                  "(simulation); fenmap-gps of 1 to 5 only"},
        BabelCase{"gga-nodate.log", "2024-03-05", 5, 5, 5, ""},
        BabelCase{"rmc-gga.log", "", 5, 5, 4,
                  "12:00:02: GPSBabel keeps the GGA's fix beside an RMC of status V, fenmap-gps "
                  "none; 12:00:03: GPSBabel gives the GGA's fix the time of the next RMC alone "
                  "(12:00:04, 1.8e-5 degree away) and has no 12:00:03"},
        BabelCase{"gll.log", "", 4, 2, 1,
                  "GPSBabel makes a point of the first GLL (20:06:19.295), 5 ms before the GGA of "
                  "that second, and reads no GLL once it has seen a GGA; fenmap-gps makes one fix "
                  "of that second (the GGA's) and fixes of the GLL of status A alone in their "
                  "second (20, 22, 24; 21 is V, 23 mode S)"},
        BabelCase{"time-fields.log", "", 7, 7, 6,
                  "time field 2225xx: fenmap-gps keeps the fix without a time, GPSBabel gives it "
                  "00:00:00 of the day"},
        BabelCase{"waypoints.log", "", 2, 2, 2, ""},
        BabelCase{"utf16le-crlf.log", "", 5, 5, 4, "as rmc-gga.log"},
        BabelCase{"utf16be.log", "", 5, 5, 4, "as rmc-gga.log"},
        BabelCase{"utf8-bom-cr.log", "", 5, 5, 4, "as rmc-gga.log"},
        BabelCase{"utf16le-nobom.log", "2024-03-05", 5, 0, 0,
                  "GPSBabel reads UTF-16 only with a byte order mark"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores. For nmea/beidou-gb.log the
        // code keeps the text after the slash, cuts at the first dot and turns - into _, giving
        // beidou_gb. A name without a slash is kept whole, because npos + 1 wraps to 0.
        std::string name = info.param.log;
        name = name.substr(name.find('/') + 1);
        name = name.substr(0, name.find('.'));
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

} // namespace
} // namespace fenmap

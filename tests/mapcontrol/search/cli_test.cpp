// fenmap-search as a planner runs it, on SQLite and on the PostgreSQL test server: two teams'
// real NMEA logs attached to assignments over an area layer drawn around them, the sorties
// done and the update applied; the printed status and CSV are the store's own table; and bad
// input answered with a message, a non-zero exit and nothing written.
#include "search/arealayer.h"
#include "searchfixture.h"

#include <GeographicLib/Geodesic.hpp>

#include <cstdio>
#include <regex>

#include <sys/wait.h>

namespace fenmap::search::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

const std::string kLogs = std::string(SHARED_DATA_DIR) + "/nmea/";

class SearchCliTest : public SearchDbTest {
protected:
    // Runs fenmap-search with the arguments; its exit status, output and error output.
    Outcome search(const std::vector<std::string>& args) const {
        std::string command = quoted(FENMAP_SEARCH_EXE);
        for (const std::string& a : args)
            command += " " + quoted(a);
        const fs::path err = dir / "stderr.txt";
        command += " 2>" + quoted(err.string());
        Outcome r;
        FILE* p = popen(command.c_str(), "r");
        if (!p)
            return r;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            r.out.append(buffer, n);
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }
    std::string db() const { return scratch->locationText().toStdString(); }
};

// A box around a log's fixes with about 100 m of margin, and the log's geodesic length.
std::pair<std::string, double> boxAround(const std::string& log) {
    TrackFile track;
    std::string error;
    EXPECT_TRUE(readTrackFile(log, track, error)) << error;
    double w = 180, e = -180, s = 90, n = -90, length = 0;
    const auto line = track.lines().front();
    for (std::size_t i = 0; i < line.size(); ++i) {
        w = std::min(w, line[i].lonDeg);
        e = std::max(e, line[i].lonDeg);
        s = std::min(s, line[i].latDeg);
        n = std::max(n, line[i].latDeg);
        if (i) {
            double s12 = 0;
            GeographicLib::Geodesic::WGS84().Inverse(line[i - 1].latDeg, line[i - 1].lonDeg,
                                                     line[i].latDeg, line[i].lonDeg, s12);
            length += s12;
        }
    }
    const double m = 0.001;
    char text[300];
    std::snprintf(text, sizeof text, "POLYGON((%.9f %.9f,%.9f %.9f,%.9f %.9f,%.9f %.9f,%.9f %.9f))",
                  w - m, s - m, e + m, s - m, e + m, n + m, w - m, n + m, w - m, s - m);
    return {text, length};
}

double valueAfter(const std::string& text, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(label + " = ([0-9.]+)")))
        return NAN;
    return std::stod(m[1]);
}

TEST_P(SearchCliTest, TeamsRealLogsThroughTheUpdateAndTheStatusTable) {
    // Area 1 around the BU-353 S4 log (New Zealand), area 3 around the Garmin 15x log (New
    // Mexico).
    const auto [box1, length1] = boxAround(kLogs + "bu353s4.log");
    const auto [box3, length3] = boxAround(kLogs + "garmin15x.log");
    const fs::path gis = writeAreaLayer({{areaIds[0], box1}, {areaIds[2], box3}});
    const std::string mission = std::to_string(kMission);

    // Coverage alone, from the layer and from the same outline as text, agree with the
    // log's geodesic length (every fix is inside).
    const Outcome fromLayer = search({"coverage", "--db", db(), "--mission", mission, "--area",
                                      std::to_string(areaIds[0]), "--gis-folder", gis.string(),
                                      "--track", kLogs + "bu353s4.log", "--sweep-width", "20"});
    ASSERT_EQ(fromLayer.status, 0) << fromLayer.err;
    const Outcome fromWkt = search(
        {"coverage", "--area-wkt", box1, "--track", kLogs + "bu353s4.log", "--sweep-width", "20"});
    ASSERT_EQ(fromWkt.status, 0) << fromWkt.err;
    EXPECT_EQ(fromLayer.out, fromWkt.out);
    EXPECT_NEAR(valueAfter(fromWkt.out, "L"), length1, 0.0005);
    AreaOutline outline1;
    std::string error;
    ASSERT_TRUE(parseAreaWkt(box1, outline1, error));
    const double a1 = geodesicAreaM2(outline1);
    EXPECT_NEAR(valueAfter(fromWkt.out, "A"), a1, 0.0005);
    EXPECT_NEAR(valueAfter(fromWkt.out, "C"), 20 * length1 / a1, 5e-7);

    // The Garmin 48 stood still: inside its area, no effort, POD 0; not an error.
    const auto [box48, length48] = boxAround(kLogs + "garmin48.log");
    EXPECT_EQ(length48, 0.0);
    const Outcome still = search({"coverage", "--area-wkt", box48, "--track",
                                  kLogs + "garmin48.log", "--sweep-width", "20"});
    ASSERT_EQ(still.status, 0) << still.err;
    EXPECT_EQ(valueAfter(still.out, "L"), 0.0);
    EXPECT_NE(still.out.find("POD = 0.00 %"), std::string::npos) << still.out;

    // Two assignments: team 1 with a typed responsive POD of 60 %, team 2 without one.
    Outcome r =
        search({"assign", "--db", db(), "--mission", mission, "--area", std::to_string(areaIds[0]),
                "--name", "Team 1", "--sweep-width", "20", "--pod-responsive", "60", "--day", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Assignment 1\n");
    r = search({"assign", "--db", db(), "--mission", mission, "--area", std::to_string(areaIds[2]),
                "--name", "Team 2", "--searcher", "Dog team", "--sweep-width", "150", "--day",
                "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [id, log] : {std::pair{"1", "bu353s4.log"}, std::pair{"2", "garmin15x.log"}}) {
        r = search({"attach", "--db", db(), "--mission", mission, "--assignment", id,
                    "--gis-folder", gis.string(), "--track", kLogs + log});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("fixes stored as logged positions"), std::string::npos) << r.out;
        r = search({"done", "--db", db(), "--mission", mission, "--assignment", id});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309 WHERE imissid = ? AND i204id = 1"),
                    {kMission}),
              25); // the log's 25 dated fixes
    r = search({"update", "--db", db(), "--mission", mission, "--day", "1"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The status printed is the store's table, and team 2's POD is the exponential detection
    // function of its track: W 150 m x L over A.
    const StatusTable table = store->status(kMission);
    r = search({"status", "--db", db(), "--mission", mission});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, statusText(table).toStdString());
    EXPECT_NE(r.out.find("Team 2"), std::string::npos);
    r = search({"status", "--db", db(), "--mission", mission, "--csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, statusCsv(table).toStdString());
    AreaOutline outline3;
    ASSERT_TRUE(parseAreaWkt(box3, outline3, error));
    EXPECT_NEAR(table.rows[2].podCum, 1 - std::exp(-150 * length3 / geodesicAreaM2(outline3)),
                1e-9);
    EXPECT_NEAR(table.rows[0].podCum, 0.6, 1e-12);
    double sum = 0;
    for (const StatusRow& row : table.rows)
        sum += row.currentPoa;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(store->storedUpdateDays(kMission), (QList<int>{1}));
}

struct BadRun {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

TEST_P(SearchCliTest, BadInputGetsAMessageAndWritesNothing) {
    const std::string far = "POLYGON((0 0,0.01 0,0.01 0.01,0 0.01,0 0))";
    const auto [box, length] = boxAround(kLogs + "bu353s4.log");
    const fs::path gis = writeAreaLayer({{areaIds[0], box}});
    const std::string track = kLogs + "bu353s4.log";
    const std::string m = std::to_string(kMission);
    const std::vector<BadRun> cases = {
        {"ZeroWidth",
         {"coverage", "--area-wkt", box, "--track", track, "--sweep-width", "0"},
         "above 0 m"},
        {"NegativeWidth",
         {"coverage", "--area-wkt", box, "--track", track, "--sweep-width", "-5"},
         "above 0 m"},
        {"WidthNotANumber",
         {"coverage", "--area-wkt", box, "--track", track, "--sweep-width", "20m"},
         "must be a number"},
        {"EmptyTrack",
         {"coverage", "--area-wkt", box, "--track", kLogs + "garmin-geko201.log", "--sweep-width",
          "20"},
         "holds no position"},
        {"TrackOutside",
         {"coverage", "--area-wkt", far, "--track", track, "--sweep-width", "20"},
         "never enters the area"},
        {"MissingFile",
         {"coverage", "--area-wkt", box, "--track", (dir / "none.gpx").string(), "--sweep-width",
          "20"},
         "Cannot read"},
        {"MalformedWkt",
         {"coverage", "--area-wkt", "POLYGON((1 2", "--track", track, "--sweep-width", "20"},
         "cannot be read"},
        {"UnknownArea",
         {"coverage", "--db", db(), "--mission", m, "--area", "99", "--gis-folder", gis.string(),
          "--track", track, "--sweep-width", "20"},
         "has no area 99"},
        {"AreaWithoutOutline",
         {"coverage", "--db", db(), "--mission", m, "--area", std::to_string(areaIds[1]),
          "--gis-folder", gis.string(), "--track", track, "--sweep-width", "20"},
         "has no area 2 in"},
        {"BothAreas",
         {"coverage", "--area-wkt", box, "--db", db(), "--area", "1", "--track", track,
          "--sweep-width", "20"},
         "either --area-wkt or --db"},
        {"NoTrack", {"coverage", "--area-wkt", box, "--sweep-width", "20"}, "missing --track"},
        {"UnknownOption",
         {"status", "--db", db(), "--mission", m, "--colour", "red"},
         "unknown option --colour"},
        {"MissionOutOfRange", {"status", "--db", db(), "--mission", "40000"}, "0 to 32767"},
        {"PasswordInLocation",
         {"status", "--db", "postgresql://u:secret@localhost/db", "--mission", "1"},
         "password"},
        {"AssignUnknownArea",
         {"assign", "--db", db(), "--mission", m, "--area", "99", "--name", "T", "--sweep-width",
          "20"},
         "has no area 99"},
        {"AssignPodAbove100",
         {"assign", "--db", db(), "--mission", m, "--area", "1", "--name", "T", "--sweep-width",
          "20", "--pod-responsive", "150"},
         "0 to 100 %"},
        {"AttachUnknownAssignment",
         {"attach", "--db", db(), "--mission", m, "--assignment", "5", "--gis-folder", gis.string(),
          "--track", track},
         "has no assignment 5"},
        {"UnknownCommand", {"search"}, "unknown command"},
    };
    const QString tables[] = {QStringLiteral("i204"), QStringLiteral("i309"),
                              QStringLiteral("search_sortie"), QStringLiteral("search_update"),
                              QStringLiteral("search_area")};
    for (const BadRun& c : cases) {
        const Outcome r = search(c.args);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << c.name;
        for (const QString& t : tables)
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(t)), 0)
                << c.name << " wrote into " << t.toStdString();
    }
    // A track outside its assignment's area: refused, nothing of it stored.
    ASSERT_EQ(search({"assign", "--db", db(), "--mission", m, "--area", std::to_string(areaIds[0]),
                      "--name", "Team 1", "--sweep-width", "20"})
                  .status,
              0);
    const Outcome r = search({"attach", "--db", db(), "--mission", m, "--assignment", "1",
                              "--area-wkt", far, "--track", track});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("never enters"), std::string::npos) << r.err;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM search_area")), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchCliTest,
                         testing::Values(Backend::Sqlite, Backend::PostgreSql), backendParamName);

} // namespace
} // namespace fenmap::search::test

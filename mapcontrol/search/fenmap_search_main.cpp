// fenmap-search: the search model from the command line.
//
//   fenmap-search status   --db URL --mission N [--day D] [--csv]
//   fenmap-search coverage (--area-wkt WKT | --db URL [--mission N] --area ID [--gis-folder DIR])
//                          --track FILE.gpx|.nmea --sweep-width M
//   fenmap-search assign   --db URL --mission N --area ID --name TEXT --sweep-width M
//                          [--id N] [--searcher TEXT] [--pod-responsive PERCENT] [--day D]
//   fenmap-search attach   --db URL --mission N --assignment ID --track FILE
//                          [--area-wkt WKT | --gis-folder DIR]
//   fenmap-search done     --db URL --mission N --assignment ID [--undo]
//   fenmap-search remove   --db URL --mission N --assignment ID
//   fenmap-search update   --db URL --mission N --day D
//   fenmap-search row      --db URL --mission N --percent P
//   fenmap-search widths   --db URL
//   fenmap-search sweep    (--area-wkt WKT | --db URL [--mission N] --area ID [--gis-folder DIR])
//                          --spacing M --heading DEG [--teams N] [--gpx FILE]
//
// URL is an incident database location (sqlite:PATH, postgresql://USER@HOST:PORT/DB[?schema=S]
// or odbc:...). WKT is in WGS 84 longitude and latitude. Without --gis-folder the mission's
// area layer is looked for in $FENMAP_HOME/GIS/Data. Exit status: 0 done, 1 the database or a
// file failed, 2 the command line or a value is wrong; nothing is written unless it is 0.
#include "mission/databaselocation.h"
#include "mission/incidentdb.h"
#include "search/arealayer.h"
#include "search/coverage.h"
#include "search/searchmath.h"
#include "search/searchstore.h"
#include "search/sweeplines.h"
#include "search/trackfile.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>

using namespace fenmap;
using namespace fenmap::search;

namespace {

// Exit status 1 comes from two places: main maps a SearchStoreError of kind Database to it, and
// runSweep returns it when the GPX file cannot be written.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Every parsing and validation step throws this type, and main turns it into a message on stderr
// and kExitUsage. Because each run function parses before it prints, a usage error stops a command
// before it gives any output.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// main prints this on stderr when no command is given or the command is unknown. It repeats the
// synopsis at the top of the file, so an added option has to go in both places.
const char* const kUsage =
    "usage: fenmap-search status   --db URL --mission N [--day D] [--csv]\n"
    "       fenmap-search coverage (--area-wkt WKT | --db URL [--mission N] --area ID\n"
    "                              [--gis-folder DIR]) --track FILE --sweep-width M\n"
    "       fenmap-search assign   --db URL --mission N --area ID --name TEXT --sweep-width M\n"
    "                              [--id N] [--searcher TEXT] [--pod-responsive PERCENT] [--day "
    "D]\n"
    "       fenmap-search attach   --db URL --mission N --assignment ID --track FILE\n"
    "                              [--area-wkt WKT | --gis-folder DIR]\n"
    "       fenmap-search done     --db URL --mission N --assignment ID [--undo]\n"
    "       fenmap-search remove   --db URL --mission N --assignment ID\n"
    "       fenmap-search update   --db URL --mission N --day D\n"
    "       fenmap-search row      --db URL --mission N --percent P\n"
    "       fenmap-search widths   --db URL\n"
    "       fenmap-search sweep    (--area-wkt WKT | --db URL [--mission N] --area ID\n"
    "                              [--gis-folder DIR]) --spacing M --heading DEG [--teams N]\n"
    "                              [--gpx FILE]\n";

// Holds the options after the command as a map from the option name, dashes included, to its text.
// If an option is given twice, the later value overwrites the earlier one.
class Args {
public:
    // Any key in `flags` is stored with an empty value. Every other "--" key takes the next
    // argument as its value, whatever that argument looks like, so "--name --db" gives --name the
    // value "--db".
    Args(int argc, char** argv, const std::set<std::string>& flags) {
        // Starts at 2 because argv[0] is the program and argv[1] is the command, which main reads
        // itself.
        for (int i = 2; i < argc; ++i) {
            const std::string key = argv[i];
            // rfind with position 0 only looks at the start of the string, so this is a
            // starts-with test.
            if (key.rfind("--", 0) != 0)
                throw UsageError("unexpected argument \"" + key + "\"");
            // main passes both value-less flags to every command, so here they are taken as flags
            // for any command; allow() later rejects one the command does not take.
            if (flags.count(key)) {
                mValues[key] = "";
                continue;
            }
            if (i + 1 >= argc)
                throw UsageError(key + " needs a value");
            mValues[key] = argv[++i];
        }
    }
    // Each run function calls this first, so a misplaced option fails before the store is opened.
    // It only checks the options that are present; required options are enforced when text()
    // throws.
    void allow(const std::set<std::string>& keys, const std::set<std::string>& flags) const {
        for (const auto& [k, v] : mValues)
            if (!keys.count(k) && !flags.count(k))
                throw UsageError("unknown option " + k);
    }
    bool has(const std::string& key) const { return mValues.count(key) > 0; }
    // Throws "missing KEY" for an absent option, so reading a required option is also its presence
    // check. A flag reads as an empty string.
    std::string text(const std::string& key) const {
        auto it = mValues.find(key);
        if (it == mValues.end())
            throw UsageError("missing " + key);
        return it->second;
    }
    // The `used` count rejects trailing characters, so "12x" fails. stol's overflow exception and
    // its parse exception both set `used` to 0. The range is inclusive, so "--mission 40000" fails
    // against 32767.
    int integer(const std::string& key, int lo, int hi) const {
        const std::string t = text(key);
        std::size_t used = 0;
        long v = 0;
        try {
            v = std::stol(t, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // For an empty string, stol throws and `used` becomes 0, which equals t.size(). The
        // t.empty() test is therefore what rejects "".
        if (used != t.size() || t.empty() || !(v >= lo && v <= hi))
            throw UsageError(key + " must be a whole number from " + std::to_string(lo) + " to " +
                             std::to_string(hi) + ", not \"" + t + "\"");
        return int(v);
    }
    // Uses the same scheme as integer(). isfinite also rejects "inf" and "nan", which stod
    // accepts, and "1e999" makes stod throw out_of_range, so it fails through `used`.
    double number(const std::string& key) const {
        const std::string t = text(key);
        std::size_t used = 0;
        double v = NAN;
        try {
            v = std::stod(t, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != t.size() || t.empty() || !std::isfinite(v))
            throw UsageError(key + " must be a number, not \"" + t + "\"");
        return v;
    }

private:
    std::map<std::string, std::string> mValues;
};

// A malformed --db text becomes a usage error (exit 2). A failure to open the store itself passes
// to main as a SearchStoreError, which is then mapped by its kind.
std::unique_ptr<SearchStore> openStore(const Args& a) {
    DatabaseLocation location;
    try {
        location = parseDatabaseLocation(QString::fromStdString(a.text("--db")));
    } catch (const IncidentDbError& e) {
        throw UsageError(e.what());
    }
    return SearchStore::open(location);
}

int missionOf(const Args& a) {
    return a.integer("--mission", 0, 32767);
}

// --gis-folder wins. Otherwise the folder is $FENMAP_HOME/GIS/Data, and having neither is a usage
// error. This is only consulted when no --area-wkt is given.
std::string gisFolderOf(const Args& a) {
    if (a.has("--gis-folder"))
        return a.text("--gis-folder");
    const QString home = qEnvironmentVariable("FENMAP_HOME");
    if (home.isEmpty())
        throw UsageError("give --gis-folder (or set FENMAP_HOME) to find the mission's area layer");
    return QDir(home).filePath(QStringLiteral("GIS/Data")).toStdString();
}

// --area-wkt takes precedence. The mission and area ids are used only in the layer branch, which
// is why callers without an area pass 0, 0. A WKT parse failure and a layer read failure both
// throw UsageError.
AreaOutline outlineOf(const Args& a, int missionId, int areaId) {
    AreaOutline outline;
    std::string error;
    if (a.has("--area-wkt")) {
        if (!parseAreaWkt(a.text("--area-wkt"), outline, error))
            throw UsageError(error);
    } else if (!readMissionAreaOutline(gisFolderOf(a), missionId, areaId, outline, error)) {
        throw UsageError(error);
    }
    return outline;
}

TrackFile trackOf(const Args& a) {
    TrackFile track;
    std::string error;
    if (!readTrackFile(a.text("--track"), track, error))
        throw UsageError(error);
    return track;
}

// Without --day, status gets an empty optional; --csv switches the output from statusText to
// statusCsv.
int runStatus(const Args& a) {
    a.allow({"--db", "--mission", "--day"}, {"--csv"});
    auto store = openStore(a);
    std::optional<int> day;
    if (a.has("--day"))
        day = a.integer("--day", 0, 32767);
    const StatusTable table = store->status(missionOf(a), day);
    std::cout << (a.has("--csv") ? statusCsv(table) : statusText(table)).toStdString();
    return 0;
}

// Computes L, A, C and POD and prints them without saving anything. The store is opened only to
// check that the --area id exists in the mission.
int runCoverage(const Args& a) {
    a.allow(
        {"--area-wkt", "--db", "--mission", "--area", "--gis-folder", "--track", "--sweep-width"},
        {});
    // Comparing the two presence tests requires exactly one of them: giving both or neither fails.
    if (a.has("--area-wkt") == a.has("--area"))
        throw UsageError("give either --area-wkt or --db with --area");
    const double w = a.number("--sweep-width");
    // number() has already excluded NaN, so this rejects 0 and negative widths.
    if (!(w > 0))
        throw UsageError("the sweep width must be above 0 m, not " + a.text("--sweep-width"));
    AreaOutline outline;
    if (a.has("--area")) {
        // With --area but no --mission, the area is looked up in mission 1.
        const int mission = a.has("--mission") ? missionOf(a) : 1;
        const int areaId = a.integer("--area", 0, 32767);
        auto store = openStore(a);
        bool known = false;
        // Scans the whole list; once set, `known` stays true.
        for (const SearchArea& area : store->areas(mission))
            known = known || area.id == areaId;
        if (!known)
            throw UsageError("mission " + std::to_string(mission) + " has no area " +
                             std::to_string(areaId));
        outline = outlineOf(a, mission, areaId);
    } else {
        outline = outlineOf(a, 0, 0);
    }
    const TrackFile track = trackOf(a);
    TrackEffort effort;
    std::string error;
    if (!trackEffort(outline, track.lines(), effort, error))
        throw UsageError(error);
    // A team that stood still inside the area made no effort (L 0, POD 0); one that never
    // came in is a wrong track or a wrong area.
    if (!(effort.insideM > 0) && effort.pointsInside == 0)
        throw UsageError("the track " + a.text("--track") + " never enters the area");
    // The area is measured on the whole outline, with its holes subtracted, and fed together with
    // W and L to the formulas of searchmath.h.
    const double areaM2 = geodesicAreaM2(outline);
    const double c = coverage(w, effort.insideM, areaM2);
    const double pod = podFromCoverage(c);
    // The untimed count comes from the track file itself; the points and segments are counted by
    // trackEffort.
    std::printf("Track: %s (%zu points in %zu segments, %zu without a time)\n",
                a.text("--track").c_str(), effort.points, effort.segments, track.untimedPoints());
    std::printf("L = %.3f m inside the area (track %.3f m)\n", effort.insideM, effort.totalM);
    // Dividing by 1e6 gives square kilometres: 2500000 m2 prints as 2.500000 km2.
    std::printf("A = %.3f m2 (%.6f km2), clipped in UTM zone %d\n", areaM2, areaM2 / 1e6,
                utmZoneOf(outline));
    std::printf("W = %g m\n", w);
    std::printf("C = %.6f\n", c);
    std::printf("POD = %.2f %%\n", pod * 100);
    return 0;
}

// Collects the options into an AssignmentInput. The optional --id must be 1 to 32767, and the id
// the store returns is what gets printed.
int runAssign(const Args& a) {
    a.allow({"--db", "--mission", "--area", "--name", "--sweep-width", "--id", "--searcher",
             "--pod-responsive", "--day"},
            {});
    AssignmentInput in;
    if (a.has("--id"))
        in.id = a.integer("--id", 1, 32767);
    in.name = QString::fromStdString(a.text("--name"));
    in.areaId = a.integer("--area", 0, 32767);
    in.sweepWidthM = a.number("--sweep-width");
    if (a.has("--searcher"))
        in.searcher = QString::fromStdString(a.text("--searcher"));
    // The percentage is stored as a fraction: 75 becomes 0.75.
    if (a.has("--pod-responsive"))
        in.podResponsive = a.number("--pod-responsive") / 100;
    if (a.has("--day"))
        in.dayId = a.integer("--day", 0, 32767);
    // The store is opened only after every option has parsed, so a bad value never reaches the
    // database.
    auto store = openStore(a);
    const int id = store->saveAssignment(missionOf(a), in);
    std::printf("Assignment %d\n", id);
    return 0;
}

// The assignment must exist, because its area id picks the outline from the area layer, unless
// --area-wkt replaces it for clipping. attachTrack both computes the effort and stores the fixes.
int runAttach(const Args& a) {
    a.allow({"--db", "--mission", "--assignment", "--track", "--area-wkt", "--gis-folder"}, {});
    auto store = openStore(a);
    const int mission = missionOf(a);
    const int id = a.integer("--assignment", 1, 32767);
    const std::optional<Sortie> s = store->sortie(mission, id);
    if (!s)
        throw UsageError("mission " + std::to_string(mission) + " has no assignment " +
                         std::to_string(id));
    const AreaOutline outline = outlineOf(a, mission, s->areaId);
    const TrackFile track = trackOf(a);
    const AttachResult r = store->attachTrack(mission, id, track, outline);
    std::printf("L = %.3f m, C = %.6f, POD = %.2f %%\n", r.effort.insideM, r.coverage,
                r.podComputed * 100);
    std::printf("%zu fixes stored as logged positions", r.storedFixes);
    // Fixes without a time are counted and reported, but attachTrack does not store them.
    if (r.untimedFixes)
        std::printf("; %zu fixes without a time were not stored", r.untimedFixes);
    std::printf("\n");
    return 0;
}

// Serves both done and remove. For remove the flag set is empty, so --undo is rejected there.
int runDone(const Args& a, bool remove) {
    if (remove)
        a.allow({"--db", "--mission", "--assignment"}, {});
    else
        a.allow({"--db", "--mission", "--assignment"}, {"--undo"});
    auto store = openStore(a);
    const int mission = missionOf(a);
    const int id = a.integer("--assignment", 1, 32767);
    if (remove)
        store->removeSortie(mission, id);
    else
        store->setDone(mission, id, !a.has("--undo"));
    return 0;
}

// --day is required here, since integer() throws when it is missing. The table printed is the one
// the update returns.
int runUpdate(const Args& a) {
    a.allow({"--db", "--mission", "--day"}, {});
    auto store = openStore(a);
    const StatusTable t = store->applyUpdate(missionOf(a), a.integer("--day", 0, 32767));
    std::cout << statusText(t).toStdString();
    return 0;
}

int runRow(const Args& a) {
    a.allow({"--db", "--mission", "--percent"}, {});
    const double p = a.number("--percent");
    // Only a lower bound is checked here, so for example 150 passes on to the store.
    if (!(p >= 0))
        throw UsageError("ROW's estimate must be 0 % or more");
    auto store = openStore(a);
    store->setRowEstimatePercent(missionOf(a), p);
    return 0;
}

// Lists the store's default sweep widths and tags the ones flagged as examples.
int runWidths(const Args& a) {
    a.allow({"--db"}, {});
    auto store = openStore(a);
    std::printf("Sweep widths (example values, calibrate locally)\n");
    for (const SweepWidthDefault& w : store->sweepWidthDefaults())
        std::printf("%-20s %-16s %8.1f m%s\n", w.searcher.toUtf8().constData(),
                    w.terrain.toUtf8().constData(), w.sweepWidthM, w.example ? "  (example)" : "");
    return 0;
}

// Chooses the area the same way runCoverage does. The area's stored name labels the GPX routes, or
// "Area" for a WKT outline.
int runSweep(const Args& a) {
    a.allow({"--area-wkt", "--db", "--mission", "--area", "--gis-folder", "--spacing", "--heading",
             "--teams", "--gpx"},
            {});
    if (a.has("--area-wkt") == a.has("--area"))
        throw UsageError("give either --area-wkt or --db with --area");
    const double spacing = a.number("--spacing");
    const double heading = a.number("--heading");
    // Without --teams the routes go to a single team.
    const int teams = a.has("--teams") ? a.integer("--teams", 1, 100) : 1;
    AreaOutline outline;
    std::string name = "Area";
    if (a.has("--area")) {
        const int mission = a.has("--mission") ? missionOf(a) : 1;
        const int areaId = a.integer("--area", 0, 32767);
        auto store = openStore(a);
        bool known = false;
        for (const SearchArea& area : store->areas(mission))
            if (area.id == areaId) {
                known = true;
                name = area.name.toStdString();
            }
        if (!known)
            throw UsageError("mission " + std::to_string(mission) + " has no area " +
                             std::to_string(areaId));
        outline = outlineOf(a, mission, areaId);
    } else {
        outline = outlineOf(a, 0, 0);
    }
    std::vector<SweepLine> lines;
    std::string error;
    // Spacing and heading are not checked here; sweepLines judges them, and its error becomes a
    // usage error.
    if (!sweepLines(outline, spacing, heading, lines, error))
        throw UsageError(error);
    if (lines.empty())
        throw UsageError("no sweep line crosses the area at this spacing");
    // The GPX file is written before anything is printed, so a failed write returns 1 with nothing
    // on stdout.
    if (a.has("--gpx")) {
        const std::string text = gpxText(sweepRoutes(lines, teams, name), "fenmap-search");
        if (!writeFileWhole(a.text("--gpx"), text, error)) {
            std::cerr << "fenmap-search: " << error << "\n";
            return kExitFailed;
        }
    }
    double total = 0;
    for (const SweepLine& line : lines) {
        // A line with more than one piece is cut by the outline into separate stretches. The
        // temporary string's c_str() stays valid until the end of the full expression, which
        // includes the printf call.
        std::printf("Line %d: %.1f m%s\n", line.number, line.lengthM,
                    line.pieces.size() > 1
                        ? (" in " + std::to_string(line.pieces.size()) + " pieces").c_str()
                        : "");
        total += line.lengthM;
    }
    std::printf("%zu lines, %.1f m in all, %g m apart on heading %g\n", lines.size(), total,
                spacing, heading);
    return 0;
}

} // namespace

// The QCoreApplication exists before any Qt call. Args is built inside the try block so that a bad
// option becomes a usage error.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const std::string command = argv[1];
    try {
        // --csv and --undo are the only options that take no value, across every command.
        const Args args(argc, argv, {"--csv", "--undo"});
        if (command == "status")
            return runStatus(args);
        if (command == "coverage")
            return runCoverage(args);
        if (command == "assign")
            return runAssign(args);
        if (command == "attach")
            return runAttach(args);
        if (command == "done")
            return runDone(args, false);
        if (command == "remove")
            return runDone(args, true);
        if (command == "update")
            return runUpdate(args);
        if (command == "row")
            return runRow(args);
        if (command == "widths")
            return runWidths(args);
        if (command == "sweep")
            return runSweep(args);
        std::cerr << "fenmap-search: unknown command \"" << command << "\"\n" << kUsage;
        return kExitUsage;
    } catch (const UsageError& e) {
        std::cerr << "fenmap-search: " << e.what() << "\n";
        return kExitUsage;
    } catch (const SearchStoreError& e) {
        std::cerr << "fenmap-search: " << e.what() << "\n";
        // A Database failure exits with 1; a SearchStoreError of any other kind counts as a wrong
        // value and exits with 2.
        return e.kind() == SearchStoreError::Kind::Database ? kExitFailed : kExitUsage;
    }
}

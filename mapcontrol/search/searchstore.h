// SearchStore: the search model's tables in the incident database, the assignments (sorties)
// that feed it, and the status table of a mission (per area: initial POA, current POA, PDEN,
// each sortie's POD, cumulative POD, POS; with ROW and totals).
//
// Tables (schema/search.sql), created beside the host's tables when missing:
//   search_mission        ROW's own estimate per mission (per cent entered; default 0)
//   search_area           an area's size on the ellipsoid, measured from its outline
//   search_sweep_width    default sweep widths by searcher type and terrain: EXAMPLE VALUES,
//                         calibrate locally (seeded once; the planner edits them)
//   search_sortie         per call assignment (i204 row): searcher type, sweep width, the
//                         track's length inside the area, coverage, computed POD, day, done
//   search_update(_sortie, _area)  each stored update: the sorties that went into it and the
//                         map that came out, per operational period (DayID)
//
// Assignments live in the host's i204 (name, area, responsive POD) and their fixes in i309;
// the store writes them for assignments created here. Every value is a bound parameter. Each
// write runs in one transaction: when any part fails nothing of it is stored. Errors are thrown
// as SearchStoreError with a message for the planner.
//
// The model: an area's initial POA is its consensus (the mean of its POA evaluations given)
// normalised with ROW's estimate; a sortie's POD is the responsive POD typed by the team
// leader when there is one, else the POD computed from its track (1 - exp(-W L / A)); a done
// sortie enters the map; the current map is the initial one updated by every done sortie
// (searchmath.h). Sorties enter in order of day, then id; the result does not depend on it.
#pragma once

#include "mission/databaselocation.h"
#include "search/coverage.h"
#include "search/trackfile.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlQuery;

namespace fenmap::search {

class SearchStoreError : public std::runtime_error {
public:
    enum class Kind {
        Database, // the database cannot be opened, read or written
        Input,    // a value is out of its range
        NotFound, // no such mission area or assignment
    };
    SearchStoreError(Kind kind, const QString& message);
    Kind kind() const { return mKind; }

private:
    Kind mKind;
};

// A default sweep width (example values, calibrate locally).
struct SweepWidthDefault {
    QString searcher;
    QString terrain;
    double sweepWidthM = 0;
    bool example = true; // still the shipped example value
};

// A mission area as the model sees it.
struct SearchArea {
    int id = 0;
    QString name;
    std::array<double, 6> evaluationsPercent{}; // nconsensus_poa_1 to 6 (NULL as 0)
    double areaM2 = 0; // measured from the outline when known, else nsize (km2) x 1e6
    bool measured = false;
};

// An assignment to create or change. podResponsive is a fraction; empty when none was typed.
struct AssignmentInput {
    std::optional<int> id; // empty: a new assignment takes the next id of the mission
    QString name;
    int areaId = 0;
    QString searcher;
    double sweepWidthM = 0;
    std::optional<double> podResponsive;
    int dayId = 0;
};

// An assignment with its sortie values; NaN where nothing was measured yet.
struct Sortie {
    int id = 0;
    QString name;
    int areaId = 0;
    QString searcher;
    double sweepWidthM = 0;
    std::optional<double> podResponsive;
    double trackInsideM = 0;
    double trackTotalM = 0;
    double areaM2 = 0;
    double coverage = 0;
    double podComputed = 0;
    int dayId = 0;
    bool done = false;
    bool tracked = false; // a track was measured for it
    // The POD the model uses: the responsive POD when present, else the computed one, else 0.
    double pod() const;
};

// What attaching a track did.
struct AttachResult {
    TrackEffort effort;
    double coverage = 0;
    double podComputed = 0;
    std::size_t storedFixes = 0;  // timed fixes stored as the assignment's logged positions
    std::size_t untimedFixes = 0; // fixes without a time, not stored
};

// One row of the status table: an area, or ROW (id 0).
struct StatusRow {
    int areaId = 0;
    QString name;
    double initialPoa = 0;
    double currentPoa = 0;
    double pdenPerKm2 = 0;          // current POA per square kilometre; NaN for ROW
    std::vector<double> sortiePods; // per column of StatusTable::sorties; NaN where not this area
    double podCum = 0;
    double pos = 0; // initial POA x cumulative POD
};

struct StatusTable {
    int missionId = 0;
    std::optional<int> dayId;    // the period shown (all days up to it); empty: every day
    std::vector<Sortie> sorties; // the done sorties in the table, in the order they entered
    std::vector<StatusRow> rows; // areas by id, then ROW
    double totalInitialPoa = 0;
    double totalCurrentPoa = 0;
    double overallPos = 0; // sum of POS: the cumulative overall probability of success
};

// The table as aligned text (per cent, two decimals), and as CSV (RFC 4180, the same values
// as fractions with full precision so that a spreadsheet recomputes them).
QString statusText(const StatusTable& table);
QString statusCsv(const StatusTable& table);
// The cells every view of the table shows (the text above, the host's page and its print):
// the header, a line per row, then the totals; per cent with two decimals, empty where
// nothing applies.
std::vector<QStringList> statusCells(const StatusTable& table);
// "Mission 3, sorties up to day 1" or "Mission 3, all sorties".
QString statusTitle(const StatusTable& table);

class SearchStore {
public:
    // Opens the database at `location`, which must hold the host's tables, and creates the
    // search tables when missing. Throws SearchStoreError (Database).
    static std::unique_ptr<SearchStore> open(const DatabaseLocation& location);
    ~SearchStore();
    SearchStore(const SearchStore&) = delete;
    SearchStore& operator=(const SearchStore&) = delete;

    // ROW's own estimate of a mission in per cent (0 when never set); >= 0.
    double rowEstimatePercent(int missionId);
    void setRowEstimatePercent(int missionId, double percent);

    QList<SweepWidthDefault> sweepWidthDefaults();
    // Sets (or adds) a default; W > 0, names 1 to 40 characters.
    void setSweepWidthDefault(const SweepWidthDefault& value);

    // The mission's areas (ms_area) by id, with their sizes.
    QList<SearchArea> areas(int missionId);
    // Records the size measured from an area's outline (> 0 square metres).
    void setAreaSize(int missionId, int areaId, double areaM2);

    // Creates or changes an assignment (its i204 row and its sortie values); returns its id.
    // Throws Input (empty or too long name, W <= 0, POD outside [0, 1]) or NotFound (area).
    int saveAssignment(int missionId, const AssignmentInput& input);
    QList<Sortie> sorties(int missionId);
    std::optional<Sortie> sortie(int missionId, int assignmentId);

    // Attaches a returned track to an assignment: measures it over the area's outline, stores
    // its timed fixes as the assignment's logged positions (replacing those it had) and the
    // sortie's length, coverage and POD, and records the area's size. Throws NotFound,
    // Input (an empty track, a track that never enters the area) or Database; nothing is
    // stored then. A team that stood still inside the area is stored with L 0 and POD 0.
    AttachResult attachTrack(int missionId, int assignmentId, const TrackFile& track,
                             const AreaOutline& outline);
    // The same from the positions already logged for the assignment (i309, in time order).
    AttachResult measureLoggedTrack(int missionId, int assignmentId, const AreaOutline& outline);

    // Marks a sortie done (it enters the map) or not; stored updates of its day and later are
    // recomputed.
    void setDone(int missionId, int assignmentId, bool done);
    // Removes a sortie from the model (the i204 and i309 rows stay); stored updates of its day
    // and later are recomputed. This is how an update is undone.
    void removeSortie(int missionId, int assignmentId);

    // The status after every done sortie up to `dayId` (all when empty).
    StatusTable status(int missionId, std::optional<int> dayId = std::nullopt);
    // Stores the update of a period: the status up to `dayId` with the sorties that went into
    // it; replaces an update stored before for that day. Returns the stored table.
    StatusTable applyUpdate(int missionId, int dayId);
    // The days that have a stored update.
    QList<int> storedUpdateDays(int missionId);
    // A stored update's map: area id (0 for ROW) with its current POA; empty when none.
    QList<std::pair<int, double>> storedUpdate(int missionId, int dayId);

private:
    SearchStore() = default;
    QSqlQuery run(const QString& text, const QVariantList& binds, const char* what);
    template <class Fn> auto inTransaction(Fn&& body);
    void createTables();
    void storeUpdate(const StatusTable& table, int dayId);
    void recomputeUpdatesFrom(int missionId, int dayId);
    AttachResult storeEffort(int missionId, const Sortie& sortie,
                             const std::vector<std::vector<LonLat>>& lines,
                             const AreaOutline& outline, const TrackFile* fixesToStore);

    DatabaseLocation mLocation;
    QString mConnectionName;
    QSqlDatabase mDb;
    bool mPostgres = false;
};

} // namespace fenmap::search

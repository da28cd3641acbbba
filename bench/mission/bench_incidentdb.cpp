// Incident database timings. Targets: one id allocation with its insert
// under 2 ms on SQLite; loading 100 call assignments of 1,000 logged
// positions each under 200 ms on SQLite and PostgreSQL.
#include "mission/modulestate.h"
#include "scratchdb.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Only PostgreSQL runs depend on an outside server: an empty testServer() marks the run as
// skipped, while SQLite runs always go ahead.
bool available(benchmark::State& state, Backend backend) {
    if (backend == Backend::PostgreSql && testServer().isEmpty()) {
        state.SkipWithError("FENMAP_TEST_PG is not set");
        return false;
    }
    return true;
}

// Each iteration times one insertMissionArea on a scratch database that lives for the whole run,
// so the table keeps growing across iterations.
void BM_InsertMissionArea(benchmark::State& state, Backend backend) {
    if (!available(state, backend))
        return;
    ScratchDatabase scratch(backend);
    auto db = scratch.open();
    MissionAreaInput area;
    area.areaName = QStringLiteral("Benchmark area");
    area.consensusPoa = {10, 20, 30, 40, 50, 60};
    std::int16_t mission = 1;
    int inMission = 0;
    // Worked count: iterations 1 to 29,999 insert into mission 1, and the 30,000th becomes mission
    // 2's first area, with inMission back at 1.
    for (auto _ : state) {
        // Area ids count per mission: move on before the 16-bit range ends.
        if (++inMission == 30000) {
            ++mission;
            inMission = 1;
        }
        benchmark::DoNotOptimize(db->insertMissionArea(mission, area));
    }
}

// 100 call assignments with 1,000 positions each, logged in shuffled order.
std::unique_ptr<ScratchDatabase> trackDatabase(Backend backend) {
    // All 100,000 rows go in under one inTransaction call. The scratch object is returned so
    // callers can open their own connection to the filled database.
    auto scratch = std::make_unique<ScratchDatabase>(backend);
    auto db = scratch->open();
    const QDateTime start(QDate(2026, 8, 1), QTime(6, 0), Qt::UTC);
    db->inTransaction([&] {
        for (int a = 1; a <= 100; ++a) {
            db->insertCallAssignment(1, a, QStringLiteral("Team %1").arg(a), 1, 0.5);
            for (int k = 0; k < 1000; ++k) {
                // 617 and 1000 share no factor, so k = 1, 2, 3 give minutes 617, 234, 851, and
                // every minute from 0 to 999 comes up once.
                const int minute = (k * 617) % 1000; // a permutation of 0..999
                // Longitude grows with the minute and latitude with the assignment, so assignment
                // 1 sits at 45.301 and assignment 100 at 45.4.
                db->insertLoggedPosition(1, a, {-121.7 + minute * 1e-5, 45.3 + a * 1e-3},
                                         start.addSecs(60 * minute));
            }
        }
    });
    return scratch;
}

void BM_LoadCallAssignments(benchmark::State& state, Backend backend) {
    if (!available(state, backend))
        return;
    const auto scratch = trackDatabase(backend);
    auto db = scratch->open();
    for (auto _ : state) {
        const auto tracks = db->callAssignmentTracks(1);
        // Only the count and the last track's length are checked: a load with the wrong shape is
        // reported as an error instead of a timing.
        if (tracks.size() != 100 || tracks.last().positions.size() != 1000)
            state.SkipWithError("wrong track count");
        benchmark::DoNotOptimize(tracks);
    }
    // The counter is the fixed 100 x 1000 that trackDatabase writes, not a count of what was
    // loaded.
    state.counters["positions"] = 100000;
}

// The same load, ending in the clsCallAss objects that the map draws.
void BM_LoadCallAssignmentObjects(benchmark::State& state, Backend backend) {
    if (!available(state, backend))
        return;
    const auto scratch = trackDatabase(backend);
    auto db = scratch->open();
    for (auto _ : state) {
        const auto calls = loadCallAssignments(*db, 1);
        benchmark::DoNotOptimize(calls);
    }
}

// Each capture registers the same function again under a SQLite or PostgreSQL suffix, passing the
// backend as its extra argument.
BENCHMARK_CAPTURE(BM_InsertMissionArea, SQLite, Backend::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InsertMissionArea, PostgreSQL, Backend::PostgreSql)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCallAssignments, SQLite, Backend::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCallAssignments, PostgreSQL, Backend::PostgreSql)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCallAssignmentObjects, SQLite, Backend::Sqlite)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCallAssignmentObjects, PostgreSQL, Backend::PostgreSql)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

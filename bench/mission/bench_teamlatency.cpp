// Team mode latency on a PostGIS team database (FENMAP_TEST_PG with PostGIS installed): ten
// writers, each on a connection of its own, draw points of interest into one mission that
// already holds 10,000 objects, each writer one object every 100 ms; two listening maps (each
// a shared state with its own connections and a TeamSession) apply every notice. Reported:
// the median and the 95th percentile of the time from a writer's commit to both maps holding
// the object. Target: median under 500 ms. Writers and maps share one thread here, so a
// notice also waits for the writes before it; separate hosts only do better.
#include "mission/store/missionlayers.h"
#include "mission/store/postgislayers.h"
#include "mission/store/teamsession.h"
#include "teamdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace fenmap;

namespace {

constexpr int kWriters = 10;
constexpr int kPreloaded = 10000;
constexpr int kMeasured = 200; // 20 objects per writer, 2 s of drawing
constexpr int kMaps = 2;

MissionRecord poi(const QString& name, qint32 day = 0) {
    MissionRecord r;
    r.name = QStringLiteral("PI");
    r.desc = name;
    r.color = 255;
    r.day = day;
    return r;
}

void BM_TeamCommitToMap(benchmark::State& st) {
    const QString why = test::TeamDatabase::unavailable();
    if (!why.isEmpty()) {
        st.SkipWithError(why.toStdString().c_str());
        return;
    }
    test::TeamDatabase team;
    std::vector<std::shared_ptr<IncidentDatabase>> writerDbs;
    std::vector<PostgisLayersPtr> writers;
    for (int i = 0; i < kWriters; ++i) {
        writerDbs.push_back(std::shared_ptr<IncidentDatabase>(team.open()));
        writers.push_back(PostgisLayers::attach(writerDbs.back()));
        if (!writers.back()) {
            st.SkipWithError("PostGIS tables could not be attached");
            return;
        }
    }
    const QString layer = QStringLiteral("Mission1pnt");
    writers[0]->ensureLayer(layer);
    writerDbs[0]->writeTogether([&] {
        for (int i = 0; i < kPreloaded; ++i)
            writers[0]->insert(layer, Point(-122 + i * 1e-5, 45), poi(QStringLiteral("old")),
                               false);
    });

    // The listening maps, loaded with the mission's 10,000 objects.
    std::vector<std::unique_ptr<ModuleState>> states;
    std::vector<std::unique_ptr<TeamSession>> sessions;
    std::map<qint32, qint64> committedNs;
    std::map<qint32, int> arrivals;
    std::map<qint32, qint64> lastArrivalNs;
    QElapsedTimer clock;
    clock.start();
    for (int m = 0; m < kMaps; ++m) {
        auto state = std::make_unique<ModuleState>();
        state->initialise();
        state->IncidentConnection = std::shared_ptr<IncidentDatabase>(team.open());
        state->MissionID = 1;
        state->DayID = 0;
        const QString folder = QStringLiteral("/nonexistent/bench-team-map-%1").arg(m);
        LoadMissionObjects(*state, folder, 1, 0, nullptr);
        state->MissionLoadPending = false;
        if (state->colPointsOfInterest->count() != kPreloaded) {
            st.SkipWithError("the maps did not load the mission from the tables");
            return;
        }
        auto session = std::make_unique<TeamSession>(*state, folder, TeamSession::Hooks{});
        QObject::connect(session.get(), &TeamSession::applied,
                         [&](const TeamChange& c, TeamApplyResult r) {
                             if (r == TeamApplyResult::Added && committedNs.count(c.idRec)) {
                                 ++arrivals[c.idRec];
                                 lastArrivalNs[c.idRec] = clock.nsecsElapsed();
                             }
                         });
        session->follow();
        if (!session->listener() || !session->listener()->listening()) {
            st.SkipWithError("a map could not listen");
            return;
        }
        states.push_back(std::move(state));
        sessions.push_back(std::move(session));
    }

    for (auto _ : st) {
        int written = 0;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(100 / kWriters);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (written == kMeasured) {
                tick.stop();
                return;
            }
            PostgisLayers& w = *writers[static_cast<std::size_t>(written % kWriters)];
            const qint32 key =
                w.insert(layer, Point(-121 - written * 1e-5, 45), poi(QStringLiteral("new")));
            committedNs[key] = clock.nsecsElapsed();
            ++written;
        });
        QTimer check;
        check.setInterval(5);
        QObject::connect(&check, &QTimer::timeout, [&] {
            const bool all = written == kMeasured &&
                             std::all_of(committedNs.begin(), committedNs.end(),
                                         [&](auto& kv) { return arrivals[kv.first] == kMaps; });
            if (all)
                loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        tick.start();
        check.start();
        loop.exec();
    }

    std::vector<double> ms;
    for (const auto& [key, t0] : committedNs)
        if (arrivals[key] == kMaps)
            ms.push_back(static_cast<double>(lastArrivalNs[key] - t0) / 1e6);
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        st.SkipWithError("no object reached the maps");
        return;
    }
    st.counters["median_ms"] = ms[ms.size() / 2];
    st.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    st.counters["arrived"] = static_cast<double>(ms.size());
    st.counters["written"] = static_cast<double>(committedNs.size());
    for (const auto& s : states)
        if (s->colPointsOfInterest->count() != kPreloaded + kMeasured)
            st.SkipWithError("a map does not hold every object once");
}

} // namespace

BENCHMARK(BM_TeamCommitToMap)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// LoadMissionObjects over mission layers of 5,000 records each (polygons, lines, points, half
// of them on the loaded day) and 100 call assignments with 10 logged positions each, into a
// map in UTM zone 10N (every shape converted from the storage system).
#include "mission/store/missionlayers.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace fenmap;

// Records per layer; with Day set to i % 2, 2,500 of each layer fall on day 1, the day loaded
// below.
constexpr int kRecords = 5000;
constexpr int kCalls = 100;

// Builds the data once: three mission layers in the storage system and an incident database of
// call assignments, all under a temporary folder that goes away with the fixture.
struct Fixture {
    QTemporaryDir dir;
    QString folder;
    ModuleState state;

    Fixture() {
        folder = dir.filePath("GIS/Data");
        QDir().mkpath(folder);
        state.initialise();
        state.MissionID = 1;
        const CoordSysPtr storage = state.StorageCoordSys;
        MapLayerPtr ply = CreateMissionLayer(folder, "Mission1ply", kMissionPolygons, storage);
        MapLayerPtr ln = CreateMissionLayer(folder, "Mission1ln", kMissionLines, storage);
        MapLayerPtr pnt = CreateMissionLayer(folder, "Mission1pnt", kMissionPoints, storage);
        // One record set per layer, written in one edit each.
        auto write = [](const MapLayerPtr& layer, auto makeShape, auto fill) {
            RecordsetPtr rs = layer->records();
            for (int i = 0; i < kRecords; ++i) {
                rs->addNew();
                rs->field("Shape")->setShape(*makeShape(i));
                fill(*rs, i);
                rs->update();
            }
            rs->stopEditing();
        };
        // Lays records on a grid of 100 per row, 0.0003 degrees apart; i = 250 sits at (-121.885,
        // 45.2006).
        auto where = [](int i) {
            return Point(-121.9 + 0.0003 * (i % 100), 45.2 + 0.0003 * (i / 100));
        };
        auto common = [](Recordset& rs, int i, const char* desc) {
            rs.field("Name")->setValue(QString("Object %1").arg(i));
            rs.field("Color")->setValue(i * 97);
            // Every third record (i % 3 == 0) gets "G" as its description instead of the layer's
            // own.
            rs.field("Desc")->setValue(QString(i % 3 ? desc : "G"));
            rs.field("Day")->setValue(i % 2);
        };
        write(
            ply,
            [&](int i) {
                const Point p = where(i);
                // The 0.0002-degree squares are smaller than the 0.0003 grid step, so no two
                // polygons overlap.
                return std::make_shared<Polygon>(
                    std::vector<Points>{Points{{p.x(), p.y()},
                                               {p.x(), p.y() + 0.0002},
                                               {p.x() + 0.0002, p.y() + 0.0002},
                                               {p.x() + 0.0002, p.y()}}});
            },
            [&](Recordset& rs, int i) { common(rs, i, "Area"); });
        write(
            ln,
            [&](int i) {
                const Point p = where(i);
                return std::make_shared<Line>(std::vector<Points>{Points{
                    {p.x(), p.y()}, {p.x() + 0.0001, p.y() + 0.0001}, {p.x() + 0.0002, p.y()}}});
            },
            [&](Recordset& rs, int i) { common(rs, i, "Trail"); });
        write(
            pnt, [&](int i) { return std::make_shared<Point>(where(i)); },
            [&](Recordset& rs, int i) {
                common(rs, i, "x");
                // Overrides the common name: odd records are named "PI" and even ones "Label".
                rs.field("Name")->setValue(QString(i % 2 ? "PI" : "Label"));
            });

        state.IncidentConnection =
            IncidentDatabase::open(embeddedDatabaseLocation(dir.path() + "/"));
        IncidentDatabase& db = *state.IncidentConnection;
        // All 100 assignments and their 1,000 positions are written in one transaction, with
        // positions logged five minutes apart starting at 08:00.
        db.inTransaction([&] {
            const QDateTime t0(QDate(2026, 6, 1), QTime(8, 0));
            for (int c = 1; c <= kCalls; ++c) {
                db.insertCallAssignment(1, c, QString("Team %1").arg(c), 1, 0.5);
                for (int k = 0; k < 10; ++k)
                    db.insertLoggedPosition(1, c, {-121.8 + 0.001 * k, 45.3 + 0.0001 * c},
                                            t0.addSecs(300 * k));
            }
        });
    }
    // Releases the connection in the destructor body, before any member is destroyed, including
    // the temporary folder its location was built from.
    ~Fixture() { state.IncidentConnection.reset(); }
};

// Setup runs outside the timed loop, and every iteration loads the same mission and day into the
// same state, so only the load is timed.
void BM_LoadMissionObjects(benchmark::State& bench) {
    Fixture fixture;
    const CoordSysPtr utm = CoordSys::projected(32610);
    for (auto _ : bench) {
        LoadMissionObjects(fixture.state, fixture.folder, 1, 1, utm);
        benchmark::DoNotOptimize(fixture.state.colMissionAreas->count());
    }
    // Read after the last load, so the counters show what that load left in the collections.
    bench.counters["areas"] =
        fixture.state.colMissionAreas->count() + fixture.state.colDrawnPolygons->count();
    bench.counters["calls"] = fixture.state.colCallAssignments->count();
}
// MinTime(2.0) keeps the benchmark running for at least two seconds.
BENCHMARK(BM_LoadMissionObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

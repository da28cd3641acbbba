// A host's reload of a mission day of 10,000 objects (4,000 polygons of which 50 mission areas,
// 3,000 lines, 3,000 points and labels) into a map in UTM zone 10N: from the installation's
// shapefiles with the embedded SQLite database, and from the PostGIS tables of a team database
// (a database of its own on the FENMAP_TEST_PG server, filled by fenmap-team's push of the
// same shapefiles). Without a server with PostGIS only the shapefile case runs.
#include "mission/store/missionlayers.h"
#include "mission/store/teamtransfer.h"
#include "teamdb.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace fenmap;

constexpr int kPolygons = 4000;
constexpr int kLines = 3000;
constexpr int kPoints = 3000;

// The installation's shapefiles: every object on day 0 of mission 1.
void writeInstallation(const QString& folder, const CoordSysPtr& storage) {
    QDir().mkpath(folder);
    const auto where = [](int i) {
        return Point(-121.9 + 0.0003 * (i % 100), 45.2 + 0.0003 * (i / 100));
    };
    const auto write = [&](const QString& name, int kind, int n, auto makeShape, auto fill) {
        MapLayerPtr layer = CreateMissionLayer(folder, name, kind, storage);
        RecordsetPtr rs = layer->records();
        for (int i = 0; i < n; ++i) {
            rs->addNew();
            rs->field("Shape")->setShape(*makeShape(where(i)));
            rs->field("Color")->setValue(i * 97);
            rs->field("Day")->setValue(0);
            fill(*rs, i);
            rs->update();
        }
        rs->stopEditing();
    };
    write(
        "Mission1ply", kMissionPolygons, kPolygons,
        [](const Point& p) {
            return std::make_shared<Polygon>(
                std::vector<Points>{Points{{p.x(), p.y()},
                                           {p.x(), p.y() + 0.0002},
                                           {p.x() + 0.0002, p.y() + 0.0002},
                                           {p.x() + 0.0002, p.y()}}});
        },
        [](Recordset& rs, int i) {
            // The first 50 are mission areas (ids 1..50, without rows), the others drawn.
            rs.field("Name")->setValue(QString("Polygon %1").arg(i));
            rs.field("Desc")->setValue(i < 50 ? "Area" : "");
            rs.field("IDRec")->setValue(i < 50 ? i + 1 : -1 - i);
        });
    write(
        "Mission1ln", kMissionLines, kLines,
        [](const Point& p) {
            return std::make_shared<Line>(std::vector<Points>{
                Points{{p.x(), p.y()}, {p.x() + 0.0001, p.y() + 0.0001}, {p.x() + 0.0002, p.y()}}});
        },
        [](Recordset& rs, int i) {
            rs.field("Name")->setValue(QString("Line %1").arg(i));
            rs.field("Desc")->setValue(i % 3 ? "Trail" : "");
            rs.field("IDRec")->setValue(i % 3 ? i + 1 : -1 - i);
        });
    write(
        "Mission1pnt", kMissionPoints, kPoints,
        [](const Point& p) { return std::make_shared<Point>(p); },
        [](Recordset& rs, int i) {
            rs.field("Name")->setValue(i % 2 ? QString("PI") : QString("Label %1").arg(i));
            rs.field("Desc")->setValue(QString("Point %1").arg(i));
            rs.field("IDRec")->setValue(-1 - i);
        });
}

struct Installation {
    QTemporaryDir dir;
    QString folder = dir.filePath("GIS/Data");
    ModuleState state;
    Installation() {
        state.initialise();
        state.MissionID = 1;
        writeInstallation(folder, state.StorageCoordSys);
    }
};

void reload(benchmark::State& bench, ModuleState& state, const QString& folder) {
    const CoordSysPtr utm = CoordSys::projected(32610);
    for (auto _ : bench) {
        LoadMissionObjects(state, folder, 1, 0, utm);
        benchmark::DoNotOptimize(state.colDrawnPolygons->count());
    }
    bench.counters["objects"] = state.colMissionAreas->count() + state.colDrawnPolygons->count() +
                                state.colMissionRoutes->count() + state.colDrawnLines->count() +
                                state.colPointsOfInterest->count() + state.colTextLabels->count();
}

void BM_ReloadFromShapefiles(benchmark::State& bench) {
    Installation install;
    install.state.IncidentConnection =
        IncidentDatabase::open(embeddedDatabaseLocation(install.dir.path() + "/"));
    reload(bench, install.state, install.folder);
    install.state.IncidentConnection.reset();
}
BENCHMARK(BM_ReloadFromShapefiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReloadFromPostgis(benchmark::State& bench) {
    if (!test::TeamDatabase::unavailable().isEmpty()) {
        bench.SkipWithError(test::TeamDatabase::unavailable().toStdString().c_str());
        return;
    }
    Installation install;
    test::TeamDatabase team;
    install.state.IncidentConnection = team.open();
    pushInstallation(install.state.IncidentConnection, install.dir.path(), false);
    // The host's folder of the team installation holds no shapefiles of the mission.
    QTemporaryDir host;
    const QString folder = host.filePath("GIS/Data");
    QDir().mkpath(folder);
    reload(bench, install.state, folder);
    chooseLayerStore(folder, nullptr);
    install.state.IncidentConnection.reset();
}
BENCHMARK(BM_ReloadFromPostgis)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

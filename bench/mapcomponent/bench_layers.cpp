// Reading and converting the Natural Earth states and provinces layer (4556 polygons), with
// GDAL's own ogrinfo and ogr2ogr timed on the same file in the same run for comparison.
//
//   build/bin/bench_layers [--benchmark_repetitions=5 ...]
//
// The shapefile is made by tools/natural-earth-shapefiles.sh when missing.
#include "mapcomponent/dataconnection.h"
#include "mapcomponent/layers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace fenmap;

const QString kFolder = QStringLiteral(NATURAL_EARTH_DIR);
const QString kShapefile = kFolder + "/states_provinces.shp";

GeoDatasetPtr statesDataset() {
    DataConnection conn(kFolder);
    return conn.connect() ? conn.findGeoDataset("states_provinces") : nullptr;
}

// Our read: open the layer and read every record with its shape and every field's text, as
// the identify and symbology tools read records.
void BM_ReadAllRecords(benchmark::State& state) {
    if (!QFileInfo::exists(kShapefile)) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    long long vertices = 0;
    for (auto _ : state) {
        MapLayer layer(statesDataset());
        RecordsetPtr recs = layer.records();
        if (!recs) {
            state.SkipWithError("layer does not open");
            return;
        }
        const int fields = recs->fieldCount();
        int records = 0;
        for (; !recs->eof(); recs->moveNext(), ++records) {
            auto poly = std::static_pointer_cast<Polygon>(recs->field(0)->shape());
            for (int i = 1; i < fields; ++i) {
                benchmark::DoNotOptimize(recs->field(i)->valueAsString());
            }
            if (poly) {
                for (const Points& ring : poly->parts()) {
                    vertices += ring.count();
                }
            }
        }
        state.counters["records"] = records;
    }
    state.counters["vertices/s"] =
        benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
}

// Conversion of every shape from longitude and latitude on WGS 84 (4326) into UTM zone 33N
// (32633), the shapes read beforehand.
void BM_ConvertAllShapes(benchmark::State& state) {
    if (!QFileInfo::exists(kShapefile)) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    std::vector<ShapePtr> shapes;
    MapLayer layer(statesDataset());
    for (RecordsetPtr recs = layer.records(); recs && !recs->eof(); recs->moveNext()) {
        if (ShapePtr s = recs->field("Shape")->shape()) {
            shapes.push_back(s);
        }
    }
    CoordSysPtr from = CoordSys::geographic(4326);
    CoordSysPtr to = CoordSys::projected(32633);
    int failed = 0;
    for (auto _ : state) {
        failed = 0;
        for (const ShapePtr& s : shapes) {
            ShapePtr c = to->convert(*s, *from);
            failed += c ? 0 : 1;
            benchmark::DoNotOptimize(c);
        }
    }
    state.counters["shapes"] = double(shapes.size());
    state.counters["failed"] = failed;
}

// What every pointer move costs: the UTM system of the zone made from its code, and one point
// converted into it from the storage system.
void BM_PointerMoveConversion(benchmark::State& state) {
    CoordSysPtr storage = CoordSys::geographic(4008);
    int zone = 1;
    for (auto _ : state) {
        CoordSysPtr utm = CoordSys::projected(32200 + zone);
        benchmark::DoNotOptimize(utm->convertPoint(Point(-183.0 + 6 * zone, 45), *storage));
        zone = zone % 3 + 1; // the pointer wanders over a few zones
    }
}

// GDAL's tools on the same file, timed as whole processes (start-up included).
void runTool(benchmark::State& state, const QString& program, const QStringList& args) {
    if (!QFileInfo::exists(kShapefile) || QStandardPaths::findExecutable(program).isEmpty()) {
        state.SkipWithError("data or tool missing");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        p.waitForFinished(-1);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (p.exitCode() != 0) {
            state.SkipWithError("tool failed");
            return;
        }
    }
}

void BM_OgrinfoAll(benchmark::State& state) {
    runTool(state, "ogrinfo", {"-ro", "-al", "-q", kShapefile});
}

// The same read with the geometry printed as a one-line summary instead of WKT, a lower
// bound on what ogrinfo spends reading rather than printing.
void BM_OgrinfoAllGeomSummary(benchmark::State& state) {
    runTool(state, "ogrinfo", {"-ro", "-al", "-q", "-geom=SUMMARY", kShapefile});
}

void BM_Ogr2ogrCopy(benchmark::State& state) {
    QTemporaryDir dir;
    runTool(state, "ogr2ogr",
            {"-overwrite", "-f", "ESRI Shapefile", dir.filePath("copy.shp"), kShapefile});
}

void BM_Ogr2ogrToUtm(benchmark::State& state) {
    QTemporaryDir dir;
    runTool(state, "ogr2ogr",
            {"-overwrite", "-skipfailures", "-f", "ESRI Shapefile", "-t_srs", "EPSG:32633",
             dir.filePath("utm.shp"), kShapefile});
}

BENCHMARK(BM_ReadAllRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OgrinfoAll)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OgrinfoAllGeomSummary)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConvertAllShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointerMoveConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ogr2ogrToUtm)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    if (!QFileInfo::exists(kShapefile)) {
        const QByteArray cmd = QByteArray(NATURAL_EARTH_SCRIPT) + " '" + kFolder.toUtf8() + "'";
        if (std::system(cmd.constData()) != 0) {
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Map output on the Natural Earth states and provinces layer (4556 polygons):
//   BM_ExportFactor5       a 1280 x 800 map in UTM zone 10N written as a 6400 x 4000 bitmap
//                          with its world file (drawing, conversion to 24 bits, writing)
//   BM_PrintPdf24000       the demo map (2.5 km around the sample trailhead) printed into a
//                          PDF at 1:24,000 with grid, scale bars and title box
//   BM_IdentifyStates      Identify at a click on the geographic map (target: under 10 ms)
//
//   build/bin/bench_output [--benchmark_repetitions=5 ...]
#include "output/export/exportgeoimage.h"
#include "output/identify/identifymodel.h"
#include "output/print/clsptsobj.h"
#include "output/print/printmodel.h"

#include "mapcomponent/dataconnection.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace fenmap;

const QString kFolder = QStringLiteral(NATURAL_EARTH_DIR);
const QSize kSize(1280, 800);

MapLayerPtr statesLayer() {
    if (!QFileInfo::exists(kFolder + "/states_provinces.shp"))
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(NATURAL_EARTH_SCRIPT), kFolder});
    DataConnection conn(kFolder);
    if (!conn.connect())
        return nullptr;
    auto layer =
        std::make_shared<MapLayer>(conn.findGeoDataset(QStringLiteral("states_provinces")));
    return layer->valid() ? layer : nullptr;
}

struct Silent : MessageSink {
    void showMessage(const QString&, MessageIcon, const QString&) override {}
};
struct Yes : YesNoPrompt {
    bool askYesNo(const QString&, const QString&) override { return true; }
};

void BM_ExportFactor5(benchmark::State& state) {
    MapLayerPtr layer = statesLayer();
    QTemporaryDir dir;
    if (!layer || !dir.isValid()) {
        state.SkipWithError("no Natural Earth layer");
        return;
    }
    MapView view;
    view.setCoordinateSystem(CoordSys::projected(32610));
    view.setViewportSize(kSize);
    view.addLayer(layer);
    view.setExtent(Rectangle(100000, 5500000, 1100000, 4700000)); // Oregon and Washington
    view.layerImage(); // read and converted once, as on screen before an export
    for (auto _ : state) {
        const ExportResult r = exportGeoImage(view, dir.filePath("map.bmp"), 5);
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
    }
}
BENCHMARK(BM_ExportFactor5)->Unit(benchmark::kMillisecond);

void BM_PrintPdf24000(benchmark::State& state) {
    MapLayerPtr layer = statesLayer();
    QTemporaryDir dir;
    if (!layer || !dir.isValid()) {
        state.SkipWithError("no Natural Earth layer");
        return;
    }
    MapView view;
    view.setCoordinateSystem(CoordSys::projected(32610));
    view.setViewportSize(kSize);
    view.addLayer(layer);
    view.setExtent(Rectangle(595918, 5021608, 598418, 5019108));
    view.layerImage();
    PdfPrintTarget printer(nullptr, dir.filePath("map.pdf"));
    Silent messages;
    Yes yes;
    PrintModel model(printer, messages, yes);
    model.SetMap(&view);
    model.txtRatioScale = QStringLiteral("24000");
    model.furniture.title = QStringLiteral("Mission 1 - Map Overlay 1");
    for (auto _ : state) {
        model.cmdPrintNow(1);
        if (!model.printed())
            state.SkipWithError("not printed");
    }
}
BENCHMARK(BM_PrintPdf24000)->Unit(benchmark::kMillisecond);

void BM_IdentifyStates(benchmark::State& state) {
    MapLayerPtr layer = statesLayer();
    if (!layer) {
        state.SkipWithError("no Natural Earth layer");
        return;
    }
    MapView view;
    view.setCoordinateSystem(layer->coordinateSystem());
    view.setViewportSize(kSize);
    view.addLayer(layer);
    view.setExtent(view.fullExtent());
    IdentifyModel model;
    model.SetMap(&view);
    const QPointF click = view.fromMapPoint(Point(-121.76, 45.33)); // Oregon
    for (auto _ : state) {
        model.Identify(click.x(), click.y());
        benchmark::DoNotOptimize(model.cboIDList);
    }
    if (model.cboIDList.isEmpty())
        state.SkipWithError("nothing found");
}
BENCHMARK(BM_IdentifyStates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

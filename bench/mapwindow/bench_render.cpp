// Full redraws of the Natural Earth states and provinces layer (4556 polygons, about 408,000
// vertices) at full extent into a 1280 x 800 image:
//   BM_BareOgrQPainter   read with OGR, draw the same polygons with QPainter, nothing else
//   BM_FirstDraw         a new map painter on the layer: read, keep, draw
//   BM_FirstDrawInUtm    the same, converted into UTM zone 10N on the way
//   BM_Refresh           the same map drawn again (nothing read)
//   BM_RedrawAfterPan    the map panned by 40 pixels and drawn again
// All draw antialiased with a one-pixel black outline over a grey fill.
//
//   build/bin/bench_render [--benchmark_repetitions=5 ...]
//
// The shapefile is made by tools/natural-earth-shapefiles.sh when missing.
#include "mapcomponent/mapwindow/mapview.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <ogrsf_frmts.h>

namespace {

using namespace fenmap;

const QString kFolder = QStringLiteral(NATURAL_EARTH_DIR);
const QString kShapefile = kFolder + "/states_provinces.shp";
const QSize kSize(1280, 800);

bool haveData() {
    if (!QFileInfo::exists(kShapefile)) {
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(NATURAL_EARTH_SCRIPT), kFolder});
    }
    return QFileInfo::exists(kShapefile);
}

MapLayerPtr statesLayer() {
    DataConnection conn(kFolder);
    if (!conn.connect()) {
        return nullptr;
    }
    auto layer =
        std::make_shared<MapLayer>(conn.findGeoDataset(QStringLiteral("states_provinces")));
    return layer->valid() ? layer : nullptr;
}

void configure(MapView& view, const MapLayerPtr& layer) {
    view.setCoordinateSystem(layer->coordinateSystem());
    view.setViewportSize(kSize);
    view.addLayer(layer);
    Symbol* s = view.layerSymbol(0);
    s->setColor(rgb(200, 200, 200));
    s->setOutlineColor(0);
    s->setSize(1);
    view.setExtent(view.fullExtent());
}

void BM_BareOgrQPainter(benchmark::State& state) {
    if (!haveData()) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    GDALAllRegister();
    // The same transform the map uses: the layer's extent fitted into the image.
    MapView probe;
    configure(probe, statesLayer());
    const Rectangle e = probe.extent();
    const double s = kSize.width() / e.width();
    for (auto _ : state) {
        GDALDataset* ds = static_cast<GDALDataset*>(
            GDALOpenEx(kShapefile.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        OGRLayer* layer = ds->GetLayer(0);
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 200, 200));
        for (auto& f : *layer) {
            const OGRGeometry* g = f->GetGeometryRef();
            if (!g) {
                continue;
            }
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            auto addPolygon = [&](const OGRPolygon* poly) {
                for (const OGRLinearRing* ring : *poly) {
                    QPolygonF q;
                    q.reserve(ring->getNumPoints());
                    for (int i = 0; i < ring->getNumPoints(); ++i) {
                        q << QPointF((ring->getX(i) - e.left()) * s, (e.top() - ring->getY(i)) * s);
                    }
                    path.addPolygon(q);
                }
            };
            if (wkbFlatten(g->getGeometryType()) == wkbPolygon) {
                addPolygon(g->toPolygon());
            } else if (wkbFlatten(g->getGeometryType()) == wkbMultiPolygon) {
                for (const OGRPolygon* poly : *g->toMultiPolygon()) {
                    addPolygon(poly);
                }
            }
            p.drawPath(path);
        }
        p.end();
        GDALClose(ds);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_BareOgrQPainter)->Unit(benchmark::kMillisecond);

void BM_FirstDraw(benchmark::State& state) {
    if (!haveData()) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    const MapLayerPtr layer = statesLayer();
    for (auto _ : state) {
        MapView view;
        configure(view, layer);
        const QImage image = view.layerImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond);

// The same first draw with the layer converted on the fly into UTM zone 10N (WGS 72), at
// the full extent of what converts (the hemisphere about 123 W).
void BM_FirstDrawInUtm(benchmark::State& state) {
    if (!haveData()) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    const MapLayerPtr layer = statesLayer();
    const CoordSysPtr utm = CoordSys::fromCode(32210);
    for (auto _ : state) {
        MapView view;
        view.setCoordinateSystem(utm);
        view.setViewportSize(kSize);
        view.addLayer(layer);
        view.setExtent(view.fullExtent());
        const QImage image = view.layerImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FirstDrawInUtm)->Unit(benchmark::kMillisecond);

void BM_Refresh(benchmark::State& state) {
    if (!haveData()) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    MapView view;
    configure(view, statesLayer());
    view.layerImage();
    for (auto _ : state) {
        view.refresh();
        const QImage image = view.layerImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterPan(benchmark::State& state) {
    if (!haveData()) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    MapView view;
    configure(view, statesLayer());
    view.layerImage();
    const double step = view.toMapDistance(40);
    double direction = 1;
    for (auto _ : state) {
        Rectangle e = view.extent();
        e.offset(direction * step, 0);
        direction = -direction;
        view.setExtent(e);
        const QImage image = view.layerImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RedrawAfterPan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Full redraws of the Natural Earth states and provinces layer (4556 polygons, about 408,000
// vertices) at full extent into a 1280 x 800 image:
//   BM_BareOgrQPainter       the peer of BM_FirstDraw: the layer opened once (as the map keeps
//                            its layer open), every feature read with OGR and its polygons drawn
//                            with QPainter. It keeps nothing, builds no index, reads no
//                            attributes and computes no extents.
//   BM_FirstDraw             a new map painter on the open layer: read, keep, draw
//   BM_BareOgrProjQPainter   the peer of BM_FirstDrawInUtm: the layer opened once, every
//                            feature's coordinates read with OGR into whole arrays, converted
//                            into WGS 72 / UTM zone 10N with one proj_trans_generic call, the
//                            hemisphere about the central meridian kept and a polygon with a
//                            vertex that failed left out (as the map does), the extent of what
//                            converted fitted into the image and drawn with QPainter. It keeps
//                            nothing between runs and makes no inverse check.
//   BM_FirstDrawInUtm        the map painter converting into UTM zone 10N on the way
//   BM_Refresh               the same map drawn again (nothing read)
//   BM_RedrawAfterPan        the map panned by 40 pixels and drawn again
// All draw antialiased with a one-pixel black outline over a grey fill. Times are wall-clock;
// the CPU column counts every thread of the process (the map draws in a thread of its own).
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
#include <proj.h>

#include <cmath>
#include <vector>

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
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(kShapefile.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds->GetLayer(0);
    for (auto _ : state) {
        layer->ResetReading();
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
        benchmark::DoNotOptimize(image.bits());
    }
    GDALClose(ds);
}
BENCHMARK(BM_BareOgrQPainter)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_FirstDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareOgrProjQPainter(benchmark::State& state) {
    if (!haveData()) {
        state.SkipWithError("Natural Earth shapefile missing");
        return;
    }
    GDALAllRegister();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:32210", nullptr);
    PJ* pj = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
    proj_destroy(raw);
    if (!pj) {
        state.SkipWithError("PROJ cannot convert EPSG:4326 into EPSG:32210");
        proj_context_destroy(ctx);
        return;
    }
    constexpr double kCentralMeridian = -123.0;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(kShapefile.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds->GetLayer(0);
    std::vector<double> x, y;
    std::vector<std::size_t> ringStart;   // first vertex of each ring
    std::vector<std::size_t> polygonRing; // first ring of each polygon
    for (auto _ : state) {
        x.clear();
        y.clear();
        ringStart.clear();
        polygonRing.clear();
        layer->ResetReading();
        auto addPolygon = [&](const OGRPolygon* poly) {
            polygonRing.push_back(ringStart.size());
            for (const OGRLinearRing* ring : *poly) {
                ringStart.push_back(x.size());
                for (int i = 0; i < ring->getNumPoints(); ++i) {
                    x.push_back(ring->getX(i));
                    y.push_back(ring->getY(i));
                }
            }
        };
        for (auto& f : *layer) {
            const OGRGeometry* g = f->GetGeometryRef();
            if (!g) {
                continue;
            }
            if (wkbFlatten(g->getGeometryType()) == wkbPolygon) {
                addPolygon(g->toPolygon());
            } else if (wkbFlatten(g->getGeometryType()) == wkbMultiPolygon) {
                for (const OGRPolygon* poly : *g->toMultiPolygon()) {
                    addPolygon(poly);
                }
            }
        }
        ringStart.push_back(x.size());
        polygonRing.push_back(ringStart.size() - 1);
        std::vector<char> keep(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            keep[i] = std::abs(std::remainder(x[i] - kCentralMeridian, 360.0)) < 90.0;
        }
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                           y.size(), nullptr, 0, 0, nullptr, 0, 0);
        double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
        std::vector<char> polygonKept(polygonRing.size() - 1);
        for (std::size_t k = 0; k + 1 < polygonRing.size(); ++k) {
            const std::size_t from = ringStart[polygonRing[k]], to = ringStart[polygonRing[k + 1]];
            bool whole = true;
            for (std::size_t i = from; i < to && whole; ++i) {
                whole = keep[i] && std::isfinite(x[i]) && std::isfinite(y[i]);
            }
            polygonKept[k] = whole;
            for (std::size_t i = from; i < to && whole; ++i) {
                left = std::min(left, x[i]);
                right = std::max(right, x[i]);
                bottom = std::min(bottom, y[i]);
                top = std::max(top, y[i]);
            }
        }
        const double s = std::min(kSize.width() / (right - left), kSize.height() / (top - bottom));
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 200, 200));
        for (std::size_t k = 0; k + 1 < polygonRing.size(); ++k) {
            if (!polygonKept[k]) {
                continue;
            }
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (std::size_t r = polygonRing[k]; r < polygonRing[k + 1]; ++r) {
                QPolygonF q;
                q.reserve(static_cast<int>(ringStart[r + 1] - ringStart[r]));
                for (std::size_t i = ringStart[r]; i < ringStart[r + 1]; ++i) {
                    q << QPointF((x[i] - left) * s, (top - y[i]) * s);
                }
                path.addPolygon(q);
            }
            p.drawPath(path);
        }
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
    GDALClose(ds);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}
BENCHMARK(BM_BareOgrProjQPainter)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_FirstDrawInUtm)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Refresh)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_RedrawAfterPan)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

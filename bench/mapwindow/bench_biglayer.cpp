// A big line layer (200,000 lines of 26 vertices: 5.2 million vertices, about 94 MB of .shp in
// WGS 84 / UTM zone 10N), written by writeBigLayer() into a temporary folder when the program
// starts (never by the build), drawn into a 1280 x 800 image:
//   BM_WindowMemory          once: the process's resident memory before and after the layer
//                            is added to a map showing a 5 km window and drawn (counters
//                            growth_MB, file_MB and growth_per_file).
//   BM_OgrWindowRead         the peer of BM_WindowFirstDraw: the file opened, what the map
//                            shows of the 5 km window (8 km x 5 km: the image is wider than
//                            high) read through OGR's spatial filter with the attributes ignored,
//                            each line's coordinates copied into arrays. It converts, keeps
//                            and draws nothing.
//   BM_WindowFirstDraw       a new layer on the same file added to a map already showing the
//                            5 km window (system and extent set), and its first complete
//                            drawing: read, convert, keep, draw.
//   BM_WindowFirstDrawNad83  the same with the layer's .prj saying NAD83 / UTM zone 10N on the
//                            WGS 84 map (every vertex converted).
//   BM_OgrWindowReadQix,     the same two on a copy with a .qix index (made by OGR in the
//   BM_WindowFirstDrawQix    temporary folder), which both then use.
//   BM_BareOgrQPainterFull   the peer of BM_FullExtentDraw: the file opened, every line read
//                            with OGR and drawn with QPainter at the full extent. It keeps
//                            nothing, builds no index and reads no attributes.
//   BM_FullExtentDraw        the layer added as the first layer of a new map (its full extent
//                            shown) and drawn.
// All draw antialiased one-pixel lines. Times are wall-clock; the CPU column counts every
// thread of the process (the map draws in a thread of its own).
//
//   build/bin/bench_biglayer [--benchmark_repetitions=3 ...]
#include "mapcomponent/mapwindow/mapview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace fenmap;

const QSize kSize(1280, 800);
constexpr int kLines = 200000;
constexpr int kVertices = 26;
// The data covers 100 km x 100 km; the window is 5 km wide about its centre.
constexpr double kX0 = 500000, kY0 = 4150000, kSide = 100000;
const Rectangle kWindow(547500, 4202500, 552500, 4197500);

// Writes the layer: lines wandering from random starts in steps of about 40 m, each with an
// ELEV value. Deterministic (fixed seed).
bool writeBigLayer(const QString& path, int epsg) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver) {
        return false;
    }
    GDALDataset* ds = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds) {
        return false;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    OGRLayer* layer = ds->CreateLayer(QFileInfo(path).completeBaseName().toUtf8().constData(), &srs,
                                      wkbLineString, nullptr);
    OGRFieldDefn elev("ELEV", OFTInteger);
    layer->CreateField(&elev);
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> pos(0, kSide), turn(-0.6, 0.6), angle(0, 2 * M_PI);
    std::uniform_int_distribution<int> height(0, 3000);
    for (int i = 0; i < kLines; ++i) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, height(rng));
        OGRLineString line;
        double x = kX0 + pos(rng), y = kY0 + pos(rng), a = angle(rng);
        for (int k = 0; k < kVertices; ++k) {
            line.addPoint(x, y);
            a += turn(rng);
            x += 40 * std::cos(a);
            y += 40 * std::sin(a);
        }
        f.SetGeometry(&line);
        if (layer->CreateFeature(&f) != OGRERR_NONE) {
            GDALClose(ds);
            return false;
        }
    }
    GDALClose(ds);
    return true;
}

bool copyAs(const QString& dir, const QString& from, const QString& to) {
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        if (!QFile::copy(dir + "/" + from + ext, dir + "/" + to + ext)) {
            return false;
        }
    }
    return true;
}

bool writePrj(const QString& path, int epsg) {
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    srs.morphToESRI();
    char* wkt = nullptr;
    srs.exportToWkt(&wkt);
    std::ofstream out(path.toStdString());
    out << (wkt ? wkt : "");
    CPLFree(wkt);
    return static_cast<bool>(out);
}

struct Data {
    QTemporaryDir dir;
    bool ok = false;
    qint64 shpBytes = 0;
    QString file(const QString& name) const { return dir.path() + "/" + name + ".shp"; }
};

const Data& data() {
    static Data d = [] {
        Data made;
        const QString dir = made.dir.path();
        made.ok = made.dir.isValid() && writeBigLayer(dir + "/big_wgs84.shp", 32610) &&
                  copyAs(dir, "big_wgs84", "big_nad83") &&
                  writePrj(dir + "/big_nad83.prj", 26910) && copyAs(dir, "big_wgs84", "big_qix") &&
                  QFile::copy(dir + "/big_wgs84.prj", dir + "/big_qix.prj");
        if (made.ok) {
            GDALDataset* ds = static_cast<GDALDataset*>(
                GDALOpenEx(made.file("big_qix").toUtf8().constData(),
                           GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
            made.ok = ds != nullptr;
            if (ds) {
                ds->ExecuteSQL("CREATE SPATIAL INDEX ON big_qix", nullptr, nullptr);
                GDALClose(ds);
            }
            made.ok = made.ok && QFile::exists(dir + "/big_qix.qix");
        }
        made.shpBytes = QFileInfo(made.file("big_wgs84")).size();
        return made;
    }();
    return d;
}

MapLayerPtr openLayer(const QString& name) {
    DataConnection conn(data().dir.path());
    if (!conn.connect()) {
        return nullptr;
    }
    auto layer = std::make_shared<MapLayer>(conn.findGeoDataset(name));
    return layer->valid() ? layer : nullptr;
}

std::unique_ptr<MapView> windowMap() {
    auto view = std::make_unique<MapView>();
    view->setCoordinateSystem(CoordSys::fromCode(32610));
    view->setViewportSize(kSize);
    view->setExtent(kWindow);
    return view;
}

void styleTop(MapView& view) {
    Symbol* s = view.layerSymbol(0);
    s->setColor(0);
    s->setSize(1);
}

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void BM_WindowMemory(benchmark::State& state) {
    if (!data().ok) {
        state.SkipWithError("the big layer could not be written");
        return;
    }
    for (auto _ : state) {
        auto view = windowMap();
        malloc_trim(0);
        const double before = residentBytes();
        MapLayerPtr layer = openLayer("big_wgs84");
        view->addLayer(layer);
        styleTop(*view);
        benchmark::DoNotOptimize(view->layerImage().constBits());
        const double growth = residentBytes() - before;
        state.counters["growth_MB"] = growth / 1e6;
        state.counters["file_MB"] = static_cast<double>(data().shpBytes) / 1e6;
        state.counters["growth_per_file"] = growth / static_cast<double>(data().shpBytes);
    }
}
BENCHMARK(BM_WindowMemory)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void ogrWindowRead(benchmark::State& state, const QString& name) {
    if (!data().ok) {
        state.SkipWithError("the big layer could not be written");
        return;
    }
    GDALAllRegister();
    // What the map shows of the 5 km window: the whole image, wider than high.
    const Rectangle shown = windowMap()->extent();
    std::vector<double> x, y;
    for (auto _ : state) {
        x.clear();
        y.clear();
        GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(
            data().file(name).toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        OGRLayer* layer = ds->GetLayer(0);
        const char* ignored[] = {"ELEV", nullptr};
        layer->SetIgnoredFields(ignored);
        layer->SetSpatialFilterRect(shown.left(), shown.bottom(), shown.right(), shown.top());
        std::size_t features = 0;
        for (auto& f : *layer) {
            const OGRGeometry* g = f->GetGeometryRef();
            if (g && wkbFlatten(g->getGeometryType()) == wkbLineString) {
                const OGRLineString* line = g->toLineString();
                const std::size_t at = x.size();
                x.resize(at + line->getNumPoints());
                y.resize(at + line->getNumPoints());
                line->getPoints(x.data() + at, sizeof(double), y.data() + at, sizeof(double));
            }
            ++features;
        }
        GDALClose(ds);
        state.counters["features"] = static_cast<double>(features);
        benchmark::DoNotOptimize(x.data());
    }
}

void windowFirstDraw(benchmark::State& state, const QString& name) {
    if (!data().ok) {
        state.SkipWithError("the big layer could not be written");
        return;
    }
    double openS = 0, drawS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = windowMap();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        MapLayerPtr layer = openLayer(name);
        view->addLayer(layer);
        styleTop(*view);
        const auto t1 = std::chrono::steady_clock::now();
        const QImage image = view->layerImage();
        benchmark::DoNotOptimize(image.constBits());
        openS += std::chrono::duration<double>(t1 - t0).count();
        drawS += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        // The split of the time: finding and opening the layer, and drawing it.
        state.counters["open_ms"] =
            benchmark::Counter(1e3 * openS, benchmark::Counter::kAvgIterations);
        state.counters["draw_ms"] =
            benchmark::Counter(1e3 * drawS, benchmark::Counter::kAvgIterations);
        state.PauseTiming();
        view.reset();
        layer.reset();
        state.ResumeTiming();
    }
}

void BM_OgrWindowRead(benchmark::State& state) {
    ogrWindowRead(state, "big_wgs84");
}
BENCHMARK(BM_OgrWindowRead)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WindowFirstDraw(benchmark::State& state) {
    windowFirstDraw(state, "big_wgs84");
}
BENCHMARK(BM_WindowFirstDraw)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_WindowFirstDrawNad83(benchmark::State& state) {
    windowFirstDraw(state, "big_nad83");
}
BENCHMARK(BM_WindowFirstDrawNad83)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OgrWindowReadQix(benchmark::State& state) {
    ogrWindowRead(state, "big_qix");
}
BENCHMARK(BM_OgrWindowReadQix)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_WindowFirstDrawQix(benchmark::State& state) {
    windowFirstDraw(state, "big_qix");
}
BENCHMARK(BM_WindowFirstDrawQix)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_BareOgrQPainterFull(benchmark::State& state) {
    if (!data().ok) {
        state.SkipWithError("the big layer could not be written");
        return;
    }
    GDALAllRegister();
    // The same transform the map uses: the layer's extent fitted into the image.
    Rectangle e;
    {
        MapView probe;
        probe.setCoordinateSystem(CoordSys::fromCode(32610));
        probe.setViewportSize(kSize);
        probe.addLayer(openLayer("big_wgs84"));
        e = probe.extent();
    }
    const double s = kSize.width() / e.width();
    for (auto _ : state) {
        GDALDataset* ds =
            static_cast<GDALDataset*>(GDALOpenEx(data().file("big_wgs84").toUtf8().constData(),
                                                 GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        OGRLayer* layer = ds->GetLayer(0);
        const char* ignored[] = {"ELEV", nullptr};
        layer->SetIgnoredFields(ignored);
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        QPolygonF q;
        for (auto& f : *layer) {
            const OGRGeometry* g = f->GetGeometryRef();
            if (!g || wkbFlatten(g->getGeometryType()) != wkbLineString) {
                continue;
            }
            const OGRLineString* line = g->toLineString();
            q.clear();
            for (int i = 0; i < line->getNumPoints(); ++i) {
                q << QPointF((line->getX(i) - e.left()) * s, (e.top() - line->getY(i)) * s);
            }
            p.drawPolyline(q);
        }
        p.end();
        GDALClose(ds);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_BareOgrQPainterFull)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FullExtentDraw(benchmark::State& state) {
    if (!data().ok) {
        state.SkipWithError("the big layer could not be written");
        return;
    }
    for (auto _ : state) {
        auto view = std::make_unique<MapView>();
        view->setCoordinateSystem(CoordSys::fromCode(32610));
        view->setViewportSize(kSize);
        MapLayerPtr layer = openLayer("big_wgs84");
        view->addLayer(layer);
        styleTop(*view);
        const QImage image = view->layerImage();
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        view.reset();
        layer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullExtentDraw)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

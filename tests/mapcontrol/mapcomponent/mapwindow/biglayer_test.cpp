// Reading a layer by the view: the same picture and the same values whether the layer was read
// whole or window by window (with the in-memory index of a shapefile, OGR's .qix, and a layer
// in another system than the map), the memory bound dropping far features and reading them
// again, a new map system converting what is kept without reading the layer again,
// conversions on several threads at once, and many points converted point for point as PROJ
// converts them.
#include "mapcomponent/mapwindow/layercache.h"
#include "mapcomponent/mapwindow/mapview.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <proj.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace fenmap;
using namespace fenmap::test;
using detail::VectorCache;

namespace {

const QSize kSize(300, 200);
// Lines over 10 km x 10 km of UTM zone 10N.
constexpr double kX0 = 500000, kY0 = 4100000, kSide = 10000;
const Rectangle kWindow(503000, 4105000, 506000, 4103000);
const Rectangle kFar(508000, 4109500, 509500, 4108500);

// Puts the read-whole limit and memory bound back after a test.
struct Limits {
    qint64 whole = VectorCache::wholeReadLimit();
    std::size_t memory = VectorCache::memoryLimit();
    ~Limits() {
        VectorCache::setWholeReadLimit(whole);
        VectorCache::setMemoryLimit(memory);
    }
};

class BigLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> pos(0, kSide), step(-60, 60);
        std::uniform_int_distribution<int> elev(0, 1000);
        std::vector<Row> rows;
        for (int i = 0; i < 3000; ++i) {
            double x = kX0 + pos(rng), y = kY0 + pos(rng);
            QString wkt = QStringLiteral("LINESTRING (");
            for (int k = 0; k < 8; ++k) {
                wkt +=
                    QStringLiteral("%1%2 %3").arg(k ? "," : "").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3);
                x += step(rng);
                y += step(rng);
            }
            rows.push_back({wkt + ")", {elev(rng)}});
        }
        const std::vector<FieldSpec> fields{{QStringLiteral("ELEV"), true}};
        ASSERT_TRUE(writeShapefile(dir->path(), "lines", "LineString", 32610, fields, rows));
        ASSERT_TRUE(writeShapefile(dir->path(), "lines_nad83", "LineString", 26910, fields, rows));
        ASSERT_TRUE(writeShapefile(dir->path(), "lines_qix", "LineString", 32610, fields, rows));
        GDALDataset* ds = static_cast<GDALDataset*>(
            GDALOpenEx((dir->path() + "/lines_qix.shp").toUtf8().constData(),
                       GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        ASSERT_NE(ds, nullptr);
        ds->ExecuteSQL("CREATE SPATIAL INDEX ON lines_qix", nullptr, nullptr);
        GDALClose(ds);
        ASSERT_TRUE(QFile::exists(dir->path() + "/lines_qix.qix"));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static MapLayerPtr layer(const QString& name) { return openLayer(dir->path(), name); }

    // The window drawn with its lines coloured by ELEV in three classes.
    static QImage draw(const MapLayerPtr& layer, const CoordSysPtr& mapCs, const Rectangle& view,
                       const std::vector<Rectangle>& before = {}) {
        MapView map;
        map.setCoordinateSystem(mapCs);
        map.setViewportSize(kSize);
        map.setExtent(before.empty() ? view : before.front());
        map.addLayer(layer);
        auto breaks = std::make_shared<ClassBreaksRenderer>();
        breaks->setSymbolType(SymbolType::Line);
        breaks->setField(QStringLiteral("ELEV"));
        breaks->setBreakCount(2);
        breaks->setBreak(0, 300);
        breaks->setBreak(1, 700);
        breaks->rampColors(rgb(255, 0, 0), rgb(0, 0, 255));
        map.setRenderer(0, breaks);
        for (const Rectangle& r : before) {
            map.setExtent(r);
            map.layerImage();
        }
        map.setExtent(view);
        return map.layerImage();
    }

    static QTemporaryDir* dir;
};
QTemporaryDir* BigLayer::dir = nullptr;

// Pixels differing by more than 8 in a channel, and of those the ones blank (near white) in
// one picture and clearly inked in the other: a line drawn in one only. Lines drawn in
// another order differ where they cross, but never in ink.
struct Difference {
    int colour = 0;
    int ink = 0;
};
Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.colour = d.ink = a.width() * a.height();
        return d;
    }
    auto blank = [](const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) >= 250; };
    auto inked = [](const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) < 200; };
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > 8 || std::abs(p.green() - q.green()) > 8 ||
                std::abs(p.blue() - q.blue()) > 8) {
                ++d.colour;
                d.ink += (blank(p) && inked(q)) || (blank(q) && inked(p));
            }
        }
    }
    return d;
}

struct PictureCase {
    const char* name;
    const char* file;
    int mapEpsg;
    bool panFirst; // reach the window after views elsewhere
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureByWindow : public BigLayer, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureByWindow, SameAsReadWhole) {
    const PictureCase& c = GetParam();
    Limits limits;
    const CoordSysPtr mapCs = CoordSys::fromCode(c.mapEpsg);
    ASSERT_TRUE(mapCs);
    // The window in the map's system (the NAD83 case: the same numbers, about a metre apart).
    const Rectangle view = kWindow;
    const std::vector<Rectangle> before =
        c.panFirst ? std::vector<Rectangle>{kFar, Rectangle(502000, 4104000, 505000, 4102000)}
                   : std::vector<Rectangle>{};

    VectorCache::setWholeReadLimit(std::numeric_limits<qint64>::max());
    const QImage whole = draw(layer(c.file), mapCs, view);
    VectorCache::setWholeReadLimit(0);
    const QImage windowed = draw(layer(c.file), mapCs, view, before);

    ASSERT_FALSE(whole.isNull());
    EXPECT_GT(countColour(whole, QColor(255, 0, 0), 60), 200) << "the low class is drawn";
    EXPECT_GT(countColour(whole, QColor(0, 0, 255), 60), 200) << "the high class is drawn";
    const Difference d = compare(whole, windowed);
    EXPECT_EQ(d.ink, 0) << "a line drawn in one picture only";
    EXPECT_LE(d.colour, kSize.width() * kSize.height() / 1000)
        << "crossings drawn in another order";
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PictureByWindow,
    ::testing::Values(PictureCase{"InMemoryIndex", "lines", 32610, false},
                      PictureCase{"InMemoryIndexAfterPans", "lines", 32610, true},
                      PictureCase{"QixIndex", "lines_qix", 32610, false},
                      PictureCase{"QixIndexAfterPans", "lines_qix", 32610, true},
                      PictureCase{"Nad83OnWgs84", "lines_nad83", 32610, false},
                      PictureCase{"Nad83OnWgs84AfterPans", "lines_nad83", 32610, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Feature ids and ELEV values over the kept pieces meeting `view`.
std::map<qint64, double> keptValues(const VectorCache& cache, const Rectangle& view) {
    std::map<qint64, double> out;
    for (const detail::PiecePtr& piece : cache.pieces(view)) {
        const detail::Column* elev = piece->column(QStringLiteral("ELEV"));
        EXPECT_NE(elev, nullptr);
        for (std::size_t i = 0; i < piece->features().size(); ++i) {
            const detail::CachedFeature& f = piece->features()[i];
            const bool meets = f.minX <= view.right() && view.left() <= f.maxX &&
                               f.minY <= view.top() && view.bottom() <= f.maxY;
            if (meets && elev) {
                out[f.fid] = elev->number[i];
            }
        }
    }
    return out;
}

// What OGR's own filter finds in kWindow: feature ids with their first attribute's value (0
// without attributes).
std::map<qint64, double> ogrFinds(const QString& shp) {
    std::map<qint64, double> out;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!ds) {
        ADD_FAILURE() << "OGR cannot open " << shp.toStdString();
        return out;
    }
    OGRLayer* ogr = ds->GetLayer(0);
    ogr->SetSpatialFilterRect(kWindow.left(), kWindow.bottom(), kWindow.right(), kWindow.top());
    for (auto& f : *ogr) {
        out[f->GetFID()] = f->GetFieldCount() > 0 ? f->GetFieldAsDouble(0) : 0.0;
    }
    GDALClose(ds);
    return out;
}

TEST_F(BigLayer, WindowReadFindsWhatOgrsFilterFindsWithTheSameValues) {
    Limits limits;
    const CoordSysPtr mapCs = CoordSys::fromCode(32610);
    for (const char* file : {"lines", "lines_qix"}) {
        SCOPED_TRACE(file);
        const MapLayerPtr l = layer(file);
        VectorCache::setWholeReadLimit(0);
        VectorCache windowed;
        ASSERT_TRUE(windowed.prepare(*l, mapCs, kWindow));
        EXPECT_FALSE(windowed.complete());
        VectorCache::setWholeReadLimit(std::numeric_limits<qint64>::max());
        VectorCache whole;
        ASSERT_TRUE(whole.prepare(*l, mapCs, kWindow));
        EXPECT_TRUE(whole.complete());
        EXPECT_LT(windowed.featuresRead(), whole.featuresRead() / 4) << "read by the view";

        const auto byWindow = keptValues(windowed, kWindow);
        EXPECT_EQ(byWindow, keptValues(whole, kWindow));

        // Every feature OGR's own filter finds is kept, with the value OGR gives.
        const auto found = ogrFinds(dir->path() + "/" + file + ".shp");
        for (const auto& [fid, value] : found) {
            auto it = byWindow.find(fid);
            ASSERT_NE(it, byWindow.end()) << "feature " << fid;
            EXPECT_EQ(it->second, value);
        }
        EXPECT_GT(found.size(), 50u);
    }
}

TEST_F(BigLayer, MemoryBoundDropsFarFeaturesAndReadsThemAgain) {
    Limits limits;
    VectorCache::setWholeReadLimit(0);
    const CoordSysPtr mapCs = CoordSys::fromCode(32610);
    const MapLayerPtr l = layer("lines");
    VectorCache cache;
    ASSERT_TRUE(cache.prepare(*l, mapCs, kWindow));
    const std::size_t windowBytes = cache.bytesKept();
    const std::uint64_t firstRead = cache.featuresRead();
    const auto first = keptValues(cache, kWindow);
    ASSERT_GT(first.size(), 50u);

    // Unbounded, the far window is added to what is kept and the first stays.
    ASSERT_TRUE(cache.prepare(*l, mapCs, kFar));
    EXPECT_EQ(keptValues(cache, kWindow), first);
    const std::uint64_t bothRead = cache.featuresRead();
    ASSERT_TRUE(cache.prepare(*l, mapCs, kWindow));
    EXPECT_EQ(cache.featuresRead(), bothRead) << "nothing read again";

    // Bounded below what both windows take (the far one takes a quarter of the first): the
    // far view drops the first window's features.
    VectorCache bounded;
    VectorCache::setMemoryLimit(windowBytes);
    ASSERT_TRUE(bounded.prepare(*l, mapCs, kWindow));
    ASSERT_TRUE(bounded.prepare(*l, mapCs, kFar));
    EXPECT_LE(bounded.bytesKept(), windowBytes);
    EXPECT_TRUE(keptValues(bounded, kWindow).empty()) << "far features dropped";
    const std::uint64_t readBeforeReturn = bounded.featuresRead();
    EXPECT_EQ(readBeforeReturn, bothRead);

    // Back at the first window: read again, the same features and values.
    ASSERT_TRUE(bounded.prepare(*l, mapCs, kWindow));
    EXPECT_GE(bounded.featuresRead(), readBeforeReturn + first.size());
    EXPECT_EQ(keptValues(bounded, kWindow), first);
    EXPECT_GE(firstRead, first.size());
}

TEST_F(BigLayer, NewMapSystemConvertsWhatIsKeptWithoutReading) {
    Limits limits;
    VectorCache::setWholeReadLimit(0);
    const MapLayerPtr l = layer("lines");
    const CoordSysPtr utm = CoordSys::fromCode(32610);
    const CoordSysPtr geographic = CoordSys::fromCode(4326);
    ASSERT_TRUE(utm && geographic);
    VectorCache cache;
    ASSERT_TRUE(cache.prepare(*l, utm, kWindow));
    const std::uint64_t read = cache.featuresRead();
    // The window in the new system, a little inside: covered, nothing read again.
    const ShapePtr converted = geographic->convert(kWindow, *utm);
    ASSERT_TRUE(converted);
    const Rectangle e = converted->extent();
    const Rectangle inner(e.left() + e.width() / 10, e.top() - e.height() / 10,
                          e.right() - e.width() / 10, e.bottom() + e.height() / 10);
    ASSERT_TRUE(cache.prepare(*l, geographic, inner));
    EXPECT_EQ(cache.featuresRead(), read);

    // The converted coordinates are those of a layer read straight into the new system.
    VectorCache fresh;
    ASSERT_TRUE(fresh.prepare(*l, geographic, inner));
    std::map<qint64, std::pair<double, double>> expected;
    for (const auto& piece : fresh.pieces()) {
        for (const auto& f : piece->features()) {
            const std::uint32_t k = piece->partStart()[f.firstPart];
            expected[f.fid] = {piece->xs()[k], piece->ys()[k]};
        }
    }
    int compared = 0;
    for (const auto& piece : cache.pieces()) {
        for (const auto& f : piece->features()) {
            auto it = expected.find(f.fid);
            if (it == expected.end()) {
                continue;
            }
            const std::uint32_t k = piece->partStart()[f.firstPart];
            EXPECT_NEAR(piece->xs()[k], it->second.first, 1e-9);
            EXPECT_NEAR(piece->ys()[k], it->second.second, 1e-9);
            EXPECT_LT(std::abs(piece->xs()[k] + 123), 1.0) << "in degrees";
            ++compared;
        }
    }
    EXPECT_GT(compared, 50);
}

// The first point of every kept feature, by feature id.
std::map<qint64, std::pair<double, double>> firstPoints(const VectorCache& cache) {
    std::map<qint64, std::pair<double, double>> out;
    for (const auto& piece : cache.pieces()) {
        for (const auto& f : piece->features()) {
            const std::uint32_t k = piece->partStart()[f.firstPart];
            out[f.fid] = {piece->xs()[k], piece->ys()[k]};
        }
    }
    return out;
}

// A layer's conversion is made on the thread that first reads it (which then ends) and used
// on whichever thread draws next, while other threads convert between the same systems: all
// give the coordinates of one thread doing it all (PROJ objects used by two threads at once,
// or kept from one set for another, give other numbers or crash).
TEST_F(BigLayer, ConversionsOnSeveralThreadsGiveOneThreadsCoordinates) {
    Limits limits;
    VectorCache::setWholeReadLimit(0);
    const MapLayerPtr l = layer("lines_nad83");
    const CoordSysPtr utm = CoordSys::fromCode(32610);
    ASSERT_TRUE(utm);
    VectorCache reference;
    ASSERT_TRUE(reference.prepare(*l, utm, kWindow));
    ASSERT_TRUE(reference.prepare(*l, utm, kFar));
    const auto expected = firstPoints(reference);
    ASSERT_GT(expected.size(), 50u);

    VectorCache cache;
    bool first = false, far = false;
    std::thread([&] { first = cache.prepare(*l, utm, kWindow); }).join();
    ASSERT_TRUE(first);
    std::map<qint64, std::pair<double, double>> meanwhile[2];
    std::thread drawing([&] {
        far = cache.prepare(*l, utm, kFar);
        for (int i = 0; i < 20; ++i) {
            VectorCache other;
            if (other.prepare(*l, utm, i % 2 ? kFar : kWindow)) {
                meanwhile[0] = firstPoints(other);
            }
        }
    });
    for (int i = 0; i < 20; ++i) {
        VectorCache other;
        if (other.prepare(*l, utm, i % 2 ? kWindow : kFar)) { // no return before the join
            meanwhile[1] = firstPoints(other);
        }
    }
    drawing.join();
    ASSERT_TRUE(far);
    EXPECT_EQ(firstPoints(cache), expected);
    for (const auto& points : meanwhile) {
        ASSERT_FALSE(points.empty());
        for (const auto& [fid, xy] : points) {
            ASSERT_EQ(expected.count(fid), 1u) << "feature " << fid;
            EXPECT_EQ(expected.at(fid), xy) << "feature " << fid;
        }
    }
}

// A shapefile of large records (outlines of 400 vertices, 6 KB each) without an index: its
// in-memory index reads each record's head alone, and a window read keeps every feature
// OGR's filter finds.
TEST_F(BigLayer, WindowReadOfLargeRecordsFindsWhatOgrsFilterFinds) {
    Limits limits;
    VectorCache::setWholeReadLimit(0);
    QTemporaryDir big;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, kSide), radius(100, 1500);
    std::vector<Row> rows;
    for (int i = 0; i < 120; ++i) {
        const double cx = kX0 + pos(rng), cy = kY0 + pos(rng), r = radius(rng);
        QString wkt = QStringLiteral("POLYGON ((");
        for (int k = 0; k <= 400; ++k) {
            const double a = 2 * M_PI * (k % 400) / 400;
            wkt += QStringLiteral("%1%2 %3")
                       .arg(k ? "," : "")
                       .arg(cx + r * std::cos(a), 0, 'f', 3)
                       .arg(cy + r * std::sin(a), 0, 'f', 3);
        }
        rows.push_back({wkt + "))"});
    }
    ASSERT_TRUE(writeShapefile(big.path(), "rings", "Polygon", 32610, {}, rows));
    ASSERT_GT(QFileInfo(big.path() + "/rings.shp").size() / 120, 4096);
    const MapLayerPtr l = openLayer(big.path(), "rings");
    ASSERT_TRUE(l);
    VectorCache cache;
    ASSERT_TRUE(cache.prepare(*l, CoordSys::fromCode(32610), kWindow));
    EXPECT_FALSE(cache.complete());
    std::set<qint64> kept;
    for (const auto& piece : cache.pieces()) {
        for (const auto& f : piece->features()) {
            kept.insert(f.fid);
        }
    }
    const auto found = ogrFinds(big.path() + "/rings.shp");
    for (const auto& [fid, value] : found) {
        EXPECT_EQ(kept.count(fid), 1u) << "feature " << fid;
    }
    EXPECT_GT(found.size(), 5u);
    EXPECT_LT(kept.size(), 120u) << "read by the view";
}

// A whole read of many points (more than one thread converts) from WGS 84 degrees into UTM
// zone 10N gives, point for point, what PROJ gives for the pair.
TEST_F(BigLayer, ManyPointsConvertAsProjConvertsThem) {
    Limits limits;
    VectorCache::setWholeReadLimit(std::numeric_limits<qint64>::max());
    QTemporaryDir geo;
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> lon(-123.5, -122.5), lat(37, 38);
    std::vector<Row> rows;
    std::vector<std::pair<double, double>> source;
    for (int i = 0; i < 2500; ++i) {
        QString wkt = QStringLiteral("LINESTRING (");
        for (int k = 0; k < 8; ++k) {
            // As written: nine decimals.
            const double x = QString::number(lon(rng), 'f', 9).toDouble();
            const double y = QString::number(lat(rng), 'f', 9).toDouble();
            source.emplace_back(x, y);
            wkt += QStringLiteral("%1%2 %3").arg(k ? "," : "").arg(x, 0, 'f', 9).arg(y, 0, 'f', 9);
        }
        rows.push_back({wkt + ")"});
    }
    ASSERT_TRUE(writeShapefile(geo.path(), "geo", "LineString", 4326, {}, rows));
    const MapLayerPtr l = openLayer(geo.path(), "geo");
    ASSERT_TRUE(l);
    VectorCache cache;
    ASSERT_TRUE(cache.prepare(*l, CoordSys::fromCode(32610), kWindow));
    ASSERT_TRUE(cache.complete());

    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:32610", nullptr);
    PJ* op = proj_normalize_for_visualization(ctx, raw);
    std::size_t compared = 0;
    for (const auto& piece : cache.pieces()) {
        for (const auto& f : piece->features()) {
            const std::uint32_t from = piece->partStart()[f.firstPart];
            const std::uint32_t to = piece->partStart()[f.firstPart + f.partCount];
            ASSERT_EQ(to - from, 8u);
            for (std::uint32_t k = from; k < to; ++k) {
                const auto [x, y] = source[static_cast<std::size_t>(f.fid) * 8 + (k - from)];
                const PJ_COORD c = proj_trans(op, PJ_FWD, proj_coord(x, y, 0, 0));
                EXPECT_NEAR(piece->xs()[k], c.xy.x, 1e-6) << "feature " << f.fid;
                EXPECT_NEAR(piece->ys()[k], c.xy.y, 1e-6) << "feature " << f.fid;
                ++compared;
            }
        }
    }
    proj_destroy(op);
    proj_destroy(raw);
    proj_context_destroy(ctx);
    EXPECT_EQ(compared, source.size());
}

} // namespace

// MapLayer and ImageLayer: datasets, extents, records and searches of vector layers, and
// rendering of raster and image layers.
#include "mapcomponent/layers.h"

#include "mapcomponent/geosbridge.h"
#include "mapcomponent/recordsetimpl.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace fenmap {

using detail::QuietErrors;

// ---------------------------------------------------------------------------------------------
// MapLayer

MapLayer::MapLayer(GeoDatasetPtr dataset) {
    // Goes through setGeoDataset, so a layer built with a dataset is opened and checked exactly as
    // a replaced one is.
    setGeoDataset(std::move(dataset));
}

MapLayer::~MapLayer() = default;

void MapLayer::setGeoDataset(GeoDatasetPtr dataset) {
    mDataset = std::move(dataset);
    // The cached extent belongs to the old source; only setGeoDataset clears it, refresh() does
    // not.
    mExtent.reset();
    refresh();
}

namespace {

// A shapefile's system comes from its .prj alone, and making it is slow: the driver looks the
// text up in PROJ's database and CoordSys names it again, some 10 ms in all. A mission opens
// each of its layers several times while it loads, all with the same few .prj texts, so the
// systems made are kept by text. The driver reads "name.prj", else "name.PRJ".
std::optional<QByteArray> prjText(const GeoDataset& ds) {
    // Only a source ending in ".shp" in any case has a .prj. Four characters are cut for the base,
    // so "roads.SHP" gives "roads", tried as "roads.prj" then "roads.PRJ". The first that exists
    // decides: when it cannot be opened or is over 1 MiB (1 << 20 bytes), the answer is nullopt,
    // with no fallback to the other case.
    const QString shp = ds.source();
    if (!shp.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QString base = shp.left(shp.size() - 4);
    for (const char* suffix : {".prj", ".PRJ"}) {
        QFile file(base + QLatin1String(suffix));
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) {
                return std::nullopt;
            }
            return file.readAll();
        }
    }
    return std::nullopt;
}

// Guards gPrjSystems, which every layer in every thread shares.
std::mutex gPrjSystemsMutex;
// Keyed by the raw .prj bytes. A value may be null when the text gives no system, so a text that
// fails is not worked out again either.
std::map<QByteArray, CoordSysPtr> gPrjSystems;

} // namespace

void MapLayer::refresh() {
    // Reset first, so every early return leaves the layer invalid and without a system.
    mValid = false;
    mCoordSys.reset();
    if (!mDataset) {
        return;
    }
    auto opened = detail::openLayer(*mDataset, false);
    if (!opened) {
        return;
    }
    mValid = true;
    // A name already set is kept across dataset changes.
    if (mName.isEmpty()) {
        mName = mDataset->name();
    }
    // A shapefile's system comes from its .prj text only, not from the OGR layer. With no readable
    // .prj, mCoordSys stays null.
    if (mDataset->kind() == DatasetKind::Shapefile) {
        if (const std::optional<QByteArray> prj = prjText(*mDataset)) {
            std::unique_lock lock(gPrjSystemsMutex);
            if (auto it = gPrjSystems.find(*prj); it != gPrjSystems.end()) {
                mCoordSys = it->second;
            } else {
                // The lock is dropped while the slow system is made. Two threads with the same new
                // text may both make one; emplace keeps the first entry, and each layer keeps the
                // system it made itself.
                lock.unlock();
                mCoordSys = detail::systemOfPrjText(*prj);
                lock.lock();
                // The map is emptied whole when it reaches 64 texts, so it never holds more than
                // 64.
                if (gPrjSystems.size() >= 64) {
                    gPrjSystems.clear();
                }
                gPrjSystems.emplace(*prj, mCoordSys);
            }
        }
    } else if (const OGRSpatialReference* srs = opened->layer->GetSpatialRef()) {
        // Other kinds take the system the OGR layer reports, with GDAL's error printing silenced
        // during the conversion.
        QuietErrors quiet;
        mCoordSys = CoordSys::fromOgr(srs);
    }
    // Handed back so the next read-only openLayer() of this file, such as extent() or tableDesc(),
    // can take this opening over.
    detail::keepOpened(*mDataset, std::move(*opened));
}

// Answers an empty rectangle for an invalid layer. The first result, an empty one too, is cached
// in mExtent until setGeoDataset.
Rectangle MapLayer::extent() const {
    if (!mValid) {
        return {};
    }
    if (mExtent) {
        return *mExtent;
    }
    Rectangle r;
    const DatasetKind kind = mDataset->kind();
    if (kind == DatasetKind::Shapefile || kind == DatasetKind::Coverage) {
        auto opened = detail::openLayer(*mDataset, false);
        QuietErrors quiet;
        OGREnvelope env;
        // The count is checked first so that a layer with no features keeps r empty instead of
        // whatever GetExtent reports. TRUE forces a real computation.
        if (opened && opened->layer->GetFeatureCount(TRUE) > 0 &&
            opened->layer->GetExtent(&env, TRUE) == OGRERR_NONE) {
            // OGR's envelope becomes (left, top, right, bottom) with y up: x 10..20 and y 5..8
            // give Rectangle(10, 8, 20, 5).
            r = Rectangle(env.MinX, env.MaxY, env.MaxX, env.MinY);
        }
        if (opened) {
            detail::keepOpened(*mDataset, std::move(*opened));
        }
    } else {
        // The kinds of a CAD drawing share one layer; only this kind's features count.
        auto impl = Recordset::Impl::open(mDataset, QString(), std::nullopt);
        if (impl) {
            impl->forEach([&r](const OGRFeature& f) {
                if (const OGRGeometry* g = f.GetGeometryRef(); g && !g->IsEmpty()) {
                    OGREnvelope env;
                    g->getEnvelope(&env);
                    // Grows r by each non-empty geometry's envelope; with no such geometry r stays
                    // default-constructed.
                    r = r.united(Rectangle(env.MinX, env.MaxY, env.MaxX, env.MinY));
                }
            });
        }
    }
    mExtent = r;
    return r;
}

// Not cached: each call reads every feature. Layers whose geometry type lacks Z answer nullopt at
// once.
std::optional<MapLayer::ZRange> MapLayer::zRange() const {
    if (!mValid) {
        return std::nullopt;
    }
    auto impl = Recordset::Impl::open(mDataset, QString(), std::nullopt);
    if (!impl || !wkbHasZ(impl->geomType)) {
        return std::nullopt;
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    impl->forEach([&](const OGRFeature& f) {
        // Features without Z values are skipped.
        if (const OGRGeometry* g = f.GetGeometryRef(); g && !g->IsEmpty() && g->Is3D()) {
            OGREnvelope3D env;
            g->getEnvelope(&env);
            lo = std::min(lo, env.MinZ);
            hi = std::max(hi, env.MaxZ);
        }
    });
    // With no feature counted, lo is still +inf and hi is -inf, so this answers nullopt; the
    // negated test also catches NaN.
    if (!(lo <= hi)) {
        return std::nullopt;
    }
    return ZRange{lo, hi};
}

ShapeType MapLayer::shapeType() const {
    // Read from the dataset, not from an opening, so no file is opened.
    return mValid ? mDataset->shapeType() : ShapeType::Null;
}

TableDesc MapLayer::tableDesc() const {
    if (!mValid) {
        return {};
    }
    auto opened = detail::openLayer(*mDataset, false);
    if (!opened) {
        return {};
    }
    // The logical flags come from the opening, so dBASE 'L' fields are described as such.
    TableDesc desc = detail::tableDescOf(*opened->layer->GetLayerDefn(), opened->logical);
    detail::keepOpened(*mDataset, std::move(*opened));
    return desc;
}

RecordsetPtr MapLayer::records() const {
    if (!mValid) {
        return nullptr;
    }
    // An empty filter and no id list ask for every record; null when the opening fails.
    auto impl = Recordset::Impl::open(mDataset, QString(), std::nullopt);
    return impl ? std::make_shared<Recordset>(std::move(impl)) : nullptr;
}

RecordsetPtr MapLayer::searchExpression(const QString& filter) const {
    if (!mValid) {
        return nullptr;
    }
    auto impl = Recordset::Impl::open(mDataset, filter, std::nullopt);
    return impl ? std::make_shared<Recordset>(std::move(impl)) : nullptr;
}

RecordsetPtr MapLayer::searchByDistance(const Shape& shape, double distance,
                                        const QString& filter) const {
    // The negated test also rejects a NaN distance.
    if (!mValid || !(distance >= 0.0)) {
        return nullptr;
    }
    // First an index-friendly window (the query's extent grown by the distance), then the
    // exact test on each candidate with a prepared copy of the query geometry.
    std::vector<GIntBig> found;
    // The window grows by the distance on every side: an extent of x 0..10, y 0..5 with distance 2
    // filters on (-2, -2, 12, 7).
    const Rectangle window = shape.extent();
    detail::GeosPtr query = detail::toGeos(shape);
    // An empty query shape, or one GEOS cannot take, leaves found empty, and the record set is
    // then opened with that empty id list.
    if (query && !window.isEmpty()) {
        auto opened = detail::openLayer(*mDataset, false);
        if (!opened) {
            return nullptr;
        }
        QuietErrors quiet;
        OGRLayer* layer = opened->layer;
        // The attribute filter is set on this private opening. It is never handed to keepOpened()
        // and closes with the block.
        if (!filter.trimmed().isEmpty() &&
            layer->SetAttributeFilter(filter.trimmed().toUtf8().constData()) != OGRERR_NONE) {
            return nullptr;
        }
        layer->SetSpatialFilterRect(window.left() - distance, window.bottom() - distance,
                                    window.right() + distance, window.top() + distance);
        GEOSContextHandle_t ctx = detail::geosContext();
        // Prepared once and reused for every candidate; when preparing fails, prepared is null and
        // no feature is taken.
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx, query.get());
        for (auto& f : *layer) {
            // Drops features of the other kinds sharing a CAD drawing's layer.
            if (!detail::acceptsFeature(*mDataset, *f)) {
                continue;
            }
            ShapePtr s = detail::shapeFromOgr(f->GetGeometryRef());
            // Candidates pass through Shape and toGeos like the query, so they get the same
            // repair. Missing or degenerate geometries give null and are skipped.
            detail::GeosPtr g = s ? detail::toGeos(*s) : nullptr;
            if (g && prepared &&
                GEOSPreparedDistanceWithin_r(ctx, prepared, g.get(), distance) == 1) {
                found.push_back(f->GetFID());
            }
        }
        if (prepared) {
            GEOSPreparedGeom_destroy_r(ctx, prepared);
        }
    }
    // No attribute filter here: it was already applied, and the ids alone choose the records.
    auto impl = Recordset::Impl::open(mDataset, QString(), std::move(found));
    return impl ? std::make_shared<Recordset>(std::move(impl)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// ImageLayer

ImageLayer::~ImageLayer() = default;

void ImageLayer::setFile(const QString& file) {
    // Every field is reset before opening, so an empty name or a failed open leaves an invalid
    // layer with no extent.
    mFile = file;
    mValid = false;
    mGeoreferenced = false;
    mExtent = Rectangle();
    mPixelSize = QSize();
    mBands = 0;
    mCoordSys.reset();
    if (file.isEmpty()) {
        return;
    }
    detail::ensureGdal();
    QuietErrors quiet;
    const QByteArray path = file.toUtf8();
    detail::DatasetPtr ds(GDALDataset::Open(path.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                            nullptr, nullptr, nullptr));
    // At least one band and a positive size are needed.
    if (!ds || ds->GetRasterCount() < 1 || ds->GetRasterXSize() < 1 || ds->GetRasterYSize() < 1) {
        return;
    }
    mPixelSize = QSize(ds->GetRasterXSize(), ds->GetRasterYSize());
    mBands = ds->GetRasterCount();
    double gt[6];
    // The georeference is tried in turn from the dataset's geotransform, then a world file with
    // the extension GDAL derives from the file's own, then one ending ".wld".
    if (ds->GetGeoTransform(gt) == CE_None) {
        mGeoreferenced = true;
    } else if (GDALReadWorldFile(path.constData(), nullptr, gt) ||
               GDALReadWorldFile(path.constData(), "wld", gt)) {
        // Drivers read the world files of their own format; this covers the others.
        mGeoreferenced = true;
    } else {
        // Pixel coordinates, y up from the bottom edge, so the picture shows upright.
        gt[0] = 0;
        gt[1] = 1;
        gt[2] = 0;
        // Pixel (col, row) maps to x = col, y = height - row: for an image 200 pixels high, the
        // top edge lies at y 200 and the bottom at 0.
        gt[3] = mPixelSize.height();
        gt[4] = 0;
        gt[5] = -1;
    }
    // Kept because render() opens the file again and needs the transform.
    std::copy(gt, gt + 6, mGeoTransform);
    const double w = mPixelSize.width();
    const double h = mPixelSize.height();
    // The four pixel corners, (0,0), (w,0), (0,h) and (w,h), are mapped, and the min and max also
    // cover rotated or flipped transforms. With w 100, h 50 and gt {1000, 2, 0, 5000, 0, -2}, the
    // extent is (1000, 5000, 1200, 4900).
    const double xs[4] = {gt[0], gt[0] + w * gt[1], gt[0] + h * gt[2],
                          gt[0] + w * gt[1] + h * gt[2]};
    const double ys[4] = {gt[3], gt[3] + w * gt[4], gt[3] + h * gt[5],
                          gt[3] + w * gt[4] + h * gt[5]};
    mExtent = Rectangle(*std::min_element(xs, xs + 4), *std::max_element(ys, ys + 4),
                        *std::max_element(xs, xs + 4), *std::min_element(ys, ys + 4));
    if (const OGRSpatialReference* srs = ds->GetSpatialRef()) {
        // Only the dataset gives a system; a world file carries none.
        mCoordSys = CoordSys::fromOgr(srs);
    }
    if (mName.isEmpty()) {
        mName = QFileInfo(file).fileName();
    }
    mValid = true;
}

// Opens the file on every call. Answers a null image for bad arguments, a transform that cannot be
// inverted or a failed read, and a fully transparent one when the area misses the image.
QImage ImageLayer::render(const Rectangle& area, QSize size) const {
    if (!mValid || area.isEmpty() || size.width() < 1 || size.height() < 1 || area.width() <= 0 ||
        area.height() <= 0) {
        return {};
    }
    const double* gt = mGeoTransform;
    // The determinant of the transform's linear part; at zero no inverse exists.
    const double det = gt[1] * gt[5] - gt[2] * gt[4];
    if (det == 0.0) {
        return {};
    }
    QuietErrors quiet;
    detail::DatasetPtr ds(GDALDataset::Open(
        mFile.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        return {};
    }
    const int W = size.width();
    const int H = size.height();
    const int srcW = mPixelSize.width();
    const int srcH = mPixelSize.height();
    // Source pixel of each output pixel centre, by the inverse of the affine geotransform.
    std::vector<int> srcIndex(static_cast<std::size_t>(W) * H, -1);
    int minCol = srcW, maxCol = -1, minRow = srcH, maxRow = -1;
    for (int j = 0; j < H; ++j) {
        // Output pixel centres run down from the area's top: with top 5000, height 100 and H 50,
        // row 0 is at y 4999.
        const double y = area.top() - (j + 0.5) * area.height() / H;
        for (int i = 0; i < W; ++i) {
            const double x = area.left() + (i + 0.5) * area.width() / W;
            const double dx = x - gt[0];
            const double dy = y - gt[3];
            // Solves dx = col*gt1 + row*gt2 and dy = col*gt4 + row*gt5. With the transform above,
            // det is -4, and the point (1001, 4999) gives col 0.5, row 0.5, so pixel (0, 0).
            const double col = (gt[5] * dx - gt[2] * dy) / det;
            const double row = (-gt[4] * dx + gt[1] * dy) / det;
            // Points outside the source keep -1 and stay transparent. After the >= 0 test, the int
            // cast rounds down. The bounding box of all pixels hit is tracked for the read window.
            if (col >= 0 && row >= 0 && col < srcW && row < srcH) {
                const int c = static_cast<int>(col);
                const int r = static_cast<int>(row);
                srcIndex[static_cast<std::size_t>(j) * W + i] = r * srcW + c;
                minCol = std::min(minCol, c);
                maxCol = std::max(maxCol, c);
                minRow = std::min(minRow, r);
                maxRow = std::max(maxRow, r);
            }
        }
    }
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // maxCol still -1 means no output pixel hit the source.
    if (maxCol < 0) {
        return image;
    }
    const int winW = maxCol - minCol + 1;
    const int winH = maxRow - minRow + 1;
    // The window is read at no more than the output's resolution, so a large image seen
    // whole costs what the picture needs, not what the file holds (GDAL picks the source
    // pixels, or an overview when there is one).
    const int bufW = std::min(winW, W);
    // A 4000 by 3000 window drawn at 800 by 600 is read as 800 by 600; a 100 by 80 window is read
    // at its own size, never enlarged.
    const int bufH = std::min(winH, H);
    // Three or more bands draw the first three as RGB; one or two draw the first band only.
    const int bands = std::min(mBands, 3) == 3 ? 3 : 1;
    std::vector<std::vector<double>> data(static_cast<std::size_t>(bands));
    std::vector<double> lo(bands), hi(bands);
    std::vector<int> hasNoData(bands);
    std::vector<double> noData(bands);
    GDALColorTable* colours = nullptr;
    for (int b = 0; b < bands; ++b) {
        GDALRasterBand* band = ds->GetRasterBand(b + 1);
        auto& buf = data[static_cast<std::size_t>(b)];
        buf.resize(static_cast<std::size_t>(bufW) * bufH);
        // GDAL resamples the window into the buffer as doubles; any failed band read gives a null
        // image.
        if (band->RasterIO(GF_Read, minCol, minRow, winW, winH, buf.data(), bufW, bufH, GDT_Float64,
                           0, 0, nullptr) != CE_None) {
            return {};
        }
        int ok = 0;
        noData[b] = band->GetNoDataValue(&ok);
        hasNoData[b] = ok;
        // A colour table is looked at only when a single band is drawn.
        if (bands == 1) {
            colours = band->GetColorTable();
        }
        // Byte RGB and paletted byte bands use 0..255 as they stand. Others are stretched by the
        // band's approximate min and max, or by 0..255 when these cannot be computed.
        if (band->GetRasterDataType() == GDT_Byte && (bands == 3 || colours)) {
            lo[b] = 0;
            hi[b] = 255;
        } else {
            double minmax[2] = {0, 0};
            if (band->ComputeRasterMinMax(TRUE, minmax) != CE_None) {
                minmax[0] = 0;
                minmax[1] = 255;
            }
            lo[b] = minmax[0];
            // A constant band gets hi = lo + 1, so level() never divides by zero.
            hi[b] = minmax[1] > minmax[0] ? minmax[1] : minmax[0] + 1;
        }
    }
    // A linear stretch, clamped and rounded: with lo 100 and hi 300, the value 200 gives t 0.5,
    // and so level 128.
    auto level = [&](int b, double v) {
        const double t = (v - lo[b]) / (hi[b] - lo[b]);
        return static_cast<int>(std::clamp(t, 0.0, 1.0) * 255 + 0.5);
    };
    for (int j = 0; j < H; ++j) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
        for (int i = 0; i < W; ++i) {
            const int src = srcIndex[static_cast<std::size_t>(j) * W + i];
            if (src < 0) {
                continue;
            }
            // The window-relative row and column are scaled by buffer size over window size, with
            // 64-bit products so they cannot overflow int. Column offset 2503 with winW 4000 and
            // bufW 800 gives 500.
            const std::size_t k =
                static_cast<std::size_t>((src / srcW - minRow) * static_cast<qint64>(bufH) / winH) *
                    bufW +
                static_cast<std::size_t>((src % srcW - minCol) * static_cast<qint64>(bufW) / winW);
            bool blank = false;
            for (int b = 0; b < bands; ++b) {
                const double v = data[static_cast<std::size_t>(b)][k];
                // A pixel stays transparent when any band is NaN or equals that band's nodata
                // value.
                blank = blank || std::isnan(v) || (hasNoData[b] && v == noData[b]);
            }
            if (blank) {
                continue;
            }
            if (bands == 3) {
                line[i] = qRgb(level(0, data[0][k]), level(1, data[1][k]), level(2, data[2][k]));
            } else if (colours) {
                // The palette index is the value truncated to int; an index with no entry draws
                // transparent.
                const GDALColorEntry* e = colours->GetColorEntry(static_cast<int>(data[0][k]));
                line[i] = e ? qRgba(e->c1, e->c2, e->c3, e->c4) : qRgba(0, 0, 0, 0);
            } else {
                const int g = level(0, data[0][k]);
                line[i] = qRgb(g, g, g);
            }
        }
    }
    return image;
}

} // namespace fenmap

// VectorCache: loading a vector layer's converted coordinates and its attribute columns.
#include "mapcomponent/mapwindow/layercache.h"

#include "mapcomponent/gdalsupport.h"
#include "mapcomponent/recordsetimpl.h"

#include <QFileInfo>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenmap::detail {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Attribute i of a feature is record-set field i + 2 (after Shape and FeatureId).
constexpr int kFirstAttribute = 2;

struct Reader {
    std::vector<double>& x;
    std::vector<double>& y;
    std::vector<double> z;
    std::vector<std::uint32_t>& partStart;

    void curve(const OGRSimpleCurve& c) {
        const int n = c.getNumPoints();
        if (n <= 0) {
            return;
        }
        const std::size_t at = x.size();
        x.resize(at + static_cast<std::size_t>(n));
        y.resize(at + static_cast<std::size_t>(n));
        z.resize(at + static_cast<std::size_t>(n), 0.0);
        c.getPoints(x.data() + at, sizeof(double), y.data() + at, sizeof(double),
                    c.Is3D() ? z.data() + at : nullptr, sizeof(double));
        partStart.push_back(static_cast<std::uint32_t>(x.size()));
    }

    void point(const OGRPoint& p) {
        if (p.IsEmpty()) {
            return;
        }
        x.push_back(p.getX());
        y.push_back(p.getY());
        z.push_back(p.Is3D() ? p.getZ() : 0.0);
        partStart.push_back(static_cast<std::uint32_t>(x.size()));
    }

    void geometry(const OGRGeometry* g) {
        if (!g || g->IsEmpty()) {
            return;
        }
        switch (wkbFlatten(g->getGeometryType())) {
        case wkbPoint:
            point(*g->toPoint());
            return;
        case wkbLineString:
            curve(*g->toLineString());
            return;
        case wkbPolygon:
            for (const OGRLinearRing* ring : *g->toPolygon()) {
                curve(*ring);
            }
            return;
        case wkbMultiPoint:
        case wkbMultiLineString:
        case wkbMultiPolygon:
        case wkbGeometryCollection:
            for (const OGRGeometry* part : *g->toGeometryCollection()) {
                geometry(part);
            }
            return;
        default:
            if (g->hasCurveGeometry()) {
                std::unique_ptr<OGRGeometry> linear(g->getLinearGeometry());
                if (linear && !linear->hasCurveGeometry()) {
                    geometry(linear.get());
                }
            }
            return;
        }
    }
};

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* t) const {
        OGRCoordinateTransformation::DestroyCT(t);
    }
};

// Converts whole coordinate arrays from one system into another with a single PROJ call, in
// the traditional GIS axis order (longitude or easting first) on both sides, as the layers
// hold them. The operation is the one PROJ ranks first for the pair, as OGR's transformation
// would choose; OGR's per-call overhead (axis swaps, unit scaling and checks done point by
// point) made converting a whole layer half as slow again. ok[i] is 0 where a point did not
// convert. False when PROJ cannot make the operation at all.
bool transformArrays(const OGRSpatialReference& from, const OGRSpatialReference& to,
                     std::vector<double>& x, std::vector<double>& y, std::vector<int>& ok) {
    auto wktOf = [](const OGRSpatialReference& srs) {
        char* text = nullptr;
        const char* options[] = {"FORMAT=WKT2_2019", nullptr};
        std::string wkt;
        if (srs.exportToWkt(&text, options) == OGRERR_NONE && text) {
            wkt = text;
        }
        CPLFree(text);
        return wkt;
    };
    const std::string fromWkt = wktOf(from), toWkt = wktOf(to);
    if (fromWkt.empty() || toWkt.empty()) {
        return false;
    }
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* source = proj_create(ctx, fromWkt.c_str());
    PJ* target = proj_create(ctx, toWkt.c_str());
    PJ* raw = source && target
                  ? proj_create_crs_to_crs_from_pj(ctx, source, target, nullptr, nullptr)
                  : nullptr;
    PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
    const bool made = op != nullptr;
    if (op) {
        proj_trans_generic(op, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                           y.size(), nullptr, 0, 0, nullptr, 0, 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            ok[i] = std::isfinite(x[i]) && std::isfinite(y[i]);
        }
    }
    proj_destroy(op);
    proj_destroy(raw);
    proj_destroy(target);
    proj_destroy(source);
    proj_context_destroy(ctx);
    return made;
}

} // namespace

VectorCache::Key VectorCache::keyOf(const MapLayer& layer, const CoordSysPtr& mapCs) {
    Key k;
    k.dataset = layer.geoDataset().get();
    k.layerCs = layer.coordinateSystem().get();
    k.mapCs = mapCs.get();
    if (layer.geoDataset()) {
        const QFileInfo info(layer.geoDataset()->source());
        if (info.exists()) {
            k.modified = info.lastModified();
            k.size = info.isDir() ? 0 : info.size();
        }
    }
    return k;
}

bool VectorCache::matches(const MapLayer& layer, const CoordSysPtr& mapCs) const {
    return mLoaded && mKey == keyOf(layer, mapCs);
}

void VectorCache::clear() {
    mLoaded = false;
    mKey = Key();
    mError.clear();
    mFeatures.clear();
    mX.clear();
    mY.clear();
    mPartStart.clear();
    mColumns.clear();
    mExtent = Rectangle();
}

bool VectorCache::load(const MapLayer& layer, const CoordSysPtr& mapCs) {
    clear();
    mKey = keyOf(layer, mapCs);
    mLoaded = true; // a failed read is kept too, so a vanished file is not retried each pass
    const GeoDatasetPtr dataset = layer.geoDataset();
    if (!dataset) {
        mError = QStringLiteral("The layer has no dataset.");
        return false;
    }
    if (mKey.size < 0) {
        mError = QStringLiteral("The data file %1 no longer exists.").arg(dataset->source());
        return false;
    }
    auto opened = openLayer(*dataset, false);
    if (!opened) {
        mError = QStringLiteral("The data file %1 cannot be read.").arg(dataset->source());
        return false;
    }
    mType = dataset->shapeType();
    QuietErrors quiet;
    OGRLayer* ogr = opened->layer;
    ogr->ResetReading();
    Reader reader{mX, mY, {}, mPartStart};
    mPartStart.push_back(0);
    const GIntBig expected = ogr->GetFeatureCount(FALSE);
    if (expected > 0) {
        mFeatures.reserve(static_cast<std::size_t>(expected));
    }
    for (auto& f : *ogr) {
        if (!acceptsFeature(*dataset, *f)) {
            continue;
        }
        CachedFeature cf;
        cf.fid = f->GetFID();
        cf.firstPart = static_cast<std::uint32_t>(mPartStart.size() - 1);
        const std::size_t firstPoint = mX.size();
        reader.geometry(f->GetGeometryRef());
        cf.partCount = static_cast<std::uint32_t>(mPartStart.size() - 1) - cf.firstPart;
        double zMin = kNaN, zMax = kNaN, zSum = 0;
        for (std::size_t i = firstPoint; i < mX.size(); ++i) {
            const double z = reader.z[i];
            zMin = std::isnan(zMin) ? z : std::min(zMin, z);
            zMax = std::isnan(zMax) ? z : std::max(zMax, z);
            zSum += z;
        }
        cf.zMin = zMin;
        cf.zMax = zMax;
        cf.zMean =
            mX.size() > firstPoint ? zSum / static_cast<double>(mX.size() - firstPoint) : kNaN;
        mFeatures.push_back(cf);
    }

    // Conversion into the map's system, point by point: a point outside the domain of the
    // projection becomes NaN and is left out when drawing, the rest of the feature stays.
    const CoordSysPtr layerCs = layer.coordinateSystem();
    if (mapCs && layerCs && !mX.empty() && !layerCs->isSame(*mapCs)) {
        std::unique_ptr<OGRCoordinateTransformation, TransformDeleter> ct(
            OGRCreateCoordinateTransformation(
                static_cast<const OGRSpatialReference*>(layerCs->ogrHandle()),
                static_cast<const OGRSpatialReference*>(mapCs->ogrHandle())));
        if (!ct) {
            mError = QStringLiteral("No conversion from %1 into %2.")
                         .arg(layerCs->name(), mapCs->name());
            mFeatures.clear();
            return false;
        }
        std::vector<int> ok(mX.size(), 0);
        const std::vector<double> sourceX = mX, sourceY = mY;
        if (!transformArrays(*static_cast<const OGRSpatialReference*>(layerCs->ogrHandle()),
                             *static_cast<const OGRSpatialReference*>(mapCs->ogrHandle()), mX, mY,
                             ok)) {
            ct->Transform(mX.size(), mX.data(), mY.data(), nullptr, ok.data());
        }
        // Transverse Mercator maps the far hemisphere too, beyond the poles and mirrored; a
        // feature reaching there is drawn as bands across the map. Only the hemisphere about
        // the central meridian is kept (GeoTIFF projection code 1).
        const bool transverseMercator =
            !layerCs->isProjected() && mapCs->isProjected() && mapCs->projectionType() == 1;
        const double centralMeridian =
            transverseMercator ? mapCs->parameter(ProjParm::NatOriginLong) : 0.0;
        // Other projections taken beyond their domain can answer without an error and still
        // fold a point back onto another place; such points do not come back on the inverse
        // and are dropped.
        std::vector<double> backX, backY;
        std::vector<int> backOk(mX.size(), 1);
        std::unique_ptr<OGRCoordinateTransformation, TransformDeleter> inverse(
            transverseMercator ? nullptr : ct->GetInverse());
        if (inverse) {
            backX = mX;
            backY = mY;
            inverse->Transform(backX.size(), backX.data(), backY.data(), nullptr, backOk.data());
        } else {
            backX = sourceX;
            backY = sourceY;
        }
        const double tolerance = layerCs->isProjected() ? 1e-3 : 1e-6; // metres, degrees
        for (std::size_t i = 0; i < mX.size(); ++i) {
            const bool back = backOk[i] && std::abs(backX[i] - sourceX[i]) <= tolerance &&
                              std::abs(backY[i] - sourceY[i]) <= tolerance;
            const bool near = !transverseMercator ||
                              std::abs(std::remainder(sourceX[i] - centralMeridian, 360.0)) < 90.0;
            if (!ok[i] || !back || !near || !std::isfinite(mX[i]) || !std::isfinite(mY[i])) {
                mX[i] = kNaN;
                mY[i] = kNaN;
            }
        }
    }

    for (CachedFeature& cf : mFeatures) {
        double x0 = kNaN, y0 = kNaN, x1 = kNaN, y1 = kNaN;
        const std::uint32_t from = mPartStart[cf.firstPart];
        const std::uint32_t to = mPartStart[cf.firstPart + cf.partCount];
        // An area missing some of its vertices would be drawn with false edges across the
        // gap: it is left out whole. Lines and points keep what converted.
        const bool whole =
            mType != ShapeType::Polygon || std::none_of(mX.begin() + from, mX.begin() + to,
                                                        [](double v) { return std::isnan(v); });
        for (std::uint32_t i = from; i < to && whole; ++i) {
            if (std::isnan(mX[i])) {
                continue;
            }
            x0 = std::isnan(x0) ? mX[i] : std::min(x0, mX[i]);
            x1 = std::isnan(x1) ? mX[i] : std::max(x1, mX[i]);
            y0 = std::isnan(y0) ? mY[i] : std::min(y0, mY[i]);
            y1 = std::isnan(y1) ? mY[i] : std::max(y1, mY[i]);
        }
        cf.minX = x0;
        cf.minY = y0;
        cf.maxX = x1;
        cf.maxY = y1;
        if (!std::isnan(x0)) {
            mExtent = mExtent.united(Rectangle(x0, y1, x1, y0));
        }
    }
    return true;
}

const Column* VectorCache::column(const MapLayer& layer, const QString& field) {
    const QString key = field.toLower();
    if (auto it = mColumns.find(key); it != mColumns.end()) {
        return it->second ? &*it->second : nullptr;
    }
    std::optional<Column>& slot = mColumns[key];
    const GeoDatasetPtr dataset = layer.geoDataset();
    if (!dataset || mFeatures.empty()) {
        if (dataset && key == QLatin1String("featureid")) {
            slot.emplace();
        }
        return slot ? &*slot : nullptr;
    }
    Column col;
    col.text.resize(mFeatures.size());
    col.number.resize(mFeatures.size(), kNaN);
    if (key == QLatin1String("featureid")) {
        for (std::size_t i = 0; i < mFeatures.size(); ++i) {
            col.number[i] = static_cast<double>(mFeatures[i].fid);
            col.text[i] = QString::number(mFeatures[i].fid);
        }
        slot = std::move(col);
        return &*slot;
    }
    auto opened = openLayer(*dataset, false);
    if (!opened) {
        return nullptr;
    }
    QuietErrors quiet;
    OGRLayer* ogr = opened->layer;
    OGRFeatureDefn* defn = ogr->GetLayerDefn();
    int index = -1;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        if (QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()).toLower() == key) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return nullptr;
    }
    // Only this field is needed; shapefiles then skip the geometry too (the CAD kinds need it
    // to tell their features apart).
    if (dataset->kind() == DatasetKind::Shapefile || dataset->kind() == DatasetKind::Coverage) {
        std::vector<const char*> ignored;
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            if (i != index) {
                ignored.push_back(defn->GetFieldDefn(i)->GetNameRef());
            }
        }
        ignored.push_back("OGR_GEOMETRY");
        ignored.push_back(nullptr);
        ogr->SetIgnoredFields(ignored.data());
    }
    ogr->ResetReading();
    std::size_t pos = 0;
    std::map<qint64, std::size_t> byFid; // built only if the order differs from the first read
    for (auto& f : *ogr) {
        if (!acceptsFeature(*dataset, *f)) {
            continue;
        }
        std::size_t slotIndex = pos;
        if (pos >= mFeatures.size() || mFeatures[pos].fid != f->GetFID()) {
            if (byFid.empty()) {
                for (std::size_t i = 0; i < mFeatures.size(); ++i) {
                    byFid[mFeatures[i].fid] = i;
                }
            }
            auto it = byFid.find(f->GetFID());
            if (it == byFid.end()) {
                ++pos;
                continue;
            }
            slotIndex = it->second;
        }
        const QVariant v = fieldValue(*f, index + kFirstAttribute, opened->logical);
        col.text[slotIndex] = valueText(v);
        bool ok = false;
        const double d = v.toDouble(&ok);
        col.number[slotIndex] = ok && !v.isNull() ? d : kNaN;
        ++pos;
    }
    slot = std::move(col);
    return &*slot;
}

} // namespace fenmap::detail

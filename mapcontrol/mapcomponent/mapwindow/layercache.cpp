// VectorCache: reading a vector layer by the view, converting, keeping and dropping its pieces,
// and reading their attribute columns.
#include "mapcomponent/mapwindow/layercache.h"

#include "mapcomponent/gdalsupport.h"
#include "mapcomponent/mapwindow/shaperecords.h"
#include "mapcomponent/recordsetimpl.h"

#include <QFileInfo>
#include <proj.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace fenmap::detail {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Attribute i of a feature is record-set field i + 2 (after Shape and FeatureId).
constexpr int kFirstAttribute = 2;

std::atomic<std::size_t> gMemoryLimit{std::size_t(256) << 20};
std::atomic<qint64> gWholeReadLimit{qint64(1) << 20};

bool meets(const Rectangle& a, const Rectangle& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.bottom() <= b.top() &&
           b.bottom() <= a.top();
}

bool contains(const Rectangle& outer, const Rectangle& inner) {
    return outer.left() <= inner.left() && inner.right() <= outer.right() &&
           outer.bottom() <= inner.bottom() && inner.top() <= outer.top();
}

Rectangle intersection(const Rectangle& a, const Rectangle& b) {
    if (!meets(a, b)) {
        return {};
    }
    return Rectangle(std::max(a.left(), b.left()), std::min(a.top(), b.top()),
                     std::min(a.right(), b.right()), std::max(a.bottom(), b.bottom()));
}

Rectangle grown(const Rectangle& r, double dx, double dy) {
    return Rectangle(r.left() - dx, r.top() + dy, r.right() + dx, r.bottom() - dy);
}

// Whether a geometry's envelope meets `window` (layer system); never for no geometry.
bool meetsWindow(const OGRGeometry* g, const Rectangle& window) {
    if (!g || g->IsEmpty()) {
        return false;
    }
    OGREnvelope e;
    g->getEnvelope(&e);
    return e.MinX <= window.right() && window.left() <= e.MaxX && e.MinY <= window.top() &&
           window.bottom() <= e.MaxY;
}

// The parts of `r` outside `hole` (up to four strips).
std::vector<Rectangle> minus(const Rectangle& r, const Rectangle& hole) {
    if (!meets(r, hole)) {
        return {r};
    }
    std::vector<Rectangle> out;
    const Rectangle h = intersection(r, hole);
    if (r.left() < h.left()) {
        out.emplace_back(r.left(), r.top(), h.left(), r.bottom());
    }
    if (h.right() < r.right()) {
        out.emplace_back(h.right(), r.top(), r.right(), r.bottom());
    }
    if (r.bottom() < h.bottom()) {
        out.emplace_back(h.left(), h.bottom(), h.right(), r.bottom());
    }
    if (h.top() < r.top()) {
        out.emplace_back(h.left(), r.top(), h.right(), h.top());
    }
    return out;
}

struct Reader {
    std::vector<double>& x;
    std::vector<double>& y;
    std::vector<double>& z; // of the feature being read: z[i - base] for x[i]
    std::vector<std::uint32_t>& partStart;
    std::size_t base = 0;

    void curve(const OGRSimpleCurve& c) {
        const int n = c.getNumPoints();
        if (n <= 0) {
            return;
        }
        const std::size_t at = x.size();
        x.resize(at + static_cast<std::size_t>(n));
        y.resize(at + static_cast<std::size_t>(n));
        z.resize(at - base + static_cast<std::size_t>(n), 0.0);
        c.getPoints(x.data() + at, sizeof(double), y.data() + at, sizeof(double),
                    c.Is3D() ? z.data() + (at - base) : nullptr, sizeof(double));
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
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

const OGRSpatialReference& srsOf(const CoordSys& cs) {
    return *static_cast<const OGRSpatialReference*>(cs.ogrHandle());
}

// A set of PROJ objects: a context (it holds the open database, which costs tens of
// milliseconds to set up) and the operations made in it, by the WKT of the pair of systems
// (searching the database for a pair's operation costs as much again, or several times as
// much for a datum shift). A context and the objects made in it may serve one thread at a
// time only; a set is taken by a thread for one conversion (ProjLease) and given back.
class ProjSet {
public:
    ProjSet() = default;
    ProjSet(const ProjSet&) = delete;
    ProjSet& operator=(const ProjSet&) = delete;
    ~ProjSet() {
        for (auto& entry : mOps) {
            proj_destroy(entry.second);
        }
        if (mCtx) {
            proj_context_destroy(mCtx);
        }
    }

    // Never 0, never another set's.
    std::uint64_t serial() const { return mSerial; }

    // The operation PROJ ranks first from system `from` to `to` (WKT), in the traditional GIS
    // axis order on both sides; null when PROJ cannot make one (remembered too).
    PJ* operation(const std::string& from, const std::string& to) {
        std::string key;
        key.reserve(from.size() + 1 + to.size());
        key.append(from).append(1, '\0').append(to);
        if (const auto it = mOps.find(key); it != mOps.end()) {
            return it->second;
        }
        if (!mCtx) {
            mCtx = proj_context_create();
        }
        // A copy of the process's operation for the pair: a fraction of a millisecond, where
        // the search costs tens (a copy keeps the alternatives of a datum shift by area).
        PJ* op = copyOfFirst(mCtx, key, from, to);
        mOps.emplace(std::move(key), op);
        return op;
    }

private:
    // The operation for a pair, searched once for the process in a context of its own, under
    // one lock (a thread asking while another searches waits for it); kept for the process
    // and used only to be copied, under the same lock, into `into`. Null when PROJ cannot make
    // one.
    static PJ* copyOfFirst(PJ_CONTEXT* into, const std::string& key, const std::string& from,
                           const std::string& to) {
        struct Firsts {
            std::mutex lock;
            PJ_CONTEXT* ctx = nullptr;
            std::unordered_map<std::string, PJ*> ops;
        };
        static Firsts firsts;
        std::lock_guard guard(firsts.lock);
        if (const auto it = firsts.ops.find(key); it != firsts.ops.end()) {
            return it->second ? proj_clone(into, it->second) : nullptr;
        }
        if (!firsts.ctx) {
            firsts.ctx = proj_context_create();
        }
        PJ_CONTEXT* ctx = firsts.ctx;
        PJ* source = proj_create(ctx, from.c_str());
        PJ* target = proj_create(ctx, to.c_str());
        PJ* raw = source && target
                      ? proj_create_crs_to_crs_from_pj(ctx, source, target, nullptr, nullptr)
                      : nullptr;
        PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
        proj_destroy(raw);
        proj_destroy(target);
        proj_destroy(source);
        firsts.ops.emplace(key, op);
        return op ? proj_clone(into, op) : nullptr;
    }

    static std::uint64_t nextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    PJ_CONTEXT* mCtx = nullptr;
    std::unordered_map<std::string, PJ*> mOps;
    const std::uint64_t mSerial = nextSerial();
};

// A PROJ set for the calling thread's use until the lease ends. The sets are kept for the
// process: as many as threads have converted at once (the window's, the drawing's: two or
// three), each with the operations of the pairs of systems it has met (a handful). A set
// outlives the thread that used it, so a drawing thread that ends (a pool's idle thread, a
// print's map) leaves its context and operations to the next.
class ProjLease {
public:
    ProjLease() {
        std::lock_guard guard(pool().lock);
        if (pool().free.empty()) {
            pool().all.push_back(std::make_unique<ProjSet>());
            mSet = pool().all.back().get();
        } else {
            mSet = pool().free.back();
            pool().free.pop_back();
        }
    }
    ~ProjLease() {
        std::lock_guard guard(pool().lock);
        pool().free.push_back(mSet);
    }
    ProjLease(const ProjLease&) = delete;
    ProjLease& operator=(const ProjLease&) = delete;

    ProjSet& operator*() const { return *mSet; }

private:
    struct Pool {
        std::mutex lock;
        std::vector<std::unique_ptr<ProjSet>> all;
        std::vector<ProjSet*> free;
    };
    static Pool& pool() {
        static Pool p;
        return p;
    }

    ProjSet* mSet = nullptr;
};

// Conversion of whole coordinate arrays from one system into another: one PROJ call in the
// traditional GIS axis order (longitude or easting first) on both sides, as the layers hold
// them, with the operation PROJ ranks first for the pair, as OGR's transformation would
// choose (OGR's per-point overhead made converting a whole layer half as slow again); OGR's
// transformation when PROJ cannot make the operation. Each conversion takes a PROJ set for
// its thread (ProjLease) and that set's operation for the pair, so a converter made on the
// window's thread converts on the drawing's without sharing PROJ objects between threads.
// Used under the cache's lock only (the operation of the last set used is remembered here).
class Converter {
public:
    Converter(const CoordSysPtr& from, const CoordSysPtr& to) {
        if (!from || !to || from->isSame(*to)) {
            mIdentity = true;
            return;
        }
        mFromProjected = from->isProjected();
        // Transverse Mercator maps the far hemisphere too, beyond the poles and mirrored; a
        // feature reaching there is drawn as bands across the map. Only the hemisphere about
        // the central meridian is kept (GeoTIFF projection code 1).
        mTransverseMercator =
            !from->isProjected() && to->isProjected() && to->projectionType() == 1;
        mCentralMeridian = mTransverseMercator ? to->parameter(ProjParm::NatOriginLong) : 0.0;
        // The systems' WKT as they keep it, made when they were read (their OGR objects are
        // shared with other threads and are not read again here).
        mFromWkt = from->toWkt().toStdString();
        mToWkt = to->toWkt().toStdString();
        if (!mFromWkt.empty() && !mToWkt.empty()) {
            const ProjLease proj;
            mProj = operation(*proj) != nullptr;
        }
        if (!mProj) {
            const std::lock_guard<std::recursive_mutex> srsGuard(detail::srsLock());
            mForward.reset(OGRCreateCoordinateTransformation(&srsOf(*from), &srsOf(*to)));
            if (mForward) {
                mInverse.reset(mForward->GetInverse());
            }
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool identity() const { return mIdentity; }
    bool usable() const { return mIdentity || mProj || mForward; }

    // Converts in place; a point outside the domain of the target, or one that does not come
    // back on the inverse (a projection taken beyond its domain can fold a point onto another
    // place without an error), becomes NaN.
    void forward(std::vector<double>& x, std::vector<double>& y) {
        if (mIdentity || x.empty()) {
            return;
        }
        const std::vector<double> sourceX = x, sourceY = y;
        std::vector<int> ok(x.size(), 1);
        run(true, x, y, ok);
        std::vector<double> backX, backY;
        std::vector<int> backOk(x.size(), 1);
        if (!mTransverseMercator) {
            backX = x;
            backY = y;
            run(false, backX, backY, backOk);
        } else {
            backX = sourceX;
            backY = sourceY;
        }
        const double tolerance = mFromProjected ? 1e-3 : 1e-6; // metres, degrees
        for (std::size_t i = 0; i < x.size(); ++i) {
            const bool back = backOk[i] && std::abs(backX[i] - sourceX[i]) <= tolerance &&
                              std::abs(backY[i] - sourceY[i]) <= tolerance;
            const bool near = !mTransverseMercator ||
                              std::abs(std::remainder(sourceX[i] - mCentralMeridian, 360.0)) < 90.0;
            if (!ok[i] || !back || !near || !std::isfinite(x[i]) || !std::isfinite(y[i])) {
                x[i] = kNaN;
                y[i] = kNaN;
            }
        }
    }

    // Converts back (target to source); false when any point fails.
    bool inverse(std::vector<double>& x, std::vector<double>& y) {
        if (mIdentity) {
            return true;
        }
        std::vector<int> ok(x.size(), 1);
        run(false, x, y, ok);
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!ok[i] || !std::isfinite(x[i]) || !std::isfinite(y[i])) {
                return false;
            }
        }
        return true;
    }

    // The box in the target's system of `r` (source system): its edges densified.
    Rectangle box(const Rectangle& r, bool toTarget) {
        std::vector<double> x, y;
        constexpr int kSteps = 32;
        for (int i = 0; i <= kSteps; ++i) {
            const double f = static_cast<double>(i) / kSteps;
            const double ex = r.left() + f * (r.right() - r.left());
            const double ey = r.bottom() + f * (r.top() - r.bottom());
            x.insert(x.end(), {ex, ex, r.left(), r.right()});
            y.insert(y.end(), {r.bottom(), r.top(), ey, ey});
        }
        if (toTarget) {
            forward(x, y);
        } else if (!inverse(x, y)) {
            return {};
        }
        double x0 = kNaN, y0 = kNaN, x1 = kNaN, y1 = kNaN;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (std::isfinite(x[i]) && std::isfinite(y[i])) {
                x0 = std::isnan(x0) ? x[i] : std::min(x0, x[i]);
                x1 = std::isnan(x1) ? x[i] : std::max(x1, x[i]);
                y0 = std::isnan(y0) ? y[i] : std::min(y0, y[i]);
                y1 = std::isnan(y1) ? y[i] : std::max(y1, y[i]);
            }
        }
        return std::isnan(x0) ? Rectangle() : Rectangle(x0, y1, x1, y0);
    }

private:
    void run(bool fwd, std::vector<double>& x, std::vector<double>& y, std::vector<int>& ok) {
        if (mProj) {
            auto convert = [fwd](PJ* op, double* px, double* py, std::size_t n) {
                proj_trans_generic(op, fwd ? PJ_FWD : PJ_INV, px, sizeof(double), n, py,
                                   sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
            };
            // Many points (a country's outline): the second half on a thread of its own, with
            // a set of its own, while this one converts the first.
            std::size_t half = x.size();
            bool helperFailed = false;
            std::thread helper;
            if (x.size() >= kSplitPoints) {
                half = x.size() / 2;
                try {
                    helper = std::thread([&] {
                        const ProjLease other;
                        PJ* op = (*other).operation(mFromWkt, mToWkt);
                        if (op) {
                            convert(op, x.data() + half, y.data() + half, x.size() - half);
                        } else {
                            helperFailed = true;
                        }
                    });
                } catch (const std::system_error&) {
                    half = x.size(); // no thread to be had: all on this one
                }
            }
            const ProjLease proj;
            PJ* op = operation(*proj);
            if (op) {
                convert(op, x.data(), y.data(), half);
            }
            if (helper.joinable()) {
                helper.join();
            }
            if (!op || helperFailed) {
                std::fill(ok.begin(), ok.end(), 0);
                return;
            }
            for (std::size_t i = 0; i < x.size(); ++i) {
                ok[i] = std::isfinite(x[i]) && std::isfinite(y[i]);
            }
            return;
        }
        OGRCoordinateTransformation* ct = fwd ? mForward.get() : mInverse.get();
        if (!ct) {
            std::fill(ok.begin(), ok.end(), 0);
            return;
        }
        ct->Transform(x.size(), x.data(), y.data(), nullptr, ok.data());
    }

    static constexpr std::size_t kSplitPoints = 16384;

    bool mIdentity = false;
    bool mFromProjected = false;
    bool mTransverseMercator = false;
    double mCentralMeridian = 0;
    // The operation for the pair in `proj`, a set leased by the calling thread.
    PJ* operation(ProjSet& proj) {
        if (mOpSet != proj.serial()) {
            mOp = proj.operation(mFromWkt, mToWkt);
            mOpSet = proj.serial();
        }
        return mOp;
    }

    std::string mFromWkt, mToWkt;
    bool mProj = false;
    std::uint64_t mOpSet = 0; // serial() of mOp's set
    PJ* mOp = nullptr;
    TransformPtr mForward, mInverse;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The open source of a cache

struct VectorCache::Source {
    GeoDatasetPtr dataset;
    std::optional<OpenedLayer> opened;
    bool fastFilter = false; // the source has a spatial index of its own
    bool indexTried = false;
    std::vector<float> boxes; // in-memory index: per feature id its extent (layer system)
    bool recordsTried = false;
    std::unique_ptr<ShapeRecords> records;       // a shapefile's records read past OGR, when it can
    std::unique_ptr<ShapeRecords> helperRecords; // the same files, for a second reading thread
    std::unique_ptr<Converter> toMap;
    Rectangle layerExtent; // layer system
};

// ---------------------------------------------------------------------------------------------
// LayerPiece

std::size_t LayerPiece::bytes() const {
    std::size_t n = sizeof(LayerPiece) + mFeatures.capacity() * sizeof(CachedFeature) +
                    (mX.capacity() + mY.capacity()) * sizeof(double) +
                    mPartStart.capacity() * sizeof(std::uint32_t);
    std::lock_guard guard(mColumnLock);
    for (const auto& [name, col] : mColumns) {
        if (col) {
            n += col->number.capacity() * sizeof(double) + col->text.capacity() * sizeof(QString);
            for (const QString& t : col->text) {
                n += static_cast<std::size_t>(t.size()) * 2;
            }
        }
    }
    return n;
}

void LayerPiece::finish() {
    mExtent = Rectangle();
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
}

const Column* LayerPiece::column(const QString& field) const {
    const QString key = field.toLower();
    std::lock_guard guard(mColumnLock);
    if (auto it = mColumns.find(key); it != mColumns.end()) {
        return it->second ? &*it->second : nullptr;
    }
    std::optional<Column>& slot = mColumns[key];
    if (!mDataset) {
        return nullptr;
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
    auto opened = openLayer(*mDataset, false);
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
    if (mDataset->kind() == DatasetKind::Shapefile || mDataset->kind() == DatasetKind::Coverage) {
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
    auto store = [&](std::size_t at, const OGRFeature& f) {
        const QVariant v = fieldValue(f, index + kFirstAttribute, opened->logical);
        col.text[at] = valueText(v);
        bool ok = false;
        const double d = v.toDouble(&ok);
        col.number[at] = ok && !v.isNull() ? d : kNaN;
    };
    if (!mWhole) {
        // A piece of the layer: its features one by one.
        for (std::size_t i = 0; i < mFeatures.size(); ++i) {
            std::unique_ptr<OGRFeature> f(ogr->GetFeature(mFeatures[i].fid));
            if (f) {
                store(i, *f);
            }
        }
        slot = std::move(col);
        return &*slot;
    }
    ogr->ResetReading();
    std::size_t pos = 0;
    std::map<qint64, std::size_t> byFid; // built only if the order differs from the first read
    for (auto& f : *ogr) {
        if (!acceptsFeature(*mDataset, *f)) {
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
        store(slotIndex, *f);
        ++pos;
    }
    slot = std::move(col);
    return &*slot;
}

// ---------------------------------------------------------------------------------------------
// VectorCache

void prepareLayerConversion(const CoordSysPtr& from, const CoordSysPtr& to) {
    const Converter made(from, to);
}

VectorCache::VectorCache() = default;
VectorCache::~VectorCache() = default;

void VectorCache::setMemoryLimit(std::size_t bytes) {
    gMemoryLimit = bytes;
}

std::size_t VectorCache::memoryLimit() {
    return gMemoryLimit;
}

void VectorCache::setWholeReadLimit(qint64 bytes) {
    gWholeReadLimit = bytes;
}

qint64 VectorCache::wholeReadLimit() {
    return gWholeReadLimit;
}

VectorCache::Key VectorCache::keyOf(const MapLayer& layer) {
    Key k;
    k.dataset = layer.geoDataset().get();
    k.layerCs = layer.coordinateSystem().get();
    if (layer.geoDataset()) {
        const QFileInfo info(layer.geoDataset()->source());
        if (info.exists()) {
            k.modified = info.lastModified();
            k.size = info.isDir() ? 0 : info.size();
        }
    }
    return k;
}

void VectorCache::resetLocked() {
    mKeyed = false;
    mKey = Key();
    mMapCs.reset();
    mError.clear();
    mPieces.clear();
    mCovered.clear();
    mComplete = false;
    mFids.clear();
    mExtent.reset();
    mSource.reset();
}

void VectorCache::clear() {
    std::lock_guard guard(mLock);
    resetLocked();
}

QString VectorCache::error() const {
    std::lock_guard guard(mLock);
    return mError;
}

std::size_t VectorCache::bytesKept() const {
    std::lock_guard guard(mLock);
    std::size_t n = 0;
    for (const auto& p : mPieces) {
        n += p->bytes();
    }
    return n;
}

std::uint64_t VectorCache::featuresRead() const {
    std::lock_guard guard(mLock);
    return mRead;
}

bool VectorCache::complete() const {
    std::lock_guard guard(mLock);
    return mComplete;
}

std::vector<PiecePtr> VectorCache::pieces(const Rectangle& view) const {
    std::lock_guard guard(mLock);
    std::vector<PiecePtr> out;
    for (const auto& p : mPieces) {
        if (view.isEmpty() || (!p->extent().isEmpty() && meets(p->extent(), view))) {
            out.push_back(p);
        }
    }
    return out;
}

// Converts the kept pieces into a new map system. A piece with a point that did not convert
// into the old system is dropped (and read again when drawn), since the point cannot be had
// from what is kept.
bool VectorCache::convertKeptLocked(const CoordSysPtr& mapCs) {
    Converter change(mMapCs, mapCs);
    if (!change.usable()) {
        return false;
    }
    std::vector<std::shared_ptr<LayerPiece>> kept;
    for (const auto& old : mPieces) {
        if (std::any_of(old->mX.begin(), old->mX.end(), [](double v) { return std::isnan(v); })) {
            for (const CachedFeature& f : old->mFeatures) {
                mFids.erase(f.fid);
            }
            mComplete = false;
            mCovered.clear(); // what the dropped piece held is read again
            continue;
        }
        auto piece = std::make_shared<LayerPiece>();
        piece->mDataset = old->mDataset;
        piece->mType = old->mType;
        piece->mWhole = old->mWhole;
        piece->mFeatures = old->mFeatures;
        piece->mPartStart = old->mPartStart;
        piece->mX = old->mX;
        piece->mY = old->mY;
        change.forward(piece->mX, piece->mY);
        piece->finish();
        kept.push_back(std::move(piece));
    }
    mPieces = std::move(kept);
    mMapCs = mapCs;
    mExtent.reset();
    if (mSource) {
        mSource->toMap.reset();
    }
    return true;
}

bool VectorCache::prepare(const MapLayer& layer, const CoordSysPtr& mapCs, const Rectangle& view) {
    std::lock_guard guard(mLock);
    const Key key = keyOf(layer);
    if (!mKeyed || !(key == mKey)) {
        resetLocked();
        mKey = key;
        mKeyed = true;
        mMapCs = mapCs;
    } else if (!mError.isEmpty()) {
        return false; // a failed read is kept, so a vanished file is not retried each pass
    } else if (mMapCs.get() != mapCs.get()) {
        const bool same = mMapCs && mapCs ? mMapCs->isSame(*mapCs) : !mMapCs && !mapCs;
        if (same) {
            mMapCs = mapCs;
        } else if (!convertKeptLocked(mapCs)) {
            resetLocked();
            mKey = key;
            mKeyed = true;
            mMapCs = mapCs;
        }
    }

    const GeoDatasetPtr dataset = layer.geoDataset();
    if (!dataset) {
        mError = QStringLiteral("The layer has no dataset.");
        return false;
    }
    if (mKey.size < 0) {
        mError = QStringLiteral("The data file %1 no longer exists.").arg(dataset->source());
        return false;
    }
    if (!mSource) {
        mSource = std::make_unique<Source>();
        mSource->dataset = dataset;
        mSource->opened = openLayer(*dataset, false);
        if (!mSource->opened) {
            mError = QStringLiteral("The data file %1 cannot be read.").arg(dataset->source());
            return false;
        }
        QuietErrors quiet;
        OGRLayer* ogr = mSource->opened->layer;
        mSource->fastFilter = ogr->TestCapability(OLCFastSpatialFilter);
        // The extent from the open source (a shapefile's header): MapLayer::extent() would
        // open the source again, and it is not to be called from a drawing thread. The CAD
        // kinds share one layer, so its extent is not theirs.
        OGREnvelope env;
        if (dataset->kind() == DatasetKind::Shapefile &&
            ogr->GetExtent(&env, FALSE) == OGRERR_NONE) {
            mSource->layerExtent = Rectangle(env.MinX, env.MaxY, env.MaxX, env.MinY);
        }
        // Geometry only: the attributes are read by the pieces' columns when a renderer or a
        // label asks for them.
        OGRFeatureDefn* defn = ogr->GetLayerDefn();
        std::vector<const char*> ignored;
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            ignored.push_back(defn->GetFieldDefn(i)->GetNameRef());
        }
        ignored.push_back(nullptr);
        ogr->SetIgnoredFields(ignored.data());
    }
    if (!mSource->toMap) {
        mSource->toMap = std::make_unique<Converter>(layer.coordinateSystem(), mapCs);
        if (!mSource->toMap->usable()) {
            mError = QStringLiteral("No conversion from %1 into %2.")
                         .arg(layer.coordinateSystem()->name(), mapCs->name());
            mSource->toMap.reset();
            return false;
        }
    }
    if (mComplete) {
        return true;
    }

    // The window in the layer's system: the view's edges converted back, with a margin for
    // the curvature between the samples. The whole layer when that fails, when the view holds
    // the layer, or when the layer is small.
    Rectangle window;
    bool whole = view.isEmpty() || mKey.size < wholeReadLimit();
    if (!whole) {
        window = mSource->toMap->box(view, false);
        if (window.isEmpty()) {
            whole = true;
        } else {
            const double m = 0.01 * std::max(window.width(), window.height());
            window = grown(window, m, m);
            whole = !mSource->layerExtent.isEmpty() && contains(window, mSource->layerExtent);
        }
    }
    if (whole) {
        if (!readLocked(Rectangle(), true)) {
            return false;
        }
        mComplete = true;
        mCovered.clear();
        return true;
    }
    if (std::any_of(mCovered.begin(), mCovered.end(),
                    [&](const Rectangle& c) { return contains(c, window); })) {
        return true;
    }
    // Only what the kept windows do not cover: the window less the kept window it overlaps
    // most (a pan leaves strips along the edges).
    std::vector<Rectangle> toRead{window};
    double best = 0;
    for (const Rectangle& c : mCovered) {
        const Rectangle i = intersection(c, window);
        const double area = i.width() * i.height();
        if (area > best) {
            best = area;
            toRead = minus(window, c);
        }
    }
    for (const Rectangle& r : toRead) {
        if (std::any_of(mCovered.begin(), mCovered.end(),
                        [&](const Rectangle& c) { return contains(c, r); })) {
            continue;
        }
        if (!readLocked(r, false)) {
            return false;
        }
    }
    std::erase_if(mCovered, [&](const Rectangle& c) { return contains(window, c); });
    mCovered.push_back(window);
    evictLocked(view);
    return true;
}

// Reads the features meeting `window` (layer system) that are not kept yet into a new piece.
bool VectorCache::readLocked(const Rectangle& window, bool whole) {
    Source& src = *mSource;
    const GeoDataset& dataset = *src.dataset;
    OGRLayer* ogr = src.opened->layer;
    QuietErrors quiet;
    auto piece = std::make_shared<LayerPiece>();
    piece->mDataset = src.dataset;
    piece->mType = dataset.shapeType();
    piece->mWhole = whole && mPieces.empty();
    std::vector<double> z;
    Reader reader{piece->mX, piece->mY, z, piece->mPartStart};

    // The z statistics of the feature whose points start at `firstPoint`, and the feature kept.
    auto keep = [&](CachedFeature& cf, std::size_t firstPoint, const std::vector<double>& zs) {
        cf.partCount = static_cast<std::uint32_t>(piece->mPartStart.size() - 1) - cf.firstPart;
        double zMin = kNaN, zMax = kNaN, zSum = 0;
        for (const double v : zs) {
            zMin = std::isnan(zMin) ? v : std::min(zMin, v);
            zMax = std::isnan(zMax) ? v : std::max(zMax, v);
            zSum += v;
        }
        cf.zMin = zMin;
        cf.zMax = zMax;
        cf.zMean = piece->mX.size() > firstPoint
                       ? zSum / static_cast<double>(piece->mX.size() - firstPoint)
                       : kNaN;
        piece->mFeatures.push_back(cf);
    };
    // A feature taken: counted and noted; its first part and point where the arrays stand.
    auto begin = [&](qint64 fid, CachedFeature& cf) {
        ++mRead;
        mFids.insert(fid);
        cf.fid = fid;
        cf.firstPart = static_cast<std::uint32_t>(piece->mPartStart.size() - 1);
        return piece->mX.size();
    };
    auto take = [&](OGRFeature& f) {
        const qint64 fid = f.GetFID();
        if (!acceptsFeature(dataset, f) || mFids.count(fid)) {
            return;
        }
        CachedFeature cf;
        const std::size_t firstPoint = begin(fid, cf);
        reader.base = firstPoint;
        z.clear();
        reader.geometry(f.GetGeometryRef());
        keep(cf, firstPoint, z);
    };
    // Feature `fid` of a shapefile, read past OGR when it can be; OGR's reading otherwise.
    // In a window (`whole` false), as OGR's filter: no null shapes, no records whose box
    // misses the window.
    auto takeShape = [&](qint64 fid, ShapeRecords::Read result, const ShapeGeometry& shape) {
        switch (result) {
        case ShapeRecords::Read::Deleted:
            return;
        case ShapeRecords::Read::Unreadable: {
            std::unique_ptr<OGRFeature> f(ogr->GetFeature(static_cast<GIntBig>(fid)));
            if (f && (whole || meetsWindow(f->GetGeometryRef(), window))) {
                take(*f);
            }
            return;
        }
        case ShapeRecords::Read::Ok:
            break;
        }
        if (!whole && (shape.null || shape.minX > window.right() || window.left() > shape.maxX ||
                       shape.minY > window.top() || window.bottom() > shape.maxY)) {
            return;
        }
        CachedFeature cf;
        const std::size_t firstPoint = begin(fid, cf);
        piece->mX.insert(piece->mX.end(), shape.x.begin(), shape.x.end());
        piece->mY.insert(piece->mY.end(), shape.y.begin(), shape.y.end());
        for (const std::uint32_t end : shape.partEnd) {
            piece->mPartStart.push_back(static_cast<std::uint32_t>(firstPoint + end));
        }
        keep(cf, firstPoint, shape.z);
    };
    ShapeGeometry shape;
    auto takeRecord = [&](qint64 fid) {
        if (!mFids.count(fid)) {
            takeShape(fid, src.records->read(fid, shape), shape);
        }
    };

    if (!src.recordsTried && dataset.kind() == DatasetKind::Shapefile) {
        src.recordsTried = true;
        src.records = ShapeRecords::open(dataset.source());
    }
    std::vector<std::int32_t> candidates;
    const bool indexed = !whole && src.records &&
                         src.records->candidates(window.left(), window.bottom(), window.right(),
                                                 window.top(), candidates);
    // A shapefile without an index of its own gets one in memory, from its headers.
    if (!whole && !indexed && !src.fastFilter && !src.indexTried &&
        dataset.kind() == DatasetKind::Shapefile &&
        dataset.source().endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) {
        src.indexTried = true;
        if (!readRecordBoxes(dataset.source(), src.boxes)) {
            src.boxes.clear();
        }
    }
    if (whole) {
        ogr->SetSpatialFilter(nullptr);
        ogr->ResetReading();
        const GIntBig expected = ogr->GetFeatureCount(FALSE);
        if (expected > 0) {
            piece->mFeatures.reserve(static_cast<std::size_t>(expected));
            piece->mPartStart.reserve(static_cast<std::size_t>(expected) + 1);
        }
        // A shapefile holds at most (size - header) / 16 points: room for them at once, so
        // the coordinate arrays are not copied as they grow. Pages never written are never
        // taken from the system.
        if (dataset.kind() == DatasetKind::Shapefile && mKey.size > 100) {
            const auto points = static_cast<std::size_t>((mKey.size - 100) / 16);
            piece->mX.reserve(points);
            piece->mY.reserve(points);
        }
        if (src.records) {
            src.records->setSequential(true);
            for (std::int64_t id = 0; id < src.records->count(); ++id) {
                takeRecord(id);
            }
            src.records->setSequential(false);
        } else {
            for (auto& f : *ogr) {
                take(*f);
            }
        }
    } else if (indexed) {
        std::erase_if(candidates, [&](std::int32_t id) { return mFids.count(id) != 0; });
        // Many records: the second half is read on a thread of its own, through files of its
        // own, while this one reads the first (each record is a read of its own, mostly
        // waiting on the system).
        std::size_t half = candidates.size();
        std::vector<std::pair<ShapeRecords::Read, ShapeGeometry>> second;
        std::thread helper;
        if (candidates.size() >= 128) {
            if (!src.helperRecords) {
                src.helperRecords = ShapeRecords::open(dataset.source());
            }
            if (src.helperRecords) {
                half = candidates.size() / 2;
                second.resize(candidates.size() - half);
                try {
                    helper = std::thread([&] {
                        for (std::size_t i = 0; i < second.size(); ++i) {
                            second[i].first =
                                src.helperRecords->read(candidates[half + i], second[i].second);
                        }
                    });
                } catch (const std::system_error&) {
                    half = candidates.size(); // no thread to be had: all on this one
                }
            }
        }
        for (std::size_t i = 0; i < half; ++i) {
            takeRecord(candidates[i]);
        }
        if (helper.joinable()) {
            helper.join();
            for (std::size_t i = 0; i < second.size(); ++i) {
                takeShape(candidates[half + i], second[i].first, second[i].second);
            }
        }
    } else if (!src.boxes.empty()) {
        const float x0 = static_cast<float>(window.left()), x1 = static_cast<float>(window.right());
        const float y0 = static_cast<float>(window.bottom()), y1 = static_cast<float>(window.top());
        const std::size_t n = src.boxes.size() / 4;
        for (std::size_t i = 0; i < n; ++i) {
            const float* b = src.boxes.data() + 4 * i;
            // NaN boxes (null shapes) fail every comparison and are skipped.
            if (b[0] <= x1 && x0 <= b[2] && b[1] <= y1 && y0 <= b[3] &&
                !mFids.count(static_cast<qint64>(i))) {
                if (src.records) {
                    takeRecord(static_cast<qint64>(i));
                    continue;
                }
                std::unique_ptr<OGRFeature> f(ogr->GetFeature(static_cast<GIntBig>(i)));
                if (f) {
                    take(*f);
                }
            }
        }
    } else {
        ogr->SetSpatialFilterRect(window.left(), window.bottom(), window.right(), window.top());
        ogr->ResetReading();
        for (auto& f : *ogr) {
            take(*f);
        }
        ogr->SetSpatialFilter(nullptr);
    }
    mSource->toMap->forward(piece->mX, piece->mY);
    piece->finish();
    if (!piece->mFeatures.empty()) {
        mPieces.push_back(std::move(piece));
    }
    mExtent.reset();
    return true;
}

// Past the memory bound, features far from the view (more than a view's size beyond it)
// are dropped; the windows kept as covered shrink to the view's.
void VectorCache::evictLocked(const Rectangle& view) {
    std::size_t total = 0;
    for (const auto& p : mPieces) {
        total += p->bytes();
    }
    if (total <= memoryLimit() || view.isEmpty()) {
        return;
    }
    const Rectangle keep = grown(view, view.width(), view.height());
    std::vector<std::shared_ptr<LayerPiece>> kept;
    for (const auto& old : mPieces) {
        if (!old->extent().isEmpty() && contains(keep, old->extent())) {
            kept.push_back(old);
            continue;
        }
        auto piece = std::make_shared<LayerPiece>();
        piece->mDataset = old->mDataset;
        piece->mType = old->mType;
        for (const CachedFeature& f : old->mFeatures) {
            const bool near = !std::isnan(f.minX) && f.minX <= keep.right() &&
                              keep.left() <= f.maxX && f.minY <= keep.top() &&
                              keep.bottom() <= f.maxY;
            if (!near) {
                mFids.erase(f.fid);
                continue;
            }
            CachedFeature cf = f;
            cf.firstPart = static_cast<std::uint32_t>(piece->mPartStart.size() - 1);
            for (std::uint32_t part = f.firstPart; part < f.firstPart + f.partCount; ++part) {
                const std::uint32_t from = old->mPartStart[part], to = old->mPartStart[part + 1];
                piece->mX.insert(piece->mX.end(), old->mX.begin() + from, old->mX.begin() + to);
                piece->mY.insert(piece->mY.end(), old->mY.begin() + from, old->mY.begin() + to);
                piece->mPartStart.push_back(static_cast<std::uint32_t>(piece->mX.size()));
            }
            piece->mFeatures.push_back(cf);
        }
        if (!piece->mFeatures.empty()) {
            piece->mFeatures.shrink_to_fit();
            piece->mX.shrink_to_fit();
            piece->mY.shrink_to_fit();
            piece->mPartStart.shrink_to_fit();
            piece->finish();
            kept.push_back(std::move(piece));
        }
    }
    mPieces = std::move(kept);
    mComplete = false;
    // What stays covered: the view's own window (features meeting it lie within `keep`).
    const Rectangle inner = mSource->toMap->box(view, false);
    std::vector<Rectangle> covered;
    for (const Rectangle& c : mCovered) {
        const Rectangle i = inner.isEmpty() ? Rectangle() : intersection(c, inner);
        if (!i.isEmpty()) {
            covered.push_back(i);
        }
    }
    mCovered = std::move(covered);
}

Rectangle VectorCache::extent(const MapLayer& layer, const CoordSysPtr& mapCs) {
    {
        std::lock_guard guard(mLock);
        if (mKeyed && keyOf(layer) == mKey && mMapCs.get() == mapCs.get()) {
            if (mComplete) {
                Rectangle r;
                for (const auto& p : mPieces) {
                    if (!p->extent().isEmpty()) {
                        r = r.united(p->extent());
                    }
                }
                return r;
            }
            if (mExtent) {
                return *mExtent;
            }
        }
    }
    // A small layer is read whole for its exact extent; a large one answers its own extent
    // converted, without reading its features.
    if (keyOf(layer).size < wholeReadLimit()) {
        if (!prepare(layer, mapCs, Rectangle())) {
            return {};
        }
        return extent(layer, mapCs);
    }
    const Rectangle own = layer.extent();
    if (own.isEmpty()) {
        return {};
    }
    Converter toMap(layer.coordinateSystem(), mapCs);
    const Rectangle r = toMap.identity() ? own
                        : toMap.usable() ? toMap.box(own, true)
                                         : Rectangle();
    std::lock_guard guard(mLock);
    if (mKeyed && keyOf(layer) == mKey && mMapCs.get() == mapCs.get()) {
        mExtent = r;
    }
    return r;
}

} // namespace fenmap::detail

// MapView: the layer list, extents and transform, and the drawing of features, labels and
// image layers onto a painter.
#include "mapcomponent/mapwindow/mapview.h"

#include "mapcomponent/mapwindow/geometrydraw.h"
#include "mapcomponent/mapwindow/layercache.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <set>

namespace fenmap {

namespace detail {

// A layer of the map. A drawing works on a copy of it (the symbol and renderer copied, the
// kept data shared), so the layer list, symbols and renderers may change while it runs.
struct LayerEntry {
    LayerPtr layer;
    Symbol symbol;
    RendererPtr renderer;
    // invalidate puts a new cache object here, so a drawing still holding the old shared one
    // finishes with it undisturbed.
    std::shared_ptr<VectorCache> cache = std::make_shared<VectorCache>();
    // The error of the last drawing of this layer; takeJob copies it back from the drawing's copy.
    QString error;
};

// One drawing of the map onto a painter: the map-to-device transform and what the labels of
// this drawing already cover.
struct DrawPass {
    QPainter* painter = nullptr;
    QRectF target;               // device rectangle the extent fills
    Rectangle shown;             // map rectangle shown in target
    double upp = 1.0;            // map units per device pixel
    double ratio = 1.0;          // symbol scale
    std::vector<QRectF> exposed; // when set, only these device rectangles need drawing
    // Device rectangles already taken by placed labels in this drawing; drawPlacedLabels skips any
    // candidate that intersects one.
    std::vector<QRectF> occupied;
    // Texts that a LabelPlacer has already placed in this drawing, over all layers, used to drop
    // duplicates.
    std::set<QString> placedTexts;
    const std::atomic<bool>* cancel = nullptr; // set when a newer drawing replaced this one
    std::function<void()> layerDone;           // after each layer (may be null)

    // A null flag means the drawing can never be cancelled.
    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    QPointF toDevice(double x, double y) const {
        // Map y grows upward and device y downward, hence the flip. With the target at (0,0),
        // shown left 100 and top 50, and upp 2, map (110, 40) goes to device (5, 5).
        return {target.left() + (x - shown.left()) / upp, target.top() + (shown.top() - y) / upp};
    }
    DeviceTransform transform() const {
        // The same mapping as toDevice, written as offsets plus one scale: x * (1 / upp) + (left -
        // shown.left / upp) equals left + (x - shown.left) / upp.
        return {target.left() - shown.left() / upp, target.top() + shown.top() / upp, 1.0 / upp};
    }
    QRectF guard() const {
        // The target grown by its longer side in each direction. An 800x600 target at the origin
        // gives (-800, -800) to (1600, 1400), the bound that geometry is clipped to.
        const double m = std::max(target.width(), target.height());
        return target.adjusted(-m, -m, m, m);
    }
    // Interval tests, so that boxes without width or height (a horizontal or vertical line, a
    // point) count too; QRectF::intersects() takes them for empty.
    static bool overlaps(const QRectF& a, const QRectF& b) {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
               b.top() <= a.bottom();
    }
    bool visible(const QRectF& deviceBox) const {
        // Widened by 2 pixels so that strokes and markers of features just outside the target
        // still get drawn at its edge.
        const QRectF box = deviceBox.adjusted(-2, -2, 2, 2);
        if (!overlaps(box, target)) {
            return false;
        }
        // With no exposed rectangles the whole target needs drawing.
        return exposed.empty() || std::any_of(exposed.begin(), exposed.end(),
                                              [&](const QRectF& r) { return overlaps(box, r); });
    }
};

} // namespace detail

using detail::CachedFeature;
using detail::DrawPass;
using detail::LayerEntry;
using detail::LayerPiece;
using detail::VectorCache;

namespace {

// Returned by the point and distance conversions when there is no extent or no viewport.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool finiteRect(const Rectangle& r) {
    return std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) &&
           std::isfinite(r.bottom());
}

Symbol defaultSymbolFor(ShapeType type, int index) {
    // The colour depends on the layer count before the insert, so successive layers get different
    // colours.
    const OleColor colour = generatedColor(index);
    switch (type) {
    case ShapeType::Point:
    case ShapeType::MultiPoint: {
        Symbol s(SymbolType::Marker);
        s.setColor(colour);
        s.setSize(5);
        s.setStyle(static_cast<int>(MarkerStyle::Circle));
        s.setOutline(false);
        return s;
    }
    case ShapeType::Line: {
        Symbol s(SymbolType::Line);
        s.setColor(colour);
        s.setSize(1);
        return s;
    }
    default: {
        Symbol s(SymbolType::Fill);
        s.setColor(colour);
        s.setOutlineColor(0);
        s.setOutline(true);
        s.setSize(1);
        return s;
    }
    }
}

// True for both label renderer kinds; startLayerImage uses it to refuse reusing a panned picture.
bool usesLabels(const LayerEntry& e) {
    return e.renderer && (e.renderer->kind() == RendererKind::Label ||
                          e.renderer->kind() == RendererKind::LabelPlacer);
}

} // namespace

MapView::MapView(QObject* parent) : QObject(parent) {}

void MapView::touch() {
    // Every change to layers, symbols, renderers, system or colour raises the generation. A kept
    // picture is reused only while its generation matches.
    ++mGeneration;
}

int MapView::layerCount() const {
    return static_cast<int>(mLayers.size());
}

bool MapView::addLayer(LayerPtr layer) {
    if (!layer || !layer->valid()) {
        return false;
    }
    auto entry = std::make_unique<LayerEntry>();
    entry->layer = std::move(layer);
    if (auto* vector = dynamic_cast<MapLayer*>(entry->layer.get())) {
        entry->symbol = defaultSymbolFor(vector->shapeType(), static_cast<int>(mLayers.size()));
    }
    // A new layer goes to index 0, the top. Drawings run bottom first, so index 0 is painted last.
    mLayers.insert(mLayers.begin(), std::move(entry));
    // Only when no extent has been set yet does the first layer with data decide the view.
    if (mRequested.isEmpty()) {
        const Rectangle full = fullExtent();
        if (!full.isEmpty()) {
            setExtent(full);
        }
    }
    touch();
    emit layersChanged();
    return true;
}

bool MapView::removeLayer(int index) {
    if (index < 0 || index >= layerCount()) {
        return false;
    }
    mLayers.erase(mLayers.begin() + index);
    touch();
    emit layersChanged();
    return true;
}

void MapView::clearLayers() {
    mLayers.clear();
    touch();
    emit layersChanged();
}

bool MapView::moveLayer(int from, int to) {
    if (from < 0 || from >= layerCount() || to < 0 || to >= layerCount()) {
        return false;
    }
    // The entry is erased, then inserted at `to` in the shortened list. With four layers, moving 0
    // to 2 leaves it at index 2, with the old entries 1 and 2 now at 0 and 1.
    auto entry = std::move(mLayers[static_cast<std::size_t>(from)]);
    mLayers.erase(mLayers.begin() + from);
    mLayers.insert(mLayers.begin() + to, std::move(entry));
    touch();
    emit layersChanged();
    return true;
}

LayerPtr MapView::layer(int index) const {
    return index >= 0 && index < layerCount() ? mLayers[static_cast<std::size_t>(index)]->layer
                                              : nullptr;
}

int MapView::indexOf(const Layer* layer) const {
    for (int i = 0; i < layerCount(); ++i) {
        if (mLayers[static_cast<std::size_t>(i)]->layer.get() == layer) {
            return i;
        }
    }
    return -1;
}

Symbol* MapView::layerSymbol(int index) {
    if (index < 0 || index >= layerCount() ||
        mLayers[static_cast<std::size_t>(index)]->layer->layerType() != LayerType::Vector) {
        return nullptr;
    }
    touch(); // the caller may change it through the pointer
    return &mLayers[static_cast<std::size_t>(index)]->symbol;
}

const Symbol* MapView::symbolOf(int index) const {
    if (index < 0 || index >= layerCount() ||
        mLayers[static_cast<std::size_t>(index)]->layer->layerType() != LayerType::Vector) {
        return nullptr;
    }
    return &mLayers[static_cast<std::size_t>(index)]->symbol;
}

RendererPtr MapView::renderer(int index) const {
    return index >= 0 && index < layerCount() ? mLayers[static_cast<std::size_t>(index)]->renderer
                                              : nullptr;
}

void MapView::setRenderer(int index, RendererPtr renderer) {
    if (index < 0 || index >= layerCount()) {
        return;
    }
    mLayers[static_cast<std::size_t>(index)]->renderer = std::move(renderer);
    touch();
    emit layersChanged();
}

QString MapView::layerError(int index) const {
    return index >= 0 && index < layerCount() ? mLayers[static_cast<std::size_t>(index)]->error
                                              : QString();
}

void MapView::invalidate(int index) {
    for (int i = 0; i < layerCount(); ++i) {
        // A negative index discards the caches of every layer.
        if (index < 0 || i == index) {
            mLayers[static_cast<std::size_t>(i)]->cache = std::make_shared<VectorCache>();
        }
    }
    touch();
}

void MapView::setCoordinateSystem(CoordSysPtr coordSys) {
    CoordSysPtr old = std::move(mCoordSys);
    mCoordSys = std::move(coordSys);
    touch();
    if (mRequested.isEmpty()) {
        return;
    }
    Rectangle converted;
    // With both systems set the extent is converted. With neither set it is kept. With only one
    // set, converted stays empty and the full extent is used instead.
    if (old && mCoordSys) {
        if (ShapePtr s = mCoordSys->convert(mRequested, *old)) {
            converted = s->extent();
        }
    } else if (!old && !mCoordSys) {
        converted = mRequested;
    }
    if (converted.isEmpty() || !finiteRect(converted)) {
        converted = fullExtent();
    }
    // Cleared first so that, when even the full extent is empty, the view ends up with no extent
    // at all.
    mRequested = Rectangle();
    if (!converted.isEmpty()) {
        setExtent(converted);
    }
}

void MapView::setViewportSize(QSize size) {
    // Invalid sizes are stored as an empty size, which makes every conversion return NaN.
    mViewport = size.isValid() ? size : QSize();
}

Rectangle MapView::shownExtent(QSizeF size) const {
    if (mRequested.isEmpty() || !(size.width() > 0 && size.height() > 0)) {
        return mRequested;
    }
    // The larger of the two scales makes the whole requested rectangle fit. Requested 100x50 in
    // 200x200 gives upp 0.5, so a 100x100 area around the same centre is shown.
    const double upp =
        std::max(mRequested.width() / size.width(), mRequested.height() / size.height());
    const Point c = mRequested.center();
    const double hw = upp * size.width() / 2;
    const double hh = upp * size.height() / 2;
    // Arguments are left, top, right, bottom, with top above bottom in map units.
    return {c.x() - hw, c.y() + hh, c.x() + hw, c.y() - hh};
}

Rectangle MapView::extent() const {
    return shownExtent(QSizeF(mViewport));
}

bool MapView::setExtent(const Rectangle& extent) {
    Rectangle r = extent;
    if (!finiteRect(r)) {
        return false;
    }
    r.normalise();
    // After normalising, a point, where both sizes are zero, is refused.
    if (!(r.width() > 0 || r.height() > 0)) {
        return false;
    }
    // A rectangle that is a line is widened to a square of its length, so the scale stays
    // finite whatever the viewport's proportions.
    if (r.width() <= 0) {
        const double c = r.center().x();
        // A vertical line at x 5 from y 0 to 10 becomes the square from x 0 to 10.
        r = Rectangle(c - r.height() / 2, r.top(), c + r.height() / 2, r.bottom());
    } else if (r.height() <= 0) {
        const double c = r.center().y();
        r = Rectangle(r.left(), c + r.width() / 2, r.right(), c - r.width() / 2);
    }
    mRequested = r;
    return true;
}

Rectangle MapView::fullExtent() const {
    // An extent set with setFullExtent wins over what the layers cover.
    if (!mFullOverride.isEmpty()) {
        return mFullOverride;
    }
    Rectangle full;
    for (const auto& e : mLayers) {
        Rectangle r;
        if (auto* vector = dynamic_cast<const MapLayer*>(e->layer.get())) {
            // A vector layer's extent comes from its cache, in the map's coordinate system.
            r = e->cache->extent(*vector, mCoordSys);
        } else {
            r = e->layer->extent();
            const CoordSysPtr cs = e->layer->coordinateSystem();
            // Other layers are converted only when their system differs from the map's. A failed
            // conversion leaves the layer out.
            if (mCoordSys && cs && !cs->isSame(*mCoordSys)) {
                ShapePtr s = mCoordSys->convert(r, *cs);
                r = s ? s->extent() : Rectangle();
            }
        }
        // Empty or non-finite extents add nothing, so the result is empty when no layer has usable
        // data.
        if (!r.isEmpty() && finiteRect(r)) {
            full = full.united(r);
        }
    }
    return full;
}

void MapView::setFullExtent(const Rectangle& extent) {
    Rectangle r = extent;
    if (!r.isEmpty() && finiteRect(r)) {
        r.normalise();
        mFullOverride = r;
    } else {
        // An empty or non-finite extent removes the override, so the extent is computed from the
        // layers again.
        mFullOverride = Rectangle();
    }
}

Point MapView::toMapPoint(double x, double y) const {
    const Rectangle e = extent();
    if (e.isEmpty() || mViewport.isEmpty()) {
        return {kNaN, kNaN};
    }
    // The scale comes from the width alone; shownExtent gives both axes the same scale. Extent
    // width 200 over 400 pixels gives 0.5, so pixel (10, 20) is (left + 5, top - 10).
    const double upp = e.width() / mViewport.width();
    return {e.left() + x * upp, e.top() - y * upp};
}

QPointF MapView::fromMapPoint(const Point& p) const {
    const Rectangle e = extent();
    if (e.isEmpty() || mViewport.isEmpty()) {
        return {kNaN, kNaN};
    }
    const double upp = e.width() / mViewport.width();
    // The inverse of toMapPoint, using the same scale.
    return {(p.x() - e.left()) / upp, (e.top() - p.y()) / upp};
}

double MapView::toMapDistance(double pixels) const {
    const Rectangle e = extent();
    return e.isEmpty() || mViewport.isEmpty() ? kNaN : pixels * e.width() / mViewport.width();
}

double MapView::fromMapDistance(double mapUnits) const {
    const Rectangle e = extent();
    return e.isEmpty() || mViewport.isEmpty() ? kNaN : mapUnits * mViewport.width() / e.width();
}

void MapView::setBackColor(OleColor c) {
    mBackColor = c;
    touch();
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

// Which symbol a feature gets under the layer's drawing rule; null: not drawn.
class SymbolChooser {
public:
    // The renderer and its column are looked up once per piece, and symbolFor then only indexes by
    // feature.
    SymbolChooser(const LayerEntry& e, const LayerPiece& piece) : mEntry(e) {
        const Renderer* r = e.renderer.get();
        if (!r) {
            return;
        }
        switch (r->kind()) {
        case RendererKind::ValueMap: {
            const auto* vm = static_cast<const ValueMapRenderer*>(r);
            mValueMap = vm;
            mColumn = piece.column(vm->field());
            break;
        }
        case RendererKind::ClassBreaks: {
            const auto* cb = static_cast<const ClassBreaksRenderer*>(r);
            mBreaks = cb;
            mColumn = piece.column(cb->field());
            break;
        }
        case RendererKind::Z:
            mZ = static_cast<const ZRenderer*>(r);
            break;
        case RendererKind::Label:
            // Label renderers draw the features only when drawBackground is set, and then with the
            // layer's own symbol.
            mNone = !static_cast<const LabelRenderer*>(r)->drawBackground();
            break;
        case RendererKind::LabelPlacer:
            mNone = !static_cast<const LabelPlacer*>(r)->drawBackground();
            break;
        }
    }

    const Symbol* symbolFor(std::size_t i, const CachedFeature& f) const {
        if (mNone) {
            return nullptr;
        }
        if (mValueMap) {
            if (!mColumn) {
                // Without the field's column, every feature gets the default symbol, or none when
                // no default is used.
                return mValueMap->useDefault() ? &mValueMap->defaultSymbol() : nullptr;
            }
            // Feature i's text in the column is looked up among the renderer's values; an unlisted
            // value falls to the default.
            const int k = mValueMap->indexOf(mColumn->text[i]);
            if (k < 0) {
                return mValueMap->useDefault() ? &mValueMap->defaultSymbol() : nullptr;
            }
            return &mValueMap->symbol(k);
        }
        if (mBreaks) {
            // Without the column every feature is left undrawn, as is a value outside all classes.
            const int k = mColumn ? mBreaks->classOf(mColumn->number[i]) : -1;
            return k >= 0 ? &mBreaks->symbol(k) : nullptr;
        }
        if (mZ) {
            // Which of the feature's z values is classified depends on the calculation; the mean
            // is used for any calculation other than maximum and minimum.
            const double z = mZ->valueCalculation() == ZValueCalculation::Maximum   ? f.zMax
                             : mZ->valueCalculation() == ZValueCalculation::Minimum ? f.zMin
                                                                                    : f.zMean;
            const int k = mZ->classOf(z);
            return k >= 0 ? &mZ->symbol(k) : nullptr;
        }
        // No renderer, or a label renderer with a background: the layer's symbol.
        return &mEntry.symbol;
    }

private:
    const LayerEntry& mEntry;
    const ValueMapRenderer* mValueMap = nullptr;
    const ClassBreaksRenderer* mBreaks = nullptr;
    const ZRenderer* mZ = nullptr;
    const detail::Column* mColumn = nullptr;
    bool mNone = false;
};

// Draws the features of a cached layer; the painter's pen and brush are set only when the
// symbol changes.
void drawFeatures(DrawPass& pass, const LayerEntry& e, const LayerPiece& cache) {
    SymbolChooser chooser(e, cache);
    QPainter& p = *pass.painter;
    const detail::DeviceTransform t = pass.transform();
    const QRectF guard = pass.guard();
    const Symbol* current = nullptr;
    const auto& features = cache.features();
    const auto& xs = cache.xs();
    const auto& ys = cache.ys();
    const auto& parts = cache.partStart();
    const ShapeType type = cache.shapeType();
    detail::PathBuilder builder;
    for (std::size_t i = 0; i < features.size(); ++i) {
        // Cancellation is checked every 256 features, so a replaced drawing stops soon without
        // checking every feature.
        if (i % 256 == 0 && pass.cancelled()) {
            return;
        }
        const CachedFeature& f = features[i];
        // A NaN minimum x marks a feature without usable coordinates.
        if (std::isnan(f.minX)) {
            continue;
        }
        const QRectF box = QRectF(t.map(f.minX, f.maxY), t.map(f.maxX, f.minY)).normalized();
        if (!pass.visible(box)) {
            continue;
        }
        const Symbol* s = chooser.symbolFor(i, f);
        if (!s) {
            continue;
        }
        // Pen and brush change only when the symbol differs both by address and by value, so equal
        // symbols from different classes skip the change.
        if (s != current && !(current && *s == *current)) {
            current = s;
            // Polygons take a line symbol as outline only and are filled only by a fill symbol.
            // Only polygons and lines set pen and brush here.
            if (type == ShapeType::Polygon) {
                p.setPen(s->symbolType() == SymbolType::Line ? s->linePen(pass.ratio)
                                                             : s->outlinePen(pass.ratio));
                p.setBrush(s->symbolType() == SymbolType::Fill ? s->fillBrush()
                                                               : QBrush(Qt::NoBrush));
            } else if (type == ShapeType::Line) {
                p.setPen(s->linePen(pass.ratio));
                p.setBrush(Qt::NoBrush);
            }
        }
        // Polygons wholly inside the guard are drawn without clipping; lines always get the guard.
        const bool clip = !guard.contains(box);
        switch (type) {
        case ShapeType::Polygon:
            if (s->symbolType() == SymbolType::Marker) {
                // A marker symbol on a polygon puts a marker on every vertex of all its parts;
                // parts[firstPart + partCount] is where the last part ends.
                for (std::uint32_t k = parts[f.firstPart]; k < parts[f.firstPart + f.partCount];
                     ++k) {
                    drawMarker(p, t.map(xs[k], ys[k]), *s, pass.ratio);
                }
            } else {
                builder.polygon(p, t, xs, ys, parts, f.firstPart, f.partCount,
                                clip ? &guard : nullptr);
            }
            break;
        case ShapeType::Line:
            builder.polylines(p, t, xs, ys, parts, f.firstPart, f.partCount, guard);
            break;
        default:
            for (std::uint32_t k = parts[f.firstPart]; k < parts[f.firstPart + f.partCount]; ++k) {
                // Point features skip vertices with NaN coordinates.
                if (!std::isnan(xs[k])) {
                    drawMarker(p, t.map(xs[k], ys[k]), *s, pass.ratio);
                }
            }
            break;
        }
    }
}

// A point inside a polygon feature to hang its label on: the centroid of its largest ring
// when that lies inside, else the middle of the widest inside span on the centroid's row.
QPointF labelPointOf(const LayerPiece& cache, const CachedFeature& f) {
    const auto& xs = cache.xs();
    const auto& ys = cache.ys();
    const auto& parts = cache.partStart();
    double bestArea = -1;
    std::uint32_t best = f.firstPart;
    for (std::uint32_t part = f.firstPart; part < f.firstPart + f.partCount; ++part) {
        double a = 0;
        const std::uint32_t from = parts[part], to = parts[part + 1];
        for (std::uint32_t k = from; k + 1 < to; ++k) {
            // A shoelace sum gives twice the signed area. The square (0,0) (1,0) (1,1) (0,1) (0,0)
            // sums to 2, and its sign depends on the winding, hence the abs below.
            a += xs[k] * ys[k + 1] - xs[k + 1] * ys[k];
        }
        // Rings with non-finite area (NaN vertices) are skipped. Starting from -1 lets a zero-area
        // ring win, and when every ring is skipped the first part is used.
        if (std::isfinite(a) && std::abs(a) > bestArea) {
            bestArea = std::abs(a);
            best = part;
        }
    }
    return detail::interiorPoint(xs, ys, parts[best], parts[best + 1]);
}

// The longest part of a line feature, as device points.
QPolygonF longestPart(const DrawPass& pass, const LayerPiece& cache, const CachedFeature& f) {
    QPolygonF bestLine;
    double bestLength = -1;
    const auto& parts = cache.partStart();
    for (std::uint32_t part = f.firstPart; part < f.firstPart + f.partCount; ++part) {
        QPolygonF line;
        double length = 0;
        for (std::uint32_t k = parts[part]; k < parts[part + 1]; ++k) {
            // NaN vertices are left out, so the points on either side are joined.
            if (std::isnan(cache.xs()[k])) {
                continue;
            }
            const QPointF q = pass.toDevice(cache.xs()[k], cache.ys()[k]);
            if (!line.isEmpty()) {
                length += QLineF(line.back(), q).length();
            }
            line << q;
        }
        // A part needs two points to count; with none the result is empty.
        if (line.size() >= 2 && length > bestLength) {
            bestLength = length;
            bestLine = line;
        }
    }
    return bestLine;
}

QPointF anchorOf(const DrawPass& pass, const LayerPiece& cache, const CachedFeature& f) {
    switch (cache.shapeType()) {
    case ShapeType::Polygon: {
        const QPointF m = labelPointOf(cache, f);
        return pass.toDevice(m.x(), m.y());
    }
    case ShapeType::Line: {
        const QPolygonF line = longestPart(pass, cache, f);
        // An empty line yields a NaN anchor, and drawPlacedLabels skips NaN anchors.
        return line.isEmpty() ? QPointF(kNaN, kNaN) : detail::pointAlong(line, 0.5);
    }
    default: {
        // Points anchor at the first vertex of their first part.
        const std::uint32_t k = cache.partStart()[f.firstPart];
        return pass.toDevice(cache.xs()[k], cache.ys()[k]);
    }
    }
}

QFont fontFor(const DrawPass& pass, const TextSymbol& ts) {
    QFont font = ts.font();
    double px = 0;
    if (ts.height() > 0 && std::isfinite(ts.height())) {
        // The text height is in map units. Height 20 at upp 2 gives 10 pixels, so labels scale
        // with the zoom.
        px = ts.height() / pass.upp;
    } else {
        const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
        // A 12 point font at ratio 1 gives 16 pixels.
        px = pt * 96.0 / 72.0 * pass.ratio; // points to pixels at 96 dpi
    }
    // Clamped to 1 through 4096 pixels and rounded. A huge zoom yields 4096, never an overflowing
    // size.
    font.setPixelSize(static_cast<int>(std::lround(std::clamp(px, 1.0, 4096.0))));
    return font;
}

void drawStandardLabels(DrawPass& pass, const LayerPiece& cache, const LabelRenderer& r,
                        std::set<QString>& seen) {
    const detail::Column* texts = cache.column(r.field());
    if (!texts) {
        return;
    }
    // The offset fields are optional; without them the label sits on its anchor.
    const detail::Column* dx =
        r.xOffsetField().isEmpty() ? nullptr : cache.column(r.xOffsetField());
    const detail::Column* dy =
        r.yOffsetField().isEmpty() ? nullptr : cache.column(r.yOffsetField());
    const QFont font = fontFor(pass, r.symbol());
    const auto& features = cache.features();
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (i % 64 == 0 && pass.cancelled()) {
            return;
        }
        const CachedFeature& f = features[i];
        const QString& text = texts->text[i];
        if (text.isEmpty() || std::isnan(f.minX)) {
            continue;
        }
        const QRectF box =
            QRectF(pass.toDevice(f.minX, f.maxY), pass.toDevice(f.maxX, f.minY)).normalized();
        if (!pass.visible(box)) {
            continue;
        }
        // `seen` spans every piece of the layer, so with duplicates off each text is drawn once
        // per layer. A failed insert means it was already drawn.
        if (!r.allowDuplicates() && !seen.insert(text).second) {
            continue;
        }
        QPointF offset(0, 0);
        if (dx && std::isfinite(dx->number[i])) {
            // Offsets are in map units. Device y grows downward, so a positive y offset of 10 at
            // upp 2 moves the label 5 pixels up.
            offset.rx() += dx->number[i] / pass.upp;
        }
        if (dy && std::isfinite(dy->number[i])) {
            offset.ry() -= dy->number[i] / pass.upp;
        }
        // Splined text on lines follows the longest part, moved by the offset, rather than sitting
        // at a single point.
        if (cache.shapeType() == ShapeType::Line && r.splinedText()) {
            QPolygonF line = longestPart(pass, cache, f);
            line.translate(offset);
            detail::drawTextAlongLine(*pass.painter, text, line, font, toQColor(r.symbol().color()),
                                      r.flip());
            continue;
        }
        const QPointF at = anchorOf(pass, cache, f) + offset;
        detail::drawPointText(*pass.painter, text, at, font, r.symbol(), nullptr);
    }
}

void drawPlacedLabels(DrawPass& pass, const LayerPiece& cache, const LabelPlacer& r,
                      std::vector<PlacedLabel>& placed) {
    const detail::Column* texts = cache.column(r.field());
    if (!texts) {
        return;
    }
    const QFont font = fontFor(pass, r.defaultSymbol());
    const QFontMetricsF metrics(font);
    const QColor colour = toQColor(r.defaultSymbol().color());
    const QColor mask = toQColor(r.maskColor());
    const bool polygons = cache.shapeType() == ShapeType::Polygon;
    const auto& features = cache.features();
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (i % 64 == 0 && pass.cancelled()) {
            return;
        }
        const CachedFeature& f = features[i];
        const QString& text = texts->text[i];
        if (text.isEmpty() || std::isnan(f.minX)) {
            continue;
        }
        // placedTexts spans every layer of the drawing, so a text placed by an earlier layer is
        // not placed again.
        if (!r.allowDuplicates() && pass.placedTexts.count(text)) {
            continue;
        }
        const QRectF box =
            QRectF(pass.toDevice(f.minX, f.maxY), pass.toDevice(f.maxX, f.minY)).normalized();
        if (!pass.visible(box)) {
            continue;
        }
        const QPointF anchor = anchorOf(pass, cache, f);
        if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y())) {
            continue;
        }
        const double w = metrics.horizontalAdvance(text);
        const double h = metrics.height();
        // Candidates: centred on the anchor, and above or below the band a centred label
        // would take, so that a label moved up or down clears its neighbours' centred ones.
        std::vector<QRectF> candidates;
        const double gap = h * 0.5;
        // Polygon labels are only centred; line and point labels use the placer's on, above and
        // below options.
        if (r.placeOn() || polygons) {
            candidates.emplace_back(anchor.x() - w / 2, anchor.y() - h / 2, w, h);
        }
        if (!polygons && r.placeAbove()) {
            candidates.emplace_back(anchor.x() - w / 2, anchor.y() - gap - h, w, h);
        }
        if (!polygons && r.placeBelow()) {
            candidates.emplace_back(anchor.x() - w / 2, anchor.y() + gap, w, h);
        }
        for (const QRectF& c : candidates) {
            // A candidate must lie wholly inside the target.
            if (!pass.target.contains(c)) {
                continue;
            }
            const bool clash = std::any_of(pass.occupied.begin(), pass.occupied.end(),
                                           [&](const QRectF& o) { return o.intersects(c); });
            if (clash) {
                continue;
            }
            // The first candidate that fits wins, tried centred, then above, then below; a label
            // with no free place is dropped.
            pass.occupied.push_back(c);
            pass.placedTexts.insert(text);
            placed.push_back({text, c});
            // addText takes a baseline, so the top of the box is moved down by the ascent.
            const QPointF baseline(c.left(), c.top() + metrics.ascent());
            QPainterPath path;
            path.addText(baseline, font, text);
            QPainter& p = *pass.painter;
            if (r.maskLabels()) {
                // The mask is a 3 * ratio wide round pen stroked under the fill, leaving a halo
                // around the glyphs.
                p.strokePath(
                    path, QPen(mask, 3 * pass.ratio, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
            p.fillPath(path, colour);
            break;
        }
    }
}

void drawImageLayer(DrawPass& pass, const ImageLayer& layer, const CoordSysPtr& mapCs,
                    QString& error) {
    // The target is rounded up and clamped to 1 through 32767 pixels, so a target 800.4 wide asks
    // for 801.
    const QSize size(static_cast<int>(std::ceil(std::clamp(pass.target.width(), 1.0, 32767.0))),
                     static_cast<int>(std::ceil(std::clamp(pass.target.height(), 1.0, 32767.0))));
    const CoordSysPtr cs = layer.coordinateSystem();
    QImage picture;
    // The image is rendered directly when either system is missing or both are the same, and
    // warped into the map's system otherwise.
    if (!mapCs || !cs || cs->isSame(*mapCs)) {
        picture = layer.render(pass.shown, size);
    } else {
        picture = detail::warpImage(layer, *cs, *mapCs, pass.shown, size);
    }
    if (picture.isNull()) {
        // The error goes into the drawing's copy of the entry; takeJob hands it to the view's
        // layer.
        error = QStringLiteral("The image %1 cannot be drawn.").arg(layer.file());
        return;
    }
    // Drawn at the target's corner at the rounded size, which may exceed the target by under a
    // pixel.
    pass.painter->drawImage(QRectF(pass.target.topLeft(), QSizeF(size)), picture);
}

} // namespace

namespace {

// The hook is set from the view's thread while drawings read it on the pool thread.
std::mutex gHookLock;
std::function<void(const Layer&)> gLayerDrawHook;

// Copies by kind, so a drawing reads its own renderer while the original changes. An unknown kind
// gives null, and the layer is then drawn with its own symbol.
RendererPtr copyOf(const RendererPtr& r) {
    if (!r) {
        return nullptr;
    }
    switch (r->kind()) {
    case RendererKind::ValueMap:
        return std::make_shared<ValueMapRenderer>(static_cast<const ValueMapRenderer&>(*r));
    case RendererKind::ClassBreaks:
        return std::make_shared<ClassBreaksRenderer>(static_cast<const ClassBreaksRenderer&>(*r));
    case RendererKind::Z:
        return std::make_shared<ZRenderer>(static_cast<const ZRenderer&>(*r));
    case RendererKind::Label:
        return std::make_shared<LabelRenderer>(static_cast<const LabelRenderer&>(*r));
    case RendererKind::LabelPlacer:
        return std::make_shared<LabelPlacer>(static_cast<const LabelPlacer&>(*r));
    }
    return nullptr;
}

// What a drawing reads of the layers: the visible ones, bottom first, with copies of their
// symbols and renderers (another thread may change the originals meanwhile).
std::vector<LayerEntry> snapshotOf(const std::vector<std::unique_ptr<LayerEntry>>& layers) {
    std::vector<LayerEntry> copy;
    // Reversed so the bottom layer comes first and index 0 is painted last.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const LayerEntry& e = **it;
        if (!e.layer->visible()) {
            continue;
        }
        // The cache is shared, not copied, so what one drawing loads serves the next. The error
        // starts empty for this drawing.
        copy.push_back({e.layer, e.symbol, copyOf(e.renderer), e.cache, QString()});
    }
    return copy;
}

// Draws the layers of a snapshot; uses nothing else of the view, so it may run in any thread.
void drawLayers(DrawPass& pass, std::vector<LayerEntry>& layers, const CoordSysPtr& mapCs,
                std::vector<PlacedLabel>& placed) {
    QPainter& p = *pass.painter;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (LayerEntry& e : layers) {
        if (pass.cancelled()) {
            return;
        }
        std::function<void(const Layer&)> hook;
        {
            const std::lock_guard<std::mutex> lock(gHookLock);
            // The hook is copied under the lock and called outside it, so a hook may take long or
            // call setLayerDrawHook without blocking on the lock.
            hook = gLayerDrawHook;
        }
        if (hook) {
            hook(*e.layer);
        }
        // save and restore keep each layer's pen, brush and hints from reaching the next.
        p.save();
        if (auto* image = dynamic_cast<const ImageLayer*>(e.layer.get())) {
            drawImageLayer(pass, *image, mapCs, e.error);
        } else if (auto* vector = dynamic_cast<const MapLayer*>(e.layer.get())) {
            // When prepare fails, the cache's error is recorded and the layer's features are not
            // drawn.
            if (!e.cache->prepare(*vector, mapCs, pass.shown)) {
                e.error = e.cache->error();
            }
            if (e.error.isEmpty()) {
                const std::vector<detail::PiecePtr> pieces = e.cache->pieces(pass.shown);
                std::set<QString> seen; // label texts drawn once over all pieces
                // All of the layer's features come before its labels, so its labels lie on top of
                // its own features.
                for (const detail::PiecePtr& piece : pieces) {
                    drawFeatures(pass, e, *piece);
                }
                for (const detail::PiecePtr& piece : pieces) {
                    if (e.renderer && e.renderer->kind() == RendererKind::Label) {
                        drawStandardLabels(pass, *piece,
                                           static_cast<const LabelRenderer&>(*e.renderer), seen);
                    } else if (e.renderer && e.renderer->kind() == RendererKind::LabelPlacer) {
                        drawPlacedLabels(pass, *piece, static_cast<const LabelPlacer&>(*e.renderer),
                                         placed);
                    }
                }
            }
        }
        p.restore();
        // Runs after every layer, including ones that failed or drew nothing.
        if (pass.layerDone) {
            pass.layerDone();
        }
    }
}

} // namespace

namespace detail {

// One drawing of the layer picture: what it reads (a snapshot), what it makes (the picture,
// the layers' errors, the placed labels), and whether a newer one replaced it.
struct LayerJob {
    std::vector<LayerEntry> layers;
    CoordSysPtr mapCs;
    QImage image; // blank, or the kept picture moved, with `exposed` left to draw
    std::vector<QRectF> exposed;
    Rectangle shown;
    double upp = 1.0;
    // The signature and generation are copied to the view by takeJob, to decide whether the next
    // drawing may reuse the picture.
    QString signature;
    quint64 generation = 0;
    std::vector<PlacedLabel> placed;
    // Atomic because the view's thread sets it while the pool thread reads it.
    std::atomic<bool> cancelled{false};
    // Offered what is drawn so far (in the drawing thread; may be null).
    std::function<void(QImage)> progress;
    int progressMs = 150;

    void run() {
        DrawPass pass;
        // The target is the whole image from its origin, in device pixels.
        pass.target = QRectF(QPointF(0, 0), QSizeF(image.size()));
        pass.shown = shown;
        pass.upp = upp;
        pass.exposed = exposed;
        pass.cancel = &cancelled;
        QPainter p(&image);
        // Clipped to the exposed strips, so the moved part of the kept picture stays untouched.
        if (!exposed.empty()) {
            QRegion region;
            for (const QRectF& r : exposed) {
                region += r.toRect();
            }
            p.setClipRegion(region);
        }
        pass.painter = &p;
        QElapsedTimer since;
        since.start();
        if (progress) {
            pass.layerDone = [&] {
                // Progress is sent after a layer, at most once per interval. It sends a copy, so
                // drawing goes on into the job's own image.
                if (since.elapsed() >= progressMs && !cancelled) {
                    progress(image.copy());
                    since.restart();
                }
            };
        }
        drawLayers(pass, layers, mapCs, placed);
    }
};

} // namespace detail

MapView::~MapView() {
    if (mJob) {
        // The running drawing is cancelled and waited for, so the pool thread is done before the
        // pool is destroyed. Its queued takeJob finds the view gone and does nothing.
        mJob->cancelled = true;
    }
    if (mPool) {
        mPool->waitForDone();
    }
}

namespace {
// Shared by all views and read when each drawing starts.
std::atomic<int> gProgressMs{150};
}

void MapView::setProgressInterval(int ms) {
    // Negative values count as 0, which offers progress after every layer.
    gProgressMs = std::max(0, ms);
}

int MapView::progressInterval() {
    return gProgressMs;
}

void MapView::setLayerDrawHook(std::function<void(const Layer&)> hook) {
    const std::lock_guard<std::mutex> lock(gHookLock);
    gLayerDrawHook = std::move(hook);
}

QImage MapView::layerImage() {
    startLayerImage();
    waitLayerImage(-1);
    // Null when the kept picture does not match the viewport, as when the viewport is empty and no
    // drawing ran.
    return mImage.size() == mViewport ? mImage : QImage();
}

bool MapView::startLayerImage() {
    if (mJob) {
        mJob->cancelled = true; // stops between features; its picture is never taken
        mJob.reset();
    }
    // With an empty viewport nothing starts; any earlier drawing is already cancelled.
    if (mViewport.isEmpty()) {
        return false;
    }
    const Rectangle shown = extent();
    // What decides whether the kept picture still shows the layers: each layer's identity,
    // visibility and data file, and the generation of symbols, renderers and systems.
    QString signature;
    bool labels = false;
    for (const auto& e : mLayers) {
        // The layer's address in hex stands for its identity, so the same layer gives the same
        // signature.
        signature += QString::number(reinterpret_cast<quintptr>(e->layer.get()), 16);
        signature += e->layer->visible() ? QLatin1Char('v') : QLatin1Char('h');
        if (auto* vector = dynamic_cast<const MapLayer*>(e->layer.get())) {
            signature +=
                QString::number(reinterpret_cast<quintptr>(vector->geoDataset().get()), 16);
            signature +=
                QString::number(reinterpret_cast<quintptr>(vector->coordinateSystem().get()), 16);
            if (vector->geoDataset()) {
                const QFileInfo info(vector->geoDataset()->source());
                // The data file's modification time and size make a rewritten file redraw even
                // when nothing else changed.
                signature += QString::number(info.lastModified().toMSecsSinceEpoch());
                signature += QLatin1Char(':') + QString::number(info.size());
            }
        }
        signature += QLatin1Char(';');
        // Labels are placed against the whole target, so a moved picture would keep stale ones.
        // Any visible labelled layer makes a pan redraw everything.
        labels = labels || (e->layer->visible() && usesLabels(*e));
    }

    auto job = std::make_shared<detail::LayerJob>();
    job->shown = shown;
    // Width alone gives the scale, the same on both axes.
    job->upp = shown.isEmpty() ? 1.0 : shown.width() / mViewport.width();
    job->signature = signature;
    job->generation = mGeneration;
    job->mapCs = mCoordSys;

    const bool same = !mImage.isNull() && mImage.size() == mViewport &&
                      signature == mImageSignature && mImageGeneration == mGeneration &&
                      !shown.isEmpty() && !mImageExtent.isEmpty();
    if (same) {
        // dx and dy are how far the old picture moves. At upp 2, an old left of 100 and a new left
        // of 90 give dx 5, so the picture moves 5 pixels right.
        const double oldUpp = mImageExtent.width() / mViewport.width();
        const double dx = (mImageExtent.left() - shown.left()) / job->upp;
        const double dy = (shown.top() - mImageExtent.top()) / job->upp;
        const double rdx = std::round(dx), rdy = std::round(dy);
        // The kept picture is reused only at the same scale, within a relative 1e-9, and a shift
        // within 1e-3 of whole pixels.
        if (std::abs(oldUpp - job->upp) <= 1e-9 * job->upp && std::abs(dx - rdx) < 1e-3 &&
            std::abs(dy - rdy) < 1e-3) {
            if (rdx == 0 && rdy == 0) {
                // Nothing changed: no drawing starts, and the kept picture stands.
                return false;
            }
            const int W = mViewport.width(), H = mViewport.height();
            // The shift must be under the viewport's size, or nothing of the old picture would
            // remain.
            if (!labels && std::abs(rdx) < W && std::abs(rdy) < H) {
                // A pan by whole pixels: move the picture and draw the uncovered strips.
                QImage moved(mViewport, QImage::Format_ARGB32_Premultiplied);
                moved.fill(toQColor(mBackColor));
                QPainter p(&moved);
                p.drawImage(QPointF(rdx, rdy), mImage);
                p.end();
                if (rdx > 0) {
                    // Moving right uncovers a strip on the left, of width rdx; a diagonal pan adds
                    // both a vertical and a horizontal strip.
                    job->exposed.emplace_back(0, 0, rdx, H);
                } else if (rdx < 0) {
                    job->exposed.emplace_back(W + rdx, 0, -rdx, H);
                }
                if (rdy > 0) {
                    job->exposed.emplace_back(0, 0, W, rdy);
                } else if (rdy < 0) {
                    job->exposed.emplace_back(0, H + rdy, W, -rdy);
                }
                job->image = moved;
            }
        }
    }
    // Every case that was not a whole-pixel pan draws everything onto a blank picture in the back
    // colour.
    if (job->image.isNull()) {
        job->image = QImage(mViewport, QImage::Format_ARGB32_Premultiplied);
        job->image.fill(toQColor(mBackColor));
    }
    // With no extent, no layers are taken, and the drawing gives only the back colour.
    if (!shown.isEmpty()) {
        job->layers = snapshotOf(mLayers);
    }
    QPointer<MapView> viewer(this);
    job->progressMs = gProgressMs;
    // The callback lives in the job, so it holds the job weakly to avoid a cycle. It runs on the
    // view's thread and shows the picture only while this job is still current and not cancelled.
    job->progress = [job = std::weak_ptr<detail::LayerJob>(job), viewer](QImage picture) {
        QMetaObject::invokeMethod(
            viewer.data(),
            [job, viewer, picture] {
                const auto running = job.lock();
                if (viewer && running && running == viewer->mJob && !running->cancelled) {
                    viewer->mProgressImage = picture;
                    emit viewer->layerImageProgress();
                }
            },
            Qt::QueuedConnection);
    };
    mJob = job;
    // A progress picture from a replaced drawing is dropped.
    mProgressImage = QImage();
    if (!mPool) {
        mPool = std::make_unique<QThreadPool>();
        mPool->setMaxThreadCount(1); // one drawing at a time, in order
        // The thread lives as long as the view, with the PROJ context GDAL keeps for it: a new
        // thread's first conversion opens PROJ's database under a lock of PROJ's, and a child
        // process started meanwhile (gpsbabel, a printer) would hang on that lock in PROJ's fork
        // handler (PROJ before 9.5; Debian 12 has 9.1). Idle threads otherwise expire after 30 s.
        mPool->setExpiryTimeout(-1);
    }
    QPointer<MapView> self(this);
    mPool->start([job, self] {
        // A job cancelled before it starts skips drawing, but still posts takeJob, which ignores
        // it.
        if (!job->cancelled) {
            job->run();
        }
        // Back on the view's thread; a view destroyed meanwhile drops the call.
        QMetaObject::invokeMethod(
            self.data(),
            [job, self] {
                if (self) {
                    self->takeJob(job);
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool MapView::waitLayerImage(int timeoutMs) {
    if (!mJob) {
        return true;
    }
    // waitForDone waits for the pool's only thread; on a timeout the job stays pending. Taking it
    // here makes the later queued takeJob find mJob reset and return.
    if (!mPool->waitForDone(timeoutMs)) {
        return false;
    }
    takeJob(mJob);
    return true;
}

void MapView::takeJob(std::shared_ptr<detail::LayerJob> job) {
    // Replaced, cancelled or already taken jobs are ignored, so only the newest drawing becomes
    // the kept picture.
    if (!job || job != mJob || job->cancelled) {
        return;
    }
    mJob.reset();
    mProgressImage = QImage();
    mImage = job->image;
    mImageExtent = job->shown;
    mImageSignature = job->signature;
    mImageGeneration = job->generation;
    mPlaced = std::move(job->placed);
    // Errors are matched by layer pointer. Layers left out of the drawing (hidden ones) end with
    // no error.
    for (auto& e : mLayers) {
        e->error.clear();
        for (const LayerEntry& drawn : job->layers) {
            if (drawn.layer == e->layer) {
                e->error = drawn.error;
            }
        }
    }
    // Told after the caller that waited for it has gone on.
    QMetaObject::invokeMethod(this, &MapView::layerImageReady, Qt::QueuedConnection);
}

void MapView::finishDrawing() const {
    if (mJob) {
        // Waiting takes the finished picture into the view, so the const method goes through a
        // cast.
        const_cast<MapView*>(this)->waitLayerImage(-1);
    }
}

QImage MapView::renderImage() {
    return composeOver(layerImage());
}

QImage MapView::composeOver(QImage image) {
    if (image.isNull() || image.size() != mViewport) {
        return QImage();
    }
    // The image is implicitly shared, so detaching keeps the caller's copy unpainted.
    image.detach();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawPass pass;
    pass.painter = &p;
    pass.target = QRectF(QPointF(0, 0), QSizeF(mViewport));
    pass.shown = extent();
    pass.upp = pass.shown.isEmpty() ? 1.0 : pass.shown.width() / mViewport.width();
    // mPass is set only while afterDraw runs, so drawShape and drawText work only inside its
    // handlers and return false elsewhere.
    mPass = &pass;
    emit afterDraw();
    mPass = nullptr;
    return image;
}

void MapView::render(QPainter& painter, const QRectF& target, double pixelRatio) {
    if (!(target.width() > 0 && target.height() > 0)) {
        return;
    }
    // Prints and exports wait for the window's drawing, then draw the whole map here.
    finishDrawing();
    DrawPass pass;
    pass.painter = &painter;
    pass.target = target;
    // The extent is fitted to the target's proportions, so a print may show more than the window.
    pass.shown = shownExtent(target.size());
    // The ratio scales symbol sizes, for prints at a higher resolution; an invalid value counts as
    // 1.
    pass.ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0;
    pass.upp = pass.shown.isEmpty() ? 1.0 : pass.shown.width() / target.width();
    painter.save();
    // Intersected with the caller's clip, so nothing is drawn outside the target.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.fillRect(target, toQColor(mBackColor));
    if (!pass.shown.isEmpty()) {
        std::vector<LayerEntry> layers = snapshotOf(mLayers);
        std::vector<PlacedLabel> placed;
        drawLayers(pass, layers, mCoordSys, placed);
        // The placed labels now describe this drawing rather than the window's.
        mPlaced = std::move(placed);
        painter.setRenderHint(QPainter::Antialiasing, true);
        mPass = &pass;
        emit afterDraw();
        mPass = nullptr;
    }
    painter.restore();
}

bool MapView::drawShape(const Shape& shape, const Symbol& symbol) {
    // Outside an afterDraw handler there is no pass, so nothing is drawn and false is returned.
    if (!mPass || shape.isEmpty()) {
        return false;
    }
    DrawPass& pass = *mPass;
    return detail::drawShapeOn(*pass.painter, pass.transform(), pass.guard(), shape, symbol,
                               pass.ratio);
}

bool MapView::drawText(const QString& text, const Shape& shape, const TextSymbol& symbol) {
    if (!mPass || shape.isEmpty() || text.isEmpty()) {
        return false;
    }
    DrawPass& pass = *mPass;
    const QFont font = fontFor(pass, symbol);
    const detail::DeviceTransform t = pass.transform();
    switch (shape.shapeType()) {
    case ShapeType::Point: {
        const auto& pt = static_cast<const Point&>(shape);
        const QPointF at = t.map(pt.x(), pt.y());
        if (!std::isfinite(at.x()) || !std::isfinite(at.y())) {
            return false;
        }
        detail::drawPointText(*pass.painter, text, at, font, symbol, nullptr);
        return true;
    }
    case ShapeType::Line: {
        const auto& line = static_cast<const Line&>(shape);
        QPolygonF best;
        double bestLength = -1;
        // The longest part is chosen by device length; non-finite points are dropped, and a part
        // needs two points.
        for (const Points& part : line.parts()) {
            QPolygonF q;
            for (const Point& p : part) {
                const QPointF d = t.map(p.x(), p.y());
                if (std::isfinite(d.x()) && std::isfinite(d.y())) {
                    q << d;
                }
            }
            const double len = detail::polylineLength(q);
            if (q.size() >= 2 && len > bestLength) {
                bestLength = len;
                best = q;
            }
        }
        if (best.size() < 2) {
            return false;
        }
        detail::drawTextAlongLine(*pass.painter, text, best, font, toQColor(symbol.color()), true);
        return true;
    }
    default: {
        Point c;
        if (shape.shapeType() == ShapeType::Polygon) {
            // Polygons put the text at their centroid; other shapes put it at the centre of their
            // extent.
            c = static_cast<const Polygon&>(shape).centroid();
        } else {
            c = shape.extent().center();
        }
        const QPointF at = t.map(c.x(), c.y());
        if (!std::isfinite(at.x()) || !std::isfinite(at.y())) {
            return false;
        }
        detail::drawPointText(*pass.painter, text, at, font, symbol, nullptr);
        return true;
    }
    }
}

} // namespace fenmap

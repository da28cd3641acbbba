// Device-side geometry of the map painter: clipping, path building, interior points, texts
// along lines, shape drawing and image warping.
#include "mapcomponent/mapwindow/geometrydraw.h"

#include "mapcomponent/gdalsupport.h"
#include "mapcomponent/mapwindow/thinlines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <cpl_error.h>
#include <ogr_spatialref.h>

namespace fenmap::detail {

namespace {
// Marks skipped vertices (a NaN x) and serves as the "no previous point" value in transform; any
// comparison with it is false, so the first vertex is always emitted.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// True only when both coordinates are finite; used to reject device points whose mapping failed.
bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}
} // namespace

// The ring is treated as closed, since index 0's predecessor is the last point. An empty ring, or
// one wholly outside, gives an empty polygon. The result can have fewer than three points, so
// callers check its size before filling.
QPolygonF clipRing(const QPolygonF& ring, const QRectF& rect) {
    // Sutherland-Hodgman against the four edges in turn.
    QPolygonF in = ring;
    QPolygonF out;
    // Stops early once a pass leaves no points, because later edges cannot bring any back.
    for (int edge = 0; edge < 4 && !in.isEmpty(); ++edge) {
        // Edges 0 to 3 are left, right, top and bottom. Points lying on an edge count as inside
        // because the comparisons are inclusive.
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0:
                return p.x() >= rect.left();
            case 1:
                return p.x() <= rect.right();
            case 2:
                return p.y() >= rect.top();
            default:
                return p.y() <= rect.bottom();
            }
        };
        // Only called when a and b lie on opposite sides of the current edge, so the divisor is
        // never zero. Example: a=(0,5), b=(10,5), left=4 gives t=0.4 and the point (4,5).
        auto cross = [&](const QPointF& a, const QPointF& b) {
            double t = 0;
            switch (edge) {
            case 0:
                t = (rect.left() - a.x()) / (b.x() - a.x());
                break;
            case 1:
                t = (rect.right() - a.x()) / (b.x() - a.x());
                break;
            case 2:
                t = (rect.top() - a.y()) / (b.y() - a.y());
                break;
            default:
                t = (rect.bottom() - a.y()) / (b.y() - a.y());
                break;
            }
            return a + (b - a) * t;
        };
        // Reused on each pass; after the swap it holds the previous pass's input.
        out.clear();
        const int n = static_cast<int>(in.size());
        for (int i = 0; i < n; ++i) {
            const QPointF& cur = in[i];
            const QPointF& prev = in[(i + n - 1) % n];
            // Four cases: inside to inside emits cur; outside to inside emits the crossing, then
            // cur; inside to outside emits only the crossing; outside to outside emits nothing.
            const bool ci = inside(cur), pi = inside(prev);
            if (ci) {
                if (!pi) {
                    out << cross(prev, cur);
                }
                out << cur;
            } else if (pi) {
                out << cross(prev, cur);
            }
        }
        // The output of this edge becomes the input of the next, so after the loop `in` holds the
        // fully clipped ring.
        std::swap(in, out);
    }
    return in;
}

// Splits an open line into the runs that lie inside rect. Every returned piece has at least two
// points. A line with fewer than two points gives no pieces.
std::vector<QPolygonF> clipPolyline(const QPolygonF& line, const QRectF& rect) {
    std::vector<QPolygonF> pieces;
    QPolygonF current;
    for (int i = 0; i + 1 < line.size(); ++i) {
        // Liang-Barsky on segment i.
        const QPointF a = line[i], b = line[i + 1];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        double t0 = 0, t1 = 1;
        // The segment is a + (dx,dy)·t for t in [0,1]. Pairs k=0..3 test the left, right, top and
        // bottom edges.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                             rect.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            // A zero p means the segment runs parallel to that edge. It is then visible only if a
            // lies on the inner side.
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double r = q[k] / p[k];
                // Negative p enters the rectangle and raises t0; positive p leaves it and lowers
                // t1. Example: a=(-5,0), b=(5,0), left 0, right 10. Then r=0.5 sets t0, r=1.5
                // leaves t1 at 1, and the visible part runs from (0,0) to (5,0).
                if (p[k] < 0) {
                    t0 = std::max(t0, r);
                } else {
                    t1 = std::min(t1, r);
                }
                visible = t0 <= t1;
            }
        }
        // A segment wholly outside ends the run being built.
        if (!visible) {
            if (current.size() >= 2) {
                pieces.push_back(current);
            }
            current.clear();
            continue;
        }
        const QPointF s = a + QPointF(dx, dy) * t0;
        const QPointF e = a + QPointF(dx, dy) * t1;
        // With t0 > 0 the segment enters here, so it cannot continue the previous run, and a new
        // piece starts at the entry point. With t0 == 0 the start equals the previous end, so only
        // e is appended.
        if (current.isEmpty() || t0 > 0) {
            if (current.size() >= 2) {
                pieces.push_back(current);
            }
            current.clear();
            current << s;
        }
        current << e;
        // t1 < 1 means the segment leaves the rectangle, so the piece is closed.
        if (t1 < 1) {
            pieces.push_back(current);
            current.clear();
        }
    }
    if (current.size() >= 2) {
        pieces.push_back(current);
    }
    return pieces;
}

// Maps to device pixels with y flipped (y = oy − y·s) and skips NaN vertices. It also thins the
// part: a point within kSimplifyPixels of the last emitted point on both axes is dropped. The
// comparison is against the last emitted point, not the last one seen. Only the last dropped point
// is appended at the end.
void PathBuilder::transform(const DeviceTransform& t, const double* xs, const double* ys,
                            std::size_t n, QPolygonF& out) {
    out.clear();
    double lx = kNaN, ly = kNaN;
    QPointF last;
    bool pending = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(xs[i])) {
            continue;
        }
        const double x = t.ox + xs[i] * t.s;
        const double y = t.oy - ys[i] * t.s;
        // Written as a negation so that the NaN start values make the test true.
        if (!(std::abs(x - lx) < kSimplifyPixels && std::abs(y - ly) < kSimplifyPixels)) {
            out << QPointF(x, y);
            lx = x;
            ly = y;
            pending = false;
        } else {
            last = QPointF(x, y);
            pending = true;
        }
    }
    if (pending) {
        out << last; // keep the end of the part where it is
    }
}

// parts holds offsets: part i spans [parts[i], parts[i+1]), so it needs firstPart+partCount+1
// entries. A null clip draws the rings unclipped. Rings left with fewer than three points after
// thinning or clipping are dropped.
void PathBuilder::polygon(QPainter& p, const DeviceTransform& t, const std::vector<double>& xs,
                          const std::vector<double>& ys, const std::vector<std::uint32_t>& parts,
                          std::uint32_t firstPart, std::uint32_t partCount, const QRectF* clip) {
    if (partCount == 1) {
        const std::uint32_t from = parts[firstPart], to = parts[firstPart + 1];
        transform(t, xs.data() + from, ys.data() + from, to - from, mRing);
        if (clip) {
            mRing = clipRing(mRing, *clip);
        }
        if (mRing.size() >= 3) {
            p.drawPolygon(mRing, Qt::OddEvenFill);
        }
        return;
    }
    // All rings go into one path with odd-even fill, so a ring lying inside another is cut out as
    // a hole.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (std::uint32_t part = firstPart; part < firstPart + partCount; ++part) {
        const std::uint32_t from = parts[part], to = parts[part + 1];
        transform(t, xs.data() + from, ys.data() + from, to - from, mRing);
        if (clip) {
            mRing = clipRing(mRing, *clip);
        }
        if (mRing.size() >= 3) {
            path.addPolygon(mRing);
            path.closeSubpath();
        }
    }
    if (!path.isEmpty()) {
        p.drawPath(path);
    }
}

// Thin-line targets draw with their own routine. Otherwise a part whose bounds lie within guard is
// drawn as is, and any other part is drawn as the pieces clipPolyline leaves inside guard.
void PathBuilder::polylines(QPainter& p, const DeviceTransform& t, const std::vector<double>& xs,
                            const std::vector<double>& ys, const std::vector<std::uint32_t>& parts,
                            std::uint32_t firstPart, std::uint32_t partCount, const QRectF& guard) {
    const ThinLineTarget thin = thinLineTarget(p);
    // Computed once for all parts; the 0 is never used when there is no thin target.
    const QRgb thinColour = thin ? qPremultiply(p.pen().color().rgba()) : 0;
    for (std::uint32_t part = firstPart; part < firstPart + partCount; ++part) {
        const std::uint32_t from = parts[part], to = parts[part + 1];
        transform(t, xs.data() + from, ys.data() + from, to - from, mRing);
        // Parts that thin to fewer than two points draw nothing.
        if (mRing.size() < 2) {
            continue;
        }
        if (thin) {
            drawThinPolyline(thin, mRing, thinColour); // clips to the target's areas itself
        } else if (guard.contains(mRing.boundingRect())) {
            p.drawPolyline(mRing);
        } else {
            for (const QPolygonF& piece : clipPolyline(mRing, guard)) {
                p.drawPolyline(piece);
            }
        }
    }
}

// Gives a label point for the vertices [from, to): the centroid when it falls inside, otherwise a
// point on the centroid's row. NaN when the range holds no finite vertex.
QPointF interiorPoint(const std::vector<double>& xs, const std::vector<double>& ys,
                      std::uint32_t from, std::uint32_t to) {
    // Centroid by the shoelace formula over the finite vertices.
    double a2 = 0, cx = 0, cy = 0;
    double minY = kNaN, maxY = kNaN, minX = kNaN, maxX = kNaN;
    std::vector<QPointF> ring;
    for (std::uint32_t k = from; k < to; ++k) {
        if (!std::isnan(xs[k])) {
            ring.emplace_back(xs[k], ys[k]);
            minX = std::isnan(minX) ? xs[k] : std::min(minX, xs[k]);
            maxX = std::isnan(maxX) ? xs[k] : std::max(maxX, xs[k]);
            minY = std::isnan(minY) ? ys[k] : std::min(minY, ys[k]);
            maxY = std::isnan(maxY) ? ys[k] : std::max(maxY, ys[k]);
        }
    }
    const std::size_t n = ring.size();
    if (n == 0) {
        return {kNaN, kNaN};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        // c is the cross product of consecutive vertices, so a2 sums to twice the signed area.
        // Example: square (0,0),(2,0),(2,2),(0,2) gives a2=8 and cx=cy=24, hence centre
        // 24/(3·8)=(1,1).
        const double c = a.x() * b.y() - b.x() * a.y();
        a2 += c;
        cx += (a.x() + b.x()) * c;
        cy += (a.y() + b.y()) * c;
    }
    // A zero area (a single point or collinear vertices) falls back to the bounding-box centre.
    QPointF centre = std::abs(a2) > 0 ? QPointF(cx / (3 * a2), cy / (3 * a2))
                                      : QPointF((minX + maxX) / 2, (minY + maxY) / 2);
    if (QPolygonF(QList<QPointF>(ring.begin(), ring.end()))
            .containsPoint(centre, Qt::OddEvenFill)) {
        return centre;
    }
    // Concave ring: the middle of the widest inside span on the centre's row.
    std::vector<double> crossings;
    const double y = centre.y();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        // The half-open test counts a vertex on the row once and skips horizontal edges, so the
        // division below has a nonzero divisor.
        if ((a.y() <= y && b.y() > y) || (b.y() <= y && a.y() > y)) {
            crossings.push_back(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()));
        }
    }
    // Sorted crossings pair up as enter/leave spans, and the widest span wins. Example: crossings
    // 0,2,5,9 give widths 2 and 4, so x becomes 7. With no crossings the centre is left unchanged.
    std::sort(crossings.begin(), crossings.end());
    double bestWidth = -1;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        if (crossings[i + 1] - crossings[i] > bestWidth) {
            bestWidth = crossings[i + 1] - crossings[i];
            centre.setX((crossings[i] + crossings[i + 1]) / 2);
        }
    }
    return centre;
}

// Sum of the segment lengths; 0 for fewer than two points.
double polylineLength(const QPolygonF& line) {
    double length = 0;
    for (int i = 0; i + 1 < line.size(); ++i) {
        length += QLineF(line[i], line[i + 1]).length();
    }
    return length;
}

// The fraction is clamped to [0,1]. Example: line (0,0),(10,0),(10,10) at 0.75 has length 20 and
// remaining 15. The first segment leaves 5, so the result is (10,5). Zero-length segments are
// passed over. Rounding leftovers fall through to the last point.
QPointF pointAlong(const QPolygonF& line, double fraction) {
    if (line.isEmpty()) {
        return {kNaN, kNaN};
    }
    double remaining = polylineLength(line) * std::clamp(fraction, 0.0, 1.0);
    for (int i = 0; i + 1 < line.size(); ++i) {
        const double seg = QLineF(line[i], line[i + 1]).length();
        if (remaining <= seg && seg > 0) {
            return line[i] + (line[i + 1] - line[i]) * (remaining / seg);
        }
        remaining -= seg;
    }
    return line.back();
}

// Places the text around the anchor: Right ends it there, Center centres it, and any other value
// starts it there. Rotation turns about the anchor. The box, when requested, receives the
// unrotated text rectangle in device coordinates.
void drawPointText(QPainter& p, const QString& text, QPointF at, const QFont& font,
                   const TextSymbol& symbol, QRectF* box) {
    const QFontMetricsF m(font);
    const double w = m.horizontalAdvance(text);
    double x = 0;
    switch (static_cast<TextAlignment>(symbol.horizontalAlignment())) {
    case TextAlignment::Right:
        x = -w;
        break;
    case TextAlignment::Center:
        x = -w / 2;
        break;
    default:
        x = 0;
        break;
    }
    // Example: Bottom uses −descent, so the lowest descender touches the anchor. The default (top)
    // uses ascent, so the tops of the letters touch it.
    double baseline = 0; // offset from the anchor to the baseline, y down
    switch (static_cast<TextAlignment>(symbol.verticalAlignment())) {
    case TextAlignment::Bottom:
        baseline = -m.descent();
        break;
    case TextAlignment::Center:
        baseline = (m.ascent() - m.descent()) / 2;
        break;
    case TextAlignment::Baseline:
        baseline = 0;
        break;
    default:
        baseline = m.ascent();
        break;
    }
    p.save();
    p.translate(at);
    // Qt rotates clockwise on a y-down device, so the angle is negated. Zero and non-finite
    // rotations are skipped.
    if (symbol.rotation() != 0 && std::isfinite(symbol.rotation())) {
        p.rotate(-symbol.rotation());
    }
    p.setFont(font);
    p.setPen(toQColor(symbol.color()));
    p.drawText(QPointF(x, baseline), text);
    p.restore();
    if (box) {
        *box = QRectF(at.x() + x, at.y() + baseline - m.ascent(), w, m.height());
    }
}

// The line is taken by value, so reversing it leaves the caller's copy intact. upright reverses
// lines that run right to left, so the text reads left to right.
void drawTextAlongLine(QPainter& p, const QString& text, QPolygonF line, const QFont& font,
                       const QColor& colour, bool upright) {
    if (line.size() < 2 || text.isEmpty()) {
        return;
    }
    if (upright && line.back().x() < line.front().x()) {
        std::reverse(line.begin(), line.end());
    }
    const QFontMetricsF m(font);
    const double length = polylineLength(line);
    const double width = m.horizontalAdvance(text);
    // Example: ascent 10 and descent 2 give a shift of 4, which puts the middle of the letters on
    // the line.
    const double shift = (m.ascent() - m.descent()) / 2; // centre the letters on the line
    p.save();
    p.setFont(font);
    p.setPen(colour);
    // Text longer than the line is drawn unbent at the line's midpoint, along the chord from its
    // first to its last point.
    if (width > length) {
        const QPointF mid = pointAlong(line, 0.5);
        const QLineF general(line.front(), line.back());
        p.translate(mid);
        p.rotate(-general.angle());
        p.drawText(QPointF(-width / 2, shift), text);
        p.restore();
        return;
    }
    // Centres the text along the line. Example: length 100 and width 40 start the text at 30.
    double position = (length - width) / 2;
    for (const QChar c : text) {
        const double advance = m.horizontalAdvance(c);
        const double centre = position + advance / 2;
        // Locate the segment under the character's centre.
        double walked = 0;
        int seg = 0;
        for (; seg + 1 < line.size(); ++seg) {
            const double len = QLineF(line[seg], line[seg + 1]).length();
            if (walked + len >= centre || seg + 2 == line.size()) {
                break;
            }
            walked += len;
        }
        const QLineF segment(line[seg], line[std::min<int>(seg + 1, line.size() - 1)]);
        const double t = segment.length() > 0 ? (centre - walked) / segment.length() : 0;
        const QPointF at = segment.pointAt(std::clamp(t, 0.0, 1.0));
        p.save();
        p.translate(at);
        p.rotate(-segment.angle());
        p.drawText(QPointF(-advance / 2, shift), QString(c));
        p.restore();
        position += advance;
    }
    p.restore();
}

// Draws one shape with the painter state saved and restored. Returns false only for unsupported
// types, or for a point or ellipse that maps to non-finite device coordinates. Points falling
// outside guard are skipped but still count as drawn. A marker symbol on a line, polygon or
// ellipse puts markers at its vertices or centre.
bool drawShapeOn(QPainter& p, const DeviceTransform& t, const QRectF& guard, const Shape& shape,
                 const Symbol& symbol, double pixelRatio) {
    auto markerAt = [&](double x, double y) {
        const QPointF d = t.map(x, y);
        if (finite(d) && guard.contains(d)) {
            drawMarker(p, d, symbol, pixelRatio);
        }
    };
    // Non-marker symbols become outline-free circles of size max(3·size, 5). Examples: size 1
    // gives 5, size 2 gives 6.
    auto markerSymbol = [&]() {
        Symbol s = symbol;
        if (s.symbolType() != SymbolType::Marker) {
            s.setStyle(static_cast<int>(MarkerStyle::Circle));
            s.setSize(std::max(symbol.size() * 3, 5.0));
            s.setOutline(false);
        }
        return s;
    };
    PathBuilder builder;
    std::vector<double> xs, ys;
    // Starts with 0 so that part i spans [parts[i], parts[i+1]); the part count is parts.size() −
    // 1.
    std::vector<std::uint32_t> parts{0};
    // A non-finite vertex is stored with a NaN x, so that transform and the bounding box below
    // skip it.
    auto addPart = [&](const Points& pts) {
        for (const Point& q : pts) {
            xs.push_back(std::isfinite(q.x()) && std::isfinite(q.y()) ? q.x() : kNaN);
            ys.push_back(q.y());
        }
        parts.push_back(static_cast<std::uint32_t>(xs.size()));
    };
    p.save();
    bool drew = true;
    switch (shape.shapeType()) {
    case ShapeType::Point: {
        const auto& pt = static_cast<const Point&>(shape);
        const Symbol s = markerSymbol();
        const QPointF d = t.map(pt.x(), pt.y());
        drew = finite(d);
        if (drew && guard.contains(d)) {
            drawMarker(p, d, s, pixelRatio);
        }
        break;
    }
    case ShapeType::MultiPoint: {
        const Symbol s = markerSymbol();
        for (const Point& q : static_cast<const Points&>(shape)) {
            const QPointF d = t.map(q.x(), q.y());
            if (finite(d) && guard.contains(d)) {
                drawMarker(p, d, s, pixelRatio);
            }
        }
        break;
    }
    case ShapeType::Line: {
        const auto& line = static_cast<const Line&>(shape);
        for (const Points& part : line.parts()) {
            addPart(part);
        }
        if (symbol.symbolType() == SymbolType::Marker) {
            for (std::size_t k = 0; k < xs.size(); ++k) {
                markerAt(xs[k], ys[k]);
            }
            break;
        }
        // A fill symbol on a line is drawn as a solid line.
        Symbol s = symbol;
        if (s.symbolType() == SymbolType::Fill) {
            s.setStyle(static_cast<int>(LineStyle::Solid));
        }
        p.setPen(s.linePen(pixelRatio));
        p.setBrush(Qt::NoBrush);
        builder.polylines(p, t, xs, ys, parts, 0, static_cast<std::uint32_t>(parts.size() - 1),
                          guard);
        break;
    }
    case ShapeType::Polygon:
    case ShapeType::Rectangle: {
        PolygonPtr rectPolygon;
        const Polygon* polygon = nullptr;
        if (shape.shapeType() == ShapeType::Rectangle) {
            // rectPolygon keeps the converted polygon alive while polygon points into it.
            rectPolygon = static_cast<const Rectangle&>(shape).toPolygon();
            polygon = rectPolygon.get();
        } else {
            polygon = static_cast<const Polygon*>(&shape);
        }
        for (const Points& ring : polygon->parts()) {
            addPart(ring);
        }
        if (symbol.symbolType() == SymbolType::Marker) {
            for (std::size_t k = 0; k < xs.size(); ++k) {
                markerAt(xs[k], ys[k]);
            }
            break;
        }
        // A line symbol draws only the outline; other symbols draw the outline pen and fill brush.
        if (symbol.symbolType() == SymbolType::Line) {
            p.setPen(symbol.linePen(pixelRatio));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(symbol.outlinePen(pixelRatio));
            p.setBrush(symbol.fillBrush());
        }
        // Each point gets a tiny size because a zero-size QRectF is null and would be ignored by
        // the union.
        QRectF box;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            if (!std::isnan(xs[k])) {
                box |= QRectF(t.map(xs[k], ys[k]), QSizeF(0.001, 0.001));
            }
        }
        builder.polygon(p, t, xs, ys, parts, 0, static_cast<std::uint32_t>(parts.size() - 1),
                        guard.contains(box) ? nullptr : &guard);
        break;
    }
    case ShapeType::Ellipse: {
        const auto& e = static_cast<const Ellipse&>(shape);
        // Normalised because the y flip maps top below bottom.
        const QRectF r =
            QRectF(t.map(e.left(), e.top()), t.map(e.right(), e.bottom())).normalized();
        if (!finite(r.topLeft()) || !finite(r.bottomRight())) {
            drew = false;
            break;
        }
        if (symbol.symbolType() == SymbolType::Marker) {
            markerAt(e.center().x(), e.center().y());
            break;
        }
        if (symbol.symbolType() == SymbolType::Line) {
            p.setPen(symbol.linePen(pixelRatio));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(symbol.outlinePen(pixelRatio));
            p.setBrush(symbol.fillBrush());
        }
        if (guard.contains(r)) {
            p.drawEllipse(r);
        } else {
            // Too large for the rasteriser's fixed-point range: draw its polygon, clipped.
            PolygonPtr poly = e.toPolygon(360);
            for (const Points& ring : poly->parts()) {
                addPart(ring);
            }
            builder.polygon(p, t, xs, ys, parts, 0, static_cast<std::uint32_t>(parts.size() - 1),
                            &guard);
        }
        break;
    }
    default:
        drew = false;
        break;
    }
    p.restore();
    return drew;
}

// Reprojects an image layer into the map's system. It builds a map-to-layer transformation, so
// that each output pixel can look up its source. It then renders once the layer area the view
// covers and fetches pixels by truncating to the lower source pixel. Returns a null image when no
// transformation can be made or rendering fails, and a transparent image when nothing overlaps.
QImage warpImage(const ImageLayer& layer, const CoordSys& layerCs, const CoordSys& mapCs,
                 const Rectangle& shown, QSize size) {
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // Silences GDAL errors; Pop restores the handler on every return path.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    struct Pop {
        ~Pop() { CPLPopErrorHandler(); }
    } pop;
    // The lock covers only creating the transformation from the spatial references; the per-point
    // transform runs after the unlock.
    std::unique_lock<std::recursive_mutex> srsGuard(detail::srsLock());
    std::unique_ptr<OGRCoordinateTransformation, void (*)(OGRCoordinateTransformation*)> ct(
        OGRCreateCoordinateTransformation(
            static_cast<const OGRSpatialReference*>(mapCs.ogrHandle()),
            static_cast<const OGRSpatialReference*>(layerCs.ogrHandle())),
        [](OGRCoordinateTransformation* c) { OGRCoordinateTransformation::DestroyCT(c); });
    srsGuard.unlock();
    if (!ct) {
        return {};
    }
    // Layer coordinates of a grid of device points, every `step` pixels; pixels between them
    // take bilinear interpolations, which stay within a fraction of a pixel for the smooth
    // conversions between map projections.
    const int step = 16;
    // The +2 adds the far corner of the last partial cell. Example: width 100 gives 8 columns at
    // 0..112 px, so pixel 99 interpolates between columns 6 and 7.
    const int gw = size.width() / step + 2;
    const int gh = size.height() / step + 2;
    std::vector<double> gx(static_cast<std::size_t>(gw) * gh), gy(gx.size());
    std::vector<int> ok(gx.size(), 0);
    // Map units per pixel from the width, used for both axes; grid rows run down from the top.
    const double upp = shown.width() / size.width();
    for (int j = 0; j < gh; ++j) {
        for (int i = 0; i < gw; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * gw + i;
            gx[k] = shown.left() + i * step * upp;
            gy[k] = shown.top() - j * step * upp;
        }
    }
    // Points the transformation cannot convert get a 0 in ok.
    ct->Transform(gx.size(), gx.data(), gy.data(), nullptr, ok.data());
    Rectangle area;
    for (std::size_t k = 0; k < gx.size(); ++k) {
        if (ok[k] && std::isfinite(gx[k]) && std::isfinite(gy[k])) {
            area = area.united(Rectangle(gx[k], gy[k], gx[k], gy[k]));
        } else {
            ok[k] = 0;
        }
    }
    const Rectangle full = layer.extent();
    if (area.isEmpty() || full.isEmpty()) {
        return out;
    }
    // Intersects with the layer's extent; top is the larger y, so it takes the minimum.
    area = Rectangle(std::max(area.left(), full.left()), std::min(area.top(), full.top()),
                     std::min(area.right(), full.right()), std::max(area.bottom(), full.bottom()));
    if (!(area.width() > 0 && area.height() > 0)) {
        return out;
    }
    // Keeps the source render at least one pixel on each side.
    const QSize srcSize(std::max(1, size.width()), std::max(1, size.height()));
    const QImage src = layer.render(area, srcSize).convertToFormat(QImage::Format_ARGB32);
    if (src.isNull()) {
        return {};
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int j = y / step;
        const double fy = static_cast<double>(y % step) / step;
        for (int x = 0; x < size.width(); ++x) {
            const int i = x / step;
            const double fx = static_cast<double>(x % step) / step;
            const std::size_t k00 = static_cast<std::size_t>(j) * gw + i;
            const std::size_t k10 = k00 + 1, k01 = k00 + gw, k11 = k01 + 1;
            // A pixel whose cell has any failed corner stays transparent.
            if (!ok[k00] || !ok[k10] || !ok[k01] || !ok[k11]) {
                continue;
            }
            const double lx = (gx[k00] * (1 - fx) + gx[k10] * fx) * (1 - fy) +
                              (gx[k01] * (1 - fx) + gx[k11] * fx) * fy;
            const double ly = (gy[k00] * (1 - fx) + gy[k10] * fx) * (1 - fy) +
                              (gy[k01] * (1 - fx) + gy[k11] * fx) * fy;
            // Range test in floating point before the conversion to int.
            const double fx2 = (lx - area.left()) / area.width() * srcSize.width();
            // Source rows run down from area's top edge.
            const double fy2 = (area.top() - ly) / area.height() * srcSize.height();
            if (fx2 >= 0 && fy2 >= 0 && fx2 < src.width() && fy2 < src.height()) {
                line[x] = src.pixel(static_cast<int>(fx2), static_cast<int>(fy2));
            }
        }
    }
    return out;
}

} // namespace fenmap::detail

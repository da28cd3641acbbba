// The grid, scale bars, north arrow and title box of printed maps.
#include "output/print/mapfurniture.h"

#include "mapcomponent/mapwindow/symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace fenmap {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMetresPerMile = 1609.344;
constexpr double kEarthRadiusM = 6371000.0; // mean radius, for the scale of geographic maps
// Each grid line is sampled at 49 evenly spaced points, so that after conversion into the map's
// system it can follow a curve instead of staying straight.
constexpr int kSegmentsPerLine = 48;        // vertices of a grid line converted between systems

// The tolerance is absolute, so each caller picks one suited to its value's magnitude (1e-9 for
// factors and degrees, 1e-6 for metres).
bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// The zone and hemisphere of a UTM system, when the system is one: Transverse Mercator with
// scale 0.9996, false easting 500 km, false northing 0 or 10000 km, metres, and a central
// meridian on a zone's centre.
bool isUtm(const CoordSys& cs, int& zone, bool& south) {
    if (!cs.isProjected() || cs.projectionName() != QLatin1String("Transverse_Mercator") ||
        !near(cs.unitFactor(), 1.0, 1e-9))
        return false;
    const double k = cs.parameter(ProjParm::ScaleAtNatOrigin);
    const double fe = cs.parameter(ProjParm::FalseEasting);
    const double fn = cs.parameter(ProjParm::FalseNorthing);
    const double lon0 = cs.parameter(ProjParm::NatOriginLong);
    const double lat0 = cs.parameter(ProjParm::NatOriginLat);
    if (!near(k, 0.9996, 1e-9) || !near(fe, 500000.0, 1e-6) || !near(lat0, 0.0, 1e-9))
        return false;
    if (!(near(fn, 0.0, 1e-6) || near(fn, 10000000.0, 1e-6)))
        return false;
    // A zone's central meridian is 6z − 183 degrees, so this inverts it. For example, lon0 = −123
    // gives z = 10, while lon0 = −120 gives 10.5 and is rejected as not on a zone centre.
    const double z = (lon0 + 183.0) / 6.0;
    if (!near(z, std::round(z), 1e-9) || z < 1 || z > 60)
        return false;
    zone = static_cast<int>(std::round(z));
    // A false northing of 10,000 km marks the southern hemisphere; 0 marks the northern.
    south = fn > 0;
    return true;
}

// The datum name is made readable by dropping a leading "D_" and turning underscores into spaces.
// For example, "D_North_American_1983" with zone 10 north gives "UTM zone 10N, North American
// 1983".
QString zoneText(int zone, bool south, const QString& datum) {
    QString d = datum;
    if (d.startsWith(QLatin1String("D_")))
        d = d.mid(2);
    d.replace(QLatin1Char('_'), QLatin1Char(' '));
    return QStringLiteral("UTM zone %1%2, %3").arg(zone).arg(south ? 'S' : 'N').arg(d);
}

// Converts paper millimetres to device pixels; for example, 25.4 mm at 300 dpi is 300 px.
double mm(double millimetres, double dpi) {
    return millimetres * dpi / kMmPerInch;
}

// The font is sized in device pixels so text keeps its point size on any resolution. For example,
// 9 pt at 300 dpi is 37.5, rounded to 38 px, and the size never drops below 1 px.
QFont fontOf(double points, double dpi, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points / 72.0 * dpi))));
    f.setBold(bold);
    return f;
}

// The longest of the lengths whose bar stays within `maxMm` on paper; 0 when none does.
double barLength(const double* candidates, int n, double unitM, double ratio, double maxMm) {
    // The loop does not stop at the first fit; a later fitting candidate overwrites an earlier
    // one. It therefore returns the longest only because the tables are in ascending order. At
    // 1:25,000, 1 km is 40 mm on paper and 2 km is 80 mm, so with a 50 mm limit it returns 1.
    double best = 0;
    for (int i = 0; i < n; ++i) {
        const double pageMm = candidates[i] * unitM * 1000.0 / ratio;
        if (pageMm <= maxMm)
            best = candidates[i];
    }
    return best;
}

void drawScaleBar(QPainter& p, QPointF origin, double lengthUnits, double unitM, double ratio,
                  const QString& label, double dpi) {
    // The length is ground metres turned into paper millimetres at 1:ratio. For example, 1 km at
    // 1:24,000 is 1,000,000 / 24,000 ≈ 41.7 mm, drawn as four quarters alternating black and
    // white.
    const double length = lengthUnits * unitM * 1000.0 / ratio; // millimetres on paper
    const double h = mm(1.6, dpi);
    const QPointF o = origin;
    const double w = mm(length, dpi);
    p.setPen(QPen(Qt::black, mm(0.2, dpi)));
    for (int i = 0; i < 4; ++i) {
        const QRectF seg(o.x() + w * i / 4, o.y(), w / 4, h);
        p.setBrush(i % 2 ? Qt::white : Qt::black);
        p.drawRect(seg);
    }
    p.setFont(fontOf(6.5, dpi));
    const QFontMetricsF fm(p.font());
    // "0" is centred under the bar's left end and the label under its right end; both sit 0.4 mm
    // below the bar.
    p.drawText(QPointF(o.x() - fm.horizontalAdvance(QStringLiteral("0")) / 2,
                       o.y() + h + fm.ascent() + mm(0.4, dpi)),
               QStringLiteral("0"));
    p.drawText(QPointF(o.x() + w - fm.horizontalAdvance(label) / 2,
                       o.y() + h + fm.ascent() + mm(0.4, dpi)),
               label);
}

void drawNorthArrow(QPainter& p, QPointF tip, double dpi) {
    const double len = mm(12, dpi);
    const double half = mm(3, dpi);
    // Two triangles share the tip and meet at a notch three quarters of the way down. The left
    // half is filled black and the right half white.
    QPolygonF left{tip, QPointF(tip.x() - half, tip.y() + len),
                   QPointF(tip.x(), tip.y() + len * 0.75)};
    QPolygonF right{tip, QPointF(tip.x() + half, tip.y() + len),
                    QPointF(tip.x(), tip.y() + len * 0.75)};
    p.setPen(QPen(Qt::black, mm(0.2, dpi)));
    p.setBrush(Qt::black);
    p.drawPolygon(left);
    p.setBrush(Qt::white);
    p.drawPolygon(right);
    p.setFont(fontOf(9, dpi, true));
    const QFontMetricsF fm(p.font());
    p.drawText(
        QPointF(tip.x() - fm.horizontalAdvance(QStringLiteral("N")) / 2, tip.y() - mm(0.8, dpi)),
        QStringLiteral("N"));
}

// Where a polyline crosses the horizontal y = level (first crossing); false when it does not.
bool crossingAtY(const QPolygonF& path, double level, QPointF& at) {
    for (int i = 1; i < path.size(); ++i) {
        const QPointF a = path[i - 1];
        const QPointF b = path[i];
        // A product of at most zero means the endpoints lie on opposite sides of the level or one
        // lies on it. Segments with equal y are skipped so t never divides by zero, even when such
        // a segment lies on the level.
        if ((a.y() - level) * (b.y() - level) <= 0 && a.y() != b.y()) {
            const double t = (level - a.y()) / (b.y() - a.y());
            at = a + (b - a) * t;
            return true;
        }
    }
    return false;
}

bool crossingAtX(const QPolygonF& path, double level, QPointF& at) {
    for (int i = 1; i < path.size(); ++i) {
        const QPointF a = path[i - 1];
        const QPointF b = path[i];
        if ((a.x() - level) * (b.x() - level) <= 0 && a.x() != b.x()) {
            const double t = (level - a.x()) / (b.x() - a.x());
            at = a + (b - a) * t;
            return true;
        }
    }
    return false;
}

void haloText(QPainter& p, QPointF baseline, const QString& text) {
    const QFontMetricsF fm(p.font());
    // The box is one pixel wider on each side than the text and covers ascent plus descent. Its
    // translucent white keeps labels readable over map detail.
    const QRectF box(baseline.x() - 1, baseline.y() - fm.ascent(), fm.horizontalAdvance(text) + 2,
                     fm.ascent() + fm.descent());
    p.fillRect(box, QColor(255, 255, 255, 210));
    p.drawText(baseline, text);
}

} // namespace

double gridSpacingMetres(double ratioScale) {
    // For a scale that is zero, negative, NaN or infinite, the spacing falls back to 1 km.
    if (!(ratioScale > 0) || !std::isfinite(ratioScale))
        return 1000.0;
    // Lines at least 25 mm apart on paper: spacing * 1000 / n >= 25.
    const double minimum = ratioScale * 0.025;
    for (double decade = 100.0; decade < 1e8; decade *= 10)
        for (double step : {1.0, 2.0, 5.0})
            if (decade * step >= minimum - 1e-9)
                return decade * step;
    // This is reached only when the minimum exceeds 5e7 m, the largest step the loops try.
    return 1e8;
}

double metresPerMapUnit(const CoordSys* cs, const Rectangle& extent) {
    if (!cs)
        return std::nan("");
    if (cs->isProjected())
        return cs->unitFactor();
    // For a geographic system, unitFactor is treated as radians per unit, as the latitude
    // conversion here shows. One unit of longitude then spans unitFactor·R·cos(lat) metres. For
    // degrees that is about 111 km at the equator and half that at 60°.
    const double latRad = extent.center().y() * cs->unitFactor();
    return cs->unitFactor() * kEarthRadiusM * std::cos(latRad);
}

UtmGrid utmGridLines(const CoordSysPtr& mapCsPtr, const Rectangle& shown, const QRectF& target,
                     double ratioScale) {
    UtmGrid grid;
    if (!mapCsPtr)
        return grid;
    const CoordSys& mapCs = *mapCsPtr;
    // A zero-width extent is refused because its width later becomes the divisor of the pixel
    // scale.
    if (shown.isEmpty() || !(shown.width() > 0) || target.isEmpty())
        return grid;
    int zone = 0;
    bool south = false;
    if (isUtm(mapCs, zone, south)) {
        grid.system = mapCsPtr;
        grid.description = zoneText(zone, south, mapCs.datumName());
    } else {
        // For a map not in UTM, the map's centre is converted into WGS 84 geographic, and the zone
        // is taken from its longitude. For example, longitude −122.4 gives floor(57.6 / 6) + 1 =
        // 10, clamped to 1…60. A negative latitude selects the southern code, 32700 + zone,
        // instead of 32600 + zone.
        const CoordSysPtr wgs84 = CoordSys::geographic(4326);
        if (!wgs84)
            return grid;
        const PointPtr c = wgs84->convertPoint(shown.center(), mapCs);
        if (!c || !std::isfinite(c->x()) || !std::isfinite(c->y()))
            return grid;
        zone = std::clamp(static_cast<int>(std::floor((c->x() + 180.0) / 6.0)) + 1, 1, 60);
        south = c->y() < 0;
        grid.system = CoordSys::projected((south ? 32700 : 32600) + zone);
        if (!grid.system)
            return grid;
        grid.description = zoneText(zone, south, grid.system->datumName());
    }
    grid.spacingM = gridSpacingMetres(ratioScale);

    // When the grid system is the map's own, no coordinate conversion is done at all, either for
    // the extent or for the lines.
    const bool same = grid.system == mapCsPtr || grid.system->isSame(mapCs);
    Rectangle inGrid = shown;
    if (!same) {
        const ShapePtr converted = grid.system->convert(shown, mapCs);
        if (!converted || converted->isEmpty())
            return grid;
        // The lines span the bounding box of the converted extent. A rotated or curved outline is
        // therefore covered fully, and the excess is clipped when drawing.
        inGrid = converted->extent();
    }
    const double s = grid.spacingM;
    // Map units per device pixel are taken from the width alone and used for both axes. The target
    // must have the extent's proportions, as printFillPage builds it.
    const double upp = shown.width() / target.width();
    auto toDevice = [&](double x, double y) {
        // The y axis is flipped because map northings grow upward while device y grows downward.
        return QPointF(target.left() + (x - shown.left()) / upp,
                       target.top() + (shown.top() - y) / upp);
    };
    auto addLine = [&](double x0, double y0, double x1, double y1, bool easting, double value) {
        std::array<double, kSegmentsPerLine + 1> xs{};
        std::array<double, kSegmentsPerLine + 1> ys{};
        for (int i = 0; i <= kSegmentsPerLine; ++i) {
            const double t = static_cast<double>(i) / kSegmentsPerLine;
            xs[static_cast<std::size_t>(i)] = x0 + (x1 - x0) * t;
            ys[static_cast<std::size_t>(i)] = y0 + (y1 - y0) * t;
        }
        // The sampled points are converted in place from the grid system into the map's system. A
        // line whose conversion fails is dropped silently, and the others are kept.
        if (!same && !mapCs.convertCoordinates(xs.data(), ys.data(), xs.size(), *grid.system))
            return;
        GridLine line;
        for (std::size_t i = 0; i < xs.size(); ++i)
            line.path << toDevice(xs[i], ys[i]);
        line.easting = easting;
        line.value = value;
        // The value is rounded to whole metres, so 512000 becomes "512000mE" and 4123000 becomes
        // "4123000mN".
        line.label = QString::number(static_cast<qint64>(std::llround(value))) +
                     (easting ? QStringLiteral("mE") : QStringLiteral("mN"));
        grid.lines.push_back(std::move(line));
    };
    // The first line falls on the first multiple of the spacing at or after the edge; for example,
    // left 511,340 with 1,000 m spacing starts at 512,000. The 1e-6 slack keeps a line lying
    // exactly on the far edge despite rounding. Easting lines run south to north and northing
    // lines west to east.
    const double e0 = std::ceil(inGrid.left() / s) * s;
    for (double e = e0; e <= inGrid.right() + 1e-6; e += s)
        addLine(e, inGrid.bottom(), e, inGrid.top(), true, e);
    const double n0 = std::ceil(inGrid.bottom() / s) * s;
    for (double n = n0; n <= inGrid.top() + 1e-6; n += s)
        addLine(inGrid.left(), n, inGrid.right(), n, false, n);
    return grid;
}

void drawMapFurniture(QPainter& painter, const QRectF& target, const QRectF& page,
                      const Rectangle& shown, const CoordSysPtr& mapCs, double ratioScale,
                      double dpi, const PrintFurniture& furniture) {
    // Nothing is drawn, not even the frame, when furniture is off, the target is empty, or dpi is
    // not positive.
    if (!furniture.enabled || target.isEmpty() || !(dpi > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The grid, clipped to the map.
    UtmGrid grid;
    if (mapCs)
        grid = utmGridLines(mapCs, shown, target, ratioScale);
    if (!grid.lines.empty()) {
        painter.save();
        // The clip intersects any clip the caller set. The inner save/restore removes it again
        // before the frame and box, which must reach outside the map.
        painter.setClipRect(target, Qt::IntersectClip);
        painter.setPen(QPen(QColor(0, 60, 170), mm(0.2, dpi)));
        painter.setBrush(Qt::NoBrush);
        for (const GridLine& line : grid.lines)
            painter.drawPolyline(line.path);
        painter.setFont(fontOf(6.5, dpi));
        painter.setPen(QColor(0, 60, 170));
        const QFontMetricsF fm(painter.font());
        for (const GridLine& line : grid.lines) {
            QPointF at;
            // An easting is labelled where its line crosses a level 3 mm below the map's top, and
            // a northing where it crosses 3 mm inside the left edge. A line that misses that level
            // gets no label.
            if (line.easting && crossingAtY(line.path, target.top() + mm(3, dpi), at)) {
                haloText(painter,
                         QPointF(at.x() + mm(0.6, dpi), target.top() + mm(0.6, dpi) + fm.ascent()),
                         line.label);
            } else if (!line.easting && crossingAtX(line.path, target.left() + mm(3, dpi), at)) {
                haloText(painter, QPointF(target.left() + mm(0.6, dpi), at.y() - mm(0.6, dpi)),
                         line.label);
            }
        }
        painter.restore();
    }
    painter.setPen(QPen(Qt::black, mm(0.35, dpi)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target);

    // The box: below the map, above it, or inside its lower left corner.
    const double boxW = std::min(mm(90, dpi), std::max(target.width(), mm(60, dpi)));
    const double boxH = mm(40, dpi);
    const double gap = mm(3, dpi);
    QRectF box;
    bool inside = false;
    // Below the map is preferred, then above. Only when neither margin holds box plus gap does the
    // box go inside the map, filled white so map detail does not show through.
    if (page.bottom() - target.bottom() >= boxH + gap)
        box = QRectF(target.left(), target.bottom() + gap, boxW, boxH);
    else if (target.top() - page.top() >= boxH + gap)
        box = QRectF(target.left(), target.top() - gap - boxH, boxW, boxH);
    else {
        box = QRectF(target.left() + mm(2, dpi), target.bottom() - mm(2, dpi) - boxH, boxW, boxH);
        inside = true;
    }
    painter.setPen(QPen(Qt::black, mm(0.25, dpi)));
    painter.setBrush(inside ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    painter.drawRect(box);

    const double x = box.left() + mm(3, dpi);
    double y = box.top() + mm(6, dpi);
    painter.setPen(Qt::black);
    painter.setFont(fontOf(11, dpi, true));
    const QFontMetricsF titleMetrics(painter.font());
    // The title is elided so it stays clear of the north arrow in the box's right part.
    painter.drawText(QPointF(x, y), titleMetrics.elidedText(furniture.title, Qt::ElideRight,
                                                            box.width() - mm(20, dpi)));
    y += mm(5, dpi);
    painter.setFont(fontOf(8, dpi));
    // A fixed English locale gives the same digit grouping whatever the system locale; for
    // example, 24000 prints as "24,000".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (ratioScale > 0 && std::isfinite(ratioScale)) {
        painter.drawText(QPointF(x, y),
                         QStringLiteral("Scale 1:") +
                             english.toString(static_cast<qint64>(std::llround(ratioScale))));
        static const double kKm[] = {0.1, 0.2, 0.25, 0.5, 1,   2,   2.5, 5,
                                     10,  20,  25,   50,  100, 200, 500, 1000};
        static const double kMiles[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
        // The bar limit is the box width less 25 mm, converted from pixels to millimetres and
        // capped at 50 mm.
        const double maxBar = std::min(50.0, (box.width() - mm(25, dpi)) * kMmPerInch / dpi);
        const double km =
            barLength(kKm, static_cast<int>(std::size(kKm)), 1000.0, ratioScale, maxBar);
        const double miles = barLength(kMiles, static_cast<int>(std::size(kMiles)), kMetresPerMile,
                                       ratioScale, maxBar);
        // At 1:24,000 this gives a 1 km bar (41.7 mm) and a 0.5 mile bar, since 1 mile would need
        // 67 mm. A bar is omitted when even the smallest candidate is too long; for kilometres
        // that happens below 1:2,000.
        if (km > 0)
            drawScaleBar(painter, QPointF(x, y + mm(2.5, dpi)), km, 1000.0, ratioScale,
                         QString::number(km) + QStringLiteral(" km"), dpi);
        if (miles > 0)
            drawScaleBar(painter, QPointF(x, y + mm(10, dpi)), miles, kMetresPerMile, ratioScale,
                         QString::number(miles) +
                             (miles == 1 ? QStringLiteral(" mile") : QStringLiteral(" miles")),
                         dpi);
    }
    // The second bar sits 10 mm below the scale line, so the text resumes 20 mm down to clear both
    // bars and their labels.
    y += mm(20, dpi);
    painter.setPen(Qt::black);
    painter.setFont(fontOf(6.5, dpi));
    const QFontMetricsF small(painter.font());
    if (!grid.lines.empty()) {
        painter.drawText(
            QPointF(x, y),
            small.elidedText(
                QStringLiteral("UTM grid %1 m, %2").arg(grid.spacingM).arg(grid.description),
                Qt::ElideRight, box.width() - mm(6, dpi)));
    }
    y += mm(3.5, dpi);
    if (mapCs)
        painter.drawText(QPointF(x, y), small.elidedText(QStringLiteral("Map: ") + mapCs->name(),
                                                         Qt::ElideRight, box.width() - mm(6, dpi)));
    y += mm(3.5, dpi);
    painter.drawText(QPointF(x, y), QStringLiteral("Printed ") +
                                        furniture.date.toString(Qt::ISODate) +
                                        QStringLiteral(" (north is up)"));
    // The arrow's tip is placed 9 mm in from the box's right edge and 7 mm below its top, beside
    // the title.
    drawNorthArrow(painter, QPointF(box.right() - mm(9, dpi), box.top() + mm(7, dpi)), dpi);
    painter.restore();
}

} // namespace fenmap

// bench_overlay: the mission overlay's after-draw pass over a busy mission (1,000 labelled
// and partly shaded mission areas, 1,000 named routes, 1,000 points of interest, 100 rings,
// 10 gridded areas) into 1280 x 800 pixels, beside a bare QPainter loop that draws the same
// primitives and texts with the map-to-pixel transform worked out by hand (route labels
// follow their line glyph by glyph in both). The target is the overlay within 1.5 times the
// bare loop. BM_PointerMove times one mouse-move readout.
#include "tools/overlay.h"
#include "tools/pointerfeedback.h"

#include "mapcomponent/mapwindow/mapview.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace fenmap;

namespace {

// Both benchmarks draw into an image of this size. The bare loop divides it by the extent's size,
// which gives 0.01 pixel per metre on both axes (1280 / 128,000 and 800 / 80,000), so shapes keep
// their proportions.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// 128 km x 80 km of UTM zone 33 north: 100 m a pixel.
const Rectangle kExtent(450000, 5280000, 578000, 5200000);

// Builds a one-part rectangle ring from its lower-left map corner (x, y), w wide and h tall. The
// ring has four corners and does not repeat the first point.
PolygonPtr box(double x, double y, double w, double h) {
    return std::make_shared<Polygon>(
        std::vector<Points>{Points{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}});
}

// Draws every position from one generator with a fixed seed, in a fixed order, so each run builds
// the same mission. The distributions stop 3,000 m short of the right and top edges, so every
// 2,500 x 1,800 area and every 3,000 x 1,900 route lies inside the extent. Rings of 1,500 m radius
// can still cross the left or bottom edge.
struct Mission {
    ModuleState state;
    Mission() {
        state.initialise();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> ux(kExtent.left(), kExtent.right() - 3000);
        std::uniform_real_distribution<double> uy(kExtent.bottom(), kExtent.top() - 3000);
        for (int i = 0; i < 1000; ++i) {
            auto a = std::make_shared<clsArea>();
            a->setAreaPolygon(box(ux(rng), uy(rng), 2500, 1800));
            a->setAreaname(QStringLiteral("Area %1").arg(i));
            a->setAreaColor(0x3060C0);
            a->Visible = true;
            a->POA = 12.5f;
            a->POD = 0.6f;
            a->PDEN = 2.7f;
            a->POS = 7.5f;
            // Shading goes to even-numbered areas only, so 500 of the 1,000 are shaded, and
            // ShadeColor cycles through 1, 2, 3.
            a->ShadeBool = i % 2 == 0;
            a->ShadeValue = 1;
            a->ShadeColor = static_cast<quint8>(1 + i % 3);
            // Only the first 10 areas get a grid. Each grid has 20 vertical lines at the centres
            // of 20 equal strips of the area's extent. For a 2,500 m box the first line lies 62.5
            // m from the left edge and each next one 125 m further.
            if (i < 10) {
                const Rectangle r = a->AreaPolygon()->extent();
                for (int k = 0; k < 20; ++k) {
                    const double x = r.left() + (k + 0.5) * r.width() / 20;
                    a->AddGridLine(std::make_shared<Line>(
                        std::vector<Points>{Points{{x, r.bottom()}, {x, r.top()}}}));
                }
            }
            state.colMissionAreas->add(a);
        }
        for (int i = 0; i < 1000; ++i) {
            auto t = std::make_shared<clsTrail>();
            const double x = ux(rng);
            const double y = uy(rng);
            t->setAreaLine(std::make_shared<Line>(std::vector<Points>{
                Points{{x, y}, {x + 1200, y + 800}, {x + 2600, y + 600}, {x + 3000, y + 1900}}}));
            t->setTrailName(QStringLiteral("Route %1").arg(i));
            t->setAreaColor(0x208020);
            t->Visible = true;
            state.colMissionRoutes->add(t);
        }
        for (int i = 0; i < 1000; ++i) {
            auto p = std::make_shared<clsPntInt>();
            p->MapPnt = std::make_shared<Point>(ux(rng), uy(rng));
            p->PntName = QStringLiteral("Point %1").arg(i);
            p->PntColor = 0x0000C0;
            state.colPointsOfInterest->add(p);
        }
        for (int i = 0; i < 100; ++i) {
            auto r = std::make_shared<clsConRing>();
            r->setConRing(
                std::make_shared<Ellipse>(Ellipse::circle(Point(ux(rng), uy(rng)), 1500)));
            r->setAreaColor(0xC000C0);
            state.colDistanceRings->add(r);
        }
    }
};

// The mission is built on the first call and shared by both drawing benchmarks. That first call
// comes before each timed loop, so building the mission is not timed.
Mission& mission() {
    static Mission m;
    return m;
}

void BM_OverlayPass(benchmark::State& st) {
    MapView view;
    view.setViewportSize(QSize(kWidth, kHeight));
    view.setCoordinateSystem(CoordSys::projected(32233));
    view.setExtent(kExtent);
    ModuleState& state = mission().state;
    OverlayResult last;
    // Each render emits afterDraw, and each overlay pass overwrites `last`. The counters below
    // therefore report only the final pass.
    QObject::connect(&view, &MapView::afterDraw, [&] { last = drawMissionOverlay(view, state); });
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        // The image is cleared before each pass so every iteration starts from the same white
        // image. The painter is ended before DoNotOptimize so the drawing is finished when the
        // bits are read.
        image.fill(Qt::white);
        QPainter painter(&image);
        view.render(painter, QRectF(0, 0, kWidth, kHeight));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    st.counters["objects"] = last.drawn;
    st.counters["skipped"] = last.skipped;
}
BENCHMARK(BM_OverlayPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same drawing by hand: the transform, pens, brushes and texts, no symbols, no checks and
// no measuring of lengths for labels.
void BM_BareQPainter(benchmark::State& st) {
    ModuleState& state = mission().state;
    // dev measures x from the left edge and y downward from the top, because image rows grow
    // downward while northing grows upward. For example, (514000, 5240000) maps to (640, 400), the
    // image centre.
    const double sx = kWidth / kExtent.width();
    const double sy = kHeight / kExtent.height();
    auto dev = [&](const Point& p) {
        return QPointF((p.x() - kExtent.left()) * sx, (kExtent.top() - p.y()) * sy);
    };
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13); // 10 points at 96 dpi
    const QFontMetricsF metrics(font);
    // A glyph drawn at baseline y = shift spans shift - ascent to shift + descent, whose middle is
    // 0. This centres each route glyph vertically on its line.
    const double shift = (metrics.ascent() - metrics.descent()) / 2;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        for (const PntIntPtr& p : *state.colPointsOfInterest) {
            const QPointF at = dev(*p->MapPnt);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(0xC0, 0, 0));
            painter.drawEllipse(at, 5, 5);
            painter.setPen(QColor(0xC0, 0, 0));
            painter.drawText(at, QStringLiteral("-PI ") + p->PntName + QStringLiteral(">"));
        }
        for (const ConRingPtr& r : *state.colDistanceRings) {
            const Rectangle b = r->ConRing()->bounds();
            painter.setPen(QPen(QColor(0xC0, 0, 0xC0), 3));
            painter.setBrush(Qt::NoBrush);
            const QPointF tl = dev(Point(b.left(), b.top()));
            const QPointF br = dev(Point(b.right(), b.bottom()));
            painter.drawEllipse(QRectF(tl, br));
            // The ring's label sits at the top middle of its bounding rectangle.
            painter.drawText(dev(Point(b.center().x(), b.top())), QStringLiteral("1.50 Km"));
        }
        // i counts from 1, so areas are numbered 1 to 1000 while their names run from "Area 0" to
        // "Area 999".
        int i = 0;
        for (const AreaPtr& a : *state.colMissionAreas) {
            ++i;
            QPolygonF poly;
            for (const Point& p : a->AreaPolygon()->part(0))
                poly << dev(p);
            painter.setPen(QPen(QColor(0xC0, 0x60, 0x30), 3));
            painter.setBrush(a->ShadeBool ? QBrush(QColor(0x80, 0, 0), Qt::CrossPattern)
                                          : QBrush(QColor(0xC0, 0x60, 0x30)));
            painter.drawPolygon(poly);
            painter.drawText(poly.boundingRect().center(),
                             QStringLiteral("-A # %1 =").arg(i) + a->Areaname() +
                                 QStringLiteral("> POA = 12.5 PDEN=  2.7 POD=  .6 POS=  7.5>"));
            painter.setPen(QPen(QColor(0xC0, 0x60, 0x30), 1));
            // Grid lines are indexed from 1 to GetGridCount(). Only the first two points of each
            // line are drawn, which covers the two-point lines built in Mission.
            for (qint16 k = 1; k <= a->GetGridCount(); ++k) {
                const Points& part = a->GetGridLine(k)->part(0);
                painter.drawLine(dev(part.item(0)), dev(part.item(1)));
            }
        }
        for (const TrailPtr& t : *state.colMissionRoutes) {
            QPolygonF line;
            for (const Point& p : t->AreaLine()->part(0))
                line << dev(p);
            QPen pen(QColor(0x20, 0x80, 0x20), 3);
            pen.setStyle(Qt::DashDotDotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(line);
            // The label follows the line glyph by glyph, as a route label on the map does.
            const QString label = t->TrailName() + QStringLiteral(" 3.9Km/2.4 miles");
            // Length of the whole polyline in pixels. A route of segments 1,442 m, 1,414 m and
            // 1,360 m comes to about 42.2 px.
            double length = 0;
            for (int k = 1; k < line.size(); ++k)
                length += QLineF(line[k - 1], line[k]).length();
            // The label starts so that it is centred along the line. When the label is wider than
            // the line, the start is negative, and the clamp below piles the first glyphs onto the
            // line's first point.
            double position = (length - metrics.horizontalAdvance(label)) / 2;
            painter.setPen(QColor(0x20, 0x80, 0x20));
            for (const QChar c : label) {
                const double advance = metrics.horizontalAdvance(c);
                const double centre = position + advance / 2;
                double walked = 0;
                int seg = 0;
                // The search stops at the last segment (seg + 2 < size), so a glyph centre past
                // the end falls on the final segment and is clamped to its end. walked is the
                // distance to the segment's start. For a centre of 20 px on the route above: 14.42
                // < 20 moves on, 14.42 + 14.14 >= 20 stops at seg 1, and the glyph goes at t = (20
                // - 14.42) / 14.14, about 0.39.
                for (; seg + 2 < line.size(); ++seg) {
                    const double len = QLineF(line[seg], line[seg + 1]).length();
                    if (walked + len >= centre)
                        break;
                    walked += len;
                }
                const QLineF segment(line[seg], line[seg + 1]);
                const QPointF at =
                    segment.pointAt(std::clamp((centre - walked) / segment.length(), 0.0, 1.0));
                // save and restore give each glyph its own translate and rotate, so one glyph's
                // transform never carries over to the next.
                painter.save();
                painter.translate(at);
                // QLineF::angle counts counter-clockwise and QPainter::rotate turns clockwise,
                // hence the minus sign. The glyph is also shifted left by half its advance so it
                // is centred on the point.
                painter.rotate(-segment.angle());
                painter.drawText(QPointF(-advance / 2, shift), QString(c));
                painter.restore();
                position += advance;
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareQPainter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// x steps 37 m east per iteration from 500,000 and returns to 500,000 once it passes 560,000. This
// gives about 1,600 different positions in turn.
void BM_PointerMove(benchmark::State& st) {
    ModuleState state;
    state.initialise();
    state.MapCoordSysName = QStringLiteral("WGS 72 / UTM zone 33N");
    const CoordSysPtr map = CoordSys::projected(32233);
    double x = 500000;
    for (auto _ : st) {
        x = x < 560000 ? x + 37 : 500000;
        const PointerReadout r = pointerReadout(Point(x, 5230000), map.get(), state);
        benchmark::DoNotOptimize(r.panel2.size());
    }
}
BENCHMARK(BM_PointerMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QGuiApplication is created, so the benchmarks run
    // without a display. The application object is needed for fonts and painting text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

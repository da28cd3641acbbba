// The layer image's own one-pixel lines against Qt's antialiased drawing of the same lines.
#include "mapcomponent/mapwindow/thinlines.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace fenmap::detail {
namespace {

constexpr int kW = 64, kH = 48;

QImage blank() {
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// How far a pixel is from white, summed over the channels.
int ink(QRgb c) {
    return 3 * 255 - qRed(c) - qGreen(c) - qBlue(c);
}

long long totalInk(const QImage& image) {
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            sum += ink(row[x]);
        }
    }
    return sum;
}

// Pixels of `a` inked more than `strong` with no pixel of `b` inked more than `weak` within one
// pixel of them.
int strayPixels(const QImage& a, const QImage& b, int strong, int weak) {
    int stray = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (ink(a.pixel(x, y)) <= strong) {
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < kW && v < kH && ink(b.pixel(u, v)) > weak;
                }
            }
            stray += near ? 0 : 1;
        }
    }
    return stray;
}

TEST(ThinLines, LookLikeQtsAntialiasedLines) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        QPolygonF line;
        QColor colour;
    } cases[] = {
        {"horizontal on a pixel row", QPolygonF({{4.0, 10.5}, {60.0, 10.5}}), QColor(20, 60, 140)},
        {"horizontal between rows", QPolygonF({{4.0, 10.0}, {60.0, 10.0}}), QColor(20, 60, 140)},
        {"vertical", QPolygonF({{30.3, 2.0}, {30.3, 46.0}}), QColor(200, 30, 30)},
        {"diagonal", QPolygonF({{2.0, 2.0}, {46.0, 46.0}}), QColor(0, 0, 0)},
        {"shallow and steep, back and forth",
         QPolygonF({{3.2, 40.1}, {61.7, 31.4}, {40.2, 3.3}, {36.9, 44.8}}), QColor(10, 120, 40)},
        {"steps of a pixel and a half",
         [] {
             QPolygonF wiggle;
             for (int i = 0; i <= 39; ++i) {
                 wiggle << QPointF(2.0 + i * 1.5, 24.0 + 9.0 * std::sin(i * 0.32));
             }
             return wiggle;
         }(),
         QColor(90, 40, 10)},
        {"through the edges", QPolygonF({{-30.0, -12.0}, {90.0, 60.0}, {10.0, 80.0}}),
         QColor(0, 0, 255)},
        {"from far away", QPolygonF({{-1.0e9, 20.2}, {1.0e9, 20.2}}), QColor(0, 0, 0)},
        {"half transparent", QPolygonF({{5.0, 5.0}, {58.0, 41.0}}), QColor(0, 0, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage qt = blank();
        {
            QPainter p(&qt);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(c.colour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(c.line);
        }
        QImage ours = blank();
        drawThinPolyline(ThinLineTarget{&ours, {ours.rect()}}, c.line,
                         qPremultiply(c.colour.rgba()));

        const double qtInk = static_cast<double>(totalInk(qt));
        ASSERT_GT(qtInk, 0);
        EXPECT_NEAR(totalInk(ours) / qtInk, 1.0, 0.12);
        EXPECT_EQ(strayPixels(ours, qt, 120, 20), 0) << "drawn where Qt draws nothing";
        EXPECT_EQ(strayPixels(qt, ours, 120, 20), 0) << "left out where Qt draws";
    }

    // A line in steps shorter than a pixel (a curve at a small scale) carries as much ink as
    // the same curve in longer steps. Qt's own drawing thins out there (about 0.72 of the ink
    // per pixel of length at 0.37 pixel steps against 0.83 at a pixel and more).
    auto curve = [](double step) {
        QPolygonF wiggle;
        for (int i = 0; step * i <= 59.0; ++i) {
            wiggle << QPointF(2.0 + i * step, 24.0 + 9.0 * std::sin(i * step * 0.22));
        }
        return wiggle;
    };
    QImage fine = blank(), coarse = blank();
    drawThinPolyline(ThinLineTarget{&fine, {fine.rect()}}, curve(0.37), qRgb(0, 0, 0));
    drawThinPolyline(ThinLineTarget{&coarse, {coarse.rect()}}, curve(1.5), qRgb(0, 0, 0));
    EXPECT_NEAR(static_cast<double>(totalInk(fine)) / static_cast<double>(totalInk(coarse)), 1.0,
                0.05);
    EXPECT_EQ(strayPixels(fine, coarse, 120, 20), 0);
    EXPECT_EQ(strayPixels(coarse, fine, 120, 20), 0);

    // A gap (a point that cannot be converted) ends the line there and starts it again.
    QImage gap = blank();
    drawThinPolyline(
        ThinLineTarget{&gap, {gap.rect()}},
        QPolygonF({{2.0, 10.5}, {20.0, 10.5}, {kNaN, kNaN}, {40.0, 10.5}, {60.0, 10.5}}),
        qRgb(0, 0, 0));
    EXPECT_GT(ink(gap.pixel(10, 10)), 600);
    EXPECT_EQ(ink(gap.pixel(30, 10)), 0);
    EXPECT_GT(ink(gap.pixel(50, 10)), 600);
}

// A panned map draws only the strips it newly shows, under a clip: nothing is drawn beside them.
TEST(ThinLines, KeepToTheClip) {
    const QRegion strips = QRegion(0, 0, 12, kH) + QRegion(0, 40, kW, 8);
    const QPolygonF line({{-5.0, 3.0}, {70.0, 45.0}, {2.0, 44.0}, {6.0, -9.0}});
    QImage qt = blank(), ours = blank();
    for (QImage* image : {&qt, &ours}) {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.0));
        p.setClipRegion(strips);
        if (image == &qt) {
            p.drawPolyline(line);
        } else {
            const ThinLineTarget target = thinLineTarget(p);
            ASSERT_TRUE(target);
            drawThinPolyline(target, line, qRgb(0, 0, 0));
        }
    }
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!strips.contains(QPoint(x, y))) {
                ASSERT_EQ(ink(ours.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    EXPECT_NEAR(static_cast<double>(totalInk(ours)) / static_cast<double>(totalInk(qt)), 1.0, 0.12);
    EXPECT_EQ(strayPixels(ours, qt, 120, 20), 0);
    EXPECT_EQ(strayPixels(qt, ours, 120, 20), 0);
}

// Only the plain one-pixel case is drawn here; anything else keeps Qt's own drawing.
TEST(ThinLines, TakenOnlyForAPlainOnePixelPen) {
    const struct {
        const char* name;
        void (*set)(QPainter&);
        bool taken;
    } cases[] = {
        {"plain", [](QPainter&) {}, true},
        {"cosmetic", [](QPainter& p) { p.setPen(QPen(Qt::black, 0)); }, true},
        {"no antialiasing", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); },
         false},
        {"two pixels", [](QPainter& p) { p.setPen(QPen(Qt::black, 2.0)); }, false},
        {"dashed", [](QPainter& p) { p.setPen(QPen(Qt::black, 1.0, Qt::DashLine)); }, false},
        {"scaled", [](QPainter& p) { p.scale(2, 2); }, false},
        {"clipped on whole pixels", [](QPainter& p) { p.setClipRect(0, 0, 10, 10); }, true},
        {"clipped through pixels", [](QPainter& p) { p.setClipRect(QRectF(0.5, 0, 10, 10)); },
         false},
        {"translucent painter", [](QPainter& p) { p.setOpacity(0.5); }, false},
        {"another composition",
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = blank();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.0));
        c.set(p);
        EXPECT_EQ(thinLineTarget(p).image == &image, c.taken);
    }
    QImage plainArgb(kW, kH, QImage::Format_ARGB32);
    QPainter p(&plainArgb);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.0));
    EXPECT_FALSE(thinLineTarget(p));
}

} // namespace
} // namespace fenmap::detail

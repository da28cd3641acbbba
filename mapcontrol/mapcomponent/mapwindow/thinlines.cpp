#include "mapcomponent/mapwindow/thinlines.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <cstdint>

namespace fenmap::detail {

namespace {

// dst = colour * cover + dst * (1 - alpha(colour) * cover), premultiplied; cover 0-256.
inline void blend(std::uint32_t* px, std::uint32_t colour, std::uint32_t cover) {
    const std::uint32_t rb = (((colour & 0x00ff00ffu) * cover) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = (((colour >> 8) & 0x00ff00ffu) * cover) & 0xff00ff00u;
    const std::uint32_t src = rb | ag;
    const std::uint32_t keep = 255 - (src >> 24);
    const std::uint32_t d = *px;
    std::uint32_t drb = (d & 0x00ff00ffu) * keep;
    drb = ((drb + ((drb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    std::uint32_t dag = ((d >> 8) & 0x00ff00ffu) * keep;
    dag = (dag + ((dag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    *px = src + (drb | dag);
}

// Liang-Barsky: the part of the segment inside [-1, w + 1] x [-1, h + 1]; false when none.
bool clip(double& x0, double& y0, double& x1, double& y1, double w, double h) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + 1, w + 1 - x0, y0 + 1, h + 1 - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) {
                return false;
            }
            t0 = std::max(t0, r);
        } else {
            if (r < t0) {
                return false;
            }
            t1 = std::min(t1, r);
        }
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

class Raster {
public:
    Raster(QImage& image, const QRect& area, std::uint32_t colour)
        : mBits(const_cast<uchar*>(image.constBits())), // the data the painter draws on
          mStride(image.bytesPerLine()), mArea(area), mLeft(area.left()), mTop(area.top()),
          mRight(area.right()), mBottom(area.bottom()), mColour(colour) {}

    // The segment's pixels along its major axis from its start up to its end, the end's own
    // step included only when `last` (the next segment starts there).
    void segment(double x0, double y0, double x1, double y1, bool last) {
        // Clipped to the area with a pixel to spare, about the area's corner (the clip's
        // arithmetic stays small for points far outside).
        const double left = mArea.left(), top = mArea.top();
        x0 -= left;
        x1 -= left;
        y0 -= top;
        y1 -= top;
        const double w = mArea.width(), h = mArea.height();
        const bool inside = x0 >= 0 && x0 <= w && x1 >= 0 && x1 <= w && y0 >= 0 && y0 <= h &&
                            y1 >= 0 && y1 <= h;
        if (!inside && !clip(x0, y0, x1, y1, w, h)) {
            return;
        }
        // Pixel centres at half-integers.
        x0 += left - 0.5;
        y0 += top - 0.5;
        x1 += left - 0.5;
        y1 += top - 0.5;
        const double dx = x1 - x0, dy = y1 - y0;
        if (std::abs(dx) >= std::abs(dy)) {
            run(x0, y0, x1, dx == 0 ? 0 : dy / dx, last, true);
        } else {
            run(y0, x0, y1, dx / dy, last, false);
        }
    }

private:
    // Steps `a` from a0 towards a1 by whole pixels; the minor coordinate is b0 + (a - a0) * g.
    void run(double a0, double b0, double a1, double g, bool last, bool xMajor) {
        // Nearest pixel (the points are within the area's size here, so no overflow).
        int from = static_cast<int>(std::floor(a0 + 0.5));
        const int to = static_cast<int>(std::floor(a1 + 0.5));
        const int step = to >= from ? 1 : -1;
        int end = last ? to + step : to;
        // The steps inside the area along the major axis (the clip leaves at most one outside
        // at each end).
        const int lo = xMajor ? mLeft : mTop;
        const int hi = xMajor ? mRight : mBottom; // inclusive
        if (step > 0) {
            from = std::max(from, lo);
            end = std::min(end, hi + 1);
            if (from >= end) {
                return;
            }
        } else {
            from = std::min(from, hi);
            end = std::max(end, lo - 1);
            if (from <= end) {
                return;
            }
        }
        const int blo = xMajor ? mTop : mLeft;
        const int bhi = xMajor ? mBottom : mRight;
        const double db = g * step;
        double b = b0 + (from - a0) * g;
        for (int a = from; a != end; a += step, b += db) {
            const double fb = std::floor(b);
            const int ib = static_cast<int>(fb);
            const auto far = static_cast<std::uint32_t>((b - fb) * 256.0 + 0.5);
            if (ib >= blo && ib <= bhi && far < 256) {
                put(xMajor ? a : ib, xMajor ? ib : a, 256 - far);
            }
            if (ib + 1 >= blo && ib + 1 <= bhi && far > 0) {
                put(xMajor ? a : ib + 1, xMajor ? ib + 1 : a, far);
            }
        }
    }

    void put(int x, int y, std::uint32_t cover) {
        blend(reinterpret_cast<std::uint32_t*>(mBits + y * mStride) + x, mColour, cover);
    }

    uchar* mBits;
    qsizetype mStride;
    QRect mArea;
    int mLeft, mTop, mRight, mBottom; // of the area, inclusive
    std::uint32_t mColour;
};

} // namespace

ThinLineTarget thinLineTarget(const QPainter& p) {
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image ||
        !p.testRenderHint(QPainter::Antialiasing)) {
        return {};
    }
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied ||
        image->devicePixelRatio() != 1.0 || !p.worldTransform().isIdentity() ||
        p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return {};
    }
    const QPen& pen = p.pen();
    const bool onePixel = pen.widthF() == 1.0 || (pen.widthF() == 0.0 && pen.isCosmetic());
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern ||
        !pen.brush().transform().isIdentity() || !onePixel) {
        return {};
    }
    ThinLineTarget target;
    target.image = image;
    const QRect whole = image->rect();
    if (!p.hasClipping()) {
        target.areas.push_back(whole);
        return target;
    }
    // A clip on whole pixels (the newly shown strips of a panned map) is drawn within exactly;
    // one cutting pixels is left to Qt.
    const QRegion region = p.clipRegion();
    if (QRectF(region.boundingRect()) != p.clipBoundingRect()) {
        return {};
    }
    for (const QRect& r : region) {
        if (const QRect inside = r & whole; !inside.isEmpty()) {
            target.areas.push_back(inside);
        }
    }
    return target;
}

void drawThinPolyline(const ThinLineTarget& target, const QPolygonF& line, QRgb colour) {
    if (!target.image || qAlpha(colour) == 0) {
        return;
    }
    const qsizetype n = line.size();
    auto finite = [&line](qsizetype i) {
        return std::isfinite(line[i].x()) && std::isfinite(line[i].y());
    };
    for (const QRect& area : target.areas) {
        Raster raster(*target.image, area, colour);
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if (!finite(i) || !finite(i + 1)) {
                continue;
            }
            const bool last = i + 2 == n || !finite(i + 2);
            raster.segment(line[i].x(), line[i].y(), line[i + 1].x(), line[i + 1].y(), last);
        }
    }
}

} // namespace fenmap::detail

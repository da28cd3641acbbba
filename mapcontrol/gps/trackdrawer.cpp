// Incremental drawing of played fixes.
#include "gps/trackdrawer.h"

#include "mapcomponent/mapwindow/symbols.h"

#include <QPainter>

#include <cmath>

namespace fenmap {

namespace {

Symbol markerSymbol(double size, MarkerStyle style, OleColor colour) {
    Symbol s(SymbolType::Marker);
    s.setSize(size);
    s.setStyle(static_cast<int>(style));
    s.setColor(colour);
    return s;
}

} // namespace

void TrackDrawer::reset(QSize viewport) {
    // A new picture is made only when the viewport size changes; otherwise the old one is cleared
    // to transparent and reused.
    if (mImage.size() != viewport) {
        mImage = QImage(viewport, QImage::Format_ARGB32_Premultiplied);
    }
    mImage.fill(Qt::transparent);
    mDrawn = 0;
    mHasNewest = false;
}

void TrackDrawer::drawFrom(std::size_t first, const MapView& view) {
    if (first >= mTrack.size() || mImage.isNull()) {
        return;
    }
    const std::size_t n = mTrack.size() - first;
    // The scratch vectors are members, so their capacity carries over between calls. They hold
    // longitude as x and latitude as y.
    mXs.resize(n);
    mYs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        mXs[i] = mTrack[first + i].lonDeg;
        mYs[i] = mTrack[first + i].latDeg;
    }
    const CoordSysPtr mapCs = view.coordinateSystem();
    if (mapCs) {
        // Built once, at the first call that has a map system, and shared by every later call.
        static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
        if (!wgs84 || !mapCs->convertCoordinates(mXs.data(), mYs.data(), n, *wgs84)) {
            // One point outside the map's projection fails the batch: convert one by one.
            for (std::size_t i = 0; i < n; ++i) {
                if (!wgs84 || !mapCs->convertCoordinates(&mXs[i], &mYs[i], 1, *wgs84)) {
                    // NaN marks a fix that failed to convert, and the drawing loop below skips it.
                    mXs[i] = std::nan("");
                }
            }
        }
    }
    static const Symbol small = markerSymbol(5, MarkerStyle::Square, 0x000000);
    QPainter painter(&mImage);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(mXs[i]) || !std::isfinite(mYs[i])) {
            continue;
        }
        const QPointF at = view.fromMapPoint(Point(mXs[i], mYs[i]));
        drawMarker(painter, at, small);
        // The last finite fix drawn becomes the newest, which paint marks with the larger cross.
        mNewest = at;
        mHasNewest = true;
        ++mDrawn;
    }
}

void TrackDrawer::paint(QPainter& painter) const {
    // With nothing drawn since reset there is nothing to show, not even the cross.
    if (mDrawn == 0) {
        return;
    }
    painter.drawImage(QPointF(0, 0), mImage);
    static const Symbol newestSymbol = markerSymbol(10, MarkerStyle::Cross, 0x0000FF);
    if (mHasNewest) {
        drawMarker(painter, mNewest, newestSymbol);
    }
}

bool TrackDrawer::newest(QPointF& at) const {
    if (mHasNewest) {
        at = mNewest;
    }
    return mHasNewest;
}

} // namespace fenmap

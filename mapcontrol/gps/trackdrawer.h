// Drawing of newly played GPS fixes between two full drawings of the map.
//
// A full drawing of the map draws the whole track in its overlay pass (black squares of 5
// pixels, the newest fix as a red cross of 10). Playback must not redraw the map for every
// fix, so the fixes played since the last full drawing are drawn here, incrementally, into a
// transparent picture of the map's size that the map window shows on top of its own: each
// fix is converted from WGS 84 into the map's system once and drawn once. reset() follows
// every full drawing, which has drawn those fixes itself.
#pragma once

#include "mission/modulestate.h"

#include "mapcomponent/mapwindow/mapview.h"

#include <QImage>
#include <QPointF>
#include <QSize>

#include <vector>

class QPainter;

namespace fenmap {

class TrackDrawer {
public:
    explicit TrackDrawer(const std::vector<GpsTrackPoint>& track) : mTrack(track) {}

    // Forgets what was drawn (the map has just drawn the whole track) and sizes the picture.
    void reset(QSize viewport);
    // Draws the fixes from index `first` to the end of the track, converted into the system
    // of `view` (as they stand when it has none) and placed by its extent. Fixes that cannot
    // be converted are left out.
    void drawFrom(std::size_t first, const MapView& view);
    // The picture of the fixes drawn since the last reset (transparent elsewhere).
    const QImage& image() const { return mImage; }
    // Number of fixes drawn since the last reset.
    std::size_t drawnCount() const { return mDrawn; }
    // Paints the picture and the newest fix's red cross.
    void paint(QPainter& painter) const;
    // The device position of the newest fix drawn; false when none since the last reset.
    bool newest(QPointF& at) const;

private:
    const std::vector<GpsTrackPoint>& mTrack;
    QImage mImage;
    std::size_t mDrawn = 0;
    bool mHasNewest = false;
    QPointF mNewest;
    std::vector<double> mXs;
    std::vector<double> mYs;
};

} // namespace fenmap

// Internal: antialiased one-pixel lines drawn straight into the layer image.
//
// Qt's raster engine draws an antialiased one-pixel line through its general span blender, one
// call per pixel; a big line layer (contours, trails, parcels: thousands of lines in view)
// spends most of its drawing there. For the common case, a solid one-pixel pen on the layer
// image with nothing else set on the painter, the lines are drawn here, at about a quarter of the
// cost, with the same look: at each step along the line's major axis its centre falls between
// two pixel centres of the minor axis, which share the pen's colour by their distance to it.
#pragma once

#include <QPolygonF>
#include <QRect>
#include <QRgb>
#include <vector>

class QImage;
class QPainter;

namespace fenmap::detail {

// Where drawThinPolyline draws for a painter: its image and the parts of it the painter's clip
// leaves open (the whole image without a clip).
struct ThinLineTarget {
    QImage* image = nullptr;
    std::vector<QRect> areas;
    explicit operator bool() const { return image != nullptr; }
};

// The target when the painter's lines can be drawn by drawThinPolyline with the same look: a
// premultiplied ARGB32 image at ratio 1, antialiasing on, no transform, opacity or composition
// mode, a clip (if any) on whole pixels, and a solid pen one pixel wide. Empty otherwise.
ThinLineTarget thinLineTarget(const QPainter& p);

// Draws `line` (device pixels) into the target with `colour` (premultiplied), one pixel wide,
// antialiased; what falls outside its areas is left out, non-finite points end the line there.
// Each vertex is drawn once.
void drawThinPolyline(const ThinLineTarget& target, const QPolygonF& line, QRgb colour);

} // namespace fenmap::detail

// Internal: geometry on the device side of the map painter (transform, simplification,
// clipping, texts along lines, image warping).
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/layers.h"
#include "mapcomponent/mapwindow/symbols.h"
#include "mapcomponent/shapes.h"

#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <cstdint>
#include <vector>

class QPainter;

namespace fenmap::detail {

// Map to device: x' = ox + x * s, y' = oy - y * s (s pixels per map unit, y down).
struct DeviceTransform {
    double ox;
    double oy;
    double s;
    QPointF map(double x, double y) const { return {ox + x * s, oy - y * s}; }
};

// Device-side simplification: a vertex closer than this to the last one kept (in both
// directions) adds nothing visible and is dropped.
constexpr double kSimplifyPixels = 0.6;

// Clipping against an axis-parallel rectangle (Sutherland-Hodgman for rings, Liang-Barsky
// for polylines, which may fall into several pieces).
QPolygonF clipRing(const QPolygonF& ring, const QRectF& rect);
std::vector<QPolygonF> clipPolyline(const QPolygonF& line, const QRectF& rect);

class PathBuilder {
public:
    // Draws the rings [firstPart, firstPart + partCount) as one odd-even filled path with the
    // painter's pen and brush; rings are clipped to `clip` when given.
    void polygon(QPainter& p, const DeviceTransform& t, const std::vector<double>& xs,
                 const std::vector<double>& ys, const std::vector<std::uint32_t>& parts,
                 std::uint32_t firstPart, std::uint32_t partCount, const QRectF* clip);
    // Draws each part as a polyline with the painter's pen, clipped to `guard` when it
    // reaches beyond it.
    void polylines(QPainter& p, const DeviceTransform& t, const std::vector<double>& xs,
                   const std::vector<double>& ys, const std::vector<std::uint32_t>& parts,
                   std::uint32_t firstPart, std::uint32_t partCount, const QRectF& guard);

private:
    void transform(const DeviceTransform& t, const double* xs, const double* ys, std::size_t n,
                   QPolygonF& out);
    QPolygonF mRing;
};

// A point inside the ring [from, to) (map coordinates).
QPointF interiorPoint(const std::vector<double>& xs, const std::vector<double>& ys,
                      std::uint32_t from, std::uint32_t to);
double polylineLength(const QPolygonF& line);
// The point at `fraction` (0-1) of the line's length.
QPointF pointAlong(const QPolygonF& line, double fraction);

// A text placed at a device point by the symbol's alignment codes and rotation; the box it
// covers is written to `box` when given.
void drawPointText(QPainter& p, const QString& text, QPointF at, const QFont& font,
                   const TextSymbol& symbol, QRectF* box);
// A text following a polyline (each character turned to its segment), centred on the line's
// length; a text longer than the line is drawn straight along the line's general direction.
// With `upright` the line is reversed when the text would read upside down.
void drawTextAlongLine(QPainter& p, const QString& text, QPolygonF line, const QFont& font,
                       const QColor& colour, bool upright);

// A shape in map coordinates with a symbol (immediate drawing).
bool drawShapeOn(QPainter& p, const DeviceTransform& t, const QRectF& guard, const Shape& shape,
                 const Symbol& symbol, double pixelRatio);

// The part of an image layer under the map rectangle `shown` (map system `mapCs`), resampled
// into `size` pixels through the conversion from the map system back into the layer's.
QImage warpImage(const ImageLayer& layer, const CoordSys& layerCs, const CoordSys& mapCs,
                 const Rectangle& shown, QSize size);

} // namespace fenmap::detail

// The map painter: a list of layers drawn in the map's coordinate system onto any QPainter
// (the map window, an exported image, a printer page, a test image).
//
// Layers: index 0 is the top of the drawing order; layers are drawn from the last index up to
// 0. Vector layers are drawn with their own symbol or their renderer, image layers from GDAL
// at their georeference. Each layer is converted on the fly from its own coordinate system
// into the map's (none on either side: drawn as stored).
//
// Extent: the rectangle asked for is shown whole and centred, widened in one direction to the
// proportions of the viewport; extent() answers the rectangle actually shown. Control
// positions are pixels of the viewport, (0, 0) at its top-left corner, y down.
//
// A vector layer is read by the view (layercache.h): a drawing reads, through the source's
// spatial index, the features meeting the view that are not kept yet, converts them into the
// map's system and keeps them until the layer or its data file (by time and size) changes;
// past a memory bound, features far from the view are dropped and read again when the view
// comes back. A change of the map's system converts what is kept without reading again.
// The layer picture is kept too: a pan by whole pixels moves it and draws only the uncovered
// strips.
//
// Immediate drawing (drawShape, drawText) works during the afterDraw() signal, which follows
// every drawing pass of the layers (window refresh, export, print, drawing into a device);
// outside it they draw nothing and answer false.
//
// Threads: the layers are drawn in a drawing thread of the view's own (startLayerImage), from
// a copy of what decides the picture (layers, symbols, renderers, systems, extent) taken when
// the drawing starts; the data kept of a layer is used by one thread at a time. A newer
// drawing cancels an older one, which stops between features and whose picture is never
// taken. A long drawing offers what it has drawn so far (progressImage). Whatever reads or converts
// kept layer data on the calling thread (fullExtent, render) first waits for the drawing under way.
// Everything else belongs to the thread that owns the view.
#pragma once

#include "mapcomponent/coordsys.h"
#include "mapcomponent/layers.h"
#include "mapcomponent/mapwindow/renderers.h"
#include "mapcomponent/mapwindow/symbols.h"
#include "mapcomponent/shapes.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QThreadPool;

namespace fenmap {

namespace detail {
struct LayerEntry;
struct DrawPass;
struct LayerJob;
} // namespace detail

// A label drawn by a LabelPlacer in the last pass: its text and its box in device pixels.
struct PlacedLabel {
    QString text;
    QRectF box;
};

class MapView : public QObject {
    Q_OBJECT
public:
    explicit MapView(QObject* parent = nullptr);
    ~MapView() override;

    // ---- Layers
    int layerCount() const;
    // Adds the layer on top (index 0). False, and nothing added, for a null or invalid layer.
    // The first layer sets the extent to the full extent when none was set.
    bool addLayer(LayerPtr layer);
    // Removes by 0-based position; false out of range.
    bool removeLayer(int index);
    void clearLayers();
    // Moves a layer from one position to another (0 top); false out of range.
    bool moveLayer(int from, int to);
    // Null out of range.
    LayerPtr layer(int index) const;
    // Position of the layer; -1 when not in the map.
    int indexOf(const Layer* layer) const;

    // The layer's own symbol (vector layers; null for image layers and out of range). A new
    // layer gets a symbol of its shape's type in a colour of generatedColor(). Changes show at
    // the next drawing.
    Symbol* layerSymbol(int index);
    // The same for reading only (does not mark the picture for redrawing).
    const Symbol* symbolOf(int index) const;
    // The layer's renderer; null when it draws with its own symbol.
    RendererPtr renderer(int index) const;
    void setRenderer(int index, RendererPtr renderer);
    // Why the layer drew nothing in the last pass (data file gone, unreadable); empty when
    // it drew.
    QString layerError(int index) const;
    // Forgets what was read for the layer (-1: all), so the next drawing reads it again.
    void invalidate(int index = -1);
    // Draws the layers afresh at the next layerImage() (from what was read; a data file that
    // changed is read again), for changes made through shared symbols or renderers.
    void refresh() { touch(); }

    // ---- Coordinate system (null: layers are drawn in their own coordinates). Replacing it
    // converts the extent into the new system (the full extent when that fails).
    CoordSysPtr coordinateSystem() const { return mCoordSys; }
    void setCoordinateSystem(CoordSysPtr coordSys);

    // ---- Viewport and extent
    QSize viewportSize() const { return mViewport; }
    void setViewportSize(QSize size);
    // The rectangle shown (the requested one fitted to the viewport); empty before any is set.
    Rectangle extent() const;
    // False, and the extent kept, for an edge that is not finite or a rectangle without
    // width and height (a point); one of width or height may be 0.
    bool setExtent(const Rectangle& extent);
    // The united extents of all layers in map coordinates, or the rectangle set with
    // setFullExtent (an empty one goes back to the layers' union).
    Rectangle fullExtent() const;
    void setFullExtent(const Rectangle& extent);
    // Control position (pixels) to map point and back; a map distance to pixels and back.
    Point toMapPoint(double x, double y) const;
    QPointF fromMapPoint(const Point& p) const;
    double toMapDistance(double pixels) const;
    double fromMapDistance(double mapUnits) const;

    OleColor backColor() const { return mBackColor; }
    void setBackColor(OleColor c);

    // ---- Drawing
    // The layers (without the after-draw) as an image of the viewport size; kept between
    // calls and redrawn only for what changed. Waits for the whole drawing.
    QImage layerImage();
    // Starts drawing the layers for the current state in the drawing thread, cancelling a
    // drawing under way; false when the kept picture already shows it (nothing to draw).
    // layerImageReady() follows when the picture is kept, unless waitLayerImage() took it.
    bool startLayerImage();
    // Waits up to `timeoutMs` (-1: without limit) for the drawing under way and keeps its
    // picture; true when no drawing runs any more.
    bool waitLayerImage(int timeoutMs = -1);
    // Whether a drawing started by startLayerImage() is still under way.
    bool isDrawingLayers() const { return mJob != nullptr; }
    // The picture kept from the last finished drawing (null before any) and the map rectangle
    // it shows.
    QImage keptLayerImage() const { return mImage; }
    Rectangle keptImageExtent() const { return mImageExtent; }
    // What a drawing under way has drawn so far (the layers finished, from the bottom up),
    // offered when it has run for progressInterval() since it started or since the last
    // offer, with layerImageProgress(); null when no drawing runs or none was offered yet.
    QImage progressImage() const { return mJob ? mProgressImage : QImage(); }
    // Setting of the process (default 150 ms; 0: after every layer).
    static void setProgressInterval(int ms);
    static int progressInterval();
    // For tests: called in the drawing thread before each layer is drawn (null: none).
    static void setLayerDrawHook(std::function<void(const Layer&)> hook);
    // The layers, then the afterDraw() pass, as an image of the viewport size.
    QImage renderImage();
    // `layers` (a picture of the viewport size, e.g. progressImage()) with the afterDraw()
    // pass over it, for the current extent.
    QImage composeOver(QImage layers);
    // Draws the current extent into `target` (device pixels of the painter), fitted and
    // centred, then runs the afterDraw() pass on the same painter. `pixelRatio` scales
    // symbol sizes, line widths and text (1 for the screen; the device's dpi / 96 for a
    // printer; the scale factor for an enlarged export).
    void render(QPainter& painter, const QRectF& target, double pixelRatio = 1.0);

    // Immediate drawing during afterDraw(): a shape (map coordinates) with a symbol; a text at
    // a point (placed by the text symbol's alignment), along a line, or at the centre of a
    // polygon, rectangle or ellipse. False outside a pass, for an empty shape or a non-finite
    // coordinate.
    bool drawShape(const Shape& shape, const Symbol& symbol);
    bool drawText(const QString& text, const Shape& shape, const TextSymbol& symbol);
    bool isDrawing() const { return mPass != nullptr; }

    // Labels placed by the label-placing renderers in the last pass.
    const std::vector<PlacedLabel>& placedLabels() const { return mPlaced; }

signals:
    // After the layers of every pass are drawn; immediate drawing goes into that pass.
    void afterDraw();
    // Layers were added, removed, moved, or a symbol or renderer was replaced.
    void layersChanged();
    // The picture of a drawing started by startLayerImage() is kept (a cancelled drawing gives
    // none); queued, so it comes after the call that took the picture.
    void layerImageReady();
    // A drawing under way offers what it has drawn so far (progressImage()); queued.
    void layerImageProgress();

private:
    void touch();
    // Takes the picture of a finished drawing when it is still the newest.
    void takeJob(std::shared_ptr<detail::LayerJob> job);
    // Waits for the drawing thread without cancelling (the picture is taken).
    void finishDrawing() const;
    Rectangle shownExtent(QSizeF size) const;

    std::vector<std::unique_ptr<detail::LayerEntry>> mLayers;
    CoordSysPtr mCoordSys;
    QSize mViewport;
    Rectangle mRequested;
    Rectangle mFullOverride;
    OleColor mBackColor = 0xFFFFFF;
    quint64 mGeneration = 1;
    detail::DrawPass* mPass = nullptr;
    std::vector<PlacedLabel> mPlaced;

    // The kept layer picture and what it shows.
    QImage mProgressImage;
    QImage mImage;
    Rectangle mImageExtent;
    QString mImageSignature;
    quint64 mImageGeneration = 0;

    // The drawing thread and the newest drawing under way.
    std::unique_ptr<QThreadPool> mPool;
    std::shared_ptr<detail::LayerJob> mJob;
};

} // namespace fenmap

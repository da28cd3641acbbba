// The map window: a thin widget over MapView. It shows the layers and the after-draw pass,
// reports mouse events in control positions (pixels, (0, 0) top-left), sets the pointer shape
// by code, tracks shapes and pans interactively, exports bitmaps, draws into other devices and
// prints one page.
//
// Events: mouseDown and mouseMove carry the button (1 left, 2 right, 4 middle; for moves the
// buttons held), the shift state (1 Shift, 2 Ctrl, 4 Alt) and the position. afterDraw follows
// every drawing of the map: refresh(), a new extent (zoom, pan), a change of the layers, a
// resize; immediate drawing (drawShape, drawText) is valid inside it.
//
// Drawing: a drawing of the layers that is not done within kDrawWaitMs goes on in the view's
// drawing thread while the window keeps answering; until it is done the window shows the
// previous picture moved and scaled to the new extent, and afterDraw follows once it is. A
// newer extent or change cancels an older drawing. Exports and prints wait for the whole
// drawing; waitDrawn() waits for it too.
//
// Tracking (the Tracker interface) runs a nested event loop until the user finishes, so the
// window keeps painting and other events keep running during the call. Called from a mouse-down
// handler while the button is held, a line or polygon starts at the pressed position, a
// rectangle, circle or pan drags from it; called otherwise, the next press starts it.
#pragma once

#include "mapcomponent/mapwindow/mapview.h"
#include "mapcomponent/mapwindow/tracker.h"

#include <QCursor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <vector>

class QEventLoop;
class QPaintDevice;
class QPrinter;

namespace fenmap {

// Pointer shape codes: 0 default arrow, 1 arrow, 2 cross, 3 I-beam, 5 and 15 size all, 6 size
// NE-SW, 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow, 11 hourglass, 12 no drop,
// 13 arrow and hourglass, 14 arrow and question mark; 50 zoom, 51 zoom in, 52 zoom out, 53 pan,
// 54 panning hand, 55 identify, 56 label, 57 hot link, 58 pencil (drawing crosshair). Any other
// code shows the default arrow.
QCursor cursorForPointerCode(int code);

class MapWindow : public QWidget, public Tracker {
    Q_OBJECT
public:
    explicit MapWindow(QWidget* parent = nullptr);
    ~MapWindow() override;

    MapView& view() { return mView; }
    const MapView& view() const { return mView; }

    // Layers (index 0 on top), as MapView; each change redraws.
    int layerCount() const { return mView.layerCount(); }
    bool addLayer(LayerPtr layer) { return mView.addLayer(std::move(layer)); }
    bool removeLayer(int index) { return mView.removeLayer(index); }
    bool moveLayer(int from, int to) { return mView.moveLayer(from, to); }
    LayerPtr layer(int index) const { return mView.layer(index); }

    CoordSysPtr coordinateSystem() const { return mView.coordinateSystem(); }
    void setCoordinateSystem(CoordSysPtr coordSys);

    Rectangle extent() const { return mView.extent(); }
    // Redraws; false, and nothing changed, for an extent MapView refuses.
    bool setExtent(const Rectangle& extent);
    Rectangle fullExtent() const { return mView.fullExtent(); }
    void setFullExtent(const Rectangle& extent) { mView.setFullExtent(extent); }

    Point toMapPoint(double x, double y) const { return mView.toMapPoint(x, y); }
    QPointF fromMapPoint(const Point& p) const { return mView.fromMapPoint(p); }
    double toMapDistance(double pixels) const { return mView.toMapDistance(pixels); }
    double fromMapDistance(double units) const { return mView.fromMapDistance(units); }

    int mousePointer() const { return mPointer; }
    void setMousePointer(int code);

    // Redraws the layers (from what was read) and runs the after-draw pass.
    void refresh();

    // How long a drawing runs on the window's thread before it goes on in the background.
    static constexpr int kDrawWaitMs = 100;
    // True when the picture shown is that of the current layers and extent (no drawing under
    // way or held back).
    bool isDrawn() const { return !mWaiting && !mHeldBack; }
    // Waits up to `timeoutMs` (-1: without limit) for the drawing under way and shows it
    // (afterDraw); whether the map is drawn.
    bool waitDrawn(int timeoutMs = -1);
    // Holds drawing back while more changes follow (a session put back layer by layer): the
    // changes are drawn once, when the last hold ends.
    void holdDrawing();
    void releaseDrawing();

    bool drawShape(const Shape& shape, const Symbol& symbol) {
        return mView.drawShape(shape, symbol);
    }
    bool drawText(const QString& text, const Shape& shape, const TextSymbol& symbol) {
        return mView.drawText(text, shape, symbol);
    }

    // Tracker.
    LinePtr trackLine() override;
    PolygonPtr trackPolygon() override;
    RectanglePtr trackRectangle() override;
    EllipsePtr trackCircle() override;
    void pan() override;
    bool isTracking() const { return mMode != Mode::None; }

    // Writes the map as a Windows bitmap (24 bits per pixel) of the window's size times
    // `scaleFactor` (symbols and texts grow with it). False for a factor below 1, a picture
    // too large to hold (over 32767 pixels a side or 2^28 pixels), an empty window, or a file
    // that cannot be written.
    bool exportMap(const QString& path, int scaleFactor);
    // Draws the current extent, fitted and centred, into the pixel rectangle of a device, with
    // the after-draw pass. Symbol sizes follow the device's resolution (dpi / 96) on printers
    // and stay in pixels elsewhere. False for an empty rectangle or a device that cannot be
    // painted on.
    bool outputMap(QPaintDevice* device, const QRect& pixels);
    // Prints the map filling one page of the default printer (or into the PDF file
    // `outputFile` when it is not empty) under the document name `docName`. False when the
    // printer cannot be opened.
    bool printMap(const QString& docName, const QString& outputFile, bool landscape);
    bool printMap(QPrinter& printer, bool landscape);

signals:
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void dblClick();
    void afterDraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Mode { None, Line, Polygon, Rectangle, Circle, Pan };
    // Runs the nested loop of a tracking; false when it was abandoned or the window was
    // destroyed during the call (then the callers touch no member).
    bool runTracking(Mode mode);
    void finishTracking(bool accepted);
    void recompose();
    // The layer picture is ready: the after-draw pass over it, shown.
    void compose();
    std::vector<Point> trackedPoints() const;

    MapView mView;
    QImage mComposite;
    Rectangle mCompositeExtent; // what mComposite shows, in the system mCompositeCs
    CoordSysPtr mCompositeCs;
    bool mWaiting = false; // a drawing for the window goes on in the drawing thread
    int mHolds = 0;
    bool mHeldBack = false; // a change came during a hold
    int mPointer = 0;
    bool mComposing = false;
    bool mRecomposeAgain = false;

    bool mButtonDown = false;
    QPointF mPressPos;
    Mode mMode = Mode::None;
    std::vector<QPointF> mVertices;
    QPointF mDragStart;
    QPointF mCurrent;
    bool mDragging = false;
    bool mAccepted = false;
    QEventLoop* mLoop = nullptr;
};

} // namespace fenmap

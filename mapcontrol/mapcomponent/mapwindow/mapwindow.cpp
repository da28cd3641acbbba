// MapWindow: painting, mouse and key events, pointer shapes, tracking, panning, export and
// output to other devices.
#include "mapcomponent/mapwindow/mapwindow.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPrinter>
#include <cmath>

namespace fenmap {

namespace {

// A magnifier with a plus, a minus or nothing in its glass, hot spot in the glass's centre.
QCursor magnifier(int sign) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Two passes: a 4-pixel white stroke first, then a 2-pixel black stroke over it, so the
    // outline shows against both dark and light maps.
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 4 : 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        // Any non-zero sign gets the horizontal bar; only a positive sign adds the vertical bar
        // that makes it a plus.
        if (sign != 0) {
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        }
        if (sign > 0) {
            p.drawLine(QPointF(12, 8), QPointF(12, 16));
        }
    }
    p.end();
    return QCursor(pm, 12, 12);
}

// Compares all four edges exactly, with no tolerance; paintEvent uses it to tell whether the
// picture in hand already matches the extent shown.
bool sameRect(const Rectangle& a, const Rectangle& b) {
    return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() &&
           a.bottom() == b.bottom();
}

// Bit mask of the pressed buttons: left 1, right 2, middle 4, so left with middle gives 5; other
// buttons add nothing.
int buttonCode(Qt::MouseButtons b) {
    int code = 0;
    if (b & Qt::LeftButton) {
        code |= 1;
    }
    if (b & Qt::RightButton) {
        code |= 2;
    }
    if (b & Qt::MiddleButton) {
        code |= 4;
    }
    return code;
}

// Bit mask of the modifiers: Shift 1, Control 2, Alt 4, so Control+Shift gives 3; other modifiers
// add nothing.
int shiftCode(Qt::KeyboardModifiers m) {
    int code = 0;
    if (m & Qt::ShiftModifier) {
        code |= 1;
    }
    if (m & Qt::ControlModifier) {
        code |= 2;
    }
    if (m & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

} // namespace

// Several codes share a cursor (2 and 58 both give the cross), 50 to 52 are magnifiers drawn on
// demand, and any code not listed, 0 and 1 included, falls back to the arrow.
QCursor cursorForPointerCode(int code) {
    switch (code) {
    case 2:
    case 58:
        return Qt::CrossCursor;
    case 3:
    case 56:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    case 50:
        return magnifier(0);
    case 51:
        return magnifier(1);
    case 52:
        return magnifier(-1);
    case 53:
        return Qt::OpenHandCursor;
    case 54:
        return Qt::ClosedHandCursor;
    case 55:
        return Qt::WhatsThisCursor;
    case 57:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Mouse tracking lets mouseMove fire with no button held; strong focus lets Escape and Enter reach
// a tracking; the opaque-paint attribute holds because paintEvent fills the whole rectangle first.
MapWindow::MapWindow(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&mView, &MapView::afterDraw, this, &MapWindow::afterDraw);
    connect(&mView, &MapView::layersChanged, this, [this] { recompose(); });
    // Composes only if the window was waiting and no newer drawing has started since; otherwise a
    // later ready signal or recompose takes over.
    connect(&mView, &MapView::layerImageReady, this, [this] {
        if (mWaiting && !mView.isDrawingLayers()) {
            mWaiting = false;
            compose();
        }
    });
    // A long drawing shows the layers it has finished, under the after-draw pass, in place of
    // the previous picture moved and scaled.
    connect(&mView, &MapView::layerImageProgress, this, [this] {
        // Skipped inside compose(), because composeOver runs the after-draw pass again, and
        // skipped before any partial picture exists.
        const QImage partial = mView.progressImage();
        if (!mWaiting || mComposing || partial.isNull()) {
            return;
        }
        mComposing = true;
        const QImage composed = mView.composeOver(partial);
        mComposing = false;
        // A refresh asked for by the after-draw pass waits for the drawing's end, which
        // composes again.
        mRecomposeAgain = false;
        if (!composed.isNull()) {
            mComposite = composed;
            // The extent and system this picture was made for, so paintEvent can place it while a
            // newer extent is being drawn.
            mCompositeExtent = mView.extent();
            mCompositeCs = mView.coordinateSystem();
            update();
        }
    });
}

// A tracking loop may still be running on the stack inside runTracking; it is ended as not
// accepted, and runTracking's guard then leaves the destroyed window alone.
MapWindow::~MapWindow() {
    if (mLoop) {
        mAccepted = false;
        mLoop->quit();
    }
}

void MapWindow::setCoordinateSystem(CoordSysPtr coordSys) {
    mView.setCoordinateSystem(std::move(coordSys));
    recompose();
}

// A rejected extent leaves both the view and the picture unchanged, with no redraw.
bool MapWindow::setExtent(const Rectangle& extent) {
    if (!mView.setExtent(extent)) {
        return false;
    }
    recompose();
    return true;
}

void MapWindow::setMousePointer(int code) {
    mPointer = code;
    setCursor(cursorForPointerCode(code));
}

// The view marks its layers for redrawing first, so the recompose that follows actually draws them
// again.
void MapWindow::refresh() {
    mView.refresh();
    recompose();
}

void MapWindow::recompose() {
    // The view follows the window's size even while drawing is held back, so that positions
    // on the window convert at once (the status bar reads the map's centre as a session is put
    // back).
    mView.setViewportSize(size());
    if (mHolds > 0) {
        mHeldBack = true;
        return;
    }
    if (mComposing) {
        // A refresh asked for from inside the after-draw pass: once more when it ends.
        mRecomposeAgain = true;
        return;
    }
    // startLayerImage answers false when the kept picture is current, and compose() then only
    // reruns the after-draw pass. If the drawing finishes within kDrawWaitMs it is composed at
    // once; only a longer one leaves the window waiting.
    if (mView.startLayerImage() && !mView.waitLayerImage(kDrawWaitMs)) {
        // Goes on in the drawing thread; the previous picture stands in until then.
        mWaiting = true;
        update();
        return;
    }
    mWaiting = false;
    compose();
}

// While mComposing is set, refresh calls made by afterDraw handlers only set mRecomposeAgain
// instead of recursing. Clearing the flag first makes only requests made during this pass count.
void MapWindow::compose() {
    mComposing = true;
    mRecomposeAgain = false;
    mComposite = mView.renderImage(); // the layer picture is kept: only the after-draw pass
    mCompositeExtent = mView.extent();
    mCompositeCs = mView.coordinateSystem();
    mComposing = false;
    update();
    if (mRecomposeAgain) {
        recompose();
    }
}

// On timeout the window stays waiting and false is returned; otherwise the finished picture is
// composed here, synchronously.
bool MapWindow::waitDrawn(int timeoutMs) {
    if (mWaiting) {
        if (!mView.waitLayerImage(timeoutMs)) {
            return false;
        }
        mWaiting = false;
        compose();
    }
    return isDrawn();
}

// Holds nest; each must be matched by releaseDrawing().
void MapWindow::holdDrawing() {
    ++mHolds;
}

void MapWindow::releaseDrawing() {
    // Extra releases at zero are ignored. Drawing restarts only when the last hold goes and
    // something asked for a redraw in the meantime.
    if (mHolds > 0 && --mHolds == 0 && mHeldBack) {
        mHeldBack = false;
        recompose();
    }
}

void MapWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(mView.backColor()));
    QPointF shift(0, 0);
    if (mMode == Mode::Pan && mDragging) {
        // During a pan drag the whole picture follows the pointer by the distance dragged.
        shift = mCurrent - mDragStart;
    }
    if (!mComposite.isNull()) {
        const Rectangle shown = mView.extent();
        if (mWaiting && mCompositeCs == mView.coordinateSystem() && !shown.isEmpty() &&
            !mCompositeExtent.isEmpty() && !sameRect(mCompositeExtent, shown)) {
            // The previous picture, moved and scaled to where it lies in the new extent.
            const QPointF a = fromMapPoint(Point(mCompositeExtent.left(), mCompositeExtent.top()));
            const QPointF b =
                fromMapPoint(Point(mCompositeExtent.right(), mCompositeExtent.bottom()));
            const QRectF at = QRectF(a, b).translated(shift);
            // If the corners do not give a finite rectangle of positive size, only the background
            // shows.
            if (std::isfinite(at.width()) && std::isfinite(at.height()) && at.isValid()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(at, mComposite);
            }
        } else {
            // The same extent, or a changed coordinate system, which the corner mapping cannot
            // follow: the picture is drawn as it is.
            p.drawImage(shift, mComposite);
        }
    }
    if (mMode == Mode::None || mMode == Mode::Pan) {
        return;
    }
    // The rubber band: black over white so it shows on any map.
    p.setRenderHint(QPainter::Antialiasing);
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(pass == 0 ? QPen(Qt::white, 3) : QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        switch (mMode) {
        case Mode::Line:
        case Mode::Polygon: {
            // The pointer's current position is the moving end of the band; a polygon is drawn
            // closed only from three points, and fewer are drawn as an open line.
            QPolygonF band(QList<QPointF>(mVertices.begin(), mVertices.end()));
            if (!band.isEmpty()) {
                band << mCurrent;
            }
            if (mMode == Mode::Polygon && band.size() >= 3) {
                p.drawPolygon(band);
            } else {
                p.drawPolyline(band);
            }
            break;
        }
        case Mode::Rectangle:
            if (mDragging) {
                p.drawRect(QRectF(mDragStart, mCurrent).normalized());
            }
            break;
        case Mode::Circle:
            if (mDragging) {
                // The radius is the pixel distance from the press point; trackCircle converts this
                // same distance into map units.
                const double r = QLineF(mDragStart, mCurrent).length();
                p.drawEllipse(mDragStart, r, r);
            }
            break;
        default:
            break;
        }
    }
}

void MapWindow::resizeEvent(QResizeEvent*) {
    recompose();
}

void MapWindow::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // The press is remembered even with no tracking, so runTracking started from a mouseDown
    // handler can begin at this point.
    mButtonDown = true;
    mPressPos = pos;
    mCurrent = pos;
    switch (mMode) {
    case Mode::None:
        emit mouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), pos.x(),
                       pos.y());
        return;
    case Mode::Line:
    case Mode::Polygon:
        // A press on the last vertex adds no duplicate; this matters for the presses that come
        // with a double click.
        if (mVertices.empty() || QLineF(mVertices.back(), pos).length() > 0) {
            mVertices.push_back(pos);
        }
        break;
    default:
        // Only the first press starts a drag; later presses keep its start point.
        if (!mDragging) {
            mDragging = true;
            mDragStart = pos;
        }
        break;
    }
    update();
}

void MapWindow::mouseMoveEvent(QMouseEvent* event) {
    mCurrent = event->position();
    if (mMode != Mode::None) {
        update();
    }
    // Moves are reported in every mode, tracking included.
    emit mouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), mCurrent.x(),
                   mCurrent.y());
}

void MapWindow::mouseReleaseEvent(QMouseEvent* event) {
    mButtonDown = false;
    mCurrent = event->position();
    // A drag-type tracking ends, accepted, on release; line and polygon trackings keep collecting
    // vertices across releases.
    if ((mMode == Mode::Rectangle || mMode == Mode::Circle || mMode == Mode::Pan) && mDragging) {
        finishTracking(true);
        return;
    }
    if (mMode == Mode::None) {
        emit mouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), mCurrent.x(),
                     mCurrent.y());
    }
}

void MapWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (mMode == Mode::Line || mMode == Mode::Polygon) {
        // The final vertex is skipped when the double click's own press already placed it.
        if (mVertices.empty() || QLineF(mVertices.back(), pos).length() > 0) {
            mVertices.push_back(pos);
        }
        finishTracking(true);
        return;
    }
    if (mMode == Mode::None) {
        emit dblClick();
    }
}

void MapWindow::keyPressEvent(QKeyEvent* event) {
    if (mMode != Mode::None) {
        if (event->key() == Qt::Key_Escape) {
            finishTracking(false);
            return;
        }
        // Escape cancels any tracking; Enter or Return accepts only a line or a polygon. All other
        // keys go to QWidget.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (mMode == Mode::Line || mMode == Mode::Polygon)) {
            finishTracking(true);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void MapWindow::hideEvent(QHideEvent* event) {
    // Hiding the window cancels a tracking, so the nested loop does not wait on a window that
    // cannot be clicked.
    if (mMode != Mode::None) {
        finishTracking(false);
    }
    QWidget::hideEvent(event);
}

void MapWindow::finishTracking(bool accepted) {
    // Without a running loop this only records the result.
    mAccepted = accepted;
    if (mLoop) {
        mLoop->quit();
    }
}

bool MapWindow::runTracking(Mode mode) {
    if (mMode != Mode::None || !isVisible()) {
        return false; // one tracking at a time, and only on a shown window
    }
    mMode = mode;
    mVertices.clear();
    mDragging = false;
    mAccepted = false;
    // Called from a mouseDown handler with the button still held: the press point becomes the
    // first vertex or the drag start.
    if (mButtonDown) {
        if (mode == Mode::Line || mode == Mode::Polygon) {
            mVertices.push_back(mPressPos);
        } else {
            mDragging = true;
            mDragStart = mPressPos;
        }
        mCurrent = mPressPos;
    }
    setFocus(Qt::OtherFocusReason);
    QPointer<MapWindow> self(this);
    // The nested loop blocks the caller, while events still flow, until finishTracking or the
    // destructor quits it; mLoop points at this stack object only while it runs.
    QEventLoop loop;
    mLoop = &loop;
    loop.exec();
    if (!self) {
        return false; // the window went during the call: touch nothing of it
    }
    mLoop = nullptr;
    const bool accepted = mAccepted;
    mMode = Mode::None;
    mDragging = false;
    update();
    return accepted;
}

// Converts with the extent current at the call, so the pixel vertices must still match what was
// shown.
std::vector<Point> MapWindow::trackedPoints() const {
    std::vector<Point> points;
    for (const QPointF& v : mVertices) {
        points.push_back(toMapPoint(v.x(), v.y()));
    }
    return points;
}

LinePtr MapWindow::trackLine() {
    auto line = std::make_shared<Line>();
    // Never null: a cancelled tracking or fewer than two vertices gives an empty line.
    if (runTracking(Mode::Line) && mVertices.size() >= 2) {
        line->addPart(Points(trackedPoints()));
    }
    return line;
}

PolygonPtr MapWindow::trackPolygon() {
    auto polygon = std::make_shared<Polygon>();
    // As for lines, but three vertices are needed.
    if (runTracking(Mode::Polygon) && mVertices.size() >= 3) {
        polygon->addPart(Points(trackedPoints()));
    }
    return polygon;
}

RectanglePtr MapWindow::trackRectangle() {
    auto rect = std::make_shared<Rectangle>();
    // From the drag start to the last pointer position; normalise orders the corners whichever way
    // the drag went.
    if (runTracking(Mode::Rectangle)) {
        const Point a = toMapPoint(mDragStart.x(), mDragStart.y());
        const Point b = toMapPoint(mCurrent.x(), mCurrent.y());
        *rect = Rectangle(a.x(), a.y(), b.x(), b.y());
        rect->normalise();
    }
    return rect;
}

EllipsePtr MapWindow::trackCircle() {
    auto circle = std::make_shared<Ellipse>();
    // Centre at the press point, radius the dragged pixel length in map units; a cancelled
    // tracking leaves the default-constructed ellipse.
    if (runTracking(Mode::Circle)) {
        const Point c = toMapPoint(mDragStart.x(), mDragStart.y());
        const double r = toMapDistance(QLineF(mDragStart, mCurrent).length());
        *circle = Ellipse::circle(c, r);
    }
    return circle;
}

void MapWindow::pan() {
    if (!runTracking(Mode::Pan)) {
        return;
    }
    const QPointF moved = mCurrent - mDragStart;
    if (moved.isNull()) {
        return;
    }
    // The picture follows the pointer, so the extent moves the other way; whole pixels keep
    // the kept picture reusable.
    Rectangle e = extent();
    // Example: with 2 map units per pixel, a drag of (10.4, -3.6) rounds to (10, -4) pixels,
    // giving dx = -20 and dy = -8.
    const double dx = -std::round(moved.x()) * toMapDistance(1);
    const double dy = std::round(moved.y()) * toMapDistance(1);
    e.offset(dx, dy);
    setExtent(e);
}

bool MapWindow::exportMap(const QString& path, int scaleFactor) {
    if (scaleFactor < 1 || width() < 1 || height() < 1) {
        return false;
    }
    const qint64 w = static_cast<qint64>(width()) * scaleFactor;
    const qint64 h = static_cast<qint64>(height()) * scaleFactor;
    // Each side may be at most 32767 pixels and the area at most 2^28 pixels: a 1000x800 window at
    // factor 16 gives 16000x12800 (204.8M, allowed), while factor 20 gives 320M and is refused.
    if (w > 32767 || h > 32767 || w * h > (qint64(1) << 28)) {
        return false;
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    waitDrawn(); // the window shows the same map
    {
        // The painter is closed at the end of this block, before the image is converted and saved;
        // the scale factor is passed as the pixel ratio.
        QPainter p(&image);
        mView.render(p, QRectF(0, 0, static_cast<double>(w), static_cast<double>(h)), scaleFactor);
    }
    // The image is reduced to 24-bit RGB before being written as BMP; the result is whether the
    // save succeeded.
    return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

bool MapWindow::outputMap(QPaintDevice* device, const QRect& pixels) {
    if (!device || pixels.isEmpty()) {
        return false;
    }
    waitDrawn();
    QPainter p;
    if (!p.begin(device)) {
        return false;
    }
    const double ratio =
        device->devType() == QInternal::Printer ? std::max(1.0, device->logicalDpiX() / 96.0) : 1.0;
    mView.render(p, QRectF(pixels), ratio);
    return p.end();
}

// A non-empty outputFile sends the print to a PDF file; otherwise the printer's own output is
// used.
bool MapWindow::printMap(const QString& docName, const QString& outputFile, bool landscape) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    if (!outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
    }
    return printMap(printer, landscape);
}

bool MapWindow::printMap(QPrinter& printer, bool landscape) {
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The size is read after the orientation is set, so the page rectangle follows it.
    const QRect page(0, 0, printer.width(), printer.height());
    return outputMap(&printer, page);
}

} // namespace fenmap

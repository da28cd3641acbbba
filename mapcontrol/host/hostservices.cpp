// HostServices and HostTracker: queued script answers, else the Qt dialogs or a cancel.
#include "host/hostservices.h"

#include "frame/filedialogrules.h"

#include <QInputDialog>
#include <cmath>

namespace fenmap {

// Each message goes into the log before the box is considered, so messages() also lists what a
// scripted run never showed.
void HostServices::showMessage(const QString& text, MessageIcon icon, const QString& title) {
    mMessages << text;
    if (!mScripted)
        mQtMessages.showMessage(text, icon, title);
}

// Queued answers win even in an interactive host; with the queue empty, a scripted run cancels
// instead of blocking on a dialog.
std::optional<QString> HostServices::openFile(const QString& title, const QString& filter,
                                              const QString& folder) {
    if (!mFiles.empty()) {
        QString answer = mFiles.front();
        mFiles.pop_front();
        return answer;
    }
    if (mScripted)
        return std::nullopt;
    return mQtFiles.openFile(title, filter, folder);
}

std::optional<QString> HostServices::saveFile(const QString& title, const QString& filter,
                                              const QString& folder) {
    if (!mFiles.empty()) {
        // Only queued names get the filter's default suffix here; the interactive branch leaves
        // that to the Qt save dialog.
        QString answer = withDefaultSuffix(mFiles.front(), filter);
        mFiles.pop_front();
        return answer;
    }
    if (mScripted)
        return std::nullopt;
    return mQtFiles.saveFile(title, filter, folder);
}

std::optional<qint32> HostServices::chooseColor(qint32 initial) {
    if (!mColors.empty()) {
        const qint32 answer = mColors.front();
        mColors.pop_front();
        return answer;
    }
    if (mScripted)
        return std::nullopt;
    return mQtChoosers.chooseColor(initial);
}

std::optional<int> HostServices::chooseItem(const QString& title, const QStringList& items) {
    if (!mChoices.empty()) {
        const int answer = mChoices.front();
        mChoices.pop_front();
        // An out-of-range queued index is still consumed and answered as a cancel, so callers can
        // index items with any result: with two items, a queued 2 gives nullopt.
        if (!(answer >= 0 && answer < items.size()))
            return std::nullopt;
        return answer;
    }
    if (mScripted)
        return std::nullopt;
    return mQtChoosers.chooseItem(title, items);
}

std::optional<QString> HostServices::askText(const QString& title, const QString& label,
                                             const QString& initial) {
    if (!mTexts.empty()) {
        QString answer = mTexts.front();
        mTexts.pop_front();
        return answer;
    }
    if (mScripted)
        return std::nullopt;
    return mQtChoosers.askText(title, label, initial);
}

std::optional<QString> HostServices::askLine(const QString& title, const QString& label,
                                             const QString& initial) {
    // With queued text or in a scripted run, askText supplies the answer or the cancel, so the
    // labelled, widened prompt below is only for an interactive host.
    if (!mTexts.empty() || mScripted)
        return askText(title, label, initial);
    QInputDialog prompt(mParent);
    prompt.setObjectName(QStringLiteral("frmAskLine"));
    prompt.setWindowTitle(title);
    prompt.setLabelText(label);
    prompt.setTextValue(initial);
    // The width comes from the dialog's font rather than a pixel count, so the field keeps room
    // for an MGRS reference at any font size.
    prompt.setMinimumWidth(prompt.fontMetrics().horizontalAdvance(QLatin1Char('M')) * 28);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.textValue();
}

// Each queued entry serves exactly one tracking call, whatever shape that call asks for; the
// points are moved out.
bool HostTracker::take(std::vector<Point>& out) {
    if (mQueue.empty())
        return false;
    out = std::move(mQueue.front());
    mQueue.pop_front();
    return true;
}

// A consumed entry with fewer than two points gives an empty line and does not fall back to
// interactive tracking.
LinePtr HostTracker::trackLine() {
    std::vector<Point> p;
    if (take(p))
        return p.size() >= 2 ? std::make_shared<Line>(std::vector<Points>{Points(p)})
                             : std::make_shared<Line>();
    if (mScripted || !mInteractive)
        return std::make_shared<Line>();
    return mInteractive->trackLine();
}

// A polygon needs at least three queued points; fewer give an empty polygon.
PolygonPtr HostTracker::trackPolygon() {
    std::vector<Point> p;
    if (take(p))
        return p.size() >= 3 ? std::make_shared<Polygon>(std::vector<Points>{Points(p)})
                             : std::make_shared<Polygon>();
    if (mScripted || !mInteractive)
        return std::make_shared<Polygon>();
    return mInteractive->trackPolygon();
}

// The rectangle is the queued points' extent; an empty entry gives an empty rectangle.
RectanglePtr HostTracker::trackRectangle() {
    std::vector<Point> p;
    if (take(p)) {
        if (p.empty())
            return std::make_shared<Rectangle>();
        return std::make_shared<Rectangle>(Points(p).extent());
    }
    if (mScripted || !mInteractive)
        return std::make_shared<Rectangle>();
    return mInteractive->trackRectangle();
}

EllipsePtr HostTracker::trackCircle() {
    std::vector<Point> p;
    if (take(p)) {
        if (p.size() < 2)
            return std::make_shared<Ellipse>();
        // Example: a centre at (0,0) and a second point at (3,4) give r = 5 and the bounding
        // square from (-5,5) to (5,-5), given as left, top, right, bottom.
        const double r = std::hypot(p[1].x() - p[0].x(), p[1].y() - p[0].y());
        return std::make_shared<Ellipse>(
            Rectangle(p[0].x() - r, p[0].y() + r, p[0].x() + r, p[0].y() - r));
    }
    if (mScripted || !mInteractive)
        return std::make_shared<Ellipse>();
    return mInteractive->trackCircle();
}

// Panning has no queued form: a scripted run, or a host not yet given the map's tracker, does
// nothing.
void HostTracker::pan() {
    if (!mScripted && mInteractive)
        mInteractive->pan();
}

} // namespace fenmap

// The prompts of the host: answers queued by a script are used first; without one, an
// interactive host shows the Qt dialog and a scripted run cancels the prompt. Every message
// is recorded; a scripted run shows none (each is answered with its default button).
#pragma once

#include "control/qtprompts.h"
#include "frame/prompts.h"

#include "mapcomponent/mapwindow/tracker.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <vector>

namespace fenmap {

class HostServices : public MessageSink,
                     public FileChooser,
                     public ColorChooser,
                     public ChoicePrompt,
                     public TextPrompt {
public:
    // `settings` (the host's, may be null) keep the last folder of each kind of file dialog.
    HostServices(QWidget* parent, bool scripted, QSettings* settings = nullptr)
        : mQtMessages(parent), mQtFiles(parent, settings), mScripted(scripted), mQtChoosers(parent),
          mParent(parent) {}

    void showMessage(const QString& text, MessageIcon icon, const QString& title) override;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& folder) override;
    // The same queue of answers as openFile, with the default suffix of the filter added as
    // the Qt dialog adds it ("plan" printed to PDF writes plan.pdf); a queued name replaces an
    // existing file without asking. Interactively the Qt save dialog.
    std::optional<QString> saveFile(const QString& title, const QString& filter,
                                    const QString& folder) override;

    std::optional<qint32> chooseColor(qint32 initial) override;
    std::optional<int> chooseItem(const QString& title, const QStringList& items) override;
    std::optional<QString> askText(const QString& title, const QString& label,
                                   const QString& initial) override;
    // The host's own one-line question (Go to): the same queue of answers as askText, but
    // interactively a prompt that shows `label` and starts with `initial`, wide enough for an
    // MGRS reference; the design's name prompt of askText always opens empty and unlabelled.
    std::optional<QString> askLine(const QString& title, const QString& label,
                                   const QString& initial);

    void queueFile(const QString& path) { mFiles.push_back(path); }
    void queueColor(qint32 bgr) { mColors.push_back(bgr); }
    void queueChoice(int index) { mChoices.push_back(index); }
    void queueText(const QString& text) { mTexts.push_back(text); }
    const QStringList& messages() const { return mMessages; }
    // A notice for the message log only, never a box (the team connection lost and back).
    void logNotice(const QString& text) { mMessages << text; }
    bool scripted() const { return mScripted; }

private:
    QtMessageSink mQtMessages;
    QtFileChooser mQtFiles;
    bool mScripted;
    QStringList mMessages;
    std::deque<QString> mFiles;
    std::deque<qint32> mColors;
    std::deque<int> mChoices;
    std::deque<QString> mTexts;
    QtChoosers mQtChoosers;
    QPointer<QWidget> mParent;
};

// Tracking that returns shapes made from points a script gave (map coordinates): a line or
// polygon through them, their bounding rectangle, or a circle centred on the first through the
// second. Without points, the map window's interactive tracking runs (or, scripted, an empty
// shape comes back).
class HostTracker : public Tracker {
public:
    HostTracker(Tracker* interactive, bool scripted)
        : mInteractive(interactive), mScripted(scripted) {}
    void setInteractive(Tracker* t) { mInteractive = t; }
    void queue(std::vector<Point> points) { mQueue.push_back(std::move(points)); }

    LinePtr trackLine() override;
    PolygonPtr trackPolygon() override;
    RectanglePtr trackRectangle() override;
    EllipsePtr trackCircle() override;
    void pan() override;

private:
    bool take(std::vector<Point>& out);
    Tracker* mInteractive;
    bool mScripted;
    std::deque<std::vector<Point>> mQueue;
};

} // namespace fenmap

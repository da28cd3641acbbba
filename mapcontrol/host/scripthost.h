// The `host` object of the host's scripts (QJSEngine). A script sees the control as
// `control` and this object as `host`; see the README of the host for the calls.
#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class QDialog;

namespace fenmap {

class HostWindow;

// Acts on one open dialog by the names of its widgets (objectName, else the caption).
class DialogProxy : public QObject {
    Q_OBJECT
public:
    explicit DialogProxy(QDialog* dialog) : mDialog(dialog) {}
    Q_INVOKABLE QString title() const;
    // Text of a label, text box, combo box or button; empty when absent.
    Q_INVOKABLE QString text(const QString& name) const;
    // A text box's text, a check box or option button's state (an option button is clicked
    // when set to true), a combo box's entry (a number: its position; a text: that entry,
    // or the typed text), a list's position. False when no such widget.
    Q_INVOKABLE bool set(const QString& name, const QJSValue& value);
    // Clicks a button, check box or option button; false when no such widget.
    Q_INVOKABLE bool click(const QString& name);

private:
    QWidget* find(const QString& name) const;
    QPointer<QDialog> mDialog;
};

class ScriptHost : public QObject {
    Q_OBJECT
public:
    explicit ScriptHost(HostWindow& window);

    QJSEngine& engine() { return mEngine; }
    // Makes the current control visible to scripts as `control`.
    void bindControl();
    // Runs a script; the text of an uncaught error (with its line) or empty.
    QString evaluate(const QString& program, const QString& fileName = {});

    Q_INVOKABLE void answerFile(const QString& path);
    Q_INVOKABLE void answerColor(int bgr);
    Q_INVOKABLE void answerChoice(int index);
    Q_INVOKABLE void answerText(const QString& text);
    Q_INVOKABLE void answerButton(const QString& name);
    Q_INVOKABLE QStringList messages() const;
    Q_INVOKABLE QJSValue collection(const QString& name);
    // The map positions a shared collection holds, as [[part, x, y], ...] in collection order:
    // part "shape" (a polygon, line or point), "grid", "buffer", "sector", "bearing" (its two
    // points), "ring" (centre, then the middle of the north and of the east bound). See README.
    Q_INVOKABLE QJSValue positions(const QString& name);
    Q_INVOKABLE void track(const QJSValue& points);
    Q_INVOKABLE bool click(double x, double y, int button = 1);
    // Clicks the control's button or triggers its menu entry of that name ("Command1",
    // "mnuDelete", "mnuChangeColor"); false when the control has none enabled.
    Q_INVOKABLE bool press(const QString& name);
    // The text of the control's text box, label or button of that name ("Text1"); empty when
    // there is none.
    Q_INVOKABLE QString text(const QString& name) const;
    // Moves the pointer over the map to map coordinates (x, y); false outside the map.
    Q_INVOKABLE bool move(double x, double y);
    // The text of status bar panel n (1 latitude and longitude, 2 UTM, 3 coordinate system,
    // 4 MGRS).
    Q_INVOKABLE QString statusText(int n) const;
    // The pop-up menu showing now as [name, entry, ...], which is then closed; empty when none.
    Q_INVOKABLE QStringList visibleMenu();
    // Appends a mission object, described by a plain object, to a shared collection (or a fix
    // to "GPSTrackPoints") and refreshes the map; the collection's new count. See the README.
    Q_INVOKABLE int addObject(const QString& collection, const QJSValue& fields);
    Q_INVOKABLE void onNextDialog(const QJSValue& handler);
    // Triggers a menu entry by its visible path ("File/Print...", "Map/Zoom in one step");
    // false when there is no such entry or it is disabled.
    Q_INVOKABLE bool menu(const QString& path);
    // Map > Go to... with the text given: whether the map was centred there (see
    // HostWindow::goTo; a question between two readings takes host.answerChoice).
    Q_INVOKABLE bool goTo(const QString& text);
    // The point marked by the last Go to, [x, y] in map units; null when none.
    Q_INVOKABLE QJSValue goToMark();
    // The main window's title ("Mission 1 - day 0 - fenmap", "Mission 3 Ridge - day 2 - fenmap").
    Q_INVOKABLE QString title() const;
    // Mission > Mission and day... without the dialog: the missions of the incident as
    // [{id, name, days}], ascending; another mission and day shown (asking first about objects
    // kept only in memory, answered by host.answerChoice); a mission's name set (empty removes
    // it). See HostWindow::chooseMission.
    Q_INVOKABLE QJSValue missions();
    Q_INVOKABLE bool chooseMission(int missionId, int dayId);
    Q_INVOKABLE bool setMissionName(int missionId, const QString& name);
    // Mission > Incident database... without the dialog: a location text (sqlite:PATH,
    // postgresql://USER@HOST:PORT/DBNAME; empty for the installation's), the map kept.
    Q_INVOKABLE bool switchDatabase(const QString& location);
    Q_INVOKABLE int layerCount() const;
    // Shows the rectangle (map coordinates) on the map; false when the map refuses it.
    Q_INVOKABLE bool setExtent(double left, double top, double right, double bottom);
    Q_INVOKABLE bool screenshot(const QString& path);
    // The map's layers, top first: [{name, file, visible, color}] (file empty when not known;
    // color the layer symbol's, -1 for layers without one).
    Q_INVOKABLE QJSValue layers();
    // Shows or hides a layer, or gives its symbol another colour (as the legend's check box and
    // the symbol dialog do); false out of range.
    Q_INVOKABLE bool setLayerVisible(int index, bool visible);
    Q_INVOKABLE bool setLayerColor(int index, int bgr);
    // The extent shown: [left, top, right, bottom] in map units; empty before any.
    Q_INVOKABLE QJSValue extent();
    // The map's coordinate system: {code, name, projected}; null for none.
    Q_INVOKABLE QJSValue coordSys();
    // File > Save session as... and File > Open session... with that file; false with a message.
    Q_INVOKABLE bool saveSessionAs(const QString& path);
    Q_INVOKABLE bool openSession(const QString& path);
    // "New session": an empty map on a new control, saved as this installation's session.
    Q_INVOKABLE void newSession();
    // GPS menu: the mission as a GPX file; a GPX file's contents as layers (the count added).
    Q_INVOKABLE bool exportGpx(const QString& path);
    Q_INVOKABLE int importGpx(const QString& path);
    // The search model on the control's mission and day (see the README's table): an
    // assignment created or changed from {id, name, area, searcher, sweepWidth, pod} (its id,
    // 0 when refused), a track file attached, a sortie marked done, the update of a day (the
    // control's when -1) stored, ROW's estimate set; false or 0 with the planner's message.
    Q_INVOKABLE int createAssignment(const QJSValue& fields);
    Q_INVOKABLE bool attachTrack(int assignment, const QString& file);
    Q_INVOKABLE bool markSortieDone(int assignment, bool done = true);
    Q_INVOKABLE bool applyUpdate(int day = -1);
    Q_INVOKABLE bool setRowEstimate(double percent);
    // The status table over all done sorties: [{areaId, name, initialPoa, currentPoa, pden,
    // pods, podCum, pos}] as fractions (pden per km2), areas by id then ROW (areaId 0); null
    // after a message.
    Q_INVOKABLE QJSValue searchStatus();
    // Plan > "Areas show ...": "design", "currentPOA", "PDEN" or "cumulativePOD"; false for
    // another name or when the search tables cannot be read.
    Q_INVOKABLE bool setAreaLabels(const QString& values);
    // The label each mission area shows now, read through the control: {IDRec: text}.
    Q_INVOKABLE QJSValue areaLabels();
    // A modeless window that is shown (the NMEA playback form "NMEA"), to act on by its
    // widgets' names as an onNextDialog handler does; null when none is shown.
    Q_INVOKABLE QJSValue window(const QString& name);
    // Runs the event loop (timers, painting) until `condition()` is true or `timeoutMs` has
    // passed; whether the condition was met.
    Q_INVOKABLE bool waitFor(const QJSValue& condition, int timeoutMs = 10000);
    // Runs the event loop until the map shows the current layers and extent completely (a
    // drawing going on in the background is done) or `timeoutMs` has passed; whether it does.
    Q_INVOKABLE bool waitDrawn(int timeoutMs = 10000);
    // The number of played GPS fixes (GPSTrackPoints).
    Q_INVOKABLE int trackCount() const;
    // Whether the script console is shown (View menu).
    Q_INVOKABLE bool consoleVisible() const;
    Q_INVOKABLE void quit(int code = 0);
    Q_INVOKABLE void print(const QString& text);
    // An environment variable's value; empty when unset.
    Q_INVOKABLE QString env(const QString& name) const;

    bool quitRequested() const { return mQuit; }
    int exitCode() const { return mExitCode; }
    QStringList output;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleDialog(QDialog* dialog);
    HostWindow& mWindow;
    QJSEngine mEngine;
    std::deque<QJSValue> mDialogHandlers;
    std::deque<QString> mButtonAnswers;
    std::vector<std::shared_ptr<QObject>> mKeepAlive;
    bool mQuit = false;
    int mExitCode = 0;
    QString mScriptFile;   // the script being evaluated, for messages
    QString mHandlerError; // the first error thrown by a dialog handler, with file and line
};

} // namespace fenmap

// The host program's main window: the control as its central widget, menus in a planner's
// words over every toolbar key and the host's own commands (hostmenus.h), the mission and day
// chooser, the choice of incident database, a script console (View
// menu), and the session kept between runs per installation.
#pragma once

#include "control/usercontrol1.h"
#include "host/hostmenus.h"
#include "host/hostservices.h"
#include "host/missioncatalog.h"
#include "host/session.h"

#include <QMainWindow>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDockWidget;
class QPlainTextEdit;
class QLineEdit;
class QAction;

namespace fenmap {

class HostSearch;
class ScriptHost;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(QSettings& settings, bool scripted);
    ~HostWindow() override;

    // Creates the control; when its incident database cannot be opened, says so and asks for
    // another (a scripted run takes a queued file answer). False when none could be opened.
    bool createControl();
    UserControl1* control() const { return mControl; }
    HostServices& services() { return *mServices; }
    HostTracker& tracker() { return *mTracker; }
    ScriptHost& scripts() { return *mScripts; }
    // Assignments, the search status and the search values on the areas (hostsearch.h).
    HostSearch& search() { return *mSearch; }
    QSettings& settings() { return mSettings; }

    // Mission > Mission and day...: the missions of the incident with their names and the days
    // that have objects (FrmMissionDay); the choice goes to chooseMission, a changed name to
    // setMissionName.
    void chooseMissionAndDay();
    // Shows another mission and day: asks first when the map holds objects kept only in
    // memory (confirmDropInMemory; they go with the mission left), then loads the objects of
    // that mission and day as the day box's "New Overlay" does and names them in the title.
    // True when the map shows that mission and day; false, with a message, for numbers out of
    // range or a load that failed, and when the planner kept the map.
    bool chooseMission(int missionId, int dayId);
    // The missions of the incident database and of the mission layers, ascending; empty (with
    // a message once) when the database cannot be read.
    QList<MissionSummary> missions();
    // Gives a mission a name in the incident database (empty removes it); false with a message.
    bool setMissionName(int missionId, const QString& name);
    // Mission > Incident database...: the location as fields (FrmIncidentDb), then
    // switchDatabase.
    void chooseDatabase();
    // Switches to the incident database of a location text (empty: the installation's), keeping
    // the layers, extent, system, mission and day on the map; asks first when objects kept only
    // in memory would be dropped. When the database cannot be opened, says why and goes back to
    // the one before. True when the new database is in use.
    bool switchDatabase(const QString& locationText);

    // The session of this installation: the one saved at the last exit, else the first-start
    // session the installation ships ("default-session.ini" in its folder), else nothing.
    // Layer files that have gone are reported once, in one message, and left out.
    void restoreSession();
    // Saves what the control shows as this installation's session. Called at exit, and on
    // every change (a menu entry run, a layer added, removed, moved or restyled, the map
    // redrawn after the extent, visibility or system changed), so that a start after a crash
    // reopens what the planner last saw; only a session that differs from the last one
    // written is written.
    void saveSession();
    // File > Save session as...: the session in a file of its own (".fmsession" added when the
    // name has no suffix) that a planner can mail; layers inside the installation are written
    // relative to it. False, with a message, when it could not be written.
    bool saveSessionAs(const QString& path);
    // File > Open session...: a new control showing the session of that file (relative layer
    // paths taken from this installation), which becomes this installation's session. False,
    // with a message, for a file that holds no session.
    bool openSession(const QString& path);
    // What the map holds only in memory and a new control would lose: "3 distance rings",
    // "1 grids", "120 played GPS fixes"...; empty when nothing.
    QStringList inMemoryObjects() const;
    // Asks before such objects are dropped (File > New session, Open session, Mission >
    // Incident database): true when there are none or the planner chose to drop them. A
    // script answers with host.answerChoice(0) (drop) or 1 (keep).
    bool confirmDropInMemory(const QString& action);
    // "New session": an empty map on a new control (mission 1, day 0), saved as such.
    void newSession();
    QDockWidget* console() const { return mConsole; }

    // GPS > "Export mission as GPX...": the mission routes, points of interest and the played
    // track into a GPX 1.1 file (WGS 84) for handhelds and other programs. False, with a
    // message, when nothing could be written.
    bool exportGpx(const QString& path);
    // GPS > "Import GPX as layers...": the waypoints, routes and tracks of a GPX file become
    // shapefile layers (written under the GIS data folder's "Imported" folder) on the map.
    // Answers the number of layers added; a message says why when none.
    int importGpx(const QString& path);

    // Triggers the menu entry of a visible path ("File/Print...", "Map/Zoom in"); false when
    // there is none or it is disabled (a toolbar key the control keeps disabled).
    bool triggerMenu(const QString& path);
    // Runs a host command of the menus.
    void runCommand(HostCommand command);
    // Commands served outside the window (session files, Go to): set by whoever serves them.
    void setCommandHandler(std::function<void(HostCommand)> handler) {
        mCommandHandler = std::move(handler);
    }
    // Map > Go to...: reads a position (latitude and longitude, UTM or MGRS; see
    // frame/positiontext.h), centres the map on it without changing the scale and marks it
    // until the next Go to. A text that cannot be read gets a message naming the accepted
    // forms; a UTM text whose letter reads as hemisphere and as band alike asks which is
    // meant. False when the map was not moved (unreadable, cancelled, no coordinate system,
    // or a position the map's system cannot show).
    bool goTo(const QString& text);
    // The point of the last Go to in map coordinates; nullopt when none is marked.
    std::optional<Point> goToMark() const;
    // "Mission N <name> - day D - fenmap" (missionWindowTitle).
    void updateTitle();
    // Help > About: the host's version and those of Qt, GDAL, PROJ and GEOS.
    static QString aboutText();
    // Help > fenmap help: the host's HTML help in a window of its own.
    void showHelp();

private:
    void buildMenus();
    // Enables the menu entries of toolbar keys as the control's toolbar is.
    void syncMenus();
    void buildConsole();
    void runConsole();

    QSettings& mSettings;
    bool mScripted;
    std::unique_ptr<HostServices> mServices;
    std::unique_ptr<HostTracker> mTracker;
    std::unique_ptr<ScriptHost> mScripts;
    std::unique_ptr<HostSearch> mSearch;
    UserControl1* mControl = nullptr;
    QPlainTextEdit* mConsoleInput = nullptr;
    QPlainTextEdit* mConsoleOutput = nullptr;
    QDockWidget* mConsole = nullptr;
    QString mSessionGroup;
    std::vector<std::pair<QAction*, QString>> mTaskActions; // entry, toolbar key
    std::vector<std::pair<QString, QAction*>> mMenuActions; // visible path, entry
    std::function<void(HostCommand)> mCommandHandler;
    // The last Go to: WGS 84 longitude and latitude, drawn in whatever system the map is in.
    std::optional<std::pair<double, double>> mGoToLonLat;
    QString mLastGoToText;
    void drawGoToMark();
    // Saves the session now, or (later = true) once the events of this turn are handled, so
    // that a burst of redraws makes one write. Nothing while a session is being restored.
    void autosave(bool later);
    // Puts a session on the control and names the layer files that were left out. The status
    // bar is read at the map's centre now, or (readoutLater = true, at start) once the event
    // loop runs, so that its conversions overlap the first drawing.
    void applySession(const Session& session, bool readoutLater = false);
    // The mission names of the incident database in use; opened when first needed, closed
    // with the control.
    MissionCatalog* missionCatalog();
    std::unique_ptr<MissionCatalog> mCatalog;
    bool mCatalogFailed = false;
    int mTitleMission = -1; // the mission whose name mTitleName holds
    int mTitleDay = -1;     // the day the title shows
    QString mTitleName;
    bool mRestoring = false;
    bool mSavePending = false;
    QString mSavedDigest;
};

} // namespace fenmap

// UserControl1, the map control of the type library Fenlow 1.0: a toolbar, a legend, the map
// window, the day box with "New Overlay" and a status bar. The host embeds it, sets MissionID
// and DayID, and presses its buttons or calls doTask.
//
// The public interface is reachable through the meta-object system by its automation names
// (properties MissionID and DayID; methods AddFile, GetFirstToken, doTask, OpenConfigfile) and
// through the dispatch table by the ids of the type library.
#pragma once

#include "control/mapwindowsurface.h"
#include "control/qtrecorddialogs.h"
#include "frame/framelayout.h"
#include "frame/layerloading.h"
#include "frame/prompts.h"
#include "frame/taskdispatch.h"
#include "frame/toolbarmodel.h"
#include "mission/modulestate.h"
#include "tools/areadisplay.h"
#include "tools/drawing.h"
#include "tools/pointerfeedback.h"
#include "tools/selection.h"
#include "tools/tooldispatch.h"
#include "tools/toolfolders.h"

#include "mapcomponent/mapwindow/legend.h"
#include "mapcomponent/mapwindow/mapwindow.h"
#include "mapcomponent/mapwindow/tracker.h"

#include <QMenu>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QAction;

namespace fenmap {
class QtChoosers;
class TeamSession;
} // namespace fenmap
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QStatusBar;
class QToolBar;

namespace fenmap {

// What the control reaches the user through. Null members get the Qt implementations.
struct ControlServices {
    MessageSink* messages = nullptr;
    FileChooser* files = nullptr;
    CadTypeChooser* cad = nullptr;
    Tracker* tracker = nullptr; // null: the map window's interactive tracking
    ColorChooser* colors = nullptr;
    ChoicePrompt* choices = nullptr;
    TextPrompt* texts = nullptr;
};

// Registers UserControl1's members in the process's dispatch table (done by the constructor;
// repeating it is harmless).
void registerUserControl1Dispatch();

class Q_DECL_EXPORT UserControl1 : public QWidget, private TaskHandlers {
    Q_OBJECT
    Q_CLASSINFO("TypeLibrary", "Fenlow")
    Q_CLASSINFO("Version", "1.0")
    Q_CLASSINFO("LibraryID", "{3E822803-7418-4EA8-A3EF-4B34D4AAB064}")
    Q_CLASSINFO("ClassID", "{FEEB95E4-48AB-4939-9C87-32D8FC433A98}")
    Q_CLASSINFO("Interface", "_UserControl1")
    Q_CLASSINFO("InterfaceID", "{319CED45-1B63-41D8-8871-AC74891FC4CB}")
    Q_CLASSINFO("EventsID", "{25FDB9D8-2612-491E-ACFB-D5D5B9E9717B}")
    Q_PROPERTY(qint16 MissionID READ MissionID WRITE setMissionID)
    Q_PROPERTY(qint16 DayID READ DayID WRITE setDayID)

public:
    // Initialises in this order: legend bound to the map; collections, MissionID 1, DayID 0,
    // coordinate systems, MapUnitsName (the shared module state); the incident database;
    // toolbar buttons 2 to 35 disabled; mission load pending; "Map Overlay 1" in Text1.
    // A database that cannot be opened ends the initialisation with IncidentDbError, which
    // reaches the caller. `settings` (may be null: the application's) names the installation
    // folder and the database.
    explicit UserControl1(QWidget* parent = nullptr, const ControlServices& services = {},
                          QSettings* settings = nullptr);
    ~UserControl1() override;

    qint16 MissionID() const;
    void setMissionID(qint16 id);
    qint16 DayID() const;
    void setDayID(qint16 id);

    Q_INVOKABLE void AddFile();
    // Trims the caller's text in place; see fenmap::GetFirstToken.
    QString GetFirstToken(QString& StrIn, QString& Delim);
    // The scriptable form: the trimmed text cannot be written back.
    Q_INVOKABLE QString GetFirstToken(const QString& StrIn, const QString& Delim);
    Q_INVOKABLE void doTask(const QString& buttonKey);
    // Opens a pre-configured map; true when one of its two layers exists.
    Q_INVOKABLE bool OpenConfigfile(const QString& name);

    // `ReleaseTools`.
    void ReleaseTools();
    // The key of the pressed toolbar button (`ToolKey`); empty when none.
    QString ToolKey() const { return mToolbar.pressedKey(); }

    // Child controls, by their names.
    MapWindow* Map1() const { return mMap; }
    Legend* legend1() const { return mLegend; }
    QToolBar* Toolbar1() const { return mToolbarWidget; }
    QLineEdit* Text1() const { return mText1; }
    QPushButton* Command1() const { return mCommand1; }
    QStatusBar* StatusBar1() const { return mStatusBar; }
    QMenu* mnuEditLayer() const { return mEditLayerMenu; }
    QMenu* edshape() const { return mEditShapeMenu; }
    QAction* toolButton(const QString& key) const;
    const ToolbarModel& toolbarModel() const { return mToolbar; }
    MapSurface& mapSurface() { return *mSurface; }
    // The map tools: their registry (families register at construction; a host may add
    // more), the context they run in, and whether a tool action is running now (presses and
    // tool keys are then ignored).
    ToolRegistry& toolRegistry() { return mToolRegistry; }
    ToolContext& toolContext() { return *mToolContext; }
    bool toolBusy() const { return mMouseDown && mMouseDown->busy(); }
    // The text of a status bar panel (1 latitude and longitude, 2 UTM, 3 coordinate system).
    QString statusText(int panel) const;
    Tracker& tracker() const;

    QString gisDataFolder() const { return mGisDataFolder; }
    QString preConfigFolder() const { return mPreConfigFolder; }
    // The installation folder's GIS data folder is checked at start; a message was shown
    // when it cannot be written.
    ControlServices services() const;

    // ---- For hosts that keep the user's session between runs (no dialogs involved)
    // Loads a data file as "Add File" does, without the file dialog; true when the map holds
    // more layers afterwards. Failures show the loaders' own messages.
    bool addLayerFile(const QString& path);
    // The data file the layer at a position was loaded from; empty for a layer added
    // otherwise and out of range.
    QString layerSourceFile(int index) const;
    // Sets the map's coordinate system as "Set as Default" in the coordinate system dialog
    // does, with the same follow-up: the mission's objects loaded when the load is pending,
    // every mission collection converted, every button enabled. False, and nothing changed,
    // for a null system.
    bool applyCoordinateSystem(const CoordSysPtr& coordSys);
    // The legend's width in twips; 2000 unless the host asks for another.
    void setLegendWidthTwips(int twips);

    // Labels and shading a host puts on the mission areas in place of their own (values it
    // computes, keyed by IDRec); an empty display brings the areas' own back. The map is
    // redrawn.
    void setAreaDisplay(AreaDisplay display);
    const AreaDisplay& areaDisplay() const { return mAreaDisplay; }
    // The label each mission area shows now, by its IDRec.
    std::map<int, QString> missionAreaLabels() const;
    // A page the host adds to the data console, after the console's own tabs; built anew each
    // time the console opens.
    void addDataConsolePage(ConsolePage page) { mConsolePages.push_back(std::move(page)); }

    // The legend entry the layer menu acts on (the one last right-clicked).
    int menuLayerIndex() const { return mMenuLayer; }
    void removeMenuLayer();

    // ---- Team mode: the incident database is a PostgreSQL server the planners share.
    // Starts (or stops) listening to the other planners' drawings for the incident database
    // the state holds now; the constructor calls it, a host calls it again after switching
    // databases. Status bar panel 5 shows the team connection; teamNotice carries what a
    // host writes into its message log. While the connection is lost, the storing tools
    // and the shape menu refuse with kTeamOfflineRefusal.
    void followIncidentDatabase();
    TeamSession* teamSession() const { return mTeam.get(); }

signals:
    void teamNotice(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // TaskHandlers.
    void addFile() override;
    void zoomFull() override;
    void currentProjection() override;
    void refreshMap() override;
    void printMap() override;
    void exportImage() override;
    void readNmea() override;
    void mapRoute() override;
    // "BufferTrial" and "DataCon": the buffer dialog and the data console.
    void bufferTrail() override;
    void dataCon() override;
    // "Layer Properties" of the legend menu: the symbology dialog for that layer.
    void layerProperties();
    void setMousePointer(int code) override;
    void clearSelection() override;
    void createPreConfig() override;
    void loadPreConfig() override;
    // True once the map has a coordinate system (the one the first layer gives it while the
    // mission waits to be loaded, or one chosen since).
    bool mapHasCoordinateSystem() const override;

    void buildChildren();
    void initialise(QSettings& settings);
    void syncToolbar();
    // Disables the keys that draw, store or measure while the map has no coordinate system.
    void syncDrawingKeys();
    void legendMouseDown(int index, int button, QPoint globalPosition);
    void checkDataFolder();
    // What follows a coordinate system choice, by dialog or by applyCoordinateSystem.
    void afterCoordinateSystemChoice(const CoordSysPtr& before, const QStringList& problems);
    // Notes the file of the layers that a load added.
    void rememberSources(const std::vector<LayerPtr>& before, const QString& file);
    void setUpTools();
    void pointerMoved(double x, double y);
    void drawOverlay();
    // True (after saying so) when the key's tool would store something while the team
    // connection is lost.
    bool refusedOffline(const QString& key);

    std::unique_ptr<MessageSink> mOwnMessages;
    std::unique_ptr<FileChooser> mOwnFiles;
    std::unique_ptr<CadTypeChooser> mOwnCad;
    std::unique_ptr<QtChoosers> mOwnChoosers;
    ControlServices mServices;
    MessageSink* mMessages = nullptr;
    FileChooser* mFiles = nullptr;
    CadTypeChooser* mCad = nullptr;
    Tracker* mTracker = nullptr;

    QToolBar* mToolbarWidget = nullptr;
    Legend* mLegend = nullptr;
    MapWindow* mMap = nullptr;
    QLineEdit* mText1 = nullptr;
    QPushButton* mCommand1 = nullptr;
    QStatusBar* mStatusBar = nullptr;
    QMenu* mEditLayerMenu = nullptr;
    QMenu* mEditShapeMenu = nullptr;
    std::vector<QAction*> mButtons; // by position - 1; null for separators

    ToolbarModel mToolbar;
    std::unique_ptr<MapWindowSurface> mSurface;
    std::unique_ptr<TaskDispatcher> mDispatcher;
    std::unique_ptr<LayerLoader> mLoader;
    ToolRegistry mToolRegistry;
    std::unique_ptr<ToolContext> mToolContext;
    std::unique_ptr<RecordDialogs> mRecordDialogs;         // the drawing tools' record forms
    std::unique_ptr<SharedDeleteQuestion> mDeleteQuestion; // Delete of a default object asks
    ToolFolders mToolFolders; // the folders the storing tools write into
    std::unique_ptr<MouseDownDispatcher> mMouseDown;
    FailureLatch mPointerFailure;
    FailureLatch mOverlayFailure;
    AreaDisplay mAreaDisplay;
    std::vector<ConsolePage> mConsolePages;
    QString mGisDataFolder;
    QString mPreConfigFolder;
    int mLegendHeight = 0;
    int mMenuLayer = -1;
    int mLegendTwips = kLegendTwips;
    std::vector<std::pair<std::weak_ptr<Layer>, QString>> mLayerSources;
    std::unique_ptr<TeamSession> mTeam;
};

} // namespace fenmap

// UserControl1: building the child controls, initialisation, the task handlers, the wiring of
// the map tools and overlay, layer loading, the coordinate system follow-up and the resize rule.
#include "control/usercontrol1.h"

#include "control/qtprompts.h"
#include "control/qtrecorddialogs.h"
#include "frame/framelayout.h"
#include "frame/gettoken.h"
#include "frame/installfolder.h"
#include "gps/frmgpsoutput.h"
#include "gps/nmeaform.h"
#include "mission/dispatch.h"
#include "mission/store/missionlayers.h"
#include "mission/store/teamsession.h"
#include "output/export/frmexportmap.h"
#include "output/identify/frmidentify.h"
#include "output/print/frmprint.h"
#include "output/projector/frmprojector.h"
#include "output/projector/projectormodel.h"
#include "output/qtoutputprompts.h"
#include "output/symbology/frmlayersymbol.h"
#include "tools/annotate.h"
#include "tools/overlay.h"
#include "tools/pointerfeedback.h"
#include "tools/preconfig.h"
#include "tools/reprojection.h"
#include "tools/selection.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this file-level helper registers the icons
// resource before the toolbar loads its ":/fenmap/toolbar/" icons.
static void initToolbarIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace fenmap {

namespace {

// Delete's question before a default area or route leaves the layer every mission shares; No
// is the default, so a box closed without a choice deletes nothing.
class QtSharedDeleteQuestion : public SharedDeleteQuestion {
public:
    explicit QtSharedDeleteQuestion(QWidget* parent) : mParent(parent) {}
    // True only on an explicit Yes; No is the default button.
    bool confirmSharedDelete(const QString& text) override {
        QMessageBox box(mParent);
        box.setWindowTitle(QStringLiteral("Delete"));
        box.setText(text);
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

private:
    QWidget* mParent;
};
// The control's designed size in twips; the constructor turns it into its first pixel size with
// px().
constexpr int kDesignWidthTwips = 11955;
constexpr int kDesignHeightTwips = 8145;
// Adding half a pixel before the integer division rounds to the nearest pixel, halves upward, for
// non-negative twips.
constexpr int px(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; // to the nearest pixel
}
} // namespace

// Registers the scripting names with their dispatch ids: AddFile, GetFirstToken, doTask and
// OpenConfigfile as methods, DayID and MissionID as read-write properties. Every constructor calls
// it.
void registerUserControl1Dispatch() {
    DispatchTable& table = DispatchTable::instance();
    const QByteArray cls("UserControl1");
    table.registerMember(cls, "AddFile", 0x60030005, DispatchMethod);
    table.registerMember(cls, "GetFirstToken", 0x60030007, DispatchMethod);
    table.registerMember(cls, "doTask", 0x6003001B, DispatchMethod);
    table.registerMember(cls, "OpenConfigfile", 0x60030025, DispatchMethod);
    table.registerMember(cls, "DayID", 0x68030000, DispatchGet | DispatchPut);
    table.registerMember(cls, "MissionID", 0x68030001, DispatchGet | DispatchPut);
}

// Order matters: the prompt services first, then buildChildren, which creates mMap for the
// tracker, surface and dispatcher; initialise sets the folders and module state that the loader
// hooks and setUpTools read.
UserControl1::UserControl1(QWidget* parent, const ControlServices& services, QSettings* settings)
    : QWidget(parent) {
    setObjectName(QStringLiteral("UserControl1"));
    initToolbarIcons();
    registerUserControl1Dispatch();

    mOwnMessages = std::make_unique<QtMessageSink>(this);
    mOwnFiles = std::make_unique<QtFileChooser>(this, settings);
    mOwnCad = std::make_unique<QtCadTypeChooser>(this);
    // Every service the caller leaves null falls back to the control's own Qt implementation; the
    // owned objects are always created, so the fallbacks stay valid for the control's lifetime.
    mMessages = services.messages ? services.messages : mOwnMessages.get();
    mFiles = services.files ? services.files : mOwnFiles.get();
    mCad = services.cad ? services.cad : mOwnCad.get();
    mOwnChoosers = std::make_unique<QtChoosers>(this);
    mServices = services;
    if (!mServices.colors)
        mServices.colors = mOwnChoosers.get();
    if (!mServices.choices)
        mServices.choices = mOwnChoosers.get();
    if (!mServices.texts)
        mServices.texts = mOwnChoosers.get();

    buildChildren();
    // Without a caller's tracker the map window itself is the tracker.
    mTracker = services.tracker ? services.tracker : static_cast<Tracker*>(mMap);
    mSurface = std::make_unique<MapWindowSurface>(*mMap);
    mDispatcher.reset(new TaskDispatcher(mToolbar, static_cast<TaskHandlers&>(*this), *mMessages));
    resize(px(kDesignWidthTwips), px(kDesignHeightTwips));
    // The caller's settings are used when given; otherwise a default QSettings lives only for
    // initialise.
    if (settings) {
        initialise(*settings);
    } else {
        QSettings own;
        initialise(own);
    }
    LayerLoader::Hooks hooks;
    hooks.refreshLegend = [this] { mLegend->refresh(true); };
    // Read when called, not now, because applyCoordinateSystem clears the flag after the pending
    // mission load.
    hooks.missionLoadPending = [] { return moduleState().MissionLoadPending; };
    // Taken as it stands once initialise has run.
    hooks.storageCoordSys = moduleState().StorageCoordSys;
    hooks.toolbar = &mToolbar;
    mLoader = std::make_unique<LayerLoader>(*mSurface, *mMessages, *mFiles, *mCad, hooks);
    setUpTools();
    followIncidentDatabase();
}

// The TeamSession and its connections are made on the first call only; later calls just call
// follow() again. Status text goes to panel 5 when that label exists.
void UserControl1::followIncidentDatabase() {
    if (!mTeam) {
        TeamSession::Hooks team;
        team.mapCoordSys = [this] { return mMap->coordinateSystem(); };
        team.refreshMap = [this] { mMap->refresh(); };
        mTeam = std::make_unique<TeamSession>(moduleState(), mGisDataFolder, team);
        connect(mTeam.get(), &TeamSession::statusChanged, this, [this](const QString& text) {
            if (auto* panel = mStatusBar->findChild<QLabel*>(QStringLiteral("Panel5")))
                panel->setText(text);
        });
        connect(mTeam.get(), &TeamSession::notice, this, &UserControl1::teamNotice);
    }
    mTeam->follow();
}

// Refuses, with an information message, only when a team session exists, is offline and the key is
// one of the storing keys; every other key goes on.
bool UserControl1::refusedOffline(const QString& key) {
    // The keys whose tools write records or rows; measuring and the in-memory drawings
    // (rings, bearings, sectors, grids) go on.
    static const QStringList kStoring{
        QStringLiteral("AddTrail"),      QStringLiteral("AddArea"), QStringLiteral("DefaultTrail"),
        QStringLiteral("DefaultArea"),   QStringLiteral("PointI"),  QStringLiteral("AddText"),
        QStringLiteral("AddArc"),        QStringLiteral("AddPoly"), QStringLiteral("mnuDelete"),
        QStringLiteral("mnuChangeColor")};
    if (!mTeam || !mTeam->offline() || !kStoring.contains(key))
        return false;
    mMessages->showMessage(kTeamOfflineRefusal, MessageIcon::Information);
    return true;
}

// Needs mSurface, mTracker and the folders set by initialise, so it runs at the end of the
// constructor.
void UserControl1::setUpTools() {
    mToolContext = std::make_unique<ToolContext>(*mSurface, mMap->view(), *mTracker, *mMessages,
                                                 moduleState());
    mToolContext->colors = mServices.colors;
    mToolContext->choices = mServices.choices;
    mToolContext->texts = mServices.texts;
    mToolContext->files = mFiles;
    mToolFolders = {mGisDataFolder, mPreConfigFolder};
    mToolContext->provide<ToolFolders>(&mToolFolders);
    mToolContext->identify = [this](double x, double y) { showIdentify(mMap->view(), x, y, this); };
    mToolContext->showShapeMenu = [this](double x, double y) {
        mEditShapeMenu->popup(mMap->mapToGlobal(QPointF(x, y)).toPoint());
    };
    mRecordDialogs = std::make_unique<QtRecordDialogs>(*mMessages, this);
    mToolContext->provide<RecordDialogs>(mRecordDialogs.get());
    mDeleteQuestion = std::make_unique<QtSharedDeleteQuestion>(this);
    mToolContext->provide<SharedDeleteQuestion>(mDeleteQuestion.get());
    registerTools(mToolRegistry);
    // A left button (1) under a storing key is refused while offline; otherwise the dispatcher
    // handles the press and the toolbar is synced, since a tool may have changed the pressed key.
    mMouseDown = std::make_unique<MouseDownDispatcher>(mToolbar, mToolRegistry, *mToolContext);
    connect(mMap, &MapWindow::mouseDown, this, [this](int button, int shift, double x, double y) {
        if (button == 1 && refusedOffline(mToolbar.pressedKey()))
            return;
        mMouseDown->mouseDown(button, shift, x, y);
        syncToolbar();
    });
    connect(mMap, &MapWindow::mouseMove, this,
            [this](int, int, double x, double y) { pointerMoved(x, y); });
    // The overlay follows every drawing of the map painter: the window, exported images and
    // printed pages.
    connect(&mMap->view(), &MapView::afterDraw, this, &UserControl1::drawOverlay);
}

// Empty for a panel number with no label; only panels 1 to 5 are built.
QString UserControl1::statusText(int panel) const {
    auto* label = mStatusBar->findChild<QLabel*>(QStringLiteral("Panel%1").arg(panel));
    return label ? label->text() : QString();
}

// Panels 1, 2 and 4 change only when the point is located and panel 3 only when the readout did
// not fail, so otherwise the old texts stay shown.
void UserControl1::pointerMoved(double x, double y) {
    const PointerReadout r =
        pointerReadout(mMap->toMapPoint(x, y), mMap->coordinateSystem().get(), moduleState());
    auto set = [this](int panel, const QString& text) {
        if (auto* label = mStatusBar->findChild<QLabel*>(QStringLiteral("Panel%1").arg(panel)))
            label->setText(text);
    };
    if (r.located) {
        set(1, r.panel1);
        set(2, r.panel2);
        set(4, r.panel4);
    }
    if (!r.failed)
        set(3, r.panel3);
    // Shown once, after the handler: a message box inside it would meet the next move.
    if (mPointerFailure.shouldReport(r.failed))
        QTimer::singleShot(0, this, [this] {
            mMessages->showMessage(kMouseMoveFailure, MessageIcon::Information);
        });
}

// Refreshes the map so the overlay is drawn again with the new display.
void UserControl1::setAreaDisplay(AreaDisplay display) {
    mAreaDisplay = std::move(display);
    mMap->refresh();
}

std::map<int, QString> UserControl1::missionAreaLabels() const {
    return fenmap::missionAreaLabels(moduleState(), &mAreaDisplay);
}

// Called from MapView::afterDraw, so this runs on each draw of the map painter.
void UserControl1::drawOverlay() {
    const OverlayResult r = drawMissionOverlay(mMap->view(), moduleState(), &mAreaDisplay);
    // Reported once, after the pass: a message box inside it would start the next refresh.
    if (mOverlayFailure.shouldReport(r.failed()))
        QTimer::singleShot(
            0, this, [this] { mMessages->showMessage(kRefreshFailure, MessageIcon::Information); });
}

UserControl1::~UserControl1() = default;

void UserControl1::buildChildren() {
    mToolbarWidget = new QToolBar(this);
    mToolbarWidget->setObjectName(QStringLiteral("Toolbar1"));
    mToolbarWidget->setIconSize(QSize(20, 20));
    // mButtons runs parallel to the toolbar positions, index position - 1; separators stay null,
    // and syncToolbar and toolButton expect that.
    mButtons.assign(kToolButtons.size(), nullptr);
    for (int position = 1; position <= ToolbarModel::buttonCount(); ++position) {
        const ToolButtonDef& def = kToolButtons[static_cast<std::size_t>(position - 1)];
        if (ToolbarModel::isSeparator(position)) {
            mToolbarWidget->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(def.key);
        QAction* action = mToolbarWidget->addAction(
            QIcon(QStringLiteral(":/fenmap/toolbar/%1.svg").arg(key)), key);
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(def.toolTip));
        // The status tip is the description when it is non-empty, else the tool tip.
        action->setStatusTip(QString::fromLatin1(*def.description ? def.description : def.toolTip));
        action->setCheckable(true);
        // Every action is checkable, but its checked state is reset by syncToolbar after each
        // task.
        connect(action, &QAction::triggered, this, [this, key] { doTask(key); });
        mButtons[static_cast<std::size_t>(position - 1)] = action;
    }

    mMap = new MapWindow(this);
    mMap->setObjectName(QStringLiteral("Map1"));
    mLegend = new Legend(this);
    mLegend->setObjectName(QStringLiteral("legend1"));

    mText1 = new QLineEdit(this);
    mText1->setObjectName(QStringLiteral("Text1"));
    mText1->setEnabled(false);
    mCommand1 = new QPushButton(QStringLiteral("New Overlay"), this);
    mCommand1->setObjectName(QStringLiteral("Command1"));
    mCommand1->setEnabled(false);

    mStatusBar = new QStatusBar(this);
    mStatusBar->setObjectName(QStringLiteral("StatusBar1"));
    mStatusBar->setSizeGripEnabled(false);
    // Panels 1 to 3 as the control always had them; panel 4 the MGRS reference; panel 5 the
    // team connection (empty without one).
    for (int i = 1; i <= 5; ++i) {
        auto* panel = new QLabel(mStatusBar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        // Panel 4 gets at least 190 pixels, panel 5 none, the others 120; only panel 3 stretches.
        panel->setMinimumWidth(i == 4 ? 190 : i == 5 ? 0 : 120);
        mStatusBar->addWidget(panel, i == 3 ? 1 : 0);
    }

    mEditLayerMenu = new QMenu(QStringLiteral("EditLayer"), this);
    mEditLayerMenu->setObjectName(QStringLiteral("mnuEditLayer"));
    QAction* properties = mEditLayerMenu->addAction(QStringLiteral("Layer Properties"));
    properties->setObjectName(QStringLiteral("mnuLayerProperties"));
    connect(properties, &QAction::triggered, this, &UserControl1::layerProperties);
    QAction* remove = mEditLayerMenu->addAction(QStringLiteral("Remove Layer"));
    remove->setObjectName(QStringLiteral("mnuRemoveLayer"));
    connect(remove, &QAction::triggered, this, &UserControl1::removeMenuLayer);

    mEditShapeMenu = new QMenu(QStringLiteral("EditShape"), this);
    mEditShapeMenu->setObjectName(QStringLiteral("edshape"));
    QAction* rshape = mEditShapeMenu->addAction(QStringLiteral("Delete"));
    rshape->setObjectName(QStringLiteral("mnuDelete"));
    // The menu's Delete and Change Color are checked against the same offline list as the toolbar
    // keys.
    connect(rshape, &QAction::triggered, this, [this] {
        if (!refusedOffline(QStringLiteral("mnuDelete")))
            rshapeClick(*mToolContext);
    });
    QAction* dshape = mEditShapeMenu->addAction(QStringLiteral("Change Color"));
    dshape->setObjectName(QStringLiteral("mnuChangeColor"));
    connect(dshape, &QAction::triggered, this, [this] {
        if (!refusedOffline(QStringLiteral("mnuChangeColor")))
            dshapeClick(*mToolContext);
    });
    connect(mCommand1, &QPushButton::clicked, this, [this] {
        // Command1Click returns the new day text, or nothing, in which case the box keeps its
        // text.
        if (const std::optional<QString> day = Command1Click(*mToolContext))
            mText1->setText(*day);
    });

    connect(mLegend, &Legend::layerMouseDown, this, &UserControl1::legendMouseDown);
    connect(mLegend, &Legend::layerDblClick, this,
            [this](int) { mMessages->showMessage(QStringLiteral("Double"), MessageIcon::None); });
    // Any change of a layer's visibility in the legend redraws the map.
    connect(mLegend, &Legend::afterSetLayerVisible, this, [this](int, bool) { mMap->refresh(); });
}

void UserControl1::initialise(QSettings& settings) {
    // 1. The legend shows the map's layers.
    mLegend->setMapSource(mMap);
    mLegend->refresh(true);
    mLegend->loadLegend();
    mLegend->setLegendVisible(0, true);
    // Uses the pixel height set by the constructor's resize; resizeEvent falls back to the space
    // below the top when this is not positive.
    mLegendHeight = height() - px(360);

    // 2.-5. and 8. Collections, MissionID 1, DayID 0, the UTM and storage systems,
    // MapUnitsName "Unknown", mission load pending.
    ModuleState& state = moduleState();
    state.initialise();

    const QString install = installationFolder(settings);
    mGisDataFolder = gisDataFolderOf(install);
    mPreConfigFolder = preConfigFolderOf(install);

    // 6. The incident database. FENMAP_DB or the settings name it; otherwise the embedded
    // database of the installation folder.
    const bool named = qEnvironmentVariableIsSet("FENMAP_DB") ||
                       !settings.value(QStringLiteral("IncidentDatabase")).toString().isEmpty();
    const DatabaseLocation location =
        named ? configuredDatabaseLocation(settings) : embeddedDatabaseLocation(install);
    state.IncidentConnection = IncidentDatabase::open(location);

    // 7. Only addfile is enabled.
    for (int position = 2; position <= ToolbarModel::buttonCount(); ++position)
        mToolbar.setEnabled(position, false);
    syncToolbar();

    // 9. The day box.
    mText1->setText(QStringLiteral("Map Overlay 1"));
    // Runs last, after the message sink exists, so the warning can be shown at start-up.
    checkDataFolder();
}

void UserControl1::checkDataFolder() {
    // Mission layers are written into the GIS data folder: say at once when that cannot work,
    // rather than at the first drawing.
    QDir().mkpath(mGisDataFolder);
    QTemporaryFile probe(QDir(mGisDataFolder).filePath(QStringLiteral("probe-XXXXXX")));
    if (!probe.open())
        mMessages->showMessage(
            QStringLiteral("The GIS data folder %1 cannot be written. Mission areas, routes and "
                           "points can be viewed but not stored.")
                .arg(QDir::toNativeSeparators(mGisDataFolder)),
            MessageIcon::Warning);
}

// The properties read and write the shared module state directly, with no check of the value and
// no refresh.
qint16 UserControl1::MissionID() const {
    return moduleState().MissionID;
}
void UserControl1::setMissionID(qint16 id) {
    moduleState().MissionID = id;
}
qint16 UserControl1::DayID() const {
    return moduleState().DayID;
}
void UserControl1::setDayID(qint16 id) {
    moduleState().DayID = id;
}

void UserControl1::AddFile() {
    addFile();
    syncToolbar();
}

// This overload lets fenmap::GetFirstToken change the caller's StrIn; the const one below works on
// a copy, leaving the caller's text as it is.
QString UserControl1::GetFirstToken(QString& StrIn, QString& Delim) {
    return fenmap::GetFirstToken(StrIn, Delim);
}

QString UserControl1::GetFirstToken(const QString& StrIn, const QString& Delim) {
    QString text = StrIn;
    return fenmap::GetFirstToken(text, Delim);
}

void UserControl1::doTask(const QString& buttonKey) {
    // While a tool action runs, the key is dropped without reaching the dispatcher.
    if (toolBusy()) {
        syncToolbar(); // a tool action runs: the key is ignored, the buttons stay as they are
        return;
    }
    mDispatcher->doTask(buttonKey);
    syncToolbar();
}

bool UserControl1::OpenConfigfile(const QString& name) {
    const bool opened =
        openPreConfig(moduleState(), mPreConfigFolder, name, mMap->coordinateSystem(), *mMessages);
    // The map is refreshed whether or not the file opened.
    mMap->refresh();
    return opened;
}

void UserControl1::createPreConfig() {
    fenmap::createPreConfig(*mToolContext);
}

void UserControl1::loadPreConfig() {
    fenmap::loadPreConfig(*mToolContext);
}

void UserControl1::ReleaseTools() {
    mDispatcher->releaseTools();
    syncToolbar();
}

QAction* UserControl1::toolButton(const QString& key) const {
    const int position = ToolbarModel::positionOf(key);
    // positionOf gives 0 for an unknown key, which returns null; a separator's position also
    // returns null.
    return position ? mButtons[static_cast<std::size_t>(position - 1)] : nullptr;
}

Tracker& UserControl1::tracker() const {
    return *mTracker;
}

// A copy with the pointers actually in use, fallbacks included, instead of the caller's possibly
// null ones.
ControlServices UserControl1::services() const {
    ControlServices s = mServices;
    s.messages = mMessages;
    s.files = mFiles;
    s.cad = mCad;
    s.tracker = mTracker;
    return s;
}

bool UserControl1::mapHasCoordinateSystem() const {
    return mMap->coordinateSystem() != nullptr;
}

// Only disables keys, never enables them, and does nothing at all when the map has a coordinate
// system.
void UserControl1::syncDrawingKeys() {
    if (mapHasCoordinateSystem())
        return;
    for (int position = 1; position <= ToolbarModel::buttonCount(); ++position)
        if (needsMapCoordinateSystem(ToolbarModel::keyAt(position)))
            mToolbar.setEnabled(position, false);
}

void UserControl1::syncToolbar() {
    const QString pressed = mToolbar.pressedKey();
    for (int position = 1; position <= ToolbarModel::buttonCount(); ++position) {
        QAction* action = mButtons[static_cast<std::size_t>(position - 1)];
        if (!action)
            continue;
        action->setEnabled(mToolbar.enabled(position));
        // An action is checked only when its object name equals the pressed key, so at most one
        // key shows pressed.
        action->setChecked(action->objectName() == pressed);
    }
}

void UserControl1::resizeEvent(QResizeEvent* event) {
    // A null event comes from setLegendWidthTwips; the base handler is skipped and only the layout
    // is redone.
    if (event)
        QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The frame layout works in twips, so the pixel size is converted up and its results converted
    // back with px().
    const FrameLayout layout = frameLayoutFor(w * kTwipsPerPixel, h * kTwipsPerPixel, mLegendTwips);
    const int top = px(360);
    const int toolbarHeight = px(390);
    mToolbarWidget->setGeometry(0, 0, w, toolbarHeight);
    const int statusHeight = mStatusBar->sizeHint().height();
    mStatusBar->setGeometry(0, h - statusHeight, w, statusHeight);
    const int legendWidth = px(layout.legendWidthTwips);
    // The height set at initialise when positive, else everything below the top; both are cut to
    // the space above the status bar.
    const int legendHeight = std::max(mLegendHeight, 0) > 0 ? mLegendHeight : h - top;
    mLegend->setGeometry(0, top, legendWidth, std::min(legendHeight, h - top - statusHeight));
    mLegend->setVisible(legendWidth > 0);
    // When a legend shows, the map starts 50 twips left of the legend's right edge, overlapping it
    // slightly.
    const int mapLeft = legendWidth > 0 ? px(layout.legendWidthTwips - 50) : 0;
    mMap->setGeometry(mapLeft, top, px(layout.mapWidthTwips), px(layout.mapHeightTwips));
    // The day box and "New Overlay" sit on the map's lower edge, left of the status bar.
    const int rowTop = top + px(layout.mapHeightTwips) - px(375);
    mText1->setGeometry(mapLeft + px(90), rowTop, px(1935), px(315));
    mCommand1->setGeometry(mapLeft + px(2100), rowTop, px(1455), px(315));
    mText1->raise();
    mCommand1->raise();
    // The map keeps its designed size; the status bar stays readable over its lower edge.
    mStatusBar->raise();
}

void UserControl1::legendMouseDown(int index, int button, QPoint globalPosition) {
    // Only the right button (2) over a layer opens the menu; the index is kept for Layer
    // Properties and Remove Layer.
    if (button != 2 || index < 0)
        return;
    mMenuLayer = index;
    mEditLayerMenu->popup(globalPosition);
}

void UserControl1::removeMenuLayer() {
    if (mMenuLayer < 0)
        return;
    mMap->removeLayer(mMenuLayer);
    mMap->refresh();
    mLegend->refresh(true);
    // Reset so a repeated Remove does nothing until the next right-click sets a layer again.
    mMenuLayer = -1;
}

// ---- Actions of the dispatch table

namespace {
std::vector<LayerPtr> layersOf(const MapWindow& map) {
    std::vector<LayerPtr> layers;
    for (int i = 0; i < map.layerCount(); ++i)
        layers.push_back(map.layer(i));
    return layers;
}
} // namespace

void UserControl1::addFile() {
    const std::vector<LayerPtr> before = layersOf(*mMap);
    mLoader->addFile();
    // New layers are found by comparing pointers with the snapshot taken before the load.
    rememberSources(before, mLoader->lastFileName());
    // Zooms to the full extent only when the map had no layers before this load.
    if (before.empty() && mMap->layerCount() > 0)
        mMap->setExtent(mMap->fullExtent());
}

bool UserControl1::addLayerFile(const QString& path) {
    const std::vector<LayerPtr> before = layersOf(*mMap);
    mLoader->addFileNamed(path);
    rememberSources(before, mLoader->lastFileName());
    if (before.empty() && mMap->layerCount() > 0)
        mMap->setExtent(mMap->fullExtent());
    syncToolbar();
    // True when at least one layer was added.
    return mMap->layerCount() > static_cast<int>(before.size());
}

void UserControl1::rememberSources(const std::vector<LayerPtr>& before, const QString& file) {
    // Entries whose layer is gone are pruned first; each new layer is then paired with the file
    // just loaded, held weakly so removing the layer frees it.
    std::erase_if(mLayerSources, [](const auto& entry) { return entry.first.expired(); });
    for (const LayerPtr& layer : layersOf(*mMap))
        if (layer && std::find(before.begin(), before.end(), layer) == before.end())
            mLayerSources.emplace_back(layer, file);
}

// Linear search by layer pointer; empty when the index has no layer or its source is not known.
QString UserControl1::layerSourceFile(int index) const {
    const LayerPtr layer = mMap->layer(index);
    if (!layer)
        return {};
    for (const auto& [known, file] : mLayerSources)
        if (known.lock() == layer)
            return file;
    return {};
}

bool UserControl1::applyCoordinateSystem(const CoordSysPtr& coordSys) {
    // A null system changes nothing and returns false.
    if (!coordSys)
        return false;
    ModuleState& state = moduleState();
    const CoordSysPtr before = mMap->coordinateSystem();
    // A projected system is named by itself, any other by its datum.
    state.MapCoordSysName = coordSys->isProjected() ? coordSys->name() : coordSys->datumName();
    mSurface->setCoordinateSystem(coordSys);
    state.MapUnitsName = coordSysReport(*coordSys).unitsName;
    QStringList problems;
    // The pending mission load runs once: the flag is cleared even when the load threw, after its
    // message is shown.
    if (state.MissionLoadPending) {
        try {
            LoadMissionObjects(state, mGisDataFolder, state.MissionID, state.DayID, coordSys,
                               &problems);
        } catch (const std::exception& e) {
            mMessages->showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
        }
        state.MissionLoadPending = false;
    }
    afterCoordinateSystemChoice(before, problems);
    syncToolbar();
    return true;
}

void UserControl1::setLegendWidthTwips(int twips) {
    // Negative widths become 0, which hides the legend; the layout is redone at once.
    mLegendTwips = std::max(twips, 0);
    resizeEvent(nullptr);
}

void UserControl1::zoomFull() {
    mMap->setExtent(mMap->fullExtent());
}

void UserControl1::currentProjection() {
    ModuleState& state = moduleState();
    const CoordSysPtr before = mMap->coordinateSystem();
    QStringList problems;
    {
        frmPRojector form(*mMessages, *mFiles, this);
        form.SetMainMap(mSurface.get());
        form.setMissionStore(&state, mGisDataFolder);
        form.ReportMapCS(mMap->coordinateSystem());
        form.exec();
        problems = form.loadProblems();
    }
    afterCoordinateSystemChoice(before, problems);
}

void UserControl1::afterCoordinateSystemChoice(const CoordSysPtr& before,
                                               const QStringList& problems) {
    ModuleState& state = moduleState();
    // Enables every key; syncDrawingKeys at the end disables again those needing a map system when
    // the map has none.
    mToolbar.setAllEnabled(true);
    mText1->setEnabled(true);
    mCommand1->setEnabled(true);
    if (!problems.isEmpty())
        mMessages->showMessage(
            QStringLiteral("These mission layers could not be created in %1: %2. Objects drawn "
                           "on them cannot be stored.")
                .arg(QDir::toNativeSeparators(mGisDataFolder), problems.join(QStringLiteral(", "))),
            MessageIcon::Warning);

    // Every mission collection follows the map into its new system, from the system it is
    // held in: the one a load in the dialog has just put it in (perhaps several choices ago),
    // else the one the map had before the dialog.
    const CoordSysPtr after = mMap->coordinateSystem();
    QString failure;
    // On failure nothing has moved: the map is put back in the system the mission objects are held
    // in, or the one it had before, so that new drawings join them.
    if (!followMapCoordinateSystem(state, before, after, &failure)) {
        // All or none: the objects stay where they are held, and so does the map, so that what
        // is drawn next joins them in the same system.
        const CoordSysPtr held =
            state.MissionObjectsCoordSys ? state.MissionObjectsCoordSys : before;
        QString stays;
        if (held) {
            mSurface->setCoordinateSystem(held);
            state.MapCoordSysName = held->isProjected() ? held->name() : held->datumName();
            state.MapUnitsName = coordSysReport(*held).unitsName;
            stays = QStringLiteral(" The map stays in %1.").arg(held->name());
        }
        mMessages->showMessage(
            QStringLiteral("An error has occured updating a project file.\n%1 cannot be shown in "
                           "%2.%3")
                .arg(failure.left(1).toUpper() + failure.mid(1), after->name(), stays),
            MessageIcon::Information);
    }
    syncDrawingKeys();
    mMap->refresh();
}

void UserControl1::bufferTrail() {
    BufferTrialTask(*mSurface, moduleState(), mServices.colors, this);
}

void UserControl1::dataCon() {
    // Tools are released before the console opens.
    ReleaseTools();
    DataConTask(*mSurface, moduleState(), *mMessages, mServices.colors, this, mConsolePages);
}

void UserControl1::refreshMap() {
    mMap->refresh();
}

void UserControl1::setMousePointer(int code) {
    mMap->setMousePointer(code);
}

void UserControl1::clearSelection() {
    ReleaseSelection(moduleState());
}

// ---- Output: printing, image export, layer symbology

void UserControl1::printMap() {
    QtYesNoPrompt question(this);
    frmPrint form(*mMessages, *mFiles, question, this);
    // When the form does not take the map, nothing is shown.
    if (!form.SetMap(&mMap->view()))
        return;
    const ModuleState& state = moduleState();
    // The title joins the mission id and day box, e.g. "Mission 3 - Map Overlay 1".
    form.setTitle(QStringLiteral("Mission %1 - %2").arg(state.MissionID).arg(mText1->text()));
    form.exec();
}

void UserControl1::exportImage() {
    frmExportMap form(*mMessages, *mFiles, this);
    form.MapArea = &mMap->view();
    form.exec();
}

void UserControl1::layerProperties() {
    QtYesNoPrompt question(this);
    frmLayerSymbol form(*mServices.colors, question, this);
    form.SetMap(&mMap->view());
    // Uses the layer of the last legend right-click; the map and legend are refreshed even when
    // Startup refuses.
    form.setLayerIndex(mMenuLayer);
    if (form.Startup())
        form.exec();
    mMap->refresh();
    mLegend->refresh(true);
}

// ---- GPS: log playback and waypoint export

void UserControl1::readNmea() {
    showNmeaForm(this, mMap, *mMessages, *mFiles);
}

void UserControl1::mapRoute() {
    ReleaseTools();
    const CoordSysPtr mapCs = mMap->coordinateSystem();
    // Tools are released first; the map's system is passed as a raw pointer, null when the map has
    // none.
    runMapRoute(this, *mMessages, *mFiles, mapCs.get());
}

} // namespace fenmap

// The host's main window: creating the control, the menus, the session, the script console,
// and the mission, day and database choosers.
#include "host/hostwindow.h"

#include "frame/installfolder.h"
#include "frame/positiontext.h"
#include "frame/toolbarmodel.h"
#include "gps/missiongpx.h"
#include "host/frmincidentdb.h"
#include "host/frmmissionday.h"
#include "host/hostmenus.h"
#include "host/hostsearch.h"
#include "host/scripthost.h"
#include "host/session.h"
#include "mission/incidentdb.h"
#include "mission/modulestate.h"
#include "mission/store/missionlayers.h"
#include "tools/annotate.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <gdal.h>
#include <geos_c.h>
#include <proj.h>

#include <cmath>

namespace fenmap {

// The services, tracker, script host and search helper exist before any control; the tracker has
// no interactive side until createControl hands it the map window. The console is built before the
// menus because the ScriptConsole entry reuses the dock's toggle action.
HostWindow::HostWindow(QSettings& settings, bool scripted)
    : mSettings(settings), mScripted(scripted) {
    setObjectName(QStringLiteral("fenmapHost"));
    setWindowTitle(QStringLiteral("fenmap"));
    mServices = std::make_unique<HostServices>(this, scripted, &mSettings);
    mTracker = std::make_unique<HostTracker>(nullptr, scripted);
    mScripts = std::make_unique<ScriptHost>(*this);
    mSearch = std::make_unique<HostSearch>(*this);
    mSessionGroup = sessionGroup(installationFolder(mSettings));
    buildConsole();
    buildMenus();
    resize(1100, 720);
}

// The control is deleted in the body, which runs before the members are destroyed, so it goes
// before the services and tracker it was handed.
HostWindow::~HostWindow() {
    delete mControl;
    mControl = nullptr;
}

// The loop retries with each database the planner picks after a failure. It returns true once a
// control is made, and false when the file prompt is cancelled, which a scripted run without a
// queued file always does.
bool HostWindow::createControl() {
    for (;;) {
        try {
            ControlServices services;
            services.messages = mServices.get();
            services.files = mServices.get();
            services.tracker = mTracker.get();
            services.colors = mServices.get();
            services.choices = mServices.get();
            services.texts = mServices.get();
            // The names come from the database the new control opens.
            mCatalog.reset();
            mCatalogFailed = false;
            // -1 matches no mission, so updateTitle reads the name again from the new catalog.
            mTitleMission = -1;
            // The new control is built before the old one is deleted, so a constructor that throws
            // leaves the previous control and its central widget in place.
            auto* control = new UserControl1(this, services, &mSettings);
            delete mControl;
            mControl = control;
            connect(mControl, &UserControl1::teamNotice, this,
                    [this](const QString& text) { mServices->logNotice(text); });
            // HostTracker falls back to this map window whenever no script has queued points.
            mTracker->setInteractive(mControl->Map1());
            mControl->addDataConsolePage({QStringLiteral("Search status"), [this](QWidget* parent) {
                                              return mSearch->statusPage(parent);
                                          }});
            // Wide enough for layer names such as "states_provinces" beside the swatch.
            mControl->setLegendWidthTwips(3600);
            setCentralWidget(mControl);
            mScripts->bindControl();
            // A new control starts without the old map's Go to mark.
            mGoToLonLat.reset();
            connect(&mControl->Map1()->view(), &MapView::afterDraw, this,
                    &HostWindow::drawGoToMark);
            // The session follows every change (see saveSession).
            connect(&mControl->Map1()->view(), &MapView::layersChanged, this,
                    [this] { autosave(true); });
            // Redraws also catch mission or day changes that bypass chooseMission; the title is
            // rebuilt only when either differs from what it shows, while the deferred autosave
            // runs on every redraw.
            connect(mControl->Map1(), &MapWindow::afterDraw, this, [this] {
                // A script or the session may have set the mission or day directly.
                if (mControl->MissionID() != mTitleMission || mControl->DayID() != mTitleDay)
                    updateTitle();
                autosave(true);
            });
            updateTitle();
            return true;
        } catch (const IncidentDbError& e) {
            mServices->showMessage(
                QStringLiteral("The incident database could not be opened:\n%1\n\nChoose another "
                               "incident database (an SQLite file).")
                    .arg(e.message()),
                MessageIcon::Error, QStringLiteral("Incident database"));
            const std::optional<QString> file = mServices->openFile(
                QStringLiteral("Choose the incident database"),
                QStringLiteral("SQLite databases (*.sqlite *.db)|*.sqlite;*.db|All Files (*.*)|*"),
                QString());
            if (!file)
                return false;
            // The choice is stored with a "sqlite:" prefix, and the next pass of the loop builds
            // the control again from it.
            mSettings.setValue(QStringLiteral("IncidentDatabase"),
                               QStringLiteral("sqlite:") + *file);
            // The environment would win over the choice just made.
            qunsetenv("FENMAP_DB");
        }
    }
}

// A menu is created the first time an entry names its title, so the bar follows the order of
// hostMenuEntries; the name list lives only during the build.
void HostWindow::buildMenus() {
    std::vector<std::pair<QString, QMenu*>> menus;
    auto menuOf = [&](const QString& title) {
        for (const auto& [name, menu] : menus)
            if (name == title)
                return menu;
        QMenu* menu = menuBar()->addMenu(title);
        // Example: "&File" gives the object name "mnuFile".
        menu->setObjectName(QStringLiteral("mnu") + QString(title).remove(QLatin1Char('&')));
        // Entries of toolbar keys follow the toolbar: a key the control keeps disabled (no
        // layer yet, no coordinate system yet) is disabled in the menu too.
        connect(menu, &QMenu::aboutToShow, this, &HostWindow::syncMenus);
        menus.emplace_back(title, menu);
        return menu;
    };
    for (const HostMenuEntry& e : hostMenuEntries()) {
        QMenu* menu = menuOf(e.menu);
        if (e.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (e.command == HostCommand::ScriptConsole) {
            // The dock's own toggle action is reused, so the entry checks and unchecks with the
            // dock's visibility and needs no command handler.
            a = mConsole->toggleViewAction();
            a->setText(e.text);
            a->setObjectName(QStringLiteral("mnuScriptConsole"));
            menu->addAction(a);
        } else {
            a = menu->addAction(e.text);
        }
        if (!e.shortcut.isEmpty())
            a->setShortcut(QKeySequence(e.shortcut));
        // Task entries are named "task_" plus their key and recorded in mTaskActions, which
        // syncMenus walks to enable or disable them.
        if (!e.taskKey.isEmpty()) {
            const QString key = e.taskKey;
            a->setObjectName(QStringLiteral("task_") + key);
            connect(a, &QAction::triggered, this, [this, key] {
                if (mControl)
                    mControl->doTask(key);
                // Menu actions save the session at once (autosave(false)), whereas map redraws and
                // layer changes defer their save.
                autosave(false);
            });
            mTaskActions.emplace_back(a, key);
        } else if (e.command != HostCommand::ScriptConsole) {
            const HostCommand c = e.command;
            // The choice of values on the areas is marked as the menu opens.
            if (const std::optional<AreaValues> shown = areaValuesOf(c)) {
                a->setCheckable(true);
                connect(menu, &QMenu::aboutToShow, a,
                        [this, a, shown] { a->setChecked(mSearch->areaValues() == *shown); });
            }
            connect(a, &QAction::triggered, this, [this, c] {
                runCommand(c);
                // Quit is left out of the immediate save after the command.
                if (c != HostCommand::Quit)
                    autosave(false);
            });
        }
        // Every entry except separators is recorded under its visible path, the lookup triggerMenu
        // uses.
        mMenuActions.emplace_back(hostMenuPath(e), a);
    }
}

// Only task entries change state; host command entries keep whatever enabled state they have.
void HostWindow::syncMenus() {
    if (!mControl)
        return;
    const ToolbarModel& toolbar = mControl->toolbarModel();
    for (const auto& [action, key] : mTaskActions)
        action->setEnabled(toolbar.enabled(ToolbarModel::positionOf(key)));
}

// The sync comes first so a script sees the same enabled state as a planner opening the menu. The
// first entry with the path decides; an unknown or disabled path returns false without running
// anything.
bool HostWindow::triggerMenu(const QString& path) {
    syncMenus();
    for (const auto& [entryPath, action] : mMenuActions) {
        if (entryPath == path) {
            if (!action->isEnabled())
                return false;
            action->trigger();
            return true;
        }
    }
    return false;
}

void HostWindow::runCommand(HostCommand command) {
    switch (command) {
    case HostCommand::NewSession:
        // A planner who declines to drop the in-memory objects keeps the current session.
        if (confirmDropInMemory(QStringLiteral("New session")))
            newSession();
        break;
    case HostCommand::ExportGpx:
        if (const std::optional<QString> path =
                mServices->saveFile(QStringLiteral("Export the mission as GPX"),
                                    QStringLiteral("GPX files (*.gpx)|*.gpx"), QString()))
            exportGpx(*path);
        break;
    case HostCommand::ImportGpx:
        if (const std::optional<QString> path =
                mServices->openFile(QStringLiteral("Import a GPX file"),
                                    QStringLiteral("GPX files (*.gpx)|*.gpx"), QString()))
            importGpx(*path);
        break;
    case HostCommand::Quit:
        close();
        break;
    case HostCommand::MissionAndDay:
        chooseMissionAndDay();
        break;
    case HostCommand::IncidentDatabase:
        chooseDatabase();
        break;
    case HostCommand::Assignments:
        mSearch->showAssignments();
        break;
    case HostCommand::SearchStatus:
        mSearch->showStatus();
        break;
    case HostCommand::AreasDesignPoa:
    case HostCommand::AreasCurrentPoa:
    case HostCommand::AreasPden:
    case HostCommand::AreasCumulativePod:
        mSearch->setAreaValues(*areaValuesOf(command));
        break;
    case HostCommand::ZoomInStep:
    case HostCommand::ZoomOutStep:
        // Example: a 1000 by 600 extent gives half-sizes of 250 by 150 for ZoomInStep (a 500 by
        // 300 extent) and 1000 by 600 for ZoomOutStep (2000 by 1200), both centred on the old
        // centre.
        if (mControl) {
            // Half or twice the width and height about the same centre.
            MapWindow* map = mControl->Map1();
            const Rectangle e = map->extent();
            const double f = command == HostCommand::ZoomInStep ? 0.25 : 1.0;
            const double cx = (e.left() + e.right()) / 2, cy = (e.top() + e.bottom()) / 2;
            const double w = (e.right() - e.left()) * f, h = (e.top() - e.bottom()) * f;
            map->setExtent(Rectangle(cx - w, cy + h, cx + w, cy - h));
        }
        break;
    case HostCommand::Help:
        showHelp();
        break;
    case HostCommand::About:
        mServices->showMessage(aboutText(), MessageIcon::Information,
                               QStringLiteral("About fenmap"));
        break;
    case HostCommand::GoTo:
        if (const std::optional<QString> text = mServices->askLine(
                QStringLiteral("Go to"),
                QStringLiteral("Position: latitude and longitude, UTM or MGRS"), mLastGoToText))
            goTo(*text);
        break;
    case HostCommand::OpenSession:
        // The file is chosen before the confirmation, so cancelling either prompt leaves the
        // current session.
        if (const std::optional<QString> path = mServices->openFile(
                QStringLiteral("Open a session"),
                QStringLiteral("fenmap sessions (*.fmsession)|*.fmsession|All Files (*.*)|*"),
                QString()))
            if (confirmDropInMemory(QStringLiteral("Open session")))
                openSession(*path);
        break;
    case HostCommand::SaveSessionAs:
        if (const std::optional<QString> path = mServices->saveFile(
                QStringLiteral("Save the session as"),
                QStringLiteral("fenmap sessions (*.fmsession)|*.fmsession"), QString()))
            saveSessionAs(*path);
        break;
    case HostCommand::ScriptConsole:
    case HostCommand::None:
        break;
    }
}

QString HostWindow::aboutText() {
    // The versions come from the libraries at run time, together with Qt's and the application's.
    const PJ_INFO proj = proj_info();
    return QStringLiteral("fenmap-host %1\nThe incident-management host around the fenmap map "
                          "control.\n\nQt %2\nGDAL %3\nPROJ %4\nGEOS %5")
        .arg(QCoreApplication::applicationVersion(), QString::fromLatin1(qVersion()),
             QString::fromLatin1(GDALVersionInfo("RELEASE_NAME")),
             QString::fromLatin1(proj.version), QString::fromLatin1(GEOSversion()));
}

void HostWindow::showHelp() {
    // The dialog is found by object name and reused, so repeated Help raises one window instead of
    // opening another.
    QDialog* help = findChild<QDialog*>(QStringLiteral("frmHelp"));
    if (!help) {
        help = new QDialog(this);
        help->setObjectName(QStringLiteral("frmHelp"));
        help->setWindowTitle(QStringLiteral("fenmap help"));
        auto* layout = new QVBoxLayout(help);
        auto* browser = new QTextBrowser(help);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        browser->setOpenExternalLinks(false);
        browser->setSource(QUrl(QStringLiteral("qrc:/fenmap/host/help/index.html")));
        layout->addWidget(browser);
        help->resize(720, 640);
    }
    help->show();
    help->raise();
}

// The text is remembered even when it fails to parse, so the next Go to prompt starts with it for
// correction.
bool HostWindow::goTo(const QString& text) {
    if (!mControl)
        return false;
    mLastGoToText = text;
    const PositionParse parse = parsePosition(text);
    if (parse.readings.empty()) {
        mServices->showMessage(parse.error, MessageIcon::Warning, QStringLiteral("Go to"));
        return false;
    }
    PositionReading reading = parse.readings.front();
    // Several readings make the planner choose one; a cancel or an out-of-range queued choice
    // leaves the map unmoved.
    if (parse.readings.size() > 1) {
        QStringList items;
        for (const PositionReading& r : parse.readings)
            items << r.description;
        const std::optional<int> chosen = mServices->chooseItem(
            QStringLiteral("Go to: the letter reads as a hemisphere and as a latitude band"),
            items);
        if (!chosen)
            return false;
        reading = parse.readings[static_cast<std::size_t>(*chosen)];
    }
    MapWindow* map = mControl->Map1();
    const CoordSysPtr mapCs = map->coordinateSystem();
    // The WGS84 system is created once and reused by every later call.
    static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    if (!mapCs || !wgs84) {
        mServices->showMessage(QStringLiteral("Go to needs the map's coordinate system: add a "
                                              "layer and choose the system first."),
                               MessageIcon::Warning, QStringLiteral("Go to"));
        return false;
    }
    const PointPtr p = mapCs->convertPoint(Point(reading.lonDeg, reading.latDeg), *wgs84);
    const Rectangle e = map->extent();
    // A failed conversion, a non-finite coordinate or an empty current extent is refused, since
    // the new extent keeps the current width and height.
    if (!p || !std::isfinite(p->x()) || !std::isfinite(p->y()) || e.isEmpty()) {
        mServices->showMessage(QStringLiteral("%1 cannot be shown in the map's coordinate system.")
                                   .arg(reading.description),
                               MessageIcon::Warning, QStringLiteral("Go to"));
        return false;
    }
    // Example: a 1000 by 600 extent and a point at (5000,2000) give the extent from (4500,2300) to
    // (5500,1700).
    const double hw = (e.right() - e.left()) / 2, hh = (e.top() - e.bottom()) / 2;
    // The mark is kept in longitude and latitude, so goToMark can place it again after the map's
    // coordinate system changes.
    mGoToLonLat = std::make_pair(reading.lonDeg, reading.latDeg);
    map->setExtent(Rectangle(p->x() - hw, p->y() + hh, p->x() + hw, p->y() - hh));
    map->refresh();
    autosave(false);
    return true;
}

// The mark is converted again on each call, so it follows a change of the map's system; without a
// control, a stored position or a usable conversion there is no mark.
std::optional<Point> HostWindow::goToMark() const {
    if (!mControl || !mGoToLonLat)
        return std::nullopt;
    static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    const CoordSysPtr mapCs = mControl->Map1()->coordinateSystem();
    if (!mapCs || !wgs84)
        return std::nullopt;
    const PointPtr p = mapCs->convertPoint(Point(mGoToLonLat->first, mGoToLonLat->second), *wgs84);
    if (!p || !std::isfinite(p->x()) || !std::isfinite(p->y()))
        return std::nullopt;
    return *p;
}

void HostWindow::drawGoToMark() {
    const std::optional<Point> p = goToMark();
    if (!p)
        return;
    // A red cross over a white one a size larger, to be seen on any background.
    Symbol halo;
    halo.setSymbolType(SymbolType::Marker);
    halo.setStyle(static_cast<int>(MarkerStyle::Cross));
    halo.setColor(0xFFFFFF);
    halo.setSize(22);
    Symbol cross = halo;
    cross.setColor(0x0000FF);
    cross.setSize(18);
    // The halo is drawn before the cross so the smaller cross ends on top.
    MapView& view = mControl->Map1()->view();
    view.drawShape(*p, halo);
    view.drawShape(*p, cross);
}

// The mission name is read from the catalog only when the mission changes; the day is taken on
// every call.
void HostWindow::updateTitle() {
    if (!mControl) {
        setWindowTitle(QStringLiteral("fenmap"));
        return;
    }
    const int mission = mControl->MissionID();
    if (mission != mTitleMission) {
        MissionCatalog* catalog = missionCatalog();
        mTitleName.clear();
        if (catalog) {
            try {
                // When the name cannot be read, mTitleName stays empty and mTitleMission still
                // advances, so the read is not retried on each redraw.
                mTitleName = catalog->missionName(mission);
            } catch (const MissionCatalogError&) {
                // The title goes without the name; the chooser says what failed.
            }
        }
        mTitleMission = mission;
    }
    mTitleDay = mControl->DayID();
    setWindowTitle(missionWindowTitle(mission, mTitleName, mTitleDay));
    // The search values on the areas follow the mission shown (and a new control).
    if (mSearch)
        mSearch->refreshAreaValues();
}

// The catalog is opened once per control. A failed open sets mCatalogFailed, so the warning shows
// once and later calls return null without retrying until createControl resets both.
MissionCatalog* HostWindow::missionCatalog() {
    if (mCatalog || mCatalogFailed)
        return mCatalog.get();
    const std::shared_ptr<IncidentDatabase> db = moduleState().IncidentConnection;
    if (!db)
        return nullptr;
    try {
        mCatalog = MissionCatalog::open(db->location());
    } catch (const MissionCatalogError& e) {
        mCatalogFailed = true;
        mServices->showMessage(
            QStringLiteral("The missions of the incident database cannot be listed: %1")
                .arg(e.message()),
            MessageIcon::Warning, QStringLiteral("Mission and day"));
    }
    return mCatalog.get();
}

QList<MissionSummary> HostWindow::missions() {
    MissionCatalog* catalog = missionCatalog();
    if (!catalog || !mControl)
        return {};
    try {
        return catalog->missions(mControl->gisDataFolder());
    } catch (const MissionCatalogError& e) {
        mServices->showMessage(e.message(), MessageIcon::Warning,
                               QStringLiteral("Mission and day"));
        return {};
    }
}

bool HostWindow::setMissionName(int missionId, const QString& name) {
    MissionCatalog* catalog = missionCatalog();
    if (!catalog)
        return false;
    try {
        catalog->setMissionName(missionId, name);
    } catch (const MissionCatalogError& e) {
        mServices->showMessage(e.message(), MessageIcon::Warning,
                               QStringLiteral("Mission and day"));
        return false;
    }
    // Forgetting the shown mission makes updateTitle read the new name at once.
    mTitleMission = -1;
    updateTitle();
    return true;
}

bool HostWindow::chooseMission(int missionId, int dayId) {
    if (!mControl)
        return false;
    // Both ids are checked against the catalog's range before they are narrowed to qint16 below.
    if (missionId < 0 || missionId > MissionCatalog::kLargestId || dayId < 0 ||
        dayId > MissionCatalog::kLargestId) {
        mServices->showMessage(
            QStringLiteral("Mission %1, day %2: missions and days are numbered 0 to %3.")
                .arg(missionId)
                .arg(dayId)
                .arg(MissionCatalog::kLargestId),
            MessageIcon::Warning, QStringLiteral("Mission and day"));
        return false;
    }
    // The same mission and day drop nothing and reload nothing; only the title is refreshed.
    if (missionId == mControl->MissionID() && dayId == mControl->DayID()) {
        updateTitle();
        return true;
    }
    if (!confirmDropInMemory(QStringLiteral("Mission and day")))
        return false;
    ModuleState& state = moduleState();
    // The objects kept only in memory belong to the mission and day being left.
    state.colDistanceRings = makeCollection<ConRingPtr>();
    state.colProbabilityRings = makeCollection<ConRingPtr>();
    state.colBearings = makeCollection<BearingPtr>();
    state.colSectors = makeCollection<SecAPtr>();
    state.GPSTrackPoints.clear();
    state.CurrentSelection = std::make_shared<TempSelect>();
    mControl->setMissionID(static_cast<qint16>(missionId));
    mControl->setDayID(static_cast<qint16>(dayId));
    mControl->Text1()->setText(dayBoxText(static_cast<qint16>(dayId)));
    // A deferred load leaves loaded true, so choosing a mission before the map has a system counts
    // as success.
    bool loaded = true;
    // Before the map has a system the load waits for it, and then takes these numbers.
    if (!state.MissionLoadPending) {
        QString failure;
        try {
            loaded = LoadMissionObjects(state, mControl->gisDataFolder(), state.MissionID,
                                        state.DayID, mControl->Map1()->coordinateSystem());
        } catch (const IncidentDbError& e) {
            loaded = false;
            failure = e.message();
        } catch (const MissionLoadError& e) {
            loaded = false;
            failure = QString::fromUtf8(e.what());
        }
        // Without an exception text the message is kDayLoadFailed alone; otherwise the exception
        // text follows it on a second line.
        if (!loaded)
            mServices->showMessage(failure.isEmpty()
                                       ? kDayLoadFailed
                                       : QStringLiteral("%1\n%2").arg(kDayLoadFailed, failure),
                                   MessageIcon::Error, QStringLiteral("Mission and day"));
        mControl->Map1()->refresh();
    }
    updateTitle();
    autosave(false);
    return loaded;
}

void HostWindow::restoreSession() {
    if (!mControl)
        return;
    // Layers come back one by one: none of the partial states is saved.
    mRestoring = true;
    // The guard runs on every return, including the early one without a session, so exactly one
    // save follows the restore.
    const auto restored = qScopeGuard([this] {
        mRestoring = false;
        saveSession();
    });
    const std::optional<Session> session = startSession(mSettings, installationFolder(mSettings));
    if (!session)
        return;
    applySession(*session, true);
}

void HostWindow::applySession(const Session& session, bool readoutLater) {
    // The restore returns the layer files it could not find; they are listed after the title and
    // the readout.
    const QStringList missing = fenmap::restoreSession(*mControl, session);
    // The title names the session's mission and day before the map is drawn.
    updateTitle();
    // The status bar reads the map's centre until the pointer moves over the map. The readout
    // converts the centre into the status bar's UTM system (on another datum, which PROJ
    // searches its database for): at start that waits for the event loop, where it runs while
    // the map is drawn in its own thread, and still before a script's first line.
    MapWindow* map = mControl->Map1();
    const auto readCentre = [map] {
        // The readout is driven by a synthetic mouseMove at the pixel centre of the map window.
        emit map->mouseMove(0, 0, map->width() / 2.0, map->height() / 2.0);
    };
    if (readoutLater)
        QTimer::singleShot(0, map, readCentre);
    else
        readCentre();
    if (!missing.isEmpty()) {
        QStringList shown;
        for (const QString& file : missing)
            shown << QDir::toNativeSeparators(file);
        mServices->showMessage(
            QStringLiteral("These layer files could not be found and were left out of the map:\n%1")
                .arg(shown.join(QLatin1Char('\n'))),
            MessageIcon::Warning, QStringLiteral("Session"));
    }
}

bool HostWindow::saveSessionAs(const QString& path) {
    if (!mControl)
        return false;
    QString file = path;
    // Example: "plan" becomes "plan.fmsession"; "plan.txt" keeps its suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fmsession");
    // Layers inside the installation are written relative to it, so the file opens on a
    // colleague's installation wherever that lies.
    Session session = captureSession(*mControl);
    const QDir install(installationFolder(mSettings));
    for (SessionLayer& layer : session.layers) {
        const QString relative = install.relativeFilePath(layer.file);
        // A relative path starting with ".." lies outside the installation and an absolute one is
        // on another root, so both keep the full path.
        if (!relative.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(relative))
            layer.file = relative;
    }
    // The old file is removed first so keys of an earlier session in it cannot survive the
    // rewrite.
    QFile::remove(file);
    QSettings out(file, QSettings::IniFormat);
    writeSession(out, QString(), session);
    if (out.status() != QSettings::NoError) {
        mServices->showMessage(QStringLiteral("The session file %1 could not be written.")
                                   .arg(QDir::toNativeSeparators(file)),
                               MessageIcon::Warning, QStringLiteral("Session"));
        return false;
    }
    return true;
}

bool HostWindow::openSession(const QString& path) {
    if (!mControl)
        return false;
    std::optional<Session> session;
    // A missing path and a file readSession rejects get the same message.
    if (QFileInfo(path).isFile()) {
        QSettings in(path, QSettings::IniFormat);
        session = readSession(in, QString());
    }
    if (!session) {
        mServices->showMessage(
            QStringLiteral("%1 is not a fenmap session file.").arg(QDir::toNativeSeparators(path)),
            MessageIcon::Warning, QStringLiteral("Session"));
        return false;
    }
    const QDir install(installationFolder(mSettings));
    // Relative layer paths are resolved against this installation, the reverse of what
    // saveSessionAs writes.
    for (SessionLayer& layer : session->layers)
        if (QDir::isRelativePath(layer.file))
            layer.file = QDir::cleanPath(install.filePath(layer.file));
    // Opening a session starts a new control, so the current map's layers and in-memory objects
    // go.
    if (!createControl())
        return false;
    mRestoring = true;
    const auto restored = qScopeGuard([this] {
        mRestoring = false;
        saveSession();
    });
    applySession(*session);
    return true;
}

// A kind is listed only when its count is above zero, so an empty map gives an empty list. Grids
// count the areas that hold at least one grid, not grid cells: "3 bearings, 2 grids".
QStringList HostWindow::inMemoryObjects() const {
    const ModuleState& s = moduleState();
    QStringList found;
    auto add = [&found](int n, const char* what) {
        if (n > 0)
            found << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    };
    if (s.colDistanceRings)
        add(s.colDistanceRings->count(), "distance rings");
    if (s.colProbabilityRings)
        add(s.colProbabilityRings->count(), "probability rings");
    if (s.colBearings)
        add(s.colBearings->count(), "bearings");
    if (s.colSectors)
        add(s.colSectors->count(), "sectors");
    int grids = 0;
    for (const AreaCollectionPtr& areas :
         {s.colDefaultAreas, s.colMissionAreas, s.colDrawnPolygons})
        if (areas)
            for (const AreaPtr& area : *areas)
                grids += area && area->GetGridCount() > 0 ? 1 : 0;
    add(grids, "grids");
    add(static_cast<int>(s.GPSTrackPoints.size()), "played GPS fixes");
    return found;
}

// Only choice 0 goes on, so a cancel, a scripted run without a queued choice, or "Keep the map"
// keeps everything.
bool HostWindow::confirmDropInMemory(const QString& action) {
    const QStringList found = inMemoryObjects();
    if (found.isEmpty())
        return true;
    const std::optional<int> answer = mServices->chooseItem(
        QStringLiteral("%1: the map holds objects kept only in memory (%2), which will be lost")
            .arg(action, found.join(QStringLiteral(", "))),
        {QStringLiteral("Drop them and go on"), QStringLiteral("Keep the map as it is")});
    return answer && *answer == 0;
}

// The digest skips the write when nothing has changed since the last save, so the frequent redraw
// autosaves cost a capture and a digest only.
void HostWindow::saveSession() {
    if (!mControl)
        return;
    const Session session = captureSession(*mControl);
    const QString digest = sessionDigest(session);
    if (digest == mSavedDigest)
        return;
    writeSession(mSettings, mSessionGroup, session);
    mSavedDigest = digest;
}

// Saves are suppressed while mRestoring is set. A deferred save collapses any number of requests
// into one on the next event-loop pass, and the timer checks mRestoring again because a restore
// may have begun meanwhile.
void HostWindow::autosave(bool later) {
    if (mRestoring)
        return;
    if (!later) {
        saveSession();
        return;
    }
    if (mSavePending)
        return;
    mSavePending = true;
    QTimer::singleShot(0, this, [this] {
        mSavePending = false;
        if (!mRestoring)
            saveSession();
    });
}

bool HostWindow::exportGpx(const QString& path) {
    if (!mControl)
        return false;
    QString file = path;
    // Example: "route" becomes "route.gpx"; a name with any suffix is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".gpx");
    QString error;
    const CoordSysPtr mapSystem = mControl->Map1()->coordinateSystem();
    if (!writeMissionGpx(file, moduleState(), mapSystem.get(), MissionGpxContent{}, error)) {
        mServices->showMessage(QStringLiteral("The GPX file %1 was not written: %2")
                                   .arg(QDir::toNativeSeparators(file), error),
                               MessageIcon::Warning, QStringLiteral("GPS"));
        return false;
    }
    return true;
}

int HostWindow::importGpx(const QString& path) {
    if (!mControl)
        return 0;
    // Imported shapefiles go into an "Imported" folder under the GIS data folder, created when
    // missing.
    const QString folder = QDir(mControl->gisDataFolder()).filePath(QStringLiteral("Imported"));
    QStringList shapefiles;
    QString error;
    // An import that succeeds but yields no shapefile is reported like a failure; with no error
    // text the message says the file holds no waypoints, routes or tracks.
    if (!QDir().mkpath(folder) || !fenmap::importGpx(path, folder, shapefiles, error) ||
        shapefiles.isEmpty()) {
        mServices->showMessage(
            QStringLiteral("The GPX file %1 could not be added to the map: %2")
                .arg(QDir::toNativeSeparators(path),
                     error.isEmpty() ? QStringLiteral("it holds no waypoints, routes or tracks")
                                     : error),
            MessageIcon::Warning, QStringLiteral("GPS"));
        return 0;
    }
    // The result counts only the layers the control actually added, so it can be less than the
    // number of shapefiles.
    int added = 0;
    for (const QString& shapefile : shapefiles)
        added += mControl->addLayerFile(shapefile) ? 1 : 0;
    return added;
}

void HostWindow::newSession() {
    if (!createControl())
        return;
    // The save follows at once so the stored session matches the new empty map.
    saveSession();
}

void HostWindow::buildConsole() {
    auto* dock = new QDockWidget(QStringLiteral("Script console"), this);
    dock->setObjectName(QStringLiteral("scriptConsole"));
    auto* panel = new QWidget(dock);
    auto* layout = new QVBoxLayout(panel);
    mConsoleInput = new QPlainTextEdit(panel);
    mConsoleInput->setPlaceholderText(
        QStringLiteral("JavaScript: control.doTask(\"ZoomFull\"); host.layerCount()"));
    mConsoleOutput = new QPlainTextEdit(panel);
    mConsoleOutput->setReadOnly(true);
    auto* run = new QPushButton(QStringLiteral("Run"), panel);
    connect(run, &QPushButton::clicked, this, &HostWindow::runConsole);
    layout->addWidget(mConsoleInput, 1);
    layout->addWidget(run);
    layout->addWidget(mConsoleOutput, 1);
    dock->setWidget(panel);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Hidden until asked for (View menu): planners meet the map first.
    dock->setVisible(false);
    mConsole = dock;
}

void HostWindow::runConsole() {
    // The output list is cleared for each run, so only this run's lines are appended, followed by
    // the error when there is one; earlier console text stays.
    mScripts->output.clear();
    const QString error =
        mScripts->evaluate(mConsoleInput->toPlainText(), QStringLiteral("console"));
    for (const QString& line : mScripts->output)
        mConsoleOutput->appendPlainText(line);
    if (!error.isEmpty())
        mConsoleOutput->appendPlainText(error);
}

void HostWindow::chooseMissionAndDay() {
    if (!mControl)
        return;
    FrmMissionDay form(this, missions(), mControl->MissionID(), mControl->DayID());
    if (form.exec() != QDialog::Accepted)
        return;
    const int mission = form.missionId();
    // A name given or changed is kept whether or not the planner then keeps the map.
    MissionCatalog* catalog = missionCatalog();
    QString before;
    if (catalog) {
        try {
            before = catalog->missionName(mission);
        } catch (const MissionCatalogError&) {
            before = form.missionName(); // not readable: not written either
        }
    }
    // The name is written only when a catalog is open and the form's name differs from the stored
    // one.
    if (catalog && form.missionName() != before)
        setMissionName(mission, form.missionName());
    // The mission choice itself can still be refused by the drop confirmation inside
    // chooseMission.
    chooseMission(mission, form.dayId());
}

void HostWindow::chooseDatabase() {
    const QString current = mSettings.value(QStringLiteral("IncidentDatabase")).toString();
    FrmIncidentDb form(this, databaseChoiceOf(current), [this] {
        return mServices->openFile(
            QStringLiteral("Choose the incident database"),
            QStringLiteral("SQLite databases (*.sqlite *.db)|*.sqlite;*.db|All Files (*.*)|*"),
            QString());
    });
    if (form.exec() != QDialog::Accepted)
        return;
    switchDatabase(form.locationText());
}

// The confirmation comes first, then a parse of any non-empty text, so a malformed location
// changes neither the settings nor the control. An empty text removes the stored choice.
bool HostWindow::switchDatabase(const QString& locationText) {
    if (!mControl || !confirmDropInMemory(QStringLiteral("Incident database")))
        return false;
    const QString text = locationText.trimmed();
    if (!text.isEmpty()) {
        try {
            parseDatabaseLocation(text);
        } catch (const IncidentDbError& e) {
            mServices->showMessage(e.message(), MessageIcon::Warning,
                                   QStringLiteral("Incident database"));
            return false;
        }
    }
    // The map keeps its layers, extent, system, mission and day on the new control.
    const Session kept = captureSession(*mControl);
    const QString previous = mSettings.value(QStringLiteral("IncidentDatabase")).toString();
    // Without this the FENMAP_DB variable would override the choice made here.
    qunsetenv("FENMAP_DB"); // the choice made here wins over the environment
    if (text.isEmpty())
        mSettings.remove(QStringLiteral("IncidentDatabase"));
    else
        mSettings.setValue(QStringLiteral("IncidentDatabase"), text);
    bool switched = true;
    mRestoring = true;
    // The guard saves once on any return, after applySession has put the kept map back.
    const auto restored = qScopeGuard([this] {
        mRestoring = false;
        saveSession();
    });
    // When the new database fails and its prompt is cancelled, the previous setting is put back
    // and the control rebuilt from it; switched is false then, and false is also returned if that
    // rebuild fails too.
    if (!createControl()) {
        switched = false;
        if (previous.isEmpty())
            mSettings.remove(QStringLiteral("IncidentDatabase"));
        else
            mSettings.setValue(QStringLiteral("IncidentDatabase"), previous);
        if (!createControl())
            return false;
    } else if (mSettings.value(QStringLiteral("IncidentDatabase")).toString() != text) {
        // The planner chose another file when this one could not be opened.
        switched = false;
    }
    // The captured session goes onto whichever control was finally made, so the map keeps its
    // layers and extent across the switch.
    applySession(kept);
    updateTitle();
    return switched;
}

} // namespace fenmap

// The host's main window: creating the control, the menus, the session, the script console,
// and the mission, day and database choosers.
#include "host/hostwindow.h"

#include "frame/installfolder.h"
#include "frame/toolbarmodel.h"
#include "gps/missiongpx.h"
#include "host/scripthost.h"
#include "host/session.h"
#include "mission/incidentdb.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace fenmap {

HostWindow::HostWindow(QSettings& settings, bool scripted)
    : mSettings(settings), mScripted(scripted) {
    setObjectName(QStringLiteral("fenmapHost"));
    setWindowTitle(QStringLiteral("fenmap host"));
    mServices = std::make_unique<HostServices>(this, scripted);
    mTracker = std::make_unique<HostTracker>(nullptr, scripted);
    mScripts = std::make_unique<ScriptHost>(*this);
    mSessionGroup = sessionGroup(installationFolder(mSettings));
    buildConsole();
    buildMenus();
    resize(1100, 720);
}

HostWindow::~HostWindow() {
    delete mControl;
    mControl = nullptr;
}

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
            auto* control = new UserControl1(this, services, &mSettings);
            delete mControl;
            mControl = control;
            mTracker->setInteractive(mControl->Map1());
            // Wide enough for layer names such as "states_provinces" beside the swatch.
            mControl->setLegendWidthTwips(3600);
            setCentralWidget(mControl);
            mScripts->bindControl();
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
            mSettings.setValue(QStringLiteral("IncidentDatabase"),
                               QStringLiteral("sqlite:") + *file);
            // The environment would win over the choice just made.
            qunsetenv("FENMAP_DB");
        }
    }
}

void HostWindow::buildMenus() {
    QMenu* tasks = menuBar()->addMenu(QStringLiteral("&Tasks"));
    tasks->setObjectName(QStringLiteral("mnuTasks"));
    for (int position = 1; position <= ToolbarModel::buttonCount(); ++position) {
        const QString key = ToolbarModel::keyAt(position);
        if (key.isEmpty()) {
            tasks->addSeparator();
            continue;
        }
        const ToolButtonDef& def = kToolButtons[static_cast<std::size_t>(position - 1)];
        QAction* a = tasks->addAction(QString::fromLatin1(def.toolTip).trimmed() +
                                      QStringLiteral("  [") + key + QLatin1Char(']'));
        a->setObjectName(QStringLiteral("task_") + key);
        connect(a, &QAction::triggered, this, [this, key] {
            if (mControl)
                mControl->doTask(key);
        });
    }

    QMenu* mission = menuBar()->addMenu(QStringLiteral("&Mission"));
    connect(mission->addAction(QStringLiteral("Mission and day...")), &QAction::triggered, this,
            &HostWindow::chooseMissionAndDay);
    connect(mission->addAction(QStringLiteral("Incident database...")), &QAction::triggered, this,
            &HostWindow::chooseDatabase);
    mission->addSeparator();
    QAction* fresh = mission->addAction(QStringLiteral("New session"));
    fresh->setObjectName(QStringLiteral("mnuNewSession"));
    connect(fresh, &QAction::triggered, this, &HostWindow::newSession);
    mission->addSeparator();
    connect(mission->addAction(QStringLiteral("Quit")), &QAction::triggered, this, &QWidget::close);

    QMenu* gps = menuBar()->addMenu(QStringLiteral("&GPS"));
    gps->setObjectName(QStringLiteral("mnuGps"));
    connect(gps->addAction(QStringLiteral("Export mission as GPX...")), &QAction::triggered, this,
            [this] {
                const std::optional<QString> path =
                    mServices->saveFile(QStringLiteral("Export the mission as GPX"),
                                        QStringLiteral("GPX files (*.gpx)|*.gpx"), QString());
                if (path)
                    exportGpx(*path);
            });
    connect(gps->addAction(QStringLiteral("Import GPX as layers...")), &QAction::triggered, this,
            [this] {
                const std::optional<QString> path =
                    mServices->openFile(QStringLiteral("Import a GPX file"),
                                        QStringLiteral("GPX files (*.gpx)|*.gpx"), QString());
                if (path)
                    importGpx(*path);
            });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    QAction* console = mConsole->toggleViewAction();
    console->setText(QStringLiteral("Script console"));
    console->setObjectName(QStringLiteral("mnuScriptConsole"));
    view->addAction(console);
}

void HostWindow::restoreSession() {
    if (!mControl)
        return;
    std::optional<Session> session = readSession(mSettings, mSessionGroup);
    if (!session) {
        const QString shipped =
            QDir(installationFolder(mSettings)).filePath(QStringLiteral("default-session.ini"));
        if (QFileInfo::exists(shipped)) {
            QSettings first(shipped, QSettings::IniFormat);
            session = readSession(first, QString());
        }
    }
    if (!session)
        return;
    const QStringList missing = fenmap::restoreSession(*mControl, *session);
    // The status bar reads the map's centre until the pointer moves over the map.
    MapWindow* map = mControl->Map1();
    emit map->mouseMove(0, 0, map->width() / 2.0, map->height() / 2.0);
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

void HostWindow::saveSession() {
    if (mControl)
        writeSession(mSettings, mSessionGroup, captureSession(*mControl));
}

bool HostWindow::exportGpx(const QString& path) {
    if (!mControl)
        return false;
    QString file = path;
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
    const QString folder = QDir(mControl->gisDataFolder()).filePath(QStringLiteral("Imported"));
    QStringList shapefiles;
    QString error;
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
    int added = 0;
    for (const QString& shapefile : shapefiles)
        added += mControl->addLayerFile(shapefile) ? 1 : 0;
    return added;
}

void HostWindow::newSession() {
    if (!createControl())
        return;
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
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmMissionDay"));
    dialog.setWindowTitle(QStringLiteral("Mission and day"));
    auto* form = new QFormLayout(&dialog);
    auto* missionBox = new QSpinBox(&dialog);
    missionBox->setObjectName(QStringLiteral("MissionID"));
    missionBox->setRange(0, std::numeric_limits<qint16>::max());
    missionBox->setValue(mControl->MissionID());
    auto* dayBox = new QSpinBox(&dialog);
    dayBox->setObjectName(QStringLiteral("DayID"));
    dayBox->setRange(0, std::numeric_limits<qint16>::max());
    dayBox->setValue(mControl->DayID());
    form->addRow(QStringLiteral("Mission"), missionBox);
    form->addRow(QStringLiteral("Day"), dayBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    mControl->setMissionID(static_cast<qint16>(missionBox->value()));
    mControl->setDayID(static_cast<qint16>(dayBox->value()));
}

void HostWindow::chooseDatabase() {
    bool ok = false;
    const QString current = mSettings.value(QStringLiteral("IncidentDatabase")).toString();
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Incident database"),
        QStringLiteral("Location (sqlite:PATH or postgresql://USER@HOST:PORT/DBNAME); empty for "
                       "the installation's own database:"),
        QLineEdit::Normal, current, &ok);
    if (!ok)
        return;
    const QString previous = current;
    qunsetenv("FENMAP_DB"); // the choice made here wins over the environment
    if (text.trimmed().isEmpty())
        mSettings.remove(QStringLiteral("IncidentDatabase"));
    else
        mSettings.setValue(QStringLiteral("IncidentDatabase"), text.trimmed());
    if (!createControl()) {
        mSettings.setValue(QStringLiteral("IncidentDatabase"), previous);
        createControl();
    }
}

} // namespace fenmap

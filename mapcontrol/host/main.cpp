// fenmap-host: a desktop host that embeds the map control as an incident-management program
// would, with a script console.
//
//   fenmap-host [-platform offscreen] [--script FILE] [--settings FILE.ini] [--timing]
//               [--answer-file PATH]...
//
// --script runs the JavaScript file once the window is up and exits with the code the script
// passes to host.quit() (0 when it ends without calling it, 1 on an uncaught error).
// --answer-file queues the answer of a file prompt that comes before the script can run (the
// choice of another incident database at start).
// --settings keeps the host's settings (InstallFolder, IncidentDatabase, the sessions) in an
// INI file. The session of the installation (layers, extent, coordinate system, mission and
// day) is restored at start, before a script runs, and saved at exit.
// FENMAP_HOME names the installation folder, FENMAP_DB the incident database.
// --timing reports on stderr how long after the process started (its exec, as the kernel
// counts it, so loading the libraries counts too) the session's map was first drawn whole.
#include "frame/installfolder.h"
#include "host/hostwindow.h"
#include "host/scripthost.h"
#include "host/session.h"
#include "mapcomponent/gdalsupport.h"
#include "mapcomponent/mapwindow/layercache.h"
#include "mission/modulestate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <proj.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

using namespace fenmap;

namespace {

// Milliseconds since the kernel started this process (the starttime of /proc/self/stat, in
// clock ticks since boot, against the boot clock); -1 when it cannot be read.
qint64 processAgeMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in brackets may hold blanks: the fields are counted after its end.
    const int end = text.lastIndexOf(')');
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    constexpr int kStartTime = 22 - 3; // field 22, counted from field 3
    bool ok = false;
    const qint64 startTicks = fields.size() > kStartTime ? fields[kStartTime].toLongLong(&ok) : 0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - startTicks * 1000 / ticksPerSecond;
}

// Sets up, for the process, the conversions the start makes with the session's system
// (`systemText` as the session keeps it), in the order the start needs them: the mission's
// objects from the storage system into the map's and back, then GDAL's drivers, the drawing of
// the layers, and the status bar's readout from the map's into the first UTM system. Each
// conversion is a search of PROJ's database of tens of milliseconds (the way back a copy of the
// way there); made here, the window's and the drawing's threads find them ready (or wait for
// the one under way instead of searching too).
void prepareStartConversions(const QString& systemText) {
    const CoordSysPtr map = coordSysFromText(systemText);
    const CoordSysPtr storage = CoordSys::geographic(kStorageCode);
    if (!map || !storage) {
        detail::ensureGdal();
        return;
    }
    CoordSys::prepareConversion(*storage, *map);
    CoordSys::prepareConversion(*map, *storage);
    detail::ensureGdal();
    // The drawing's own conversions, of the mission's layers and of the world's (WGS 84).
    detail::prepareLayerConversion(storage, map);
    detail::prepareLayerConversion(CoordSys::geographic(4326), map);
    // The readout's is needed only once the pointer moves over the map.
    if (const CoordSysPtr utm = CoordSys::projected(kInitialUtmCode))
        CoordSys::prepareConversion(*map, *utm);
}

// The system of the session the start will put back, as the settings tell it (the file of
// --settings, in either of its forms, or the platform's settings); empty when there is none.
// Read before the application is made, only to set up its conversions early: the start reads
// the settings again as it always does.
QString earlySessionSystem(int argc, char** argv) {
    QString file;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--settings" && i + 1 < argc)
            file = QString::fromLocal8Bit(argv[i + 1]);
        else if (a.startsWith("--settings="))
            file = QString::fromLocal8Bit(a.mid(11));
    }
    const std::unique_ptr<QSettings> settings =
        file.isEmpty() ? std::make_unique<QSettings>()
                       : std::make_unique<QSettings>(file, QSettings::IniFormat);
    const std::optional<Session> session = startSession(*settings, installationFolder(*settings));
    return session ? session->coordSys : QString();
}

// Held while the warm-up thread opens PROJ's database or searches it. A fork waits for it
// (pthread_atfork below): PROJ before 9.5 takes a lock of its own while a context opens the
// database, and a child forked meanwhile (Qt's D-Bus connection starts dbus-launch while the
// application is made, when no session bus is known) would wait for that lock for ever in
// PROJ's fork handler, and the window with it.
std::mutex& projWarmUpLock() {
    static std::mutex m;
    return m;
}

void holdForksDuringProjWarmUp() {
    pthread_atfork([] { projWarmUpLock().lock(); }, [] { projWarmUpLock().unlock(); },
                   [] { projWarmUpLock().unlock(); });
}

} // namespace

int main(int argc, char** argv) {
    const bool timing = std::any_of(argv + 1, argv + argc,
                                    [](const char* a) { return qstrcmp(a, "--timing") == 0; });
    // Where the process stood when main began: the libraries are loaded by then.
    const qint64 atMain = timing ? processAgeMs() : -1;
    QElapsedTimer clock;
    clock.start();
    // The first opening of the PROJ database in a process costs tens of milliseconds, and the
    // search for the operation from the storage system into the session's (across datums) some
    // fifty more; both are done on the second core while the window, the control and the
    // session are made, so that the session's restore finds the conversion ready or under way.
    // The session's system is read from the settings before the application is made, for the
    // search to start at once. GDAL's drivers are registered after the search (about 10 ms;
    // the main thread registers them itself if it needs them first), then the drawing's and
    // the readout's conversions are set up. Forks wait while the thread works with PROJ (see
    // projWarmUpLock).
    std::promise<QString> startSystem;
    holdForksDuringProjWarmUp();
    std::thread projWarmUp([system = startSystem.get_future()]() mutable {
        {
            const std::lock_guard<std::mutex> hold(projWarmUpLock());
            PJ_CONTEXT* context = proj_context_create();
            proj_destroy(proj_create(context, "EPSG:4326"));
            proj_context_destroy(context);
        }
        // Not held while waiting: the main thread may fork before it tells the system.
        const QString systemText = system.get();
        const std::lock_guard<std::mutex> hold(projWarmUpLock());
        prepareStartConversions(systemText);
    });
    const auto joined = qScopeGuard([&projWarmUp] { projWarmUp.join(); });
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("fenmap"));
    startSystem.set_value(earlySessionSystem(argc, argv));
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host program of the fenmap map control."));
    parser.addHelpOption();
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("Run a JavaScript file and exit."),
                                          QStringLiteral("file"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("Keep the settings in an INI file."),
                                            QStringLiteral("file"));
    const QCommandLineOption timingOption(QStringLiteral("timing"),
                                          QStringLiteral("Report the time to the first map."));
    parser.addOption(scriptOption);
    parser.addOption(settingsOption);
    const QCommandLineOption answerOption(
        QStringLiteral("answer-file"),
        QStringLiteral("Answer a file prompt met before the script runs (repeatable)."),
        QStringLiteral("path"));
    parser.addOption(timingOption);
    parser.addOption(answerOption);
    parser.process(app);

    std::unique_ptr<QSettings> settings =
        parser.isSet(settingsOption)
            ? std::make_unique<QSettings>(parser.value(settingsOption), QSettings::IniFormat)
            : std::make_unique<QSettings>();
    const bool scripted = parser.isSet(scriptOption);
    QTextStream err(stderr);

    HostWindow window(*settings, scripted);
    for (const QString& path : parser.values(answerOption))
        window.services().queueFile(path);
    if (!window.createControl()) {
        err << "fenmap-host: no incident database could be opened.\n";
        for (const QString& m : window.services().messages())
            err << m << "\n";
        moduleState().IncidentConnection.reset();
        return 3;
    }
    const qint64 controlMs = clock.elapsed();
    qint64 restoredMs = -1;
    MapWindow* map = window.control()->Map1();
    if (timing) {
        // The first drawing that is whole: the window, sized and with the session put back,
        // is drawn once (drawing is held back until then) and may finish in the background.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(map, &MapWindow::afterDraw, map,
                                       [map, atMain, &clock, &restoredMs, controlMs, connection] {
                                           if (restoredMs < 0 || !map->isDrawn())
                                               return;
                                           const qint64 sinceMain = clock.elapsed();
                                           const qint64 total =
                                               atMain >= 0 ? atMain + sinceMain : sinceMain;
                                           QTextStream(stderr)
                                               << "fenmap-host: first map painted after " << total
                                               << " ms (main entered at " << atMain
                                               << " ms, control at " << atMain + controlMs
                                               << " ms, session restored at " << atMain + restoredMs
                                               << " ms; " << map->layerCount() << " layers)\n";
                                           QObject::disconnect(*connection);
                                       });
    }
    // Showing the window and putting the session back, layer by layer, make one drawing.
    map->holdDrawing();
    window.show();
    window.restoreSession();
    restoredMs = clock.elapsed();
    map->releaseDrawing();

    if (scripted) {
        const QString path = parser.value(scriptOption);
        QTimer::singleShot(0, &window, [&window, path, &err] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                err << "fenmap-host: cannot read the script " << path << "\n";
                QCoreApplication::exit(2);
                return;
            }
            const QString error =
                window.scripts().evaluate(QString::fromUtf8(file.readAll()), path);
            if (window.scripts().quitRequested())
                return;
            if (!error.isEmpty()) {
                err << error << "\n";
                QCoreApplication::exit(1);
                return;
            }
            QCoreApplication::exit(0);
        });
    }
    const int code = app.exec();
    window.saveSession();
    // The connection lives for the process, but must close while Qt's database registry still
    // exists: the module state itself is destroyed only after main returns.
    moduleState().IncidentConnection.reset();
    return window.scripts().quitRequested() ? window.scripts().exitCode() : code;
}

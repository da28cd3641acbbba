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
#include "host/hostwindow.h"
#include "host/scripthost.h"
#include "mission/modulestate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <memory>

using namespace fenmap;

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("fenmap"));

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
    if (parser.isSet(timingOption)) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection =
            QObject::connect(window.control()->Map1(), &MapWindow::afterDraw, [&clock, connection] {
                QTextStream(stderr)
                    << "fenmap-host: first map painted after " << clock.elapsed() << " ms\n";
                QObject::disconnect(*connection);
            });
    }
    window.show();
    window.restoreSession();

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

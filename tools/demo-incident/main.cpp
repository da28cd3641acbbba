// fenmap-demo-db: a sample incident for the map control, and the import of a
// team's own subject profiles.
//
//   fenmap-demo-db create [--db LOCATION] [--mission ID]
//   fenmap-demo-db import-profiles FILE.csv [--db LOCATION]
//
// LOCATION is a FENMAP_DB text (sqlite:PATH, postgresql://USER@HOST:PORT/DBNAME,
// odbc:...); without --db the configured database is used (FENMAP_DB, the
// settings, or the embedded default). "create" makes the database, or the
// tables in an empty PostgreSQL database or schema, when they do not exist.
#include "mission/databaselocation.h"
#include "mission/incidentdb.h"
#include "mission/subjectprofilecsv.h"
#include "sampleincident.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTextStream>

#include <cstdio>

using namespace fenmap;

// Exit status 0 on success, 2 for a bad command line or mission id, 1 for an unreadable CSV file
// or a caught IncidentDbError.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both names are set before the default-constructed QSettings below, which uses them to find
    // the settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("fenmap"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a sample incident in the incident database, or imports subject profiles.\n"
        "Commands:\n"
        "  create                     a mission with call assignments and logged positions,\n"
        "                             areas, routes and illustrative subject profiles\n"
        "  import-profiles FILE.csv   the rows of FILE.csv into table subjprof (columns\n"
        "                             iorder, npoa25, npoa50, npoa75, navgsecahi, navgseca75,\n"
        "                             navgseca50, navgseca25)"));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Database location (a FENMAP_DB text)."),
                                      QStringLiteral("location"));
    // The default "1" makes --mission optional for create; import-profiles never reads it.
    const QCommandLineOption missionOption(QStringLiteral("mission"),
                                           QStringLiteral("Mission id of the sample (default 1)."),
                                           QStringLiteral("id"), QStringLiteral("1"));
    parser.addOption(dbOption);
    parser.addOption(missionOption);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("create or import-profiles"));
    // process() handles --help and unknown options itself and ends the program before the checks
    // below run.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty string when no command was given, so that case also falls through to
    // the usage text.
    const QString command = args.value(0);
    // create takes exactly one positional argument and import-profiles exactly two; "create extra"
    // or "import-profiles" without a file prints the help to standard error and returns 2.
    if (!((command == QLatin1String("create") && args.size() == 1) ||
          (command == QLatin1String("import-profiles") && args.size() == 2))) {
        err << parser.helpText();
        return 2;
    }

    try {
        DatabaseLocation location;
        // An explicit --db wins over the configured location; otherwise configuredDatabaseLocation
        // decides from the settings.
        if (parser.isSet(dbOption)) {
            location = parseDatabaseLocation(parser.value(dbOption));
        } else {
            QSettings settings;
            location = configuredDatabaseLocation(settings);
        }
        if (command == QLatin1String("create")) {
            bool ok = false;
            const int mission = parser.value(missionOption).toInt(&ok);
            // The id is later narrowed to std::int16_t, hence 1 to 32767: "40000" parses with ok
            // true but is refused here, "abc" leaves ok false; both return 2 before any database
            // is opened.
            if (!ok || mission < 1 || mission > 32767) {
                err << "The mission id must be a whole number from 1 to 32767.\n";
                return 2;
            }
            // Only create sets createIfMissing; import-profiles opens the location exactly as
            // parsed or configured.
            location.createIfMissing = true;
            auto db = IncidentDatabase::open(location);
            const demo::SampleSummary s = demo::createSampleIncident(*db, std::int16_t(mission));
            out << "Sample incident stored in " << location.describe() << ":\n"
                << "  mission " << mission << ": " << s.callAssignments << " call assignments with "
                << s.loggedPositions << " logged positions, " << s.missionAreaIds.size()
                << " mission areas, " << s.missionRoutes.size() << " mission routes\n"
                << "  " << s.defaultAreaIds.size() << " default areas, " << s.defaultRouteIds.size()
                << " default routes\n"
                << "  " << s.subjectProfiles << " subject profiles " << demo::kIllustrative << "\n";
        } else {
            // The CSV file is opened before the database, so an unreadable file returns 1 without
            // the database being opened.
            QFile file(args[1]);
            if (!file.open(QIODevice::ReadOnly)) {
                err << "Cannot read " << args[1] << ": " << file.errorString() << "\n";
                return 1;
            }
            auto db = IncidentDatabase::open(location);
            const int n = importSubjectProfilesCsv(*db, file);
            // n is the count importSubjectProfilesCsv returns, printed as it is.
            out << n << " subject profiles imported into " << location.describe() << "\n";
        }
    } catch (const IncidentDbError& e) {
        // Only IncidentDbError is caught; its message goes to standard error and the status is 1.
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

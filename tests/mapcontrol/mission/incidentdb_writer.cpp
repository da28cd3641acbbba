// Helper of the concurrency test: inserts COUNT mission areas and COUNT
// mission routes, alternately, into the database given as a FENMAP_DB text.
// Usage: incidentdb_writer LOCATION COUNT MISSION
#include "mission/incidentdb.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: incidentdb_writer LOCATION COUNT MISSION\n");
        return 2;
    }
    try {
        const auto location = fenmap::parseDatabaseLocation(QString::fromLocal8Bit(argv[1]));
        fenmap::IncidentDatabase::Options options;
        // The waits are long and the lock is retried because other writer processes of the
        // concurrency test hold the same database while this one inserts.
        options.busyTimeoutMs = 30000;
        options.lockTimeoutMs = 5000;
        options.lockAttempts = 20;
        auto db = fenmap::IncidentDatabase::open(location, options);
        // std::atoi gives 0 for text that is not a number, so a bad COUNT makes the loop insert
        // nothing and the process still exits 0.
        const int count = std::atoi(argv[2]);
        const auto mission = static_cast<std::int16_t>(std::atoi(argv[3]));
        for (int i = 0; i < count; ++i) {
            fenmap::MissionAreaInput area;
            // The process id in each name keeps the rows of the parallel writers apart, so a test
            // can count each writer's rows by name.
            area.areaName =
                QStringLiteral("area %1 of process %2").arg(i).arg(app.applicationPid());
            db->insertMissionArea(mission, area);
            fenmap::MissionRouteInput route;
            route.trailName =
                QStringLiteral("route %1 of process %2").arg(i).arg(app.applicationPid());
            db->insertMissionRoute(mission, route);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

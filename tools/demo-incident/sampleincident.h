// createSampleIncident: a sample incident written into an incident database.
#pragma once
// A sample incident for demonstrations and trials of the map control.

#include "mission/incidentdb.h"

#include <QString>

namespace fenmap::demo {

struct SampleSummary {
    int callAssignments = 0;
    int loggedPositions = 0;
    QList<std::int16_t> missionAreaIds;
    QList<NewRoute> missionRoutes;
    QList<std::int16_t> defaultAreaIds;
    QList<std::int16_t> defaultRouteIds;
    int subjectProfiles = 0;
};

// Every subject profile the sample stores carries this in its label.
inline const QString kIllustrative = QStringLiteral("(illustrative, not for operational use)");

// Adds to the database, for the mission: three call assignments with their
// logged positions (longitude and latitude in degrees of the storage system,
// geographic Clarke 1866), two mission areas and two mission routes, two
// default areas and two default routes, and three subject profiles whose
// labels say they are illustrative only. Ids come from the usual allocation,
// so the sample can be added to a database that already holds data.
SampleSummary createSampleIncident(IncidentDatabase& db, std::int16_t missionId);

} // namespace fenmap::demo

// The sample incident: teams with their logged positions, mission and default areas and
// routes, and illustrative subject profiles.
#include "sampleincident.h"

#include <QDateTime>

#include <cmath>

namespace fenmap::demo {

namespace {

// A trailhead on the west side of a volcano in UTM zone 10N, the zone of the
// control's first UTM system, so that tracks fall on the initial grid.
constexpr double kBaseLon = -121.76;
// The base latitude also sets the east-west scale of the fixes below: one degree of longitude
// there spans about 111132 x 0.703, roughly 78100 m.
constexpr double kBaseLat = 45.33;

// Each Team becomes one call assignment, and its place in kTeams decides which mission area it is
// given.
struct Team {
    int id;
    const char* name;
    double headingDeg; // direction the team walks from the trailhead
    // A team with 0 fixes still gets its call assignment but adds nothing to loggedPositions.
    int fixes;         // positions logged, one every 10 minutes
};

// With 18, 12 and 0 fixes the sample logs 30 positions for 3 call assignments.
const Team kTeams[] = {
    {1, "Hasty 1", 20.0, 18},
    {2, "Dog team 2", 75.0, 12},
    {3, "Grid team 3", 140.0, 0}, // checked in, no position reported yet
};

} // namespace

// Areas and routes are inserted first, each by its own call, because the call assignments below
// need the mission area ids these calls return; the summary collects ids and counts in insertion
// order.
SampleSummary createSampleIncident(IncidentDatabase& db, std::int16_t missionId) {
    SampleSummary summary;

    MissionAreaInput north;
    north.areaName = QStringLiteral("North ridge");
    north.sizeKm2 = 2.4;
    north.accessHours = 0.5;
    north.exitHours = 0.75;
    north.baselineDesc = {QStringLiteral("Ridge trail"), QStringLiteral("Creek"),
                          QStringLiteral("Snow line"), QStringLiteral("Road 1810")};
    north.baselineLength = {1.6, 1.2, 2.0, 0.9};
    north.consensusPoa = {30, 25, 35, 20, 30, 28};
    summary.missionAreaIds << db.insertMissionArea(missionId, north);

    // Copying north keeps its access and exit hours and its four baselines; only the name, size
    // and consensus values differ.
    MissionAreaInput creek = north;
    creek.areaName = QStringLiteral("Zigzag creek drainage");
    creek.sizeKm2 = 3.1;
    creek.consensusPoa = {20, 30, 15, 25, 22, 18};
    summary.missionAreaIds << db.insertMissionArea(missionId, creek);

    MissionRouteInput ridge;
    ridge.trailName = QStringLiteral("Ridge trail");
    ridge.conditions = QStringLiteral("Snow above 1600 m");
    ridge.direction = QStringLiteral("North-east");
    ridge.lengthKm = 6.2;
    ridge.startElevation = 1180;
    ridge.endElevation = 1710;
    ridge.ascentElevation = 590;
    ridge.descentElevation = 60;
    ridge.accessHours = 0.25;
    ridge.exitHours = 1.5;
    ridge.taskHours = 3;
    ridge.consensusPoa = {15, 20, 10, 15, 18, 12};
    ridge.weightingFactor = 1;
    summary.missionRoutes << db.insertMissionRoute(missionId, ridge);
    // creekPath keeps ridge's elevations, hours, consensus values and weighting; only the name,
    // conditions, direction and length change.
    MissionRouteInput creekPath = ridge;
    creekPath.trailName = QStringLiteral("Creek path");
    creekPath.conditions = QStringLiteral("Wet, fallen trees");
    creekPath.direction = QStringLiteral("East");
    creekPath.lengthKm = 4.1;
    summary.missionRoutes << db.insertMissionRoute(missionId, creekPath);

    DefaultAreaInput campground;
    campground.areaName = QStringLiteral("Campground loop");
    campground.sizeKm2 = 0.8;
    campground.accessHours = 0.1;
    campground.exitHours = 0.1;
    campground.comments = QStringLiteral("Check restrooms and the amphitheatre.");
    summary.defaultAreaIds << db.insertDefaultArea(campground);
    // lake keeps the campground's access and exit hours.
    DefaultAreaInput lake = campground;
    lake.areaName = QStringLiteral("Lake shore");
    lake.sizeKm2 = 1.5;
    lake.comments = QStringLiteral("Boat launch and the east inlet.");
    summary.defaultAreaIds << db.insertDefaultArea(lake);

    DefaultRouteInput road;
    road.trailName = QStringLiteral("Forest road 2618");
    road.conditions = QStringLiteral("Gravel");
    road.direction = QStringLiteral("South");
    road.lengthKm = 9.5;
    road.startElevation = 900;
    road.endElevation = 760;
    road.ascentElevation = 40;
    road.descentElevation = 180;
    road.accessHours = 0.2;
    road.exitHours = 0.2;
    road.taskHours = 1;
    road.comments = QStringLiteral("Drivable; gate at the south end.");
    summary.defaultRouteIds << db.insertDefaultRoute(road);
    // lakeTrail keeps the road's direction, elevations, hours and taskHours.
    DefaultRouteInput lakeTrail = road;
    lakeTrail.trailName = QStringLiteral("Lake trail");
    lakeTrail.conditions = QStringLiteral("Packed dirt");
    lakeTrail.lengthKm = 3.3;
    lakeTrail.comments = QStringLiteral("Loop, both ends at the day-use lot.");
    summary.defaultRouteIds << db.insertDefaultRoute(lakeTrail);

    // Host-side rows: the teams and their radio fixes, written in one go.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-4 * 3600);
    // Call assignments, positions and subject profiles go through a single inTransaction call,
    // unlike the areas and routes written above.
    db.inTransaction([&] {
        int areaIndex = 0;
        for (const Team& t : kTeams) {
            // Teams alternate between the two mission areas: areaIndex 0, 1, 2 picks ids [0], [1],
            // [0], so team 3 shares team 1's area; this needs missionAreaIds to hold the two ids
            // added above.
            const std::int16_t area = summary.missionAreaIds[areaIndex++ % 2];
            // Team 1 passes 0.65 as the last argument, the others 0.4.
            db.insertCallAssignment(missionId, t.id, QString::fromLatin1(t.name), area,
                                    t.id == 1 ? 0.65 : 0.4);
            ++summary.callAssignments;
            // About 250 m between fixes along the heading, with a gentle wander.
            const double heading = t.headingDeg * M_PI / 180.0;
            // A flat approximation around the trailhead: metres north are divided by a fixed
            // number of metres per degree of latitude, metres east by that number scaled by the
            // cosine of the base latitude.
            const double metresPerDegLat = 111132.0;
            const double metresPerDegLon = metresPerDegLat * std::cos(kBaseLat * M_PI / 180.0);
            // Fix k is stamped start + 600 k seconds; with start four hours before now, team 1's
            // last fix (k = 17) falls 170 minutes after start, still before the current time.
            for (int k = 0; k < t.fixes; ++k) {
                const double along = 250.0 * k;
                const double wander = 60.0 * std::sin(k * 0.7);
                // The wander is added at right angles to the heading. For team 1 (heading 20
                // degrees) at k = 4: along 1000 m, wander 60 sin 2.8 = about 20 m, east = about
                // 1000 x 0.342 + 20 x 0.940 = 361 m, north = about 1000 x 0.940 - 20 x 0.342 = 933
                // m, so about 0.0046 degrees east and 0.0084 degrees north of the trailhead.
                const double east = along * std::sin(heading) + wander * std::cos(heading);
                const double north = along * std::cos(heading) - wander * std::sin(heading);
                db.insertLoggedPosition(
                    missionId, t.id,
                    {kBaseLon + east / metresPerDegLon, kBaseLat + north / metresPerDegLat},
                    start.addSecs(600 * k));
                ++summary.loggedPositions;
            }
        }
        // Round numbers chosen for the demonstration, not survey statistics.
        const SubjectProfile profiles[] = {
            {QStringLiteral("Hiker ") + kIllustrative, 1.0, 2.0, 4.0, 60, 45, 30, 15},
            {QStringLiteral("Child ") + kIllustrative, 0.5, 1.0, 2.0, 90, 60, 40, 20},
            {QStringLiteral("Hunter ") + kIllustrative, 1.5, 3.0, 6.0, 50, 40, 25, 10},
        };
        // Each profile is counted as it is inserted, so subjectProfiles ends at 3.
        for (const SubjectProfile& p : profiles) {
            db.insertSubjectProfile(p);
            ++summary.subjectProfiles;
        }
    });
    // The summary is returned only once the inTransaction call has returned.
    return summary;
}

} // namespace fenmap::demo

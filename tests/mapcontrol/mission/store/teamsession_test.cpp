// A map's team session on a PostGIS team database (FENMAP_TEST_PG with PostGIS installed):
// another planner's record reaches the map by its notice; when the server ends both of the
// map's connections, what is written meanwhile (whose notice nobody hears) comes with the
// catch-up after the reconnection, over a new incident connection, and the selection moves to
// the reloaded object of the same record.
#include "mission/store/missionlayers.h"
#include "mission/store/postgislayers.h"
#include "mission/store/teamsession.h"
#include "teamdb.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

LinePtr segment(double lon) {
    return std::make_shared<Line>(std::vector<Points>{Points{{lon, 45.0}, {lon + 0.01, 45.0}}});
}

MissionRecord line(const QString& name) {
    MissionRecord r;
    r.name = name;
    r.color = 255;
    r.day = 0;
    return r;
}

QStringList names(const TrailCollectionPtr& c) {
    QStringList out;
    for (const TrailPtr& t : *c)
        out << t->TrailName();
    return out;
}

qint64 pidOf(IncidentDatabase& db) {
    QSqlQuery q(db.sqlConnection());
    return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toLongLong()
                                                                         : 0;
}

TEST(TeamSessionTest, WritesMissedWhileDisconnectedArriveWithTheCatchUp) {
    const QString why = test::TeamDatabase::unavailable();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    test::TeamDatabase team;
    const std::shared_ptr<IncidentDatabase> writerDb(team.open());
    const PostgisLayersPtr writer = PostgisLayers::attach(writerDb);
    ASSERT_TRUE(writer);
    const QString layer = QStringLiteral("Mission1ln");
    writer->ensureLayer(layer);
    writer->insert(layer, *segment(-122), line("L1"));

    ModuleState state;
    state.initialise();
    state.IncidentConnection = std::shared_ptr<IncidentDatabase>(team.open());
    state.MissionID = 1;
    state.DayID = 0;
    const QString folder = QStringLiteral("/nonexistent/team-session-test");
    ASSERT_TRUE(LoadMissionObjects(state, folder, 1, 0, nullptr));
    state.MissionLoadPending = false;
    ASSERT_EQ(names(state.colDrawnLines), QStringList{"L1"});
    const TrailPtr selected = state.colDrawnLines->item(1);
    selected->Selected = true;
    state.CurrentSelection->TypeInt = static_cast<qint16>(SelectionType::DrawnLine);
    state.CurrentSelection->IndexInt = 1;
    state.CurrentSelection->pTrail = selected;

    TeamListener::Options fast;
    fast.checkIntervalMs = 100;
    fast.firstRetryMs = 50;
    fast.maxRetryMs = 200;
    int redraws = 0;
    TeamSession session(state, folder, {nullptr, [&] { ++redraws; }}, nullptr, fast);
    QStringList notices;
    QObject::connect(&session, &TeamSession::notice, [&](const QString& t) { notices << t; });
    session.follow();
    ASSERT_TRUE(session.listener() && session.listener()->listening());
    EXPECT_EQ(session.statusText(), "Team: connected");

    // Heard: another planner's line joins the map.
    QSignalSpy applied(&session, &TeamSession::applied);
    writer->insert(layer, *segment(-121), line("L2"));
    ASSERT_TRUE(applied.wait(10000));
    EXPECT_EQ(names(state.colDrawnLines), (QStringList{"L1", "L2"}));
    EXPECT_GT(redraws, 0);

    // The server ends the map's connections; a line written before the listener can try
    // again (nothing runs the event loop meanwhile) is not heard.
    const std::shared_ptr<IncidentDatabase> oldIncident = state.IncidentConnection;
    QSignalSpy lost(session.listener(), &TeamListener::connectionLost);
    for (const qint64 pid : {session.listener()->backendPid(), pidOf(*oldIncident)})
        team.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_TRUE(session.offline());
    EXPECT_EQ(session.statusText(), "Team: connection lost, reconnecting");
    writer->insert(layer, *segment(-120), line("L3"));
    EXPECT_EQ(names(state.colDrawnLines), (QStringList{"L1", "L2"})); // the map keeps its own

    QSignalSpy caughtUp(&session, &TeamSession::caughtUp);
    ASSERT_TRUE(caughtUp.wait(10000));
    EXPECT_FALSE(session.offline());
    EXPECT_EQ(names(state.colDrawnLines), (QStringList{"L1", "L2", "L3"}));
    EXPECT_NE(state.IncidentConnection, oldIncident);
    EXPECT_GT(pidOf(*state.IncidentConnection), 0);
    // The selection is the reloaded object of the same record.
    const TrailPtr now = state.CurrentSelection->pTrail;
    ASSERT_TRUE(now);
    EXPECT_EQ(now->TrailName(), "L1");
    EXPECT_TRUE(now->Selected);
    EXPECT_EQ(state.CurrentSelection->IndexInt, 1);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices[0].contains("was lost")) << notices[0].toStdString();
    EXPECT_TRUE(notices[1].contains("is back")) << notices[1].toStdString();
}

} // namespace
} // namespace fenmap

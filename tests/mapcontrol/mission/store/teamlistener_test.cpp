// The team listener on the PostgreSQL server of FENMAP_TEST_PG: another connection's notice on
// the schema's channel arrives decoded, this host's own writes and foreign payloads do not, and
// a connection the server ends is reported at once, taken up again by itself and announced
// as caught up; a listener that cannot reach any server says so and keeps trying.
#include "mission/store/teamlistener.h"
#include "scratchdb.h"

#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

using test::Backend;

// Each test gets its own scratch PostgreSQL database from FENMAP_TEST_PG and a writer connection
// on it. Notices are raised on the writer through db->scalar. In the first test, the writer's
// backend pid also serves as the listener's own origin.
class TeamListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP inside SetUp skips the whole test body, so no test runs against an unset
        // server.
        if (test::testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG names no PostgreSQL server";
        db = std::make_unique<test::ScratchDatabase>(Backend::PostgreSql);
        writer = std::shared_ptr<IncidentDatabase>(db->open());
    }
    std::unique_ptr<test::ScratchDatabase> db;
    std::shared_ptr<IncidentDatabase> writer;
};

// Only idRec and origin vary between calls. idRec tells the tests which notice came through, and
// origin is compared with the listener's own-origin function.
TeamChange change(qint32 idRec, qint64 origin) {
    TeamChange c;
    c.layer = QStringLiteral("Mission3ply");
    c.op = TeamOp::Insert;
    c.idRec = idRec;
    c.mission = 3;
    c.day = 1;
    c.origin = origin;
    return c;
}

TEST_F(TeamListenerTest, OtherPlannersNoticesArriveDecodedOwnAndForeignOnesDoNot) {
    QSqlQuery pid(writer->sqlConnection());
    ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
    // This pid is handed to the listener as "this host's" origin, so a payload carrying it counts
    // as the listener's own write.
    const qint64 ownPid = pid.value(0).toLongLong();
    ASSERT_GT(ownPid, 0);
    TeamListener listener(db->location(), [&] { return ownPid; });
    ASSERT_TRUE(listener.start()) << listener.lastError().toStdString();
    EXPECT_EQ(listener.channel(), teamChannel(db->location().schema));
    QSignalSpy changes(&listener, &TeamListener::changed);

    const QString channel = listener.channel();
    // Of the four notices, only idRec 7 may arrive. Number 5 carries the own origin, the next
    // payload is not a team change, and number 6 goes to another channel.
    db->scalar(QStringLiteral("SELECT pg_notify(?, ?)"), {channel, teamPayload(change(5, ownPid))});
    db->scalar(QStringLiteral("SELECT pg_notify(?, ?)"), {channel, QStringLiteral("{\"x\":1}")});
    db->scalar(QStringLiteral("SELECT pg_notify(?, ?)"),
               {QStringLiteral("fenmap_elsewhere"), teamPayload(change(6, ownPid + 1))});
    db->scalar(QStringLiteral("SELECT pg_notify(?, ?)"),
               {channel, teamPayload(change(7, ownPid + 1))});

    // wait returns on the first emission. The four notices come from one connection in order, so
    // if 5 or 6 leaked through, it would be at(0) and the idRec check would fail.
    ASSERT_TRUE(changes.wait(10000));
    ASSERT_EQ(changes.count(), 1);
    const auto got = changes.at(0).at(0).value<TeamChange>();
    EXPECT_EQ(got.layer, "Mission3ply");
    EXPECT_EQ(got.op, TeamOp::Insert);
    EXPECT_EQ(got.idRec, 7);
    EXPECT_EQ(got.mission, 3);
    EXPECT_EQ(got.day, 1);
}

TEST_F(TeamListenerTest, AConnectionTheServerEndsIsReportedAndTakenUpAgain) {
    TeamListener::Options fast;
    // The intervals are shortened so that loss detection and several retries fit well inside the
    // 10-second waits below.
    fast.checkIntervalMs = 100;
    fast.firstRetryMs = 50;
    fast.maxRetryMs = 200;
    TeamListener listener(
        db->location(), [] { return 0; }, fast);
    ASSERT_TRUE(listener.start()) << listener.lastError().toStdString();
    const qint64 first = listener.backendPid();
    QSignalSpy lost(&listener, &TeamListener::connectionLost);
    QSignalSpy back(&listener, &TeamListener::reconnected);
    QSignalSpy changes(&listener, &TeamListener::changed);

    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {first}).toBool());
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_FALSE(listener.listening());
    EXPECT_FALSE(lost.at(0).at(0).toString().isEmpty());
    // reconnected may already have fired while lost.wait was running the event loop, so its count
    // is checked before waiting again.
    ASSERT_TRUE(back.count() > 0 || back.wait(10000));
    EXPECT_TRUE(listener.listening());
    // A different backend pid shows that the listener opened a fresh connection and did not reuse
    // the ended one.
    EXPECT_NE(listener.backendPid(), first);
    EXPECT_EQ(lost.count(), 1);

    // Subscribed again on the new connection.
    db->scalar(QStringLiteral("SELECT pg_notify(?, ?)"),
               {listener.channel(), teamPayload(change(8, 1))});
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_EQ(changes.at(0).at(0).value<TeamChange>().idRec, 8);
}

TEST_F(TeamListenerTest, NoServerAtStartIsSaid) {
    DatabaseLocation nowhere = db->location();
    nowhere.host = QStringLiteral("127.0.0.1");
    // With nothing listening on port 1, the connection attempt is refused at once.
    nowhere.port = 1; // a privileged port no database listens on
    TeamListener::Options fast;
    fast.firstRetryMs = 20;
    fast.maxRetryMs = 40;
    TeamListener listener(
        nowhere, [] { return 0; }, fast);
    // start reports failure to its caller rather than blocking; the short retry options keep the
    // background retries quick.
    EXPECT_FALSE(listener.start());
    EXPECT_FALSE(listener.lastError().isEmpty());
    EXPECT_FALSE(listener.listening());
}

} // namespace
} // namespace fenmap

// The host's assignment list model: the form's texts checked with their messages, a real log
// attached over the area's layer with the count of fixes stored and left out, a sortie marked
// done entering the map; on SQLite and the PostgreSQL test server.
#include "search/assignmentsmodel.h"
#include "searchfixture.h"

#include <fstream>

namespace fenmap::search::test {
namespace {

class AssignmentsModelTest : public SearchDbTest {};

TEST_P(AssignmentsModelTest, FormTextsAreCheckedWithTheirMessages) {
    AssignmentsModel model(*store, kMission, 3, QString());
    const QString area = QString::number(areaIds[0]);
    const struct {
        AssignmentFields fields;
        const char* message;
    } bad[] = {
        {{{}, QStringLiteral("T"), area, {}, QStringLiteral("0"), {}}, "sweep width"},
        {{{}, QStringLiteral("T"), area, {}, QStringLiteral("wide"), {}}, "sweep width"},
        {{{}, QStringLiteral("T"), area, {}, QStringLiteral("20"), QStringLiteral("101")},
         "0 to 100 %"},
        {{{}, QStringLiteral("T"), QString(), {}, QStringLiteral("20"), {}}, "Choose the area"},
        {{{}, QStringLiteral("T"), QStringLiteral("99"), {}, QStringLiteral("20"), {}},
         "has no area 99"},
        {{{}, QString(), area, {}, QStringLiteral("20"), {}}, "needs a name"},
        {{QStringLiteral("0"), QStringLiteral("T"), area, {}, QStringLiteral("20"), {}},
         "1 to 32767"},
    };
    for (const auto& c : bad) {
        const auto answer = model.save(c.fields);
        EXPECT_FALSE(answer.ok);
        EXPECT_NE(answer.message.indexOf(QString::fromUtf8(c.message)), -1)
            << answer.message.toStdString();
    }
    EXPECT_TRUE(model.rows().isEmpty());

    // A good one takes the day the host works on; its POD blank means none was typed.
    auto answer = model.save({{},
                              QStringLiteral("Hasty 1"),
                              area,
                              QStringLiteral("Hasty team"),
                              QStringLiteral("20"),
                              QString()});
    ASSERT_TRUE(answer.ok) << answer.message.toStdString();
    ASSERT_EQ(model.rows().size(), 1);
    EXPECT_EQ(model.rows()[0].dayId, 3);
    EXPECT_FALSE(model.rows()[0].podResponsive.has_value());
    // Edited on another day, it keeps its own day; a typed POD of 35 % is stored as 0.35.
    AssignmentsModel later(*store, kMission, 4, QString());
    answer = later.save({QString::number(answer.id), QStringLiteral("Hasty 1"), area,
                         QStringLiteral("Hasty team"), QStringLiteral("25"), QStringLiteral("35")});
    ASSERT_TRUE(answer.ok) << answer.message.toStdString();
    EXPECT_EQ(later.rows()[0].dayId, 3);
    EXPECT_DOUBLE_EQ(*later.rows()[0].podResponsive, 0.35);
    EXPECT_EQ(later.rows()[0].sweepWidthM, 25);
}

TEST_P(AssignmentsModelTest, TrackAttachedFromARealLogAndTheSortieDone) {
    // Area 1 is drawn around the BU-353 S4 log; a GPX copy of it with one fix lacking a time.
    const std::string box =
        "POLYGON((175.3138 -37.7858,175.3159 -37.7858,175.3159 -37.7838,175.3138 -37.7838,"
        "175.3138 -37.7858))";
    const std::filesystem::path gis = writeAreaLayer({{areaIds[0], box}});
    AssignmentsModel model(*store, kMission, 1, QString::fromStdString(gis.string()));
    const auto saved = model.save(
        {{}, QStringLiteral("Team 1"), QString::number(areaIds[0]), {}, QStringLiteral("20"), {}});
    ASSERT_TRUE(saved.ok);

    auto answer = model.attachTrack(saved.id, QStringLiteral(SHARED_DATA_DIR "/nmea/bu353s4.log"));
    ASSERT_TRUE(answer.ok) << answer.message.toStdString();
    EXPECT_NE(answer.message.indexOf(QStringLiteral("25 fixes stored")), -1)
        << answer.message.toStdString();
    const std::string gpx =
        writeGpx("t.gpx", "<trkpt lat=\"-37.7848\" lon=\"175.3148\"><time>2014-12-31T03:07:19Z"
                          "</time></trkpt><trkpt lat=\"-37.7846\" lon=\"175.3150\"/>"
                          "<trkpt lat=\"-37.7844\" lon=\"175.3152\"><time>2014-12-31T03:09:19Z"
                          "</time></trkpt>");
    answer = model.attachTrack(saved.id, QString::fromStdString(gpx));
    ASSERT_TRUE(answer.ok) << answer.message.toStdString();
    EXPECT_NE(answer.message.indexOf(QStringLiteral("2 fixes stored")), -1);
    EXPECT_NE(answer.message.indexOf(QStringLiteral("1 fixes without a time were not stored")), -1)
        << answer.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309 WHERE i204id = ?"), {saved.id}), 2);

    // A file that is no track, and an area without an outline in the layer: nothing stored.
    const std::filesystem::path junk = dir / "junk.gpx";
    std::ofstream(junk) << "<gpx><trk>";
    EXPECT_FALSE(model.attachTrack(saved.id, QString::fromStdString(junk.string())).ok);
    const auto other = model.save(
        {{}, QStringLiteral("Team 2"), QString::number(areaIds[1]), {}, QStringLiteral("20"), {}});
    answer = model.attachTrack(other.id, QString::fromStdString(gpx));
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.message.indexOf(QStringLiteral("has no area")), -1)
        << answer.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309")), 2);

    ASSERT_TRUE(model.setDone(saved.id, true).ok);
    const StatusTable t = store->status(kMission);
    EXPECT_GT(t.rows[0].podCum, 0);
    EXPECT_NEAR(t.rows[0].podCum, store->sortie(kMission, saved.id)->podComputed, 1e-15);
    EXPECT_FALSE(model.setDone(999, true).ok);
    ASSERT_TRUE(model.remove(other.id).ok);
    EXPECT_EQ(model.rows().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, AssignmentsModelTest,
                         testing::Values(Backend::Sqlite, Backend::PostgreSql), backendParamName);

} // namespace
} // namespace fenmap::search::test

// frmAssignments driven through its widgets by name: an assignment typed in and saved, a real
// log attached through the track chooser, the sortie marked done, a bad sweep width refused
// with its message; on SQLite and the PostgreSQL test server.
#include "search/frmassignments.h"
#include "searchfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace fenmap::search::test {
namespace {

class FrmAssignmentsTest : public SearchDbTest {};

TEST_P(FrmAssignmentsTest, AssignmentTrackAndDoneThroughTheForm) {
    const std::string box = "POLYGON((175.3138 -37.7858,175.3159 -37.7858,175.3159 -37.7838,"
                            "175.3138 -37.7838,175.3138 -37.7858))";
    const std::filesystem::path gis = writeAreaLayer({{areaIds[0], box}});
    AssignmentsModel model(*store, kMission, 1, QString::fromStdString(gis.string()));
    QStringList messages;
    QStringList tracks{QStringLiteral(SHARED_DATA_DIR "/nmea/bu353s4.log")};
    AssignmentsPrompts prompts{
        [&](const QString& text, bool ok) {
            messages << (ok ? QStringLiteral("ok: ") : QStringLiteral("warning: ")) + text;
        },
        [&]() -> std::optional<QString> {
            if (tracks.isEmpty())
                return std::nullopt;
            return tracks.takeFirst();
        }};
    frmAssignments form(model, prompts);
    form.show();
    auto* table = form.findChild<QTableWidget*>(QStringLiteral("tblAssignments"));
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("txtName"));
    auto* area = form.findChild<QComboBox*>(QStringLiteral("cboArea"));
    auto* width = form.findChild<QLineEdit*>(QStringLiteral("txtSweepWidth"));
    auto click = [&](const char* button) {
        auto* b = form.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    ASSERT_TRUE(table && name && area && width);
    ASSERT_EQ(area->count(), 3);

    // A sweep width of 0 is refused with the model's message; nothing is stored.
    QTest::keyClicks(name, QStringLiteral("Team 1"));
    area->setCurrentIndex(area->findData(areaIds[0]));
    QTest::keyClicks(width, QStringLiteral("0"));
    click("cmdSave");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("warning: The sweep width")));
    EXPECT_EQ(table->rowCount(), 0);

    width->clear();
    QTest::keyClicks(width, QStringLiteral("20"));
    click("cmdSave");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Team 1"));

    table->selectRow(0);
    click("cmdAttach");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_NE(messages[1].indexOf(QStringLiteral("25 fixes stored")), -1)
        << messages[1].toStdString();
    EXPECT_FALSE(table->item(0, 7)->text().isEmpty()); // L inside the area
    click("cmdDone");
    EXPECT_EQ(table->item(0, 8)->text(), QStringLiteral("done"));
    EXPECT_GT(store->status(kMission).rows[0].podCum, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309")), 25);
}

INSTANTIATE_TEST_SUITE_P(Backends, FrmAssignmentsTest,
                         testing::Values(Backend::Sqlite, Backend::PostgreSql), backendParamName);

} // namespace
} // namespace fenmap::search::test

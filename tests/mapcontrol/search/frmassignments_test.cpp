// frmAssignments driven through its widgets by name: an assignment typed in and saved, a real
// log attached through the track chooser, the sortie marked done, a bad sweep width refused
// with its message; on SQLite and the PostgreSQL test server.
#include "search/frmassignments.h"
#include "search/frmsearchstatus.h"
#include "searchfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <regex>

namespace fenmap::search::test {
namespace {

// Each test gets the fixture's scratch database with three mission areas and ROW at 25 %, plus its
// own temporary folder, and runs once per backend.
class FrmAssignmentsTest : public SearchDbTest {};

TEST_P(FrmAssignmentsTest, AssignmentTrackAndDoneThroughTheForm) {
    const std::string box = "POLYGON((175.3138 -37.7858,175.3159 -37.7858,175.3159 -37.7838,"
                            "175.3138 -37.7838,175.3138 -37.7858))";
    // The GIS folder holds a shapefile with an outline only for area 1; the model reads it to
    // measure the length of attached tracks inside that area.
    const std::filesystem::path gis = writeAreaLayer({{areaIds[0], box}});
    AssignmentsModel model(*store, kMission, 1, QString::fromStdString(gis.string()));
    QStringList messages;
    QStringList tracks{QStringLiteral(SHARED_DATA_DIR "/nmea/bu353s4.log")};
    // The first prompt records each message prefixed by "ok: " or "warning: " so the test can
    // check the kind; the second hands out the queued track paths one per call, then nullopt.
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
    // The combo lists the three mission areas that the fixture inserted.
    ASSERT_EQ(area->count(), 3);

    // A sweep width of 0 is refused with the model's message; nothing is stored.
    QTest::keyClicks(name, QStringLiteral("Team 1"));
    // Selecting by item data (the area id) rather than by row keeps the test independent of the
    // combo's ordering.
    area->setCurrentIndex(area->findData(areaIds[0]));
    QTest::keyClicks(width, QStringLiteral("0"));
    click("cmdSave");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("warning: The sweep width")));
    EXPECT_EQ(table->rowCount(), 0);

    // keyClicks appends to the existing text, so without clearing the field would read "020"
    // instead of "20".
    width->clear();
    QTest::keyClicks(width, QStringLiteral("20"));
    click("cmdSave");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Team 1"));

    // Attach acts on the selected row and takes the next path from the chooser prompt, here the
    // NMEA log.
    table->selectRow(0);
    click("cmdAttach");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_NE(messages[1].indexOf(QStringLiteral("25 fixes stored")), -1)
        << messages[1].toStdString();
    EXPECT_FALSE(table->item(0, 7)->text().isEmpty()); // L inside the area
    click("cmdDone");
    EXPECT_EQ(table->item(0, 8)->text(), QStringLiteral("done"));
    // Marking the sortie done is what gives the first status row a positive cumulative POD.
    EXPECT_GT(store->status(kMission).rows[0].podCum, 0);
    // The 25 fixes reported in the message are each stored as a row of i309.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309")), 25);
}

TEST_P(FrmAssignmentsTest, StatusPageShowsTheTableAndExportsItsCsv) {
    // Day 1: area 1 at a typed POD of 60 %; day 2: area 3 at 50 %.
    const int a = store->saveAssignment(
        kMission, {std::nullopt, QStringLiteral("Team A"), areaIds[0], {}, 20, 0.6, 1});
    const int c = store->saveAssignment(
        kMission, {std::nullopt, QStringLiteral("Team C"), areaIds[2], {}, 20, 0.5, 2});
    store->setDone(kMission, a, true);
    store->setDone(kMission, c, true);
    const std::filesystem::path csv = dir / "status.csv";
    QStringList messages;
    // The message prompt collects text and the CSV chooser always returns the same path; the two
    // empty callbacks are the remaining prompts.
    frmSearchStatus form(
        *store, kMission, 1,
        {[&](const QString& text, bool) { messages << text; },
         [&]() -> std::optional<QString> { return QString::fromStdString(csv.string()); },
         {},
         {}});
    auto* grid = form.findChild<QTableWidget*>(QStringLiteral("tblStatus"));
    ASSERT_TRUE(grid);
    // All days: three areas, ROW and the total; two sortie columns. Area 1's current POA is
    // 0.12 / (1 - 0.18 - 0.10) = 16.67 %; the overall POS 28.00 %.
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_EQ(grid->columnCount(), 9);
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("16.67"));
    // The overall POS is the POD-weighted POA removed: 0.30 * 0.6 + 0.20 * 0.5 = 0.18 + 0.10 =
    // 0.28.
    EXPECT_EQ(grid->item(4, 8)->text(), QStringLiteral("28.00"));
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("ROW"));
    // Up to day 1 only Team A: 0.12 / 0.82 = 14.63 %.
    form.findChild<QCheckBox*>(QStringLiteral("chkAllDays"))->setChecked(false);
    // Unchecking drops the day 2 sortie, so one sortie column goes and the count falls from 9 to
    // 8.
    ASSERT_EQ(grid->columnCount(), 8);
    // Without day 2, area 3 keeps its POA, so area 1's share is 0.12 / (1 - 0.18) = 14.63 %.
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("14.63"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdExportCsv")), Qt::LeftButton);
    // Reading in binary keeps the line endings as written, so the byte-for-byte comparison with
    // statusCsv also covers them.
    std::ifstream in(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing with the status up to day 1 shows that the export follows the checkbox, not the
    // full mission.
    EXPECT_EQ(text, statusCsv(store->status(kMission, 1)).toStdString());
    EXPECT_TRUE(messages.isEmpty());
}

// The page as PDF: the name gets ".pdf", the file holds the title and every row's cells as the
// page shows them (read back with pdftotext); a folder that cannot be written gets a message.
TEST_P(FrmAssignmentsTest, StatusPageSavedAsPdf) {
    // This test depends on the external pdftotext tool and is skipped where it is missing.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const int a = store->saveAssignment(
        kMission, {std::nullopt, QStringLiteral("Team A"), areaIds[0], {}, 20, 0.6, 1});
    store->setDone(kMission, a, true);
    QStringList messages;
    // The first answer has no extension, so the form must add ".pdf"; the second lies in a folder
    // that does not exist, so the second export must fail with a message.
    QStringList files{QString::fromStdString((dir / "status").string()),
                      QString::fromStdString((dir / "missing" / "status.pdf").string())};
    SearchStatusPrompts prompts;
    prompts.message = [&](const QString& text, bool) { messages << text; };
    prompts.choosePdfFile = [&]() -> std::optional<QString> { return files.takeFirst(); };
    frmSearchStatus form(*store, kMission, 1, prompts);
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isVisibleTo(&form));
    auto* pdf = form.findChild<QPushButton*>(QStringLiteral("cmdExportPdf"));
    QTest::mouseClick(pdf, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const std::filesystem::path text = dir / "status.txt";
    // The -layout option keeps each table row on one text line, so the regex below can match the
    // row's cells separated only by whitespace.
    ASSERT_EQ(std::system(("pdftotext -layout '" + (dir / "status.pdf").string() + "' '" +
                           text.string() + "'")
                              .c_str()),
              0);
    std::ifstream in(text);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(got.find("Search status: Mission " + std::to_string(kMission) + ", all sorties"),
              std::string::npos)
        << got;
    // Each row becomes a regex of its non-empty cells joined by \s+, with . % ( ) + escaped so
    // values such as "16.67" match literally.
    for (const QStringList& row : statusCells(form.table())) {
        std::string pattern;
        for (const QString& cell : row)
            if (!cell.isEmpty())
                pattern +=
                    (pattern.empty() ? "" : "\\s+") +
                    std::regex_replace(cell.toStdString(), std::regex(R"([.%()+])"), R"(\$&)");
        EXPECT_TRUE(std::regex_search(got, std::regex(pattern))) << pattern << "\n" << got;
    }
    // This second click gets the path in the missing folder.
    QTest::mouseClick(pdf, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The PDF file")))
        << messages[0].toStdString();
}

// The PostgreSQL runs are skipped by the fixture when no test server is configured.
INSTANTIATE_TEST_SUITE_P(Backends, FrmAssignmentsTest,
                         testing::Values(Backend::Sqlite, Backend::PostgreSql), backendParamName);

} // namespace
} // namespace fenmap::search::test

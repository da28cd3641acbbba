// The host's forms driven as a planner would, offscreen: the mission chooser fills the name
// and the days of the mission picked and takes a mission typed that has no objects yet; the
// incident database form browses for a file, builds a server location from typed fields,
// keeps itself open with the reason for incomplete fields, and has no password field.
#include "host/frmincidentdb.h"
#include "host/frmmissionday.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// Looks a widget up by object name; a missing one records a test failure naming it, and whatever
// findChild returned, possibly null, is still handed back.
template <class T> T* child(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Collects every row's text in row order, so a list's whole contents compare against one
// QStringList.
QStringList texts(QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

// Clicks the centre of the row's visual rectangle on the viewport, as a user would, so the list's
// own selection handling runs; a missing row ends only this helper.
void clickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Mission 1 has no name and only day 0; mission 3 is named and has days 1 and 2, so the list shows
// "1" and "3  Ridge search".
QList<MissionSummary> twoMissions() {
    return {{1, QString(), {0}}, {3, QStringLiteral("Ridge search"), {1, 2}}};
}

TEST(FrmMissionDay, OpensOnTheMapsMissionAndDayAndFollowsTheMissionPicked) {
    FrmMissionDay form(nullptr, twoMissions(), 1, 5);
    form.show();
    auto* missions = child<QListWidget>(form, "lstMissions");
    auto* days = child<QListWidget>(form, "lstDays");
    auto* name = child<QLineEdit>(form, "txtMissionName");
    EXPECT_EQ(texts(missions),
              (QStringList{QStringLiteral("1"), QStringLiteral("3  Ridge search")}));
    // Day 5 has no objects in mission 1 and stays what the map shows.
    EXPECT_EQ(form.missionId(), 1);
    EXPECT_EQ(form.dayId(), 5);
    EXPECT_EQ(texts(days), QStringList{QStringLiteral("Day 0")});

    // Picking row 1 selects mission 3, which fills the name field and swaps the day list for that
    // mission's days.
    clickRow(missions, 1);
    EXPECT_EQ(form.missionId(), 3);
    EXPECT_EQ(name->text(), QStringLiteral("Ridge search"));
    EXPECT_EQ(texts(days), (QStringList{QStringLiteral("Day 1"), QStringLiteral("Day 2")}));
    EXPECT_EQ(form.dayId(), 1); // the first day with objects
    clickRow(days, 1);
    EXPECT_EQ(form.dayId(), 2);

    // Selecting all first makes the typed text replace the name; the surrounding spaces are
    // trimmed, as missionName shows.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("  Ridge, second sweep "));
    QTest::mouseClick(child<QPushButton>(form, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.missionName(), QStringLiteral("Ridge, second sweep"));
    EXPECT_EQ(form.missionId(), 3);
    EXPECT_EQ(form.dayId(), 2);
}

TEST(FrmMissionDay, AMissionTypedWithoutObjectsHasNoNameNoDaysAndKeepsTheDay) {
    // Starts on mission 3, day 2; typing 9 names a mission absent from the list, so no row is
    // current, the name and days empty, and the day stays 2.
    FrmMissionDay form(nullptr, twoMissions(), 3, 2);
    form.show();
    auto* missionBox = child<QSpinBox>(form, "MissionID");
    missionBox->selectAll();
    QTest::keyClicks(missionBox, QStringLiteral("9"));
    EXPECT_EQ(form.missionId(), 9);
    EXPECT_TRUE(child<QLineEdit>(form, "txtMissionName")->text().isEmpty());
    EXPECT_EQ(child<QListWidget>(form, "lstDays")->count(), 0);
    EXPECT_FALSE(child<QLabel>(form, "lblDays")->text().isEmpty());
    EXPECT_EQ(child<QListWidget>(form, "lstMissions")->currentRow(), -1);
    EXPECT_EQ(form.dayId(), 2);
    QTest::mouseClick(child<QPushButton>(form, "cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(FrmIncidentDb, BrowseChoosesAnSqliteFile) {
    int asked = 0;
    // The browse callback counts its calls and returns a fixed path; one click must ask exactly
    // once and switch the choice to the file option.
    FrmIncidentDb form(nullptr, DatabaseChoice{}, [&asked] {
        ++asked;
        return std::optional<QString>(QStringLiteral("/srv/incidents/ridge.sqlite"));
    });
    form.show();
    EXPECT_TRUE(child<QRadioButton>(form, "optInstallation")->isChecked());
    QTest::mouseClick(child<QPushButton>(form, "cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(child<QRadioButton>(form, "optSqlite")->isChecked());
    QTest::mouseClick(child<QPushButton>(form, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // A chosen file reads back as "sqlite:" followed by its path.
    EXPECT_EQ(form.locationText(), QStringLiteral("sqlite:/srv/incidents/ridge.sqlite"));
}

TEST(FrmIncidentDb, ServerFieldsMakeTheLocationAndIncompleteOnesStayOpen) {
    DatabaseChoice initial;
    initial.kind = DatabaseChoice::Kind::Sqlite;
    initial.sqlitePath = QStringLiteral("/old.sqlite");
    // Starts on a file choice; this browse callback returns no file.
    FrmIncidentDb form(nullptr, initial, [] { return std::optional<QString>(); });
    form.show();
    // No widget takes a password: libpq reads it from ~/.pgpass.
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal) << edit->objectName().toStdString();

    // Choosing the server option disables the file field.
    QTest::mouseClick(child<QRadioButton>(form, "optPostgreSql"), Qt::LeftButton);
    ASSERT_TRUE(child<QRadioButton>(form, "optPostgreSql")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(form, "txtFile")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(form, "txtHost"), QStringLiteral("sar-db"));
    // With a host but no database name, OK leaves the dialog open and puts the reason in lblError.
    QTest::mouseClick(child<QPushButton>(form, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible()); // no database named yet
    EXPECT_FALSE(child<QLabel>(form, "lblError")->text().isEmpty());

    QTest::keyClicks(child<QLineEdit>(form, "txtDatabase"), QStringLiteral("incident"));
    QTest::keyClicks(child<QLineEdit>(form, "txtUser"), QStringLiteral("planner"));
    auto* port = child<QSpinBox>(form, "txtPort");
    // Selecting all first makes 5433 replace the spin box's value instead of adding to it.
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("5433"));
    QTest::mouseClick(child<QPushButton>(form, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.locationText(), QStringLiteral("postgresql://planner@sar-db:5433/incident"));
}

} // namespace
} // namespace fenmap

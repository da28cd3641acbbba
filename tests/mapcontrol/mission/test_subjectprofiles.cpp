// Subject profiles from a team's CSV file, and the demo database tool.
#include "mission/incidentdb.h"
#include "mission/subjectprofilecsv.h"
#include "scratchdb.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fenmap;
using namespace fenmap::test;

namespace {

// Wraps the bytes in an in-memory device opened read-only, so the reader gets the same input a
// file would give; any IncidentDbError the reader throws passes straight to the caller.
QList<SubjectProfile> readCsv(const QByteArray& text) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return readSubjectProfilesCsv(buffer);
}

// The header puts npoa25 before iorder, so fields must be matched by column name, not position.
// Five data lines give four profiles: the empty CRLF line is skipped, a quoted comma stays in the
// label, a quoted newline stays in the label, and the last row is read although no line end
// follows it.
TEST(SubjectProfileCsvTest, ReadsQuotedFieldsAnyColumnOrderAndLineEnds) {
    const QByteArray text =
        "\xEF\xBB\xBF" // byte-order mark
        "npoa25,iorder,npoa50,npoa75,navgsecahi,navgseca75,navgseca50,navgseca25\r\n"
        "1.5,Hiker,3,6.25,90,60,40,20\r\n"
        "\r\n"
        "0.5,\"Child, 4-6 \"\"urban\"\"\",1,2,80,50,30,15\n"
        "0.25,\"Dementia\nday two\",0.5,1,70,45,25,10\n"
        "2,Zo\xC3\xAB's group,4,8,60,40,20,5"; // no line end at the end
    const QList<SubjectProfile> p = readCsv(text);
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].iorder, QStringLiteral("Hiker"));
    EXPECT_EQ(p[0].npoa25, 1.5);
    EXPECT_EQ(p[0].npoa75, 6.25);
    EXPECT_EQ(p[0].navgseca25, 20);
    // Inside a quoted field each pair of quotes becomes one quote.
    EXPECT_EQ(p[1].iorder, QStringLiteral("Child, 4-6 \"urban\""));
    EXPECT_EQ(p[1].navgsecahi, 80);
    EXPECT_EQ(p[2].iorder, QStringLiteral("Dementia\nday two"));
    EXPECT_EQ(p[3].iorder, QString::fromUtf8("Zo\xC3\xAB's group"));
    EXPECT_EQ(p[3].npoa50, 4);
}

TEST(SubjectProfileCsvTest, RefusesBadFilesNamingLineAndFault) {
    const QByteArray header =
        "iorder,npoa25,npoa50,npoa75,navgsecahi,navgseca75,navgseca50,navgseca25\n";
    // The fragment only has to appear somewhere in the error text. The header cut with trimmed()
    // and then given ",colour" puts the unknown column on the header line itself. "1,5" in the
    // last place makes 9 fields, so a decimal comma is not read as one number. "nan" and an empty
    // field are both refused as numbers.
    struct Case {
        QByteArray text;
        const char* says;
    } cases[] = {
        {"", "line 1: the file is empty"},
        {"iorder,npoa25,npoa50\n", "column npoa75 is missing"},
        {header.trimmed() + ",colour\n", "unknown column \"colour\""},
        {"iorder,iorder,npoa25,npoa50,npoa75,navgsecahi,navgseca75,navgseca50\n", "appears twice"},
        {header + "Hiker,1,2,3,4,5,6,7\nChild,1,2,3\n",
         "line 3: 4 fields where the first row names 8"},
        {header + "Hiker,1,2,3,4,5,6,seven\n", "line 2: navgseca25 \"seven\" is not a number"},
        {header + "Hiker,1,2,3,4,5,6,1,5\n", "9 fields"},
        {header + "Hiker,1,2,3,4,5,6,nan\n", "\"nan\" is not a number"},
        {header + "Hiker,1,2,,4,5,6,7\n", "npoa75 \"\" is not a number"},
        {header + "\"Hiker,1,2,3,4,5,6,7\n", "line 2: a quoted field is not closed"},
    };
    // SCOPED_TRACE names the expected fragment in any failure, and a call that returns instead of
    // throwing is counted as a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        try {
            readCsv(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const IncidentDbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// importSubjectProfilesCsv returns the number of rows it added, and those rows go after the rows
// already stored, in file order.
TEST(SubjectProfileCsvTest, ImportStoresAllRowsOrNone) {
    ScratchDatabase scratch(Backend::Sqlite);
    auto db = scratch.open();
    db->insertSubjectProfile({QStringLiteral("Existing"), 1, 2, 3, 4, 5, 6, 7});
    const QByteArray header =
        "iorder,npoa25,npoa50,npoa75,navgsecahi,navgseca75,navgseca50,navgseca25\n";

    QBuffer good;
    // The quoted second label holds an apostrophe and a semicolon, and it must come back character
    // for character as plain text.
    good.setData(header + "Hiker,1,2,3,4,5,6,7\n\"O'Neil; DROP TABLE subjprof\",1,2,3,4,5,6,7\n");
    good.open(QIODevice::ReadOnly);
    EXPECT_EQ(importSubjectProfilesCsv(*db, good), 2);
    QList<SubjectProfile> stored = db->subjectProfiles();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].iorder, QStringLiteral("Existing")); // appended after what was there
    EXPECT_EQ(stored[2].iorder, QStringLiteral("O'Neil; DROP TABLE subjprof"));

    // A label wider than the column fails the whole file, after the rows before it.
    QBuffer wide;
    // Hunter is read before the 61-character label fails. The count staying at 3 afterwards shows
    // Hunter was not kept either.
    wide.setData(header + "Hunter,1,2,3,4,5,6,7\n" + QByteArray(61, 'w') + ",1,2,3,4,5,6,7\n");
    wide.open(QIODevice::ReadOnly);
    EXPECT_THROW(importSubjectProfilesCsv(*db, wide), IncidentDbError);
    EXPECT_EQ(db->subjectProfiles().size(), 3);
}

// The demo tool builds a sample incident the control can load, and imports CSV files.
TEST(DemoDatabaseToolTest, CreatesASampleIncidentAndImportsProfiles) {
    QTemporaryDir dir;
    // parseDatabaseLocation reads the "sqlite:" prefix followed by the file path, which is the
    // same text the tool receives after --db.
    const QString location =
        QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("demo.sqlite"));
    QProcess tool;
    tool.start(QStringLiteral(FENMAP_DEMO_DB_PROGRAM),
               {QStringLiteral("create"), QStringLiteral("--db"), location,
                QStringLiteral("--mission"), QStringLiteral("3")});
    // Each run may take up to 60000 ms before the test gives up. On a non-zero exit code the
    // tool's standard error is printed.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    // This connection stays open across the later import run, and it then reads the row that run
    // added.
    auto db = IncidentDatabase::open(parseDatabaseLocation(location));
    const auto tracks = db->callAssignmentTracks(3);
    ASSERT_EQ(tracks.size(), 3);
    int positions = 0;
    for (const auto& t : tracks) {
        positions += int(t.positions.size());
        for (const LoggedPosition& p : t.positions) {
            // Longitude and latitude in degrees, near the sample's trailhead.
            EXPECT_NEAR(p.x, -121.76, 0.1);
            EXPECT_NEAR(p.y, 45.33, 0.1);
        }
    }
    EXPECT_GT(positions, 0);
    // New area and route numbers must continue after what the sample created: 3 within mission 3,
    // and 2 for the defaults.
    EXPECT_EQ(db->nextMissionAreaId(3), 3);
    EXPECT_EQ(db->nextRouteNumber(3), 3);
    EXPECT_EQ(db->nextDefaultAreaId(), 2);
    EXPECT_EQ(db->nextDefaultRouteId(), 2);
    const auto profiles = db->subjectProfiles();
    ASSERT_FALSE(profiles.isEmpty());
    // Every stored profile carries the illustrative marker in its label, so none can be taken for
    // operational data.
    for (const SubjectProfile& p : profiles)
        EXPECT_TRUE(p.iorder.contains(QStringLiteral("illustrative, not for operational use")))
            << p.iorder.toStdString();
    // The area the first team searches has that team's probability of detection.
    EXPECT_GT(db->probabilityOfDetection(3, 1), 0.0f);

    const QString csv = dir.filePath(QStringLiteral("profiles.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("iorder,npoa25,npoa50,npoa75,navgsecahi,navgseca75,navgseca50,navgseca25\n"
                "Team profile A,1,2,3,4,5,6,7\n");
    }
    // import-profiles takes the CSV path as its first argument and appends the file's row after
    // the sample's profiles.
    tool.start(QStringLiteral(FENMAP_DEMO_DB_PROGRAM),
               {QStringLiteral("import-profiles"), csv, QStringLiteral("--db"), location});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(db->subjectProfiles().last().iorder, QStringLiteral("Team profile A"));

    // A database that is not there is not made by the import.
    tool.start(QStringLiteral(FENMAP_DEMO_DB_PROGRAM),
               {QStringLiteral("import-profiles"), csv, QStringLiteral("--db"),
                QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("none.sqlite"))});
    // With a database file that does not exist, the tool exits with 1, says "does not exist" on
    // standard error, and leaves no file behind.
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_NE(tool.readAllStandardError().indexOf("does not exist"), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.sqlite"))));
}

} // namespace

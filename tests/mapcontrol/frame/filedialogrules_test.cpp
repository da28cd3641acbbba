// File dialogs: the kind of each dialog the program opens, the default suffix of a typed
// name, the replace question with a dialog shown again after a No, and the last folder kept
// per kind in the settings.
#include "frame/filedialogrules.h"

#include "frame/layerloading.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

namespace fenmap {
namespace {

const char* const kPdf = "PDF file (*.pdf)|*.pdf";
const char* const kImage =
    "Windows Bitmap (*.bmp)|*.bmp|GeoTIFF (*.tif)|*.tif|Georeferenced PDF (*.pdf)|*.pdf";
const char* const kWaypoint = "Waypoint Files (*.gps)|*.gps|All Files (*.*)|*.*";
const char* const kGpx = "GPX files (*.gpx)|*.gpx";
const char* const kPrj =
    "PRJ Files (*.prj)|*.prj|AI PRJ Files (prj.adf)|prj.adf|All Files (*.*)|*.*";

struct SuffixCase {
    const char* filter;
    int selected;
    const char* typed;
    const char* expected;
};

void PrintTo(const SuffixCase& c, std::ostream* os) {
    *os << '"' << c.typed << "\" entry " << c.selected;
}

class DefaultSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(DefaultSuffixTest, NameAsWritten) {
    const SuffixCase& c = GetParam();
    EXPECT_EQ(
        withDefaultSuffix(QString::fromUtf8(c.typed), QString::fromLatin1(c.filter), c.selected)
            .toStdString(),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, DefaultSuffixTest,
    ::testing::Values(
        // A print to PDF of "plan" writes plan.pdf; a name with the suffix in any case stays.
        SuffixCase{kPdf, 0, "/maps/plan", "/maps/plan.pdf"},
        SuffixCase{kPdf, 0, "/maps/plan.pdf", "/maps/plan.pdf"},
        SuffixCase{kPdf, 0, "/maps/PLAN.PDF", "/maps/PLAN.PDF"},
        // A dot inside the name is not a suffix the filter knows; a dot at the end goes.
        SuffixCase{kPdf, 0, "/maps/plan.v2", "/maps/plan.v2.pdf"},
        SuffixCase{kPdf, 0, "/maps/plan.", "/maps/plan.pdf"},
        // A folder with a dot does not count as the name's suffix.
        SuffixCase{kPdf, 0, "/my.maps/plan", "/my.maps/plan.pdf"},
        // Images: the entry the user chose gives the suffix; a suffix of another entry stays.
        SuffixCase{kImage, 0, "/maps/site", "/maps/site.bmp"},
        SuffixCase{kImage, 1, "/maps/site", "/maps/site.tif"},
        SuffixCase{kImage, 2, "/maps/site", "/maps/site.pdf"},
        SuffixCase{kImage, 0, "/maps/site.tif", "/maps/site.tif"},
        SuffixCase{kImage, 1, "/maps/site.jpg", "/maps/site.jpg.tif"},
        // Waypoint files keep .gps; "All Files" takes any name with a suffix, and gives .gps
        // to a name without one.
        SuffixCase{kWaypoint, 0, "/gps/route", "/gps/route.gps"},
        SuffixCase{kWaypoint, 1, "/gps/route", "/gps/route.gps"},
        SuffixCase{kWaypoint, 0, "/gps/route.txt", "/gps/route.txt"},
        SuffixCase{kGpx, 0, "mission 1", "mission 1.gpx"},
        // An entry number out of range falls back to the first plain suffix.
        SuffixCase{kGpx, 7, "/gps/m", "/gps/m.gpx"},
        // Nothing to add: no plain suffix in the filter, or no name.
        SuffixCase{"All Files (*.*)|*.*", 0, "/logs/track", "/logs/track"},
        SuffixCase{kPdf, 0, "", ""}));

struct KindCase {
    const char* title;
    QString filter;
    const char* kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.kind << ": \"" << c.title << '"';
}

class DialogKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(DialogKindTest, KindOfEachDialog) {
    const KindCase& c = GetParam();
    EXPECT_EQ(fileDialogKind(QString::fromUtf8(c.title), c.filter).toStdString(), c.kind);
}

// The titles and filters the control and the host use.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogKindTest,
    ::testing::Values(
        // The layer dialog offers images as well; it stays the layer kind.
        KindCase{"Select file for new layer", QString::fromLatin1(kAddFileFilter), "layer"},
        KindCase{"Print to a PDF file", QString::fromLatin1(kPdf), "pdf"},
        KindCase{"Export Map Image", QString::fromLatin1(kImage), "image"},
        KindCase{"Waypoint File", QString::fromLatin1(kWaypoint), "waypoint"},
        KindCase{"Export the mission as GPX", QString::fromLatin1(kGpx), "gpx"},
        KindCase{"Import a GPX file", QString::fromLatin1(kGpx), "gpx"},
        KindCase{"Open an NMEA log", QStringLiteral("All Files (*.*)|*.*"), "nmea"},
        KindCase{"", QString::fromLatin1(kPrj), "projection"},
        KindCase{"Save session as", QStringLiteral("Sessions (*.ini)|*.ini"), "session"},
        KindCase{"Open session", QStringLiteral("Sessions (*.ini)|*.ini"), "session"},
        KindCase{"Choose the incident database",
                 QStringLiteral("SQLite databases (*.sqlite *.db)|*.sqlite;*.db|All Files (*.*)|*"),
                 "database"},
        KindCase{"", QStringLiteral("All Files (*.*)|*.*"), "other"}));

class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mTemp.isValid()); }
    QString touch(const QString& name) {
        QFile f(mTemp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return f.fileName();
    }
    // A dialog that answers from a queue and records the folder it was opened in.
    SaveDialogRun scripted(std::deque<std::pair<QString, int>> answers) {
        return [this,
                answers](const QString& folder) mutable -> std::optional<std::pair<QString, int>> {
            mOpenedIn << folder;
            if (answers.empty())
                return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    QTemporaryDir mTemp;
    QStringList mOpenedIn;
    QStringList mQuestions;
};

TEST_F(SaveDialogTest, ReplacingAskedForTheNameWithItsSuffix) {
    touch("plan.pdf");
    const QString plan = mTemp.filePath("plan");
    // No: the dialog comes back in the refused file's folder, the second name is used.
    auto answer = runSaveDialog(scripted({{plan, 0}, {mTemp.filePath("plan2"), 0}}),
                                QString::fromLatin1(kPdf), "/start", [this](const QString& q) {
                                    mQuestions << q;
                                    return false;
                                });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, mTemp.filePath("plan2.pdf"));
    ASSERT_EQ(mQuestions.size(), 1);
    EXPECT_EQ(mQuestions[0], replaceQuestion(mTemp.filePath("plan.pdf")));
    EXPECT_TRUE(mQuestions[0].contains("already exists"));
    EXPECT_EQ(mOpenedIn, (QStringList{"/start", QDir(mTemp.path()).absolutePath()}));

    // Yes: the existing file's name is given back.
    mQuestions.clear();
    answer = runSaveDialog(scripted({{plan, 0}}), QString::fromLatin1(kPdf), {},
                           [this](const QString& q) {
                               mQuestions << q;
                               return true;
                           });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, mTemp.filePath("plan.pdf"));
    EXPECT_EQ(mQuestions.size(), 1);
}

TEST_F(SaveDialogTest, NewNameNotAskedAndCancelGivesNothing) {
    touch("plan"); // a file without the suffix is not the one that will be written
    auto answer = runSaveDialog(scripted({{mTemp.filePath("plan"), 0}}), QString::fromLatin1(kPdf),
                                {}, [this](const QString& q) {
                                    mQuestions << q;
                                    return false;
                                });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, mTemp.filePath("plan.pdf"));
    EXPECT_TRUE(mQuestions.isEmpty());
    EXPECT_FALSE(runSaveDialog(scripted({}), QString::fromLatin1(kPdf), {},
                               [](const QString&) { return true; }));
}

TEST(FileDialogMemoryTest, LastFolderPerKindKeptInTheSettings) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QDir(temp.path()).mkpath("pdfs"));
    ASSERT_TRUE(QDir(temp.path()).mkpath("gpx"));
    const QString ini = temp.filePath("host.ini");
    {
        QSettings settings(ini, QSettings::IniFormat);
        FileDialogMemory memory(settings);
        // Nothing remembered yet: the fallback.
        EXPECT_EQ(memory.startFolder("pdf", {}, "/home/planner"), "/home/planner");
        memory.remember("pdf", temp.filePath("pdfs/plan.pdf"));
        memory.remember("gpx", temp.filePath("gpx/mission.gpx"));
        memory.remember("gpx", {}); // a cancelled dialog changes nothing
    }
    // A later run of the program reads the same settings.
    QSettings settings(ini, QSettings::IniFormat);
    FileDialogMemory memory(settings);
    EXPECT_EQ(memory.startFolder("pdf", {}, "/home/planner"), temp.filePath("pdfs"));
    EXPECT_EQ(memory.startFolder("gpx", {}, "/home/planner"), temp.filePath("gpx"));
    EXPECT_EQ(memory.startFolder("image", {}, "/home/planner"), "/home/planner");
    // A folder the caller names wins; a remembered folder that is gone falls back.
    EXPECT_EQ(memory.startFolder("pdf", "/given", "/home/planner"), "/given");
    ASSERT_TRUE(QDir(temp.filePath("pdfs")).removeRecursively());
    EXPECT_EQ(memory.startFolder("pdf", {}, "/home/planner"), "/home/planner");
}

} // namespace
} // namespace fenmap

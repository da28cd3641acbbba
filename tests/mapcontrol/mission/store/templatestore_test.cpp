// Templates through the store on both back ends: the template folder's shapefiles (no incident
// database) and the templates table of a team database with PostGIS (a throw-away database on
// the FENMAP_TEST_PG server; skipped without one). The same calls, the same answers.
#include "mission/store/templatestore.h"
#include "teamdb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// The line's first vertex is (lon, 35.1), so a read-back can check its position by comparing x
// with lon.
ShapePtr ridge(double lon) {
    return std::make_shared<Line>(std::vector<Points>{Points{{lon, 35.1}, {lon + 0.02, 35.12}}});
}

// The ring starts at (lon, 35.0), which lets a read-back identify a polygon by the x of its first
// vertex.
ShapePtr block(double lon) {
    return std::make_shared<Polygon>(
        std::vector<Points>{Points{{lon, 35.0}, {lon, 35.01}, {lon + 0.01, 35.01}, {lon, 35.0}}});
}

// For any shape that is neither a Line nor a Polygon, the test is marked failed and a default
// Point is returned, so the caller's checks still run.
Point firstVertex(const ShapePtr& shape) {
    if (const auto line = std::dynamic_pointer_cast<Line>(shape))
        return line->parts().at(0).points().at(0);
    if (const auto polygon = std::dynamic_pointer_cast<Polygon>(shape))
        return polygon->parts().at(0).points().at(0);
    ADD_FAILURE() << "neither a line nor a polygon";
    return {};
}

// With false, db stays null and the store works on the folder's shapefiles. With true, db points
// at a throw-away team database. The same test body runs against both.
class TemplateStoreTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        folder = temp.filePath("GIS/Data/Pre-Config");
        if (GetParam()) {
            const QString why = test::TeamDatabase::unavailable();
            // A PostGIS instance is skipped when unavailable() explains why; the shapefile
            // instance always runs.
            if (!why.isEmpty())
                GTEST_SKIP() << why.toStdString();
            team = std::make_unique<test::TeamDatabase>(QStringLiteral("team"));
            db = std::shared_ptr<IncidentDatabase>(team->open());
        }
    }
    // Every call passes both folder and db, so which back end answers depends only on whether db
    // is null.
    QStringList write(const QString& name, const MissionTemplate& t) {
        return writeMissionTemplate(folder, db, name, t, storage);
    }

    QTemporaryDir temp;
    QString folder;
    std::unique_ptr<test::TeamDatabase> team;
    std::shared_ptr<IncidentDatabase> db;
    CoordSysPtr storage = CoordSys::geographic(4008);
};

TEST_P(TemplateStoreTest, ShapesNamesAndColoursComeBackInTheOrderWrittenAndSavesAppend) {
    EXPECT_TRUE(listMissionTemplates(folder, db).isEmpty());
    // A template that was never written reads as nullopt, not as an empty template.
    EXPECT_FALSE(readMissionTemplate(folder, db, QStringLiteral("Team A")));

    MissionTemplate first;
    first.lines = {{ridge(-120.0), QStringLiteral("ridge"), 5},
                   {ridge(-120.5), QStringLiteral("Bärental"), 0x00FF00}};
    first.polygons = {{block(-121.0), QStringLiteral("base"), 6}};
    // An empty list from writeMissionTemplate means it reported no problems.
    EXPECT_EQ(write(QStringLiteral("Team A"), first), QStringList{});
    MissionTemplate second;
    second.polygons = {{block(-122.0), QString(), 7}};
    // A second save under "Team A" appends rather than replaces. The read below expects two lines
    // and two polygons, with this unnamed colour-7 block second.
    EXPECT_EQ(write(QStringLiteral("Team A"), second), QStringList{});
    // A template saved with nothing drawn is still a template.
    EXPECT_EQ(write(QStringLiteral("Empty"), {}), QStringList{});

    // Names are listed in sorted order: "Empty" before "Team A", although "Team A" was written
    // first.
    EXPECT_EQ(listMissionTemplates(folder, db),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("Team A")}));
    const std::optional<MissionTemplate> read =
        readMissionTemplate(folder, db, QStringLiteral("Team A"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->lines.size(), 2u);
    ASSERT_EQ(read->polygons.size(), 2u);
    EXPECT_EQ(read->lines[0].name, QStringLiteral("ridge"));
    EXPECT_EQ(read->lines[0].color, 5);
    // The non-ASCII name "Bärental" must come back unchanged from both back ends.
    EXPECT_EQ(read->lines[1].name, QStringLiteral("Bärental"));
    EXPECT_NEAR(firstVertex(read->lines[1].shape).x(), -120.5, 1e-9);
    EXPECT_NEAR(firstVertex(read->lines[1].shape).y(), 35.1, 1e-9);
    EXPECT_EQ(read->polygons[0].name, QStringLiteral("base"));
    EXPECT_NEAR(firstVertex(read->polygons[1].shape).x(), -122.0, 1e-9);
    EXPECT_EQ(read->polygons[1].color, 7);

    const std::optional<MissionTemplate> empty =
        readMissionTemplate(folder, db, QStringLiteral("Empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->lines.empty() && empty->polygons.empty());

    EXPECT_TRUE(deleteMissionTemplate(folder, db, QStringLiteral("Team A")));
    // The second delete of the same name returns false, because nothing is left to remove.
    EXPECT_FALSE(deleteMissionTemplate(folder, db, QStringLiteral("Team A")));
    EXPECT_FALSE(readMissionTemplate(folder, db, QStringLiteral("Team A")));
    EXPECT_EQ(listMissionTemplates(folder, db), QStringList{QStringLiteral("Empty")});
}

// The generator turns the bool into a readable suffix, so test names end in PostGIS or Shapefiles
// instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(BackEnds, TemplateStoreTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "PostGIS" : "Shapefiles");
});

// In the table a template's name is only ever a value: names built to break out of a quoted
// literal or an identifier are stored, listed and deleted as typed, beside each other, and no
// table is made or dropped on their account.
TEST(TemplateTable, NamesWithQuotesAndSemicolonsAreOnlyValues) {
    const QString why = test::TeamDatabase::unavailable();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // There is no schema argument, so the tables land in public; the Find_SRID check below relies
    // on this.
    test::TeamDatabase team;
    const std::shared_ptr<IncidentDatabase> db(team.open());
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.filePath("Pre-Config");
    const CoordSysPtr storage = CoordSys::geographic(4008);
    const QStringList names = {
        QStringLiteral("x'; DROP TABLE fenmap_templates; --"),
        QStringLiteral("y\"; DROP SCHEMA public CASCADE; --"),
        QStringLiteral("fenmap_templates"),
        QStringLiteral("O'Brien's ridge"),
    };
    for (int i = 0; i < names.size(); ++i) {
        MissionTemplate t;
        // Each name gets colour i and a line starting at x = -120 - i. For example, "O'Brien's
        // ridge" (i = 3) must read back with colour 3 at x = -123.
        t.lines = {{ridge(-120.0 - i), names[i], i}};
        EXPECT_EQ(writeMissionTemplate(folder, db, names[i], t, storage), QStringList{})
            << names[i].toStdString();
    }
    QStringList sorted = names;
    sorted.sort();
    // The listing comes back sorted, so it is compared with a sorted copy rather than the order of
    // writing.
    EXPECT_EQ(listMissionTemplates(folder, db), sorted);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const std::optional<MissionTemplate> read = readMissionTemplate(folder, db, names[i]);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->lines.size(), 1u);
        EXPECT_EQ(read->lines[0].color, i);
        EXPECT_NEAR(firstVertex(read->lines[0].shape).x(), -120.0 - i, 1e-9);
    }
    EXPECT_TRUE(deleteMissionTemplate(folder, db, names[0]));
    // Deleting the first name leaves the other three, including the one named "fenmap_templates".
    EXPECT_EQ(listMissionTemplates(folder, db).size(), names.size() - 1);

    // One table, in the storage system; nothing written into the folder.
    EXPECT_EQ(team.scalar("SELECT count(*) FROM information_schema.tables WHERE table_name LIKE "
                          "'%templates%'")
                  .toInt(),
              1);
    // The geom column carries the same code 4008 that was passed as the storage system.
    EXPECT_EQ(team.scalar("SELECT Find_SRID('public', 'fenmap_templates', 'geom')").toInt(), 4008);
    // With a database given, the template folder is never created.
    EXPECT_FALSE(QDir(folder).exists());
}

} // namespace
} // namespace fenmap

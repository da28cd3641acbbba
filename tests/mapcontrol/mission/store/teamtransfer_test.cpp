// push and pull between an installation's shapefiles and a team database's PostGIS tables: ids
// kept, counts reported, a mission already in the tables (or in the installation) refused
// unless replacing, and nothing half-written on the first error. What push wrote is read back
// by ogrinfo through GDAL's PostgreSQL driver, what pull wrote by ogrinfo from the shapefiles.
#include "mission/store/missionlayers.h"
#include "mission/store/missionrecord.h"
#include "mission/store/postgislayers.h"
#include "mission/store/teamtransfer.h"
#include "mission/store/templatestore.h"
#include "support/referencetools.h"
#include "teamdb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

PolygonPtr square(double lon, double lat) {
    return std::make_shared<Polygon>(std::vector<Points>{
        Points{{lon, lat}, {lon, lat + 0.01}, {lon + 0.01, lat + 0.01}, {lon + 0.01, lat}}});
}

MissionRecord record(const QString& name, std::optional<qint32> idRec, const QString& desc) {
    MissionRecord r;
    r.name = name;
    r.color = 255;
    r.idRec = idRec;
    r.desc = desc;
    r.day = 0;
    return r;
}

QString gisOf(const QTemporaryDir& install) {
    return install.filePath("GIS/Data");
}

class TeamTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = test::TeamDatabase::unavailable();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        team = std::make_unique<test::TeamDatabase>();
        db = std::shared_ptr<IncidentDatabase>(team->open());
        tables = PostgisLayers::attach(db);
        ASSERT_TRUE(tables);
        ASSERT_TRUE(QDir().mkpath(gisOf(source)));
        const CoordSysPtr storage = CoordSys::geographic(kStorageCode);
        const auto add = [&](const QString& layer, int kind, const Shape& shape,
                             const MissionRecord& r) {
            MapLayerPtr l = OpenLayer(gisOf(source), layer);
            if (!l)
                l = CreateMissionLayer(gisOf(source), layer, kind, storage);
            ASSERT_TRUE(l);
            ASSERT_TRUE(appendMissionRecord(*l, shape, r));
        };
        add("DefaultAreas", kMissionPolygons, *square(-121, 45), record("Trailhead", 0, ""));
        add("Mission3ply", kMissionPolygons, *square(-121.1, 45), record("Ridge", 5, "Area"));
        add("Mission3ply", kMissionPolygons, *square(-121.2, 45), record("Drawn", -2, ""));
        add("Mission3pnt", kMissionPoints, Point(-121.3, 45.1), record("PI", -1, "Car park"));
    }
    // ogrinfo's summary of a layer: its "Feature Count: N".
    static std::optional<QString> ogrSummary(const QStringList& args) {
        return testsupport::runToolText("ogrinfo", QStringList{"-ro", "-so"} + args);
    }

    std::unique_ptr<test::TeamDatabase> team;
    std::shared_ptr<IncidentDatabase> db;
    PostgisLayersPtr tables;
    QTemporaryDir source;
    QTemporaryDir target;
};

TEST_F(TeamTransferTest, PushThenPullKeepsRecordsAndIds) {
    REQUIRE_TOOL("ogrinfo");
    const QList<LayerCount> pushed = pushInstallation(db, source.path(), false);
    ASSERT_EQ(pushed.size(), 3);
    EXPECT_EQ(pushed[0].layer, "DefaultAreas");
    qint64 total = 0;
    for (const LayerCount& c : pushed)
        total += c.records;
    EXPECT_EQ(total, 4);

    const std::optional<QString> pg = ogrSummary({"PG:" + team->connectionString(), "mission3ply"});
    ASSERT_TRUE(pg);
    EXPECT_TRUE(pg->contains("Feature Count: 2")) << pg->toStdString();
    EXPECT_TRUE(pg->contains("4008")) << pg->toStdString();

    // The same mission again: refused, the tables as they were; replacing empties them first.
    EXPECT_THROW(pushInstallation(db, source.path(), false), TeamTransferError);
    EXPECT_EQ(tables->count("Mission3ply"), 2);
    pushInstallation(db, source.path(), true);
    EXPECT_EQ(tables->count("Mission3ply"), 2);

    const QList<LayerCount> pulled = pullInstallation(db, target.path(), false);
    ASSERT_EQ(pulled.size(), 3);
    const std::optional<QString> shp =
        ogrSummary({gisOf(target) + "/Mission3ply.shp", "Mission3ply"});
    ASSERT_TRUE(shp);
    EXPECT_TRUE(shp->contains("Feature Count: 2")) << shp->toStdString();
    const std::vector<StoredRecord> back = readStoredRecords(gisOf(target), "Mission3ply");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fields.name, "Ridge");
    EXPECT_EQ(back[0].fields.idRec, 5);
    EXPECT_EQ(back[1].fields.idRec, -2);
    EXPECT_TRUE(QFileInfo::exists(gisOf(target) + "/Mission3pnt.prj"));
    // Nothing of the staging is left behind.
    EXPECT_TRUE(QDir(gisOf(target))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(".fenmap")
                    .isEmpty());
    // Pulling again over the same installation is refused, then allowed with replace.
    EXPECT_THROW(pullInstallation(db, target.path(), false), TeamTransferError);
    EXPECT_EQ(pullInstallation(db, target.path(), true).size(), 3);
    EXPECT_EQ(readStoredRecords(gisOf(target), "Mission3ply").size(), 2u);
}

// The installation's templates go with its layers, both ways; a template of the table whose name
// cannot be a file name is not pulled, and nothing is written then.
TEST_F(TeamTransferTest, TemplatesTravelWithTheLayers) {
    const QString sourceTemplates = gisOf(source) + "/Pre-Config";
    const CoordSysPtr storage = CoordSys::geographic(kStorageCode);
    MissionTemplate base;
    base.lines = {{std::make_shared<Line>(std::vector<Points>{Points{{-121, 45}, {-121.1, 45.1}}}),
                   "road", 4}};
    base.polygons = {{square(-121.4, 45), "camp", 9}};
    ASSERT_EQ(writeMissionTemplate(sourceTemplates, nullptr, "Base camp", base, storage),
              QStringList{});

    const QList<LayerCount> pushed = pushInstallation(db, source.path(), false);
    ASSERT_EQ(pushed.size(), 4);
    EXPECT_EQ(pushed.last().layer, "template Base camp");
    EXPECT_EQ(pushed.last().records, 2);
    EXPECT_EQ(listMissionTemplates({}, db), QStringList{"Base camp"});
    EXPECT_THROW(pushInstallation(db, source.path(), false), TeamTransferError);
    pushInstallation(db, source.path(), true);
    ASSERT_TRUE(readMissionTemplate({}, db, "Base camp"));
    EXPECT_EQ(readMissionTemplate({}, db, "Base camp")->polygons.size(), 1u);

    const QString targetTemplates = gisOf(target) + "/Pre-Config";
    const QList<LayerCount> pulled = pullInstallation(db, target.path(), false);
    EXPECT_EQ(pulled.last().layer, "template Base camp");
    EXPECT_EQ(listMissionTemplates(targetTemplates, nullptr), QStringList{"Base camp"});
    const std::optional<MissionTemplate> back =
        readMissionTemplate(targetTemplates, nullptr, "Base camp");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->lines.size(), 1u);
    EXPECT_EQ(back->lines[0].name, "road");
    EXPECT_EQ(back->lines[0].color, 4);
    EXPECT_EQ(back->polygons.at(0).name, "camp");
    EXPECT_THROW(pullInstallation(db, target.path(), false), TeamTransferError);
    pullInstallation(db, target.path(), true);
    EXPECT_EQ(readMissionTemplate(targetTemplates, nullptr, "Base camp")->lines.size(), 1u);

    // A name another program put into the table that would leave the template folder.
    ASSERT_EQ(writeMissionTemplate({}, db, "../../escape", base, storage), QStringList{});
    QTemporaryDir other;
    EXPECT_THROW(pullInstallation(db, other.path(), false), TeamTransferError);
    EXPECT_FALSE(QFileInfo::exists(other.filePath("GIS/Data/Mission3ply.shp")));
    EXPECT_FALSE(QFileInfo::exists(other.filePath("escapeln.shp")));
    EXPECT_FALSE(QFileInfo::exists(other.filePath("GIS/escapeln.shp")));
}

TEST_F(TeamTransferTest, APushThatFailsWritesNothing) {
    // Mission 4 is already in the tables: the push stops there, after the defaults and
    // mission 3 were copied inside its transaction, which then writes none of them.
    tables->ensureLayer("Mission4ln");
    tables->insert("Mission4ln", Line(std::vector<Points>{Points{{-121, 45}, {-121.1, 45}}}),
                   record("Road", -1, ""));
    const CoordSysPtr storage = CoordSys::geographic(kStorageCode);
    MapLayerPtr l = CreateMissionLayer(gisOf(source), "Mission4ln", kMissionLines, storage);
    ASSERT_TRUE(l);
    ASSERT_TRUE(appendMissionRecord(*l, Line(std::vector<Points>{Points{{-122, 45}, {-122.1, 45}}}),
                                    record("Old", -1, "")));
    EXPECT_THROW(pushInstallation(db, source.path(), false), TeamTransferError);
    EXPECT_FALSE(tables->layerExists("Mission3ply"));
    EXPECT_FALSE(tables->layerExists("DefaultAreas"));
    EXPECT_EQ(tables->count("Mission4ln"), 1);
}

TEST_F(TeamTransferTest, APullThatIsRefusedLeavesTheInstallationAsItWas) {
    pushInstallation(db, source.path(), false);
    // The target already has its own mission 3 areas.
    const CoordSysPtr storage = CoordSys::geographic(kStorageCode);
    ASSERT_TRUE(QDir().mkpath(gisOf(target)));
    MapLayerPtr l = CreateMissionLayer(gisOf(target), "Mission3ply", kMissionPolygons, storage);
    ASSERT_TRUE(l);
    ASSERT_TRUE(appendMissionRecord(*l, *square(-120, 44), record("Mine", 9, "Area")));
    EXPECT_THROW(pullInstallation(db, target.path(), false), TeamTransferError);
    const std::vector<StoredRecord> kept = readStoredRecords(gisOf(target), "Mission3ply");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].fields.name, "Mine");
    EXPECT_FALSE(QFileInfo::exists(gisOf(target) + "/DefaultAreas.shp"));
}

TEST(TeamTransfer, RefusedWithoutPostgis) {
    QTemporaryDir install;
    EXPECT_THROW(pushInstallation(nullptr, install.path(), false), TeamTransferError);
    EXPECT_THROW(pullInstallation(nullptr, install.path(), false), TeamTransferError);
}

} // namespace
} // namespace fenmap

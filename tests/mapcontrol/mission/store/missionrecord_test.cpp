// WriteMissionRecord and RemoveMissionRecord on real shapefiles in a temporary folder: the
// stored shape is in the storage system, every failure is reported with its reason and
// leaves the layer as it was, and a removed record leaves no gap.
#include "mission/store/missionrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenmap {
namespace {

// Makes a file read-only for every account: mode 0444 and, because root writes such files
// anyway, the immutable attribute (undone by the fixture). False when neither holds.
bool setImmutable(const QString& path, bool on) {
    if (chmod(path.toUtf8().constData(), on ? 0444 : 0644) != 0)
        return false;
    if (geteuid() != 0)
        return true;
    const int fd = open(path.toUtf8().constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

class MissionRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        folder = mTemp.filePath("Data");
        ASSERT_TRUE(QDir().mkpath(folder));
        storage = CoordSys::geographic(kStorageCode);
        utm = CoordSys::projected(32610); // WGS 84 / UTM zone 10N
        ASSERT_TRUE(storage && utm);
        ASSERT_TRUE(CreateMissionLayer(folder, "Mission7ply", kMissionPolygons, storage));
    }
    int count(const QString& name) const {
        MapLayerPtr l = OpenLayer(folder, name);
        return l ? l->records()->recordCount() : -1;
    }
    // A 1 km square in UTM 10N whose south-west corner is at 500000 m E, 4100000 m N.
    static Polygon square(double e = 500000, double n = 4100000) {
        return Polygon({Points{{e, n}, {e, n + 1000}, {e + 1000, n + 1000}, {e + 1000, n}}});
    }
    void TearDown() override {
        for (const QString& f : mLocked)
            setImmutable(f, false);
    }
    bool lock(const QString& layer) {
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            const QString f = QDir(folder).filePath(layer + QString::fromLatin1(ext));
            if (!setImmutable(f, true))
                return false;
            mLocked << f;
        }
        return true;
    }
    QTemporaryDir mTemp;
    QString folder;
    CoordSysPtr storage, utm;
    QStringList mLocked;
};

TEST_F(MissionRecordTest, StoresTheShapeInTheStorageSystemWithItsFields) {
    MissionRecord r;
    r.name = QStringLiteral("O'Brien \"Nord\" Öhr");
    r.color = 0x00FF00;
    r.desc = QStringLiteral("Area");
    r.day = 3;
    r.shadeType = 2;
    r.shadeColor = 3;
    r.shading = true;
    const RecordWriteResult w =
        WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r);
    ASSERT_EQ(w.status, RecordWriteStatus::Written);
    EXPECT_EQ(w.featureId, 0);

    RecordsetPtr rs = OpenLayer(folder, "Mission7ply")->records();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->field("Name")->value().toString(), r.name);
    EXPECT_EQ(rs->field("Day")->value().toInt(), 3);
    EXPECT_EQ(rs->field("Desc")->value().toString(), "Area");
    EXPECT_EQ(rs->field("ShadeType")->value().toInt(), 2);
    EXPECT_EQ(rs->field("Shading")->value().toBool(), true);
    auto stored = std::dynamic_pointer_cast<Polygon>(rs->field("Shape")->shape());
    ASSERT_TRUE(stored);
    // 500000 m E on the central meridian of zone 10 (123 W); 4100000 m N is near 37.04 N.
    // The storage system is Clarke 1866 without a datum shift in PROJ's database, so the
    // longitude of the central meridian comes back exactly.
    double minLon = 1e9, minLat = 1e9;
    for (const Point& p : stored->part(0)) {
        minLon = std::min(minLon, p.x());
        minLat = std::min(minLat, p.y());
    }
    EXPECT_NEAR(minLon, -123.0, 1e-3);
    EXPECT_NEAR(minLat, 37.04, 0.01);
    // Back in UTM the area is the square's 1 km² (tolerance 1 m²).
    PolygonPtr back = utm->convertPolygon(*stored, *storage);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->area(), 1e6, 1.0);
}

TEST_F(MissionRecordTest, ReportsWhyNothingWasWritten) {
    EXPECT_EQ(WriteMissionRecord(folder, "Mission8ply", square(), utm, storage, {}).status,
              RecordWriteStatus::NotOpened);
    // A shape outside the projection's domain does not convert.
    const Polygon far({Points{{1e12, 1e12}, {1e12, 2e12}, {2e12, 2e12}}});
    EXPECT_EQ(WriteMissionRecord(folder, "Mission7ply", far, utm, storage, {}).status,
              RecordWriteStatus::ConversionFailed);
    EXPECT_EQ(count("Mission7ply"), 0);

    if (lock("Mission7ply")) {
        EXPECT_EQ(WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, {}).status,
                  RecordWriteStatus::NotUpdatable);
        EXPECT_EQ(count("Mission7ply"), 0);
    } else {
        GTEST_SKIP() << "this file system cannot make the layer read-only for root";
    }
    EXPECT_FALSE(recordWriteProblem("Mission7ply", RecordWriteStatus::NotUpdatable).isEmpty());
    EXPECT_TRUE(recordWriteProblem("Mission7ply", RecordWriteStatus::Written).isEmpty());
}

TEST_F(MissionRecordTest, RemovingARecordLeavesNoGap) {
    MissionRecord r;
    for (const char* name : {"first", "second", "third"}) {
        r.name = QString::fromLatin1(name);
        ASSERT_TRUE(WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r).written());
    }
    ASSERT_TRUE(SetMissionRecordField(folder, "Mission7ply", 1, "IDRec", 41));
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", 3, "IDRec", 41));
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", 1, "NoSuchField", 41));
    ASSERT_TRUE(RemoveMissionRecord(folder, "Mission7ply", 2));
    EXPECT_FALSE(RemoveMissionRecord(folder, "Mission7ply", 5));
    EXPECT_FALSE(RemoveMissionRecord(folder, "NoSuchLayer", 0));
    EXPECT_EQ(count("Mission7ply"), 2);
    // The next record takes the freed number.
    r.name = "fourth";
    EXPECT_EQ(WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r).featureId, 2);
    QStringList names;
    QList<int> ids;
    for (RecordsetPtr rs = OpenLayer(folder, "Mission7ply")->records(); !rs->eof();
         rs->moveNext()) {
        names << rs->field("Name")->value().toString();
        ids << rs->field("IDRec")->value().toInt();
    }
    EXPECT_EQ(names, QStringList({"first", "second", "fourth"}));
    EXPECT_EQ(ids, QList<int>({0, 41, 0}));
}

} // namespace
} // namespace fenmap

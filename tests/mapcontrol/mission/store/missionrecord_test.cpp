// WriteMissionRecord and RemoveMissionRecord on real shapefiles in a temporary folder: the
// stored shape is in the storage system, every failure is reported with its reason and
// leaves the layer as it was, a removed record leaves no gap, and records are found by their
// key (IDRec) even after a repack has renumbered them.
#include "mission/store/missionrecord.h"

#include "support/referencetools.h"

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
// anyway, the immutable attribute (undone by the fixture). False when the machine refuses.
bool setImmutable(const QString& path, bool on) {
    return testsupport::setReadOnly(path, on);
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
    EXPECT_EQ(w.idRec, -1) << "a record without a database id gets a negative key";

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
        GTEST_SKIP() << testsupport::kReadOnlyRefused;
    }
    EXPECT_FALSE(recordWriteProblem("Mission7ply", RecordWriteStatus::NotUpdatable).isEmpty());
    EXPECT_TRUE(recordWriteProblem("Mission7ply", RecordWriteStatus::Written).isEmpty());
}

// The records of a layer as (name, IDRec) in file order.
QList<QPair<QString, int>> records(const QString& folder, const QString& layer) {
    QList<QPair<QString, int>> out;
    for (RecordsetPtr rs = OpenLayer(folder, layer)->records(); !rs->eof(); rs->moveNext())
        out << qMakePair(rs->field("Name")->value().toString(),
                         rs->field("IDRec")->value().toInt());
    return out;
}

TEST_F(MissionRecordTest, RecordsAreFoundByTheirKeyAfterARepack) {
    MissionRecord r;
    QList<qint32> keys;
    for (const char* name : {"first", "second", "third"}) {
        r.name = QString::fromLatin1(name);
        const RecordWriteResult w =
            WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r);
        ASSERT_TRUE(w.written());
        keys << w.idRec;
    }
    EXPECT_EQ(keys, QList<qint32>({-1, -2, -3})) << "unique within the layer";

    // Deleting the first record packs the file: "third" moves from record 2 to record 1.
    ASSERT_TRUE(RemoveMissionRecord(folder, "Mission7ply", -1));
    EXPECT_EQ(count("Mission7ply"), 2);
    // The field update still reaches "third", wherever it stands now.
    ASSERT_TRUE(SetMissionRecordField(folder, "Mission7ply", -3, "IDRec", 41));
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", -1, "IDRec", 7)) << "gone";
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", 41, "NoSuchField", 7));
    EXPECT_FALSE(RemoveMissionRecord(folder, "Mission7ply", -1));
    EXPECT_FALSE(RemoveMissionRecord(folder, "NoSuchLayer", 41));
    EXPECT_EQ(records(folder, "Mission7ply"),
              (QList<QPair<QString, int>>{{"second", -2}, {"third", 41}}));

    // A record written with a database id keeps it; the next local key stays below the rest.
    r.name = "fourth";
    r.idRec = 5;
    EXPECT_EQ(WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r).idRec, 5);
    r.idRec.reset();
    r.name = "fifth";
    EXPECT_EQ(WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r).idRec, -3);
    ASSERT_TRUE(RemoveMissionRecord(folder, "Mission7ply", 41));
    EXPECT_EQ(records(folder, "Mission7ply"),
              (QList<QPair<QString, int>>{{"second", -2}, {"fourth", 5}, {"fifth", -3}}));
}

TEST_F(MissionRecordTest, AnAmbiguousKeyTouchesNothing) {
    MissionRecord r;
    r.idRec = 5;
    for (const char* name : {"one", "two"}) {
        r.name = QString::fromLatin1(name);
        ASSERT_TRUE(WriteMissionRecord(folder, "Mission7ply", square(), utm, storage, r).written());
    }
    EXPECT_FALSE(RemoveMissionRecord(folder, "Mission7ply", 5));
    EXPECT_FALSE(SetMissionRecordField(folder, "Mission7ply", 5, "Name", "three"));
    EXPECT_EQ(records(folder, "Mission7ply"), (QList<QPair<QString, int>>{{"one", 5}, {"two", 5}}));
}

TEST_F(MissionRecordTest, RecordsOfAnOlderLayerGetKeys) {
    // Records without an IDRec, as an older program or another tool wrote them.
    MapLayerPtr layer = OpenLayer(folder, "Mission7ply");
    ASSERT_TRUE(layer);
    MissionRecord r;
    for (const char* name : {"old one", "old two"}) {
        r.name = QString::fromLatin1(name);
        ASSERT_TRUE(appendMissionRecord(*layer, square(), r));
    }
    r.name = "keyed";
    r.idRec = 3;
    ASSERT_TRUE(appendMissionRecord(*layer, square(), r));
    EXPECT_TRUE(OpenLayer(folder, "Mission7ply")->records()->field("IDRec")->value().isNull());

    EXPECT_EQ(assignMissingRecordKeys(folder, "Mission7ply"), 0);
    EXPECT_EQ(records(folder, "Mission7ply"),
              (QList<QPair<QString, int>>{{"old one", -1}, {"old two", -2}, {"keyed", 3}}));
    EXPECT_EQ(assignMissingRecordKeys(folder, "Mission7ply"), 0) << "nothing left to do";
    EXPECT_TRUE(RemoveMissionRecord(folder, "Mission7ply", -2));
}

} // namespace
} // namespace fenmap

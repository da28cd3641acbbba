// Damaged and missing input: each case answers false, null or empty and never crashes (these
// also run under AddressSanitizer and UndefinedBehaviorSanitizer).
#include "mapcomponent/dataconnection.h"
#include "mapcomponent/layers.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace fenmap {
namespace {

using test::sharedData;

// Writes a point shapefile `name` with `records` records into `folder`.
void writePoints(const QString& folder, const QString& name, int records) {
    // Creates the dataset in geographic system 4008 with one 20-character Name field. Record i
    // gets the point (i, i) and the name "p<i>", so 5 records run from (0,0) to (4,4). An ASSERT
    // that fails here returns only from this helper, and the calling test goes on.
    DataConnection conn(folder);
    ASSERT_TRUE(conn.connect());
    TableDesc t;
    t.add({"Name", FieldType::String, 20, 0});
    GeoDatasetPtr ds =
        conn.addGeoDataset(name, ShapeType::Point, t, CoordSys::geographic(4008).get());
    ASSERT_NE(ds, nullptr);
    RecordsetPtr recs = MapLayer(ds).records();
    ASSERT_NE(recs, nullptr);
    // Each record needs addNew, then its fields, then update, in that order.
    for (int i = 0; i < records; ++i) {
        ASSERT_TRUE(recs->addNew());
        ASSERT_TRUE(recs->field("Shape")->setShape(Point(i, i)));
        ASSERT_TRUE(recs->field("Name")->setValue(QString("p%1").arg(i)));
        ASSERT_TRUE(recs->update());
    }
    // The damage cases work on the written files after this helper returns, so editing is stopped
    // before it ends.
    ASSERT_TRUE(recs->stopEditing());
}

// Cuts the file down to `size` bytes, leaving the rest of the dataset's files as they are.
void truncateFile(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.resize(size));
}

// Replaces the whole content of the file with `bytes`; the file closes when `f` goes out of scope.
void overwrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// `name` becomes the suffix of the generated test name, so it holds only letters, digits and
// underscores.
struct DamageCase {
    const char* name;
    // Damages the shapefile "pts" (5 records) in the folder.
    std::function<void(const QString& folder)> damage;
    bool found; // whether the dataset is still offered
};

class DamagedShapefile : public ::testing::TestWithParam<DamageCase> {};

// A fresh connection is made after the damage, so the lookup reads the damaged files rather than
// the connection that wrote them.
TEST_P(DamagedShapefile, AnswersEmptyWithoutCrashing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePoints(dir.path(), "pts", 5);
    GetParam().damage(dir.path());
    DataConnection conn(dir.path());
    ASSERT_TRUE(conn.connect());
    GeoDatasetPtr ds = conn.findGeoDataset("pts");
    EXPECT_EQ(ds != nullptr, GetParam().found);
    // Whatever was found reads to its end without fault.
    MapLayer layer(ds);
    if (RecordsetPtr recs = layer.records()) {
        // The guard stops the walk after 100 steps, so a recordset whose eof never turns true
        // cannot hang the test; the 5 records need only 5.
        for (int guard = 0; !recs->eof() && guard < 100; ++guard) {
            recs->field("Shape")->shape();
            if (Field* name = recs->field("Name")) { // absent without the .dbf
                name->valueAsString();
            }
            recs->moveNext();
        }
        recs->recordCount();
    }
    layer.extent();
    // A layer over a null dataset must still answer as an empty layer.
    if (!ds) {
        EXPECT_FALSE(layer.valid());
        EXPECT_EQ(layer.records(), nullptr);
        EXPECT_TRUE(layer.extent().isEmpty());
    }
}

// A .shp header is 100 bytes and each point record 28 (an 8-byte record header and 20 bytes of
// content). So 100 + 28 * 3 + 10 = 194 cuts the file 10 bytes into the fourth record, and 50 cuts
// inside the header. The 140 garbage bytes of the .shx match its length for 5 points: 100 + 8 * 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedShapefile,
    ::testing::Values(
        DamageCase{"truncated_shp",
                   [](const QString& d) { truncateFile(d + "/pts.shp", 100 + 28 * 3 + 10); },
                   false},
        DamageCase{"shp_header_cut", [](const QString& d) { truncateFile(d + "/pts.shp", 50); },
                   false},
        DamageCase{"empty_shp", [](const QString& d) { truncateFile(d + "/pts.shp", 0); }, false},
        DamageCase{"missing_shx", [](const QString& d) { QFile::remove(d + "/pts.shx"); }, false},
        DamageCase{"garbage_shx",
                   [](const QString& d) { overwrite(d + "/pts.shx", QByteArray(140, '\x7f')); },
                   false},
        DamageCase{"dbf_with_fewer_records",
                   [](const QString& d) {
                       // A second, one-record dataset supplies a .dbf holding 1 row against the 5
                       // shapes of "pts".
                       writePoints(d, "one", 1);
                       // QFile::copy does not overwrite an existing file, so the old .dbf is
                       // removed first.
                       QFile::remove(d + "/pts.dbf");
                       ASSERT_TRUE(QFile::copy(d + "/one.dbf", d + "/pts.dbf"));
                   },
                   false},
        DamageCase{"garbage_dbf",
                   [](const QString& d) { overwrite(d + "/pts.dbf", QByteArray(64, '\xff')); },
                   false},
        // A .prj holding garbage leaves the data readable, in an unknown system.
        DamageCase{"garbage_prj",
                   [](const QString& d) { overwrite(d + "/pts.prj", "PROJCS[garbage\x01\x02"); },
                   true},
        DamageCase{"missing_dbf", [](const QString& d) { QFile::remove(d + "/pts.dbf"); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Random bytes written over the records of a polygon shapefile (its headers intact, so it is
// offered): whatever coordinates and counts come out, reading, measuring, buffering and
// searching finish without fault. Seeded, so a failure repeats.
TEST(DamagedShapefile, ScrambledRecordsStayHarmless) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        DataConnection conn(dir.path());
        ASSERT_TRUE(conn.connect());
        TableDesc t;
        t.add({"Name", FieldType::String, 8, 0});
        // Six polygons, each a 3 by 5 outer ring with a 1 by 1 hole, shifted right by i.
        GeoDatasetPtr ds = conn.addGeoDataset("good", ShapeType::Polygon, t);
        ASSERT_NE(ds, nullptr);
        RecordsetPtr recs = MapLayer(ds).records();
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(recs->addNew());
            const Polygon ring({Points{{0.0 + i, 0}, {0.0 + i, 5}, {3.0 + i, 5}, {3.0 + i, 0}},
                                Points{{1.0 + i, 1}, {1.0 + i, 2}, {2.0 + i, 2}, {2.0 + i, 1}}});
            ASSERT_TRUE(recs->field("Shape")->setShape(ring));
            ASSERT_TRUE(recs->field("Name")->setValue(QString("r%1").arg(i)));
            ASSERT_TRUE(recs->update());
        }
        ASSERT_TRUE(recs->stopEditing());
    }
    QFile good(dir.filePath("good.shp"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray original = good.readAll();
    // A fixed seed makes every round's bytes the same on each run.
    std::mt19937 random(20261214);
    // Each round starts from the original bytes and changes 12 of them.
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes = original;
        for (int k = 0; k < 12; ++k) {
            // Offsets start at 100, so the file header is never touched and the dataset is still
            // offered.
            const auto at = std::uniform_int_distribution<qsizetype>(100, bytes.size() - 1)(random);
            bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        // Only the .shp is rewritten; the .shx and .dbf keep their original contents.
        overwrite(dir.filePath("good.shp"), bytes);
        DataConnection conn(dir.path());
        ASSERT_TRUE(conn.connect());
        MapLayer layer(conn.findGeoDataset("good"));
        layer.extent();
        if (RecordsetPtr recs = layer.records()) {
            // The guard of 50 bounds the walk even when scrambled bytes leave the record count or
            // offsets meaningless; 6 records need only 6 steps.
            for (int guard = 0; !recs->eof() && guard < 50; ++guard, recs->moveNext()) {
                if (ShapePtr s = recs->field("Shape")->shape()) {
                    const Rectangle e = s->extent();
                    // GEOS 3.11.1 leaks its buffer graph on rings that span 1e10 and more
                    // beside unit-sized ones (reproduced with GEOS's C API alone); such
                    // shapes are still read, measured and searched, but not buffered here.
                    if (e.width() < 1e9 && e.height() < 1e9) {
                        s->buffer(0.5);
                    }
                    s->distanceTo(Point(1, 1));
                    // The cast is made only after the shape reports itself a polygon.
                    if (s->shapeType() == ShapeType::Polygon) {
                        static_cast<Polygon&>(*s).area();
                        static_cast<Polygon&>(*s).intersectLine(Line({Points{{-1, 2}, {9, 2}}}));
                    }
                }
            }
        }
        // This runs even when the dataset was not found, since the layer is then simply empty.
        layer.searchByDistance(Point(2, 2), 1.0);
    }
}

// A .prj that cannot be read costs only the coordinate system; the layer stays valid and both
// records stay readable.
TEST(DamagedShapefile, GarbagePrjGivesNoSystem) {
    QTemporaryDir dir;
    writePoints(dir.path(), "pts", 2);
    overwrite(dir.path() + "/pts.prj", "this is not a projection");
    DataConnection conn(dir.path());
    ASSERT_TRUE(conn.connect());
    MapLayer layer(conn.findGeoDataset("pts"));
    ASSERT_TRUE(layer.valid());
    EXPECT_EQ(layer.coordinateSystem(), nullptr);
    EXPECT_EQ(conn.findCoordinateSystem("pts.prj"), nullptr);
    EXPECT_EQ(layer.records()->recordCount(), 2);
}

TEST(BadConnection, FailuresAnswerFalseWithTheirReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A coverage folder without info/: the files of the shared coverage copied without it.
    QDir(dir.path()).mkpath("noinfo/wetlands");
    for (const QString& f : QDir(sharedData("coverage/wetlands")).entryList(QDir::Files)) {
        QFile::copy(sharedData("coverage/wetlands/") + f, dir.path() + "/noinfo/wetlands/" + f);
    }
    struct Case {
        QString database;
        ConnectError error;
    };
    // A blank string or a bare "[arc]" names no database. A missing folder gives FolderMissing,
    // with or without a prefix. "[arc]" over a folder without info/ gives NotAWorkspace. An
    // unknown bracket prefix, or one never closed, gives UnknownPrefix.
    const Case cases[] = {
        {"", ConnectError::NoDatabase},
        {"   ", ConnectError::NoDatabase},
        {"[arc]", ConnectError::NoDatabase},
        {dir.path() + "/absent", ConnectError::FolderMissing},
        {"[CADLine]" + dir.path() + "/absent", ConnectError::FolderMissing},
        {"[arc]" + dir.path() + "/noinfo", ConnectError::NotAWorkspace},
        {"[sde]" + dir.path(), ConnectError::UnknownPrefix},
        {"[arc" + dir.path(), ConnectError::UnknownPrefix},
    };
    // After a failed connect, each query answers null or empty and no dataset can be added.
    for (const Case& c : cases) {
        DataConnection conn(c.database);
        EXPECT_FALSE(conn.connect()) << c.database.toStdString();
        EXPECT_EQ(conn.connectError(), c.error) << c.database.toStdString();
        EXPECT_EQ(conn.findGeoDataset("wetlands.pat"), nullptr);
        EXPECT_TRUE(conn.geoDatasetNames().isEmpty());
        EXPECT_EQ(conn.addGeoDataset("x", ShapeType::Point, TableDesc()), nullptr);
    }
    // A coverage without its polygon table, and tables named wrongly.
    QDir(dir.path()).mkpath("cov/info");
    QDir(dir.path()).mkpath("cov/empty");
    // cov has an info/ folder, so this connect succeeds even though it holds no tables.
    DataConnection cov("[arc]" + dir.path() + "/cov");
    ASSERT_TRUE(cov.connect());
    // These cover a folder with no polygon table, a name with no table suffix, a suffix with no
    // name, and a name that climbs with .. into the copied coverage; each gives null.
    for (const char* name : {"empty.pat", "empty.aat", "empty", ".pat", "../noinfo/wetlands.pat"}) {
        EXPECT_EQ(cov.findGeoDataset(name), nullptr) << name;
    }
}

TEST(BadConnection, AddingDatasetsTheFormatCannotHold) {
    QTemporaryDir dir;
    DataConnection conn(dir.path());
    ASSERT_TRUE(conn.connect());
    TableDesc longName;
    longName.add({"ElevenChars", FieldType::Long, 0, 0}); // dBASE names hold 10 characters
    TableDesc shapeField;
    // A table may not carry a shape-typed field of its own.
    shapeField.add({"Geom", FieldType::Polygon, 0, 0});
    struct Case {
        QString name;
        ShapeType kind;
        TableDesc table;
    };
    // The refusals cover an empty or blank name, a name with a slash, the Rectangle and Null
    // kinds, a field name over 10 characters, and a shape field in the table.
    const Case cases[] = {
        {"", ShapeType::Point, TableDesc()},         {"   ", ShapeType::Point, TableDesc()},
        {"a/b", ShapeType::Point, TableDesc()},      {"rect", ShapeType::Rectangle, TableDesc()},
        {"null", ShapeType::Null, TableDesc()},      {"longname", ShapeType::Line, longName},
        {"shapefield", ShapeType::Line, shapeField},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conn.addGeoDataset(c.name, c.kind, c.table), nullptr) << c.name.toStdString();
    }
    // Nothing half-made is left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Shapes of the wrong kind are refused by the shape field.
    GeoDatasetPtr ds = conn.addGeoDataset("lines", ShapeType::Line, TableDesc());
    ASSERT_NE(ds, nullptr);
    RecordsetPtr recs = MapLayer(ds).records();
    ASSERT_TRUE(recs->addNew());
    // Only a line with points fits a line dataset; a point and an empty line are both refused.
    EXPECT_FALSE(recs->field("Shape")->setShape(Point(1, 2)));
    EXPECT_FALSE(recs->field("Shape")->setShape(Line()));
    EXPECT_TRUE(recs->field("Shape")->setShape(Line({Points{{0, 0}, {1, 1}}})));
    EXPECT_FALSE(recs->addNew()); // one record at a time
    // Cancelling drops the pending record. Editing ends, a later update fails, and nothing is
    // counted.
    recs->cancelUpdate();
    EXPECT_EQ(recs->editMode(), EditMode::None);
    EXPECT_FALSE(recs->update());
    EXPECT_EQ(recs->recordCount(), 0);
}

// A default-constructed layer has no dataset; each query answers false, null, zero or Null.
TEST(BadConnection, LayerWithoutDataset) {
    MapLayer empty;
    EXPECT_FALSE(empty.valid());
    EXPECT_EQ(empty.records(), nullptr);
    EXPECT_EQ(empty.searchByDistance(Point(0, 0), 1), nullptr);
    EXPECT_FALSE(empty.zRange());
    EXPECT_EQ(empty.shapeType(), ShapeType::Null);
    EXPECT_EQ(empty.tableDesc().fieldCount(), 0);
}

} // namespace
} // namespace fenmap

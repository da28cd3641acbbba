// Data connections, layers and record sets on real data: the mission layer layout written by
// us and read back by ogrinfo and gdalsrsinfo, the ArcInfo coverage and GRID of the shared
// data, a DXF split by the CAD prefixes, an image placed by its world file, and the Natural
// Earth shapefiles.
#include "mapcomponent/dataconnection.h"
#include "mapcomponent/gdalsupport.h"
#include "mapcomponent/layers.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <fcntl.h>
#include <gdal.h>
#include <ogr_api.h>
#include <sys/stat.h>
#include <time.h>

namespace fenmap {
namespace {

using test::naturalEarth;
using test::runTool;
using test::sharedData;

// The mission layer layout: 5 fields for point and line layers, 8 for polygon layers.
TableDesc missionTable(bool polygon) {
    TableDesc t;
    // The count is set before any field is filled, and the loop below runs only to that count.
    // Point and line layers therefore take the first five definitions (Name to Day). Polygon
    // layers also get ShadeType, ShadeColor and Shading, so the order of the array is the order of
    // the columns.
    t.setFieldCount(polygon ? 8 : 5);
    const FieldDesc fields[] = {
        {"Name", FieldType::String, 60, 0},    {"Color", FieldType::Long, 0, 0},
        {"IDRec", FieldType::Long, 0, 0},      {"Desc", FieldType::String, 20, 0},
        {"Day", FieldType::Long, 0, 0},        {"ShadeType", FieldType::Long, 0, 0},
        {"ShadeColor", FieldType::Long, 0, 0}, {"Shading", FieldType::Boolean, 0, 0},
    };
    for (int i = 0; i < t.fieldCount(); ++i) {
        t.setField(i, fields[i]);
    }
    return t;
}

// Field definitions and values as ogrinfo -al prints them.
struct OgrInfo {
    // The text after "Geometry: " in the layer header, such as "Polygon" or "Line String".
    QString geometry;
    // Stays -1 when no "Feature Count: " line was seen, so a missing summary cannot pass for an
    // empty layer.
    int featureCount = -1;
    // Filled only from header lines that come before the first feature.
    std::map<QString, QString> fieldDefs;           // name -> "String (60.0)"
    std::vector<std::map<QString, QString>> values; // per feature: name -> value text
    QStringList geometries;                         // WKT per feature
};

// Runs ogrinfo read-only over all layers and sorts each output line into header, feature-start,
// value or geometry. It gives no result only when runTool gives none.
std::optional<OgrInfo> ogrinfo(const QString& shp) {
    auto out = runTool("ogrinfo", {"-ro", "-al", shp});
    if (!out) {
        return std::nullopt;
    }
    OgrInfo info;
    // Matches header definitions such as "Name: String (60.0)". Group 1 is the field name and
    // group 2 is the type text up to the closing "(width.precision)".
    static const QRegularExpression def("^(\\w+): (\\S.*\\(\\d+\\.\\d+\\))$");
    // Matches value lines indented by two spaces, such as "  Name (String) = Object 1". Group 2 is
    // everything after " = ", including "(null)".
    static const QRegularExpression val("^  (\\w+) \\([^)]*\\) = (.*)$");
    for (const QString& line : out->split('\n')) {
        if (line.startsWith("Geometry: ")) {
            // Drops the 10 characters of "Geometry: ".
            info.geometry = line.mid(10);
        } else if (line.startsWith("Feature Count: ")) {
            // Drops the 15 characters of "Feature Count: ".
            info.featureCount = line.mid(15).toInt();
        } else if (line.startsWith("OGRFeature(")) {
            // Each feature header opens a fresh map, so the value lines that follow land in
            // values.back().
            info.values.emplace_back();
        } else if (auto m = def.match(line); m.hasMatch() && info.values.empty()) {
            info.fieldDefs[m.captured(1)] = m.captured(2);
        } else if (auto v = val.match(line); v.hasMatch() && !info.values.empty()) {
            info.values.back()[v.captured(1)] = v.captured(2);
        } else if (line.startsWith("  ") && !info.values.empty() &&
                   QRegularExpression("^  [A-Z]+ \\(").match(line).hasMatch()) {
            info.geometries << line.trimmed();
        }
    }
    return info;
}

// The type letter of a field in a dBASE file header (dBASE III: 32-byte descriptors from byte
// 32, name in bytes 0-10, type letter in byte 11).
char dbaseFieldType(const QString& dbf, const QString& field) {
    QFile f(dbf);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray bytes = f.readAll();
    // Descriptors are read while a whole 32-byte record still fits and its first byte is not the
    // 0x0D header terminator. The third descriptor, for example, starts at 32 + 2*32 = 96.
    for (qsizetype at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0d'; at += 32) {
        // fromLatin1 on a bare pointer reads up to the first zero byte, so the zero-padded name
        // field compares equal to the plain field name.
        if (QString::fromLatin1(bytes.constData() + at) == field) {
            return bytes[at + 11];
        }
    }
    return 0;
}

struct MissionLayerCase {
    // The dataset name, which is also the file base name and the suffix of the test's name.
    const char* name;
    ShapeType kind;
    // What ogrinfo prints after "Geometry: " for this kind of layer.
    const char* ogrGeometry;
    // The first word of each feature's WKT as ogrinfo prints it.
    const char* wktType;
};

class MissionLayer : public ::testing::TestWithParam<MissionLayerCase> {
protected:
    // Each parameter gets its own empty temporary folder, so the three datasets never meet.
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QTemporaryDir mDir;
};

// Record i is shifted i degrees east of -123, so its extent's left edge is -123 + i. For i = 2 a
// line runs from (-121, 45) to (-120.5, 45.25). Points sit at latitude 45.5, while lines and
// polygons have their bottom at 45.
ShapePtr missionShape(ShapeType kind, int i) {
    const double x = -123.0 + i;
    switch (kind) {
    case ShapeType::Point:
        return std::make_shared<Point>(x, 45.5);
    case ShapeType::Line:
        return std::make_shared<Line>(std::vector<Points>{Points{{x, 45}, {x + 0.5, 45.25}}});
    // Polygon and every other kind fall here.
    default:
        return std::make_shared<Polygon>(
            std::vector<Points>{Points{{x, 45}, {x, 45.5}, {x + 0.5, 45.5}, {x + 0.5, 45}}});
    }
}

// Created through the data connection, written through the record set with field names in
// any case, then read back by our code, by ogrinfo and (the .prj) by gdalsrsinfo.
TEST_P(MissionLayer, WrittenRecordsReadBackEverywhere) {
    REQUIRE_TOOL("ogrinfo");
    REQUIRE_TOOL("gdalsrsinfo");
    const MissionLayerCase& c = GetParam();
    const bool polygon = c.kind == ShapeType::Polygon;
    // Storage system with code 4008. It is checked later through the layer's type code and through
    // gdalsrsinfo on the written .prj.
    CoordSysPtr storage = CoordSys::geographic(4008);
    ASSERT_NE(storage, nullptr);

    DataConnection conn;
    // The database is the temporary folder, given with a trailing slash.
    conn.setDatabase(mDir.path() + "/");
    ASSERT_TRUE(conn.connect());
    EXPECT_EQ(conn.findGeoDataset(c.name), nullptr);
    // The name is padded with spaces. The next checks expect the dataset to carry the trimmed
    // name.
    GeoDatasetPtr ds = conn.addGeoDataset(QString("  %1 ").arg(c.name), c.kind,
                                          missionTable(polygon), storage.get());
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->name(), c.name);
    EXPECT_EQ(ds->shapeType(), c.kind);
    // A second dataset of the same name is refused, not overwritten.
    EXPECT_EQ(conn.addGeoDataset(c.name, c.kind, missionTable(polygon), storage.get()), nullptr);

    // The layer is built on the dataset just created, so its system must come from the freshly
    // written files.
    MapLayer layer(ds);
    ASSERT_TRUE(layer.valid());
    ASSERT_NE(layer.coordinateSystem(), nullptr);
    EXPECT_EQ(layer.coordinateSystem()->typeCode(), 4008);
    {
        // This scope releases the writing record set before the reading one below is made.
        RecordsetPtr recs = layer.records();
        ASSERT_NE(recs, nullptr);
        // A new dataset has no records, so the cursor starts at its end.
        EXPECT_TRUE(recs->eof());
        EXPECT_TRUE(recs->updatable());
        for (int i = 0; i < 3; ++i) {
            // Before the first addNew no edit is open. After each update the session is still in
            // progress until stopEditing.
            ASSERT_EQ(recs->editMode(), i == 0 ? EditMode::None : EditMode::InProgress);
            ASSERT_TRUE(recs->addNew());
            EXPECT_EQ(recs->editMode(), EditMode::Add);
            // Field names are given in mixed case on purpose; every lookup must still find its
            // column.
            ASSERT_TRUE(recs->field("shape")->setShape(*missionShape(c.kind, i)));
            ASSERT_TRUE(recs->field("NAME")->setValue(QString("Object %1").arg(i)));
            // Each record's colour fills a different byte: 255, 65280 and 16711680. Record 1's
            // 65280 is the value ogrinfo must print below.
            ASSERT_TRUE(recs->field("color")->setValue(255 << (8 * i)));
            ASSERT_TRUE(recs->field("IdRec")->setValue(100 + i));
            // Only record 1 gets "GPoly", so a value shifted to another record would show.
            ASSERT_TRUE(recs->field("desc")->setValue(i == 1 ? "GPoly" : "Area"));
            if (i != 2) { // the last record keeps an empty Day
                ASSERT_TRUE(recs->field("DAY")->setValue(i));
            }
            if (polygon) {
                ASSERT_TRUE(recs->field("shadetype")->setValue(3));
                ASSERT_TRUE(recs->field("SHADECOLOR")->setValue(65280));
                // Shading is true only for record 0, which ogrinfo must show as "T" and record 1
                // as "F".
                ASSERT_TRUE(recs->field("shading")->setValue(i == 0));
            }
            // On failure the record set's last error is printed with the assertion.
            ASSERT_TRUE(recs->update()) << recs->lastError().toStdString();
        }
        // Ends the editing session. The mode must go back to None.
        ASSERT_TRUE(recs->stopEditing());
        EXPECT_EQ(recs->editMode(), EditMode::None);
    }

    // Our reading.
    RecordsetPtr recs = layer.records();
    ASSERT_NE(recs, nullptr);
    EXPECT_EQ(recs->recordCount(), 3);
    // The record set shows two fields more than the table, while tableDesc below lists only the
    // table's own fields.
    EXPECT_EQ(recs->fieldCount(), 2 + (polygon ? 8 : 5));
    const TableDesc table = recs->tableDesc();
    const TableDesc wanted = missionTable(polygon);
    ASSERT_EQ(table.fieldCount(), wanted.fieldCount());
    // Names and types must survive the round trip. Widths are compared only for strings, since
    // numeric widths are the writer's choice.
    for (int i = 0; i < table.fieldCount(); ++i) {
        EXPECT_EQ(table.fieldName(i), wanted.fieldName(i));
        EXPECT_EQ(table.fieldType(i), wanted.fieldType(i)) << i;
        if (wanted.fieldType(i) == FieldType::String) {
            EXPECT_EQ(table.fieldLength(i), wanted.fieldLength(i));
        }
    }
    ShapePtr kept;
    int i = 0;
    // i counts records as they come. The checks rely on reading back in the order they were added.
    for (recs->moveFirst(); !recs->eof(); recs->moveNext(), ++i) {
        EXPECT_EQ(recs->field("Name")->value().toString(), QString("Object %1").arg(i));
        EXPECT_EQ(recs->field("COLOR")->value().toLongLong(), 255LL << (8 * i));
        // Every capitalisation of IDRec must reach the same column.
        for (const char* spelling : {"IDRec", "IdRec", "idRec", "idrec"}) {
            ASSERT_NE(recs->field(spelling), nullptr) << spelling;
            EXPECT_EQ(recs->field(spelling)->value().toInt(), 100 + i);
        }
        // An empty Day reads as a null value, whose number is 0.
        EXPECT_EQ(recs->field("Day")->value().isNull(), i == 2);
        // Records 0 and 1 read back their Day of 0 and 1.
        EXPECT_EQ(recs->field("Day")->value().toInt(), i == 2 ? 0 : i);
        if (polygon) {
            EXPECT_EQ(recs->field("Shading")->type(), FieldType::Boolean);
            EXPECT_EQ(recs->field("Shading")->value(), QVariant(i == 0));
            // A Boolean's text form is "True" or "False".
            EXPECT_EQ(recs->field("Shading")->valueAsString(), i == 0 ? "True" : "False");
        }
        ShapePtr s = recs->field("Shape")->shape();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->shapeType(), c.kind);
        // Checks the per-record shift made by missionShape.
        EXPECT_NEAR(s->extent().left(), -123.0 + i, 1e-12);
        if (i == 0) {
            // The first shape is kept to show it stays usable after the record set is gone.
            kept = s;
        }
    }
    EXPECT_EQ(i, 3);
    EXPECT_EQ(recs->field("NoSuchField"), nullptr);
    // A shape read from a record outlives the record set.
    recs.reset();
    ASSERT_NE(kept, nullptr);
    // Points were placed at latitude 45.5, lines and polygons at 45.
    EXPECT_NEAR(kept->extent().bottom(), 45.0 + (c.kind == ShapeType::Point ? 0.5 : 0), 1e-12);

    // ogrinfo's reading of the same file.
    const QString shp = QDir(mDir.path()).filePath(QString(c.name) + ".shp");
    auto info = ogrinfo(shp);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->geometry, c.ogrGeometry);
    EXPECT_EQ(info->featureCount, 3);
    // String columns keep their declared widths of 60 and 20.
    EXPECT_EQ(info->fieldDefs["Name"], "String (60.0)");
    EXPECT_EQ(info->fieldDefs["Desc"], "String (20.0)");
    for (const char* f : {"Color", "IDRec", "Day"}) {
        // Integer widths are not pinned, only that the columns are integers.
        EXPECT_TRUE(info->fieldDefs[f].startsWith("Integer (")) << f;
    }
    if (polygon) {
        EXPECT_TRUE(info->fieldDefs["ShadeType"].startsWith("Integer ("));
        EXPECT_TRUE(info->fieldDefs["ShadeColor"].startsWith("Integer ("));
        // GDAL reads a dBASE logical field as a one-character text.
        EXPECT_EQ(info->fieldDefs["Shading"], "String (1.0)");
        // The dBASE header itself marks Shading as a logical ('L') field.
        EXPECT_EQ(dbaseFieldType(QDir(mDir.path()).filePath(QString(c.name) + ".dbf"), "Shading"),
                  'L');
    }
    // Exactly the table's fields, no extra columns in the .dbf.
    EXPECT_EQ(info->fieldDefs.size(), polygon ? 8u : 5u);
    ASSERT_EQ(info->values.size(), 3u);
    EXPECT_EQ(info->values[1]["Name"], "Object 1");
    EXPECT_EQ(info->values[1]["Color"], "65280");
    EXPECT_EQ(info->values[1]["Desc"], "GPoly");
    // The unset Day of record 2 reaches the file as a null, not as 0.
    EXPECT_EQ(info->values[2]["Day"], "(null)");
    if (polygon) {
        EXPECT_EQ(info->values[0]["Shading"], "T");
        EXPECT_EQ(info->values[1]["Shading"], "F");
    }
    // One WKT line per feature. Only the first one's type word is checked.
    ASSERT_EQ(info->geometries.size(), 3);
    EXPECT_TRUE(info->geometries[0].startsWith(QString(c.wktType) + " ("))
        << info->geometries[0].toStdString();

    // The .prj beside it is the storage system for gdalsrsinfo.
    const QString prj = QDir(mDir.path()).filePath(QString(c.name) + ".prj");
    // "-e -o epsg" asks gdalsrsinfo for the matching EPSG code of the .prj.
    auto epsg = runTool("gdalsrsinfo", {"-e", "-o", "epsg", prj});
    ASSERT_TRUE(epsg);
    EXPECT_TRUE(epsg->contains("EPSG:4008")) << epsg->toStdString();
}

// The generator names each instance after its dataset, such as MissionLayer/Kinds.Mission12ply.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MissionLayer,
    ::testing::Values(MissionLayerCase{"Mission12ply", ShapeType::Polygon, "Polygon", "POLYGON"},
                      MissionLayerCase{"Mission12ln", ShapeType::Line, "Line String", "LINESTRING"},
                      MissionLayerCase{"Mission12pnt", ShapeType::Point, "Point", "POINT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A layer with points at known places, for searches, statistics, edits and distinct values.
class PointLayer : public ::testing::Test {
protected:
    // Builds a fresh five-point layer in its own folder before every test, with no storage system
    // given.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        // This database path has no trailing slash, unlike the mission test.
        mConn.setDatabase(mDir.path());
        ASSERT_TRUE(mConn.connect());
        TableDesc t;
        t.add({"Label", FieldType::String, 10, 0});
        // Double with width 12 and 3 decimals.
        t.add({"Height", FieldType::Double, 12, 3});
        mDataset = mConn.addGeoDataset("pts", ShapeType::Point, t);
        ASSERT_NE(mDataset, nullptr);
        MapLayer layer(mDataset);
        RecordsetPtr recs = layer.records();
        ASSERT_NE(recs, nullptr);
        // Points on the x axis at 0, 10, 20, 30, 40; labels repeat.
        const char* labels[] = {"hut", "cairn", "hut", "", "spring"};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(recs->addNew());
            ASSERT_TRUE(recs->field("Shape")->setShape(Point(10.0 * i, 0)));
            ASSERT_TRUE(recs->field("Label")->setValue(QString(labels[i])));
            // Record 3 gets no Height. It also has the empty label, so it is the empty entry in
            // both searches for distinct values.
            if (i != 3) {
                // Heights are 0, 100.5, 201 and 402 for records 0, 1, 2 and 4.
                ASSERT_TRUE(recs->field("Height")->setValue(100.5 * i));
            }
            ASSERT_TRUE(recs->update());
        }
        ASSERT_TRUE(recs->stopEditing());
    }

    // Walks from the first record to the end and leaves the cursor at eof. Feature ids count from
    // 0, so the point at x = 10k has id k.
    static std::vector<long long> ids(Recordset& recs) {
        std::vector<long long> out;
        for (recs.moveFirst(); !recs.eof(); recs.moveNext()) {
            out.push_back(recs.field("FeatureId")->value().toLongLong());
        }
        return out;
    }

    QTemporaryDir mDir;
    DataConnection mConn;
    GeoDatasetPtr mDataset;
};

TEST_F(PointLayer, SearchWithinDistanceOfShapes) {
    MapLayer layer(mDataset);
    struct Case {
        ShapePtr shape;
        double distance;
        std::vector<long long> found;
    };
    // The expected ids use the points (0,0) to (40,0) with ids 0 to 4. The line at y = 5 from x 5
    // to 35 is exactly 5 from ids 1 to 3 but about 7.07 from ids 0 and 4. The box from x -1 to 21
    // holds ids 0 to 2. An empty polygon finds nothing rather than failing.
    const Case cases[] = {
        {std::make_shared<Point>(12, 0), 2.0, {1}}, // exactly at the distance counts
        {std::make_shared<Point>(12, 0), 1.999, {}},
        {std::make_shared<Point>(15, 3), 6.0, {1, 2}}, // both 5.83 away
        {std::make_shared<Line>(std::vector<Points>{Points{{5, 5}, {35, 5}}}), 5.0, {1, 2, 3}},
        {std::make_shared<Polygon>(
             std::vector<Points>{Points{{-1, -1}, {-1, 1}, {21, 1}, {21, -1}}}),
         0.0,
         {0, 1, 2}},
        {std::make_shared<Point>(500, 500), 10.0, {}},
        {std::make_shared<Polygon>(), 10.0, {}},
    };
    for (const Case& c : cases) {
        // A search that finds nothing still gives a record set.
        RecordsetPtr found = layer.searchByDistance(*c.shape, c.distance);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(ids(*found), c.found) << c.distance;
        // recordCount must agree with walking the records.
        EXPECT_EQ(found->recordCount(), static_cast<int>(c.found.size()));
    }
    // Within 15 of (20,0) lie ids 1, 2 and 3. The filter keeps only those labelled "hut", which is
    // id 2, since id 0 is 20 away.
    RecordsetPtr filtered = layer.searchByDistance(Point(20, 0), 15, "Label = 'hut'");
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(ids(*filtered), (std::vector<long long>{2}));
    // A filter naming an unknown column and a negative distance both give no record set at all.
    EXPECT_EQ(layer.searchByDistance(Point(0, 0), 1, "no such column = 1"), nullptr);
    EXPECT_EQ(layer.searchByDistance(Point(0, 0), -1), nullptr);
}

TEST_F(PointLayer, StatisticsDistinctValuesAndExtent) {
    MapLayer layer(mDataset);
    RecordsetPtr recs = layer.records();
    recs->moveNext(); // statistics leave the cursor alone
    // The field is found in any case.
    auto stats = recs->calculateStatistics("HEIGHT");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->count, 4); // the empty value is skipped
    EXPECT_DOUBLE_EQ(stats->minimum, 0);
    EXPECT_DOUBLE_EQ(stats->maximum, 402);
    // Mean of the four set heights: 703.5 / 4 = 175.875.
    EXPECT_DOUBLE_EQ(stats->mean, (0 + 100.5 + 201 + 402) / 4);
    EXPECT_EQ(recs->field("FeatureId")->value().toInt(), 1);
    // A string field and an unknown field both give no statistics.
    EXPECT_FALSE(recs->calculateStatistics("Label"));
    EXPECT_FALSE(recs->calculateStatistics("Missing"));
    // Values appear in the order first seen, with duplicates dropped and the empty string kept as
    // a value.
    EXPECT_EQ(recs->distinctValues("label"), QStringList({"hut", "cairn", "", "spring"}));
    // Numbers are written without trailing zeros. The empty height of record 3 takes its place
    // between 201 and 402, so the list is not sorted.
    EXPECT_EQ(recs->distinctValues("Height"), QStringList({"0", "100.5", "201", "", "402"}));
    const Rectangle e = layer.extent();
    EXPECT_DOUBLE_EQ(e.left(), 0);
    EXPECT_DOUBLE_EQ(e.right(), 40);
    // The dataset was created without Z, so there is no Z range.
    EXPECT_FALSE(layer.zRange()); // a 2-D layer
}

TEST_F(PointLayer, EditChangesOneRecordInPlace) {
    MapLayer layer(mDataset);
    {
        // Finds the single record labelled "cairn", id 1.
        RecordsetPtr recs = layer.searchExpression("Label = 'cairn'");
        ASSERT_NE(recs, nullptr);
        ASSERT_FALSE(recs->eof());
        // Values can only be set after edit() has started a change.
        EXPECT_FALSE(recs->field("Label")->setValue("not editing"));
        ASSERT_TRUE(recs->edit());
        ASSERT_TRUE(recs->field("Label")->setValue("summit"));
        // Text that is not a number is refused for a Double field, and the FeatureId column cannot
        // be written.
        EXPECT_FALSE(recs->field("Height")->setValue("not a number"));
        EXPECT_FALSE(recs->field("FeatureId")->setValue(7));
        ASSERT_TRUE(recs->update());
        ASSERT_TRUE(recs->stopEditing());
    }
    RecordsetPtr all = layer.records();
    EXPECT_EQ(all->recordCount(), 5);
    // "summit" stands where "cairn" stood and the count is still 5, so the record was changed, not
    // added.
    EXPECT_EQ(all->distinctValues("Label"), QStringList({"hut", "summit", "", "spring"}));
    // No match gives an empty record set, while a malformed expression gives none.
    EXPECT_EQ(layer.searchExpression("Label = 'nothing'")->recordCount(), 0);
    EXPECT_EQ(layer.searchExpression("Label = "), nullptr);
}

// A record set that edits after another one added a record keeps that record: the file is
// opened for writing only during each edit, never with counts that the other writer outdated.
TEST_F(PointLayer, TwoRecordSetsOnOneFile) {
    REQUIRE_TOOL("ogrinfo");
    MapLayer layer(mDataset);
    // The reader's cursor ends on feature 2, since ids count from 0.
    RecordsetPtr reader = layer.records();
    reader->moveNext();
    reader->moveNext(); // on feature 2
    {
        // The adder lives in its own scope, so its record set is gone before the reader starts to
        // edit.
        RecordsetPtr adder = layer.records();
        ASSERT_TRUE(adder->addNew());
        ASSERT_TRUE(adder->field("Shape")->setShape(Point(50, 0)));
        ASSERT_TRUE(adder->field("Label")->setValue("added"));
        ASSERT_TRUE(adder->update());
        ASSERT_TRUE(adder->stopEditing());
        EXPECT_EQ(adder->recordCount(), 6);
    }
    // The reader still stands on feature 2 after the other writer's addition.
    ASSERT_EQ(reader->field("FeatureId")->value().toInt(), 2);
    ASSERT_TRUE(reader->edit());
    ASSERT_TRUE(reader->field("Label")->setValue("edited"));
    ASSERT_TRUE(reader->update());
    ASSERT_TRUE(reader->stopEditing());
    // The reader goes on from where it stood.
    reader->moveNext();
    // Editing did not reset the cursor: the next record is feature 3.
    EXPECT_EQ(reader->field("FeatureId")->value().toInt(), 3);
    RecordsetPtr all = layer.records();
    EXPECT_EQ(all->recordCount(), 6);
    // All six labels come back in feature order, with feature 2's "edited" where the second "hut"
    // was and the added record last.
    EXPECT_EQ(all->distinctValues("Label"),
              QStringList({"hut", "cairn", "edited", "", "spring", "added"}));
    // ogrinfo's summary reads the count from the file itself. Six means the reader's later edit
    // did not write back an older count of 5.
    auto info = runTool("ogrinfo", {"-ro", "-so", "-al", mDataset->source()});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains("Feature Count: 6")) << info->toStdString();
}

// Sets the modification time of the layer's files to `when` (seconds since the epoch).
void setFileTimes(const QString& folder, const QString& base, time_t when) {
    // Every layer file that exists gets the time. The .prj and missing files are left alone.
    for (const char* suffix : {".shp", ".shx", ".dbf", ".cpg"}) {
        // The POSIX call needs the path in the local 8-bit encoding.
        const QByteArray path = QDir(folder).filePath(base + QLatin1String(suffix)).toLocal8Bit();
        if (!QFileInfo::exists(QString::fromLocal8Bit(path))) {
            continue;
        }
        // Access and modification times are both set to the given second with zero nanoseconds.
        // AT_FDCWD with flag 0 resolves the path like open() does.
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0) << path.constData();
    }
}

// Moves the fifth point from (40, 0) to (90, 0) with a writer of its own: the files keep
// their sizes.
void moveFifthPoint(const QString& shp) {
    GDALAllRegister();
    // Opens the shapefile for update with GDAL directly, outside the code under test.
    GDALDatasetH ds = GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    // Shapefile feature ids count from 0, so id 4 is the fifth point, at (40, 0).
    OGRFeatureH f = OGR_L_GetFeature(layer, 4);
    ASSERT_NE(f, nullptr);
    OGRGeometryH g = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(g, 0, 90, 0);
    // SetGeometryDirectly hands g to the feature, so only the feature is destroyed below.
    OGR_F_SetGeometryDirectly(f, g);
    // A point replaced by a point keeps its record length, which is why the sizes stay the same.
    ASSERT_EQ(OGR_L_SetFeature(layer, f), OGRERR_NONE);
    OGR_F_Destroy(f);
    // Closing the dataset writes the change out.
    GDALClose(ds);
}

// Adding a layer finds it, reads its system and extent and draws it over one opening of the
// file; a layer made later from the same dataset must still read the files as they are now,
// after a change in place (same sizes) or a replacement (same sizes and times).
class KeptOpening : public PointLayer, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptOpening, NeverHidesAChangeOfTheFiles) {
    const bool replace = GetParam();
    // A time one minute back, so that times set again later can match the ones seen at the first
    // opening exactly.
    const time_t settled = time(nullptr) - 60;
    setFileTimes(mDir.path(), "pts", settled);
    GeoDatasetPtr dataset = mConn.findGeoDataset("pts");
    ASSERT_NE(dataset, nullptr);
    {
        // The first layer reads extent 40 and goes out of scope before the files change.
        MapLayer before(dataset);
        EXPECT_DOUBLE_EQ(before.extent().right(), 40);
    }
    if (replace) {
        // Replacement: the copies are changed in another temporary folder, given the original
        // times, then renamed over the originals. The layer files then differ only in their
        // contents and file identity.
        QTemporaryDir other;
        // Only the three core files are copied. The .cpg stays as it was.
        for (const char* suffix : {".shp", ".shx", ".dbf"}) {
            ASSERT_TRUE(QFile::copy(mDir.filePath(QStringLiteral("pts") + suffix),
                                    other.filePath(QStringLiteral("pts") + suffix)));
        }
        moveFifthPoint(other.filePath("pts.shp"));
        setFileTimes(other.path(), "pts", settled);
        for (const char* suffix : {".shp", ".shx", ".dbf"}) {
            // rename only succeeds within one filesystem. Both temporary folders are made in the
            // same default location.
            ASSERT_EQ(
                ::rename(other.filePath(QStringLiteral("pts") + suffix).toLocal8Bit().constData(),
                         mDir.filePath(QStringLiteral("pts") + suffix).toLocal8Bit().constData()),
                0);
        }
    } else {
        // Changed in place: the times are not reset, so the modification time moves to now.
        moveFifthPoint(dataset->source());
    }
    MapLayer after(dataset);
    // The new layer must see the moved point at 90, not the earlier opening's 40.
    EXPECT_DOUBLE_EQ(after.extent().right(), 90);
    // "spring" is the fifth point's label, so its shape must be the moved one.
    RecordsetPtr recs = after.searchExpression("Label = 'spring'");
    ASSERT_NE(recs, nullptr);
    ASSERT_FALSE(recs->eof());
    const ShapePtr shape = recs->field("Shape")->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_DOUBLE_EQ(shape->extent().left(), 90);
}

// A reader that held its opening while the files changed (and whose times were then set to
// look settled) gives back a stale view of them: it is not kept for the next reader.
TEST_F(PointLayer, AnOpeningHeldAcrossAChangeIsNotKept) {
    const time_t settled = time(nullptr) - 60;
    setFileTimes(mDir.path(), "pts", settled);
    GeoDatasetPtr dataset = mConn.findGeoDataset("pts");
    ASSERT_NE(dataset, nullptr);
    // An opening made directly, which this test holds while the files change.
    auto held = detail::openLayer(*dataset, false);
    ASSERT_TRUE(held);
    OGREnvelope before;
    // GetExtent with force TRUE reads the extent from the data.
    ASSERT_EQ(held->layer->GetExtent(&before, TRUE), OGRERR_NONE);
    EXPECT_DOUBLE_EQ(before.MaxX, 40);
    moveFifthPoint(dataset->source());
    // The times are one second past those seen at opening: old enough to look settled but not
    // equal to them.
    setFileTimes(mDir.path(), "pts", settled + 1);
    // The stale opening is handed over to be kept. The next layer must still read the changed file
    // and see 90.
    detail::keepOpened(*dataset, std::move(*held));
    MapLayer after(dataset);
    EXPECT_DOUBLE_EQ(after.extent().right(), 90);
}

// A shapefile layer's system is made once per .prj text rather than by the driver on every
// opening; it must be what the driver gives, and a .prj rewritten with another system must give
// the new one. The reference is GDAL's own reading of each file, opened afresh.
TEST_F(PointLayer, SystemOfEachPrjTextIsTheDrivers) {
    QFile shared(sharedData("prj/wgs84_utm34n_esri.prj"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    // Trimmed, so the second case can add its own byte-order mark and CR LF.
    const QByteArray utm34 = shared.readAll().trimmed();
    const struct {
        const char* name;
        QByteArray text;
        // Marks cases the driver finds no system in. The test asserts this matches the driver's
        // own reading.
        bool none; // the driver finds no system in it
    } cases[] = {
        {"ESRI NAD83 geographic",
         R"(GEOGCS["GCS_North_American_1983",DATUM["D_North_American_1983",SPHEROID["GRS_1980",)"
         R"(6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])",
         false},
        {"ESRI UTM 34N with a byte-order mark, CR LF and a final line end",
         "\xEF\xBB\xBF" + utm34 + "\r\n", false},
        {"OGC WKT of NAD27 UTM 11N with its authority",
         CoordSys::projected(26711)->toEsriWkt().toUtf8(), false},
        {"ArcInfo keyword form",
         "Projection    UTM\nZone          10\nDatum         NAD83\nZunits        NO\n"
         "Units         METERS\nSpheroid      GRS1980\nXshift        0.0\nYshift        0.0\n"
         "Parameters\n",
         false},
        {"a custom Lambert that matches no code",
         R"(PROJCS["Valley_Lambert",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID[)"
         R"("WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",)"
         R"(0.0174532925199433]],PROJECTION["Lambert_Conformal_Conic"],PARAMETER[)"
         R"("False_Easting",123456.0],PARAMETER["False_Northing",0.0],PARAMETER[)"
         R"("Central_Meridian",-121.3],PARAMETER["Standard_Parallel_1",38.1],PARAMETER[)"
         R"("Standard_Parallel_2",39.7],PARAMETER["Latitude_Of_Origin",37.5],UNIT["Meter",1.0]])",
         false},
        {"not a system", "this is no projection file\n", true},
    };
    const QString prj = mDir.filePath("pts.prj");
    for (const auto& c : cases) {
        // Failures name the case whose .prj text was in place.
        SCOPED_TRACE(c.name);
        QFile f(prj);
        // Truncate, so a shorter text leaves nothing of the one before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();

        // GDAL opens the shapefile afresh for each case and reads the .prj as it now stands. This
        // is the reference our layer must match.
        GDALDatasetH ds = GDALOpenEx(mDataset->source().toUtf8().constData(),
                                     GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        ASSERT_NE(ds, nullptr);
        const OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(GDALDatasetGetLayer(ds, 0));
        // No spatial reference gives no reference system.
        const CoordSysPtr driver = srs ? CoordSys::fromOgr(srs) : nullptr;
        // Closed before our layer reads, so the two readings do not share an open file.
        GDALClose(ds);
        ASSERT_EQ(driver == nullptr, c.none);

        for (int round = 0; round < 2; ++round) { // the second is made from what was kept
            // A new layer from a fresh dataset lookup each round. The first round builds the
            // system from the text, the second is served from what was kept.
            const CoordSysPtr ours = MapLayer(mConn.findGeoDataset("pts")).coordinateSystem();
            if (c.none) {
                EXPECT_EQ(ours, nullptr);
                // Skips the comparisons: with no system there is nothing to compare.
                continue;
            }
            ASSERT_NE(ours, nullptr);
            // Name, code and both WKT forms must all match the driver's. They are compared as
            // std::string so failures print the texts.
            EXPECT_EQ(ours->name().toStdString(), driver->name().toStdString());
            EXPECT_EQ(ours->typeCode(), driver->typeCode());
            EXPECT_EQ(ours->toWkt().toStdString(), driver->toWkt().toStdString());
            EXPECT_EQ(ours->toEsriWkt().toStdString(), driver->toEsriWkt().toStdString());
        }
    }
}

// The instances are named after the kind of change to the files.
INSTANTIATE_TEST_SUITE_P(Files, KeptOpening, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "ReplacedBySameSizesAndTimes" : "ChangedInPlace");
});

TEST(Layer3D, ExtentCarriesTheZRange) {
    QTemporaryDir dir;
    // The constructor takes the folder directly instead of going through setDatabase.
    DataConnection conn(dir.path());
    ASSERT_TRUE(conn.connect());
    TableDesc t;
    t.add({"Id", FieldType::Long, 5, 0});
    // No storage system; the last argument asks for Z values, as hasZ() confirms.
    GeoDatasetPtr ds = conn.addGeoDataset("contours", ShapeType::Line, t, nullptr, true);
    ASSERT_NE(ds, nullptr);
    EXPECT_TRUE(ds->hasZ());
    MapLayer layer(ds);
    RecordsetPtr recs = layer.records();
    // Each line's second vertex is one above its first. The Z range is therefore -35.5 (lowest
    // first vertex) to 981.25 (980.25 + 1).
    for (double z : {120.0, -35.5, 980.25}) {
        ASSERT_TRUE(recs->addNew());
        Line line({Points{{0, 0, z}, {10, 5, z + 1}}});
        ASSERT_TRUE(recs->field("Shape")->setShape(line));
        ASSERT_TRUE(recs->update());
    }
    // The result of stopEditing is not checked here.
    recs->stopEditing();
    auto z = layer.zRange();
    ASSERT_TRUE(z);
    EXPECT_DOUBLE_EQ(z->lowest, -35.5);
    EXPECT_DOUBLE_EQ(z->highest, 981.25);
    RecordsetPtr again = layer.records();
    // The cast is fine because the dataset was made with Line shapes.
    auto shape = std::static_pointer_cast<Line>(again->field("Shape")->shape());
    // The first record's z of 120 plus one at its second vertex.
    EXPECT_DOUBLE_EQ(shape->part(0).item(1).z(), 121.0);
}

// ---------------------------------------------------------------------------------------------
// Shared data: the ArcInfo coverage and GRID

TEST(Coverage, WetlandsTablesOpenWithTheirFeatures) {
    // Counts and extent as GDAL's AVCBin reader gives them (ogrinfo -so on the coverage).
    DataConnection conn("[ARC]" + sharedData("coverage") + "/");
    // The connection string is the coverage folder with an "[ARC]" prefix in front.
    ASSERT_TRUE(conn.connect());
    EXPECT_TRUE(conn.geoDatasetNames().contains("wetlands.pat"));
    GeoDatasetPtr pat = conn.findGeoDataset("wetlands.pat");
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(pat->shapeType(), ShapeType::Polygon);
    MapLayer layer(pat);
    ASSERT_TRUE(layer.valid());
    EXPECT_EQ(layer.name(), "wetlands.pat");
    RecordsetPtr recs = layer.records();
    ASSERT_NE(recs, nullptr);
    // Count as given in the note above.
    EXPECT_EQ(recs->recordCount(), 354);
    // The coverage opens read-only: no update and no adding.
    EXPECT_FALSE(recs->updatable());
    EXPECT_FALSE(recs->addNew());
    const Rectangle e = layer.extent();
    EXPECT_DOUBLE_EQ(e.left(), -1000000);
    EXPECT_DOUBLE_EQ(e.right(), 1000000);
    EXPECT_DOUBLE_EQ(e.bottom(), -1300000);
    EXPECT_DOUBLE_EQ(e.top(), 1300000);
    // Field names with a hyphen are looked up as they stand.
    ASSERT_NE(recs->field("wetlands-id"), nullptr);
    EXPECT_EQ(recs->field("AREA")->type(), FieldType::Double);
    int withArea = 0;
    for (; !recs->eof(); recs->moveNext()) {
        ShapePtr s = recs->field("Shape")->shape();
        // Records without a shape or with zero area are not counted. The cast relies on the
        // table's Polygon type.
        if (s && std::static_pointer_cast<Polygon>(s)->area() > 0) {
            ++withArea;
        }
    }
    EXPECT_GT(withArea, 300);
    // The arc table gives the arcs; tables the coverage lacks are absent.
    GeoDatasetPtr aat = conn.findGeoDataset("wetlands.aat");
    // The arc table is only checked if the coverage has one.
    if (aat) {
        EXPECT_EQ(aat->shapeType(), ShapeType::Line);
    }
    // A missing table, an unknown coverage and a bare name without a table suffix all give no
    // dataset.
    EXPECT_EQ(conn.findGeoDataset("wetlands.nat"), nullptr);
    EXPECT_EQ(conn.findGeoDataset("nothing.pat"), nullptr);
    EXPECT_EQ(conn.findGeoDataset("wetlands"), nullptr);
}

TEST(Grid, NdviOpensWithItsSystemAndExtent) {
    REQUIRE_TOOL("gdalinfo");
    // The grid is opened by its header file.
    ImageLayer grid(sharedData("grid/ndvi/hdr.adf"));
    ASSERT_TRUE(grid.valid());
    EXPECT_EQ(grid.layerType(), LayerType::Image);
    // Size in cells, 38 columns by 37 rows.
    EXPECT_EQ(grid.pixelSize(), QSize(38, 37));
    EXPECT_TRUE(grid.georeferenced());
    ASSERT_NE(grid.coordinateSystem(), nullptr);
    EXPECT_EQ(grid.coordinateSystem()->typeCode(), 32634);
    EXPECT_EQ(grid.coordinateSystem()->unitName(), "Meter");
    // The projection files through data connections on their folders, as the coordinate
    // system dialog reads them.
    DataConnection gridFolder(sharedData("grid/ndvi") + "/");
    ASSERT_TRUE(gridFolder.connect());
    // Reads the ArcInfo-form projection file of the grid folder.
    CoordSysPtr adf = gridFolder.findArcInfoCoordinateSystem("prj.adf");
    ASSERT_NE(adf, nullptr);
    EXPECT_EQ(adf->typeCode(), 32634);
    // An absent file gives no system.
    EXPECT_EQ(gridFolder.findCoordinateSystem("absent.prj"), nullptr);
    DataConnection prjFolder(sharedData("prj"));
    ASSERT_TRUE(prjFolder.connect());
    // An upper-case name still finds the file.
    CoordSysPtr prj = prjFolder.findCoordinateSystem("WGS84_UTM34N_ESRI.PRJ"); // any case
    ASSERT_NE(prj, nullptr);
    // The ESRI .prj and the grid's prj.adf must describe the same system.
    EXPECT_TRUE(prj->isSame(*adf));
    // gdalinfo gives the corners; the extent is 38 by 37 cells.
    auto info = runTool("gdalinfo", {sharedData("grid/ndvi/hdr.adf")});
    ASSERT_TRUE(info);
    {
        // The groups capture the x and y of the corner from gdalinfo's "Upper Left (x, y)" line.
        static const QRegularExpression ul("Upper Left\\s*\\(\\s*([-\\d.]+),\\s*([-\\d.]+)\\)");
        static const QRegularExpression lr("Lower Right\\s*\\(\\s*([-\\d.]+),\\s*([-\\d.]+)\\)");
        auto u = ul.match(*info);
        auto l = lr.match(*info);
        ASSERT_TRUE(u.hasMatch() && l.hasMatch());
        // The tolerance allows for gdalinfo's rounded decimal output.
        EXPECT_NEAR(grid.extent().left(), u.captured(1).toDouble(), 1e-3);
        EXPECT_NEAR(grid.extent().top(), u.captured(2).toDouble(), 1e-3);
        EXPECT_NEAR(grid.extent().right(), l.captured(1).toDouble(), 1e-3);
        EXPECT_NEAR(grid.extent().bottom(), l.captured(2).toDouble(), 1e-3);
    }
    // Drawing the whole grid gives an opaque image; a place beside it a transparent one.
    const QImage all = grid.render(grid.extent(), QSize(76, 74));
    ASSERT_FALSE(all.isNull());
    EXPECT_EQ(qAlpha(all.pixel(38, 37)), 255);
    Rectangle beside = grid.extent();
    // Moved two widths to the right, so no cell of the grid falls in view.
    beside.offset(grid.extent().width() * 2, 0);
    const QImage none = grid.render(beside, QSize(10, 10));
    ASSERT_FALSE(none.isNull());
    EXPECT_EQ(qAlpha(none.pixel(5, 5)), 0);
    // A zero-width output gives a null image.
    EXPECT_TRUE(grid.render(grid.extent(), QSize(0, 10)).isNull());
}

// ---------------------------------------------------------------------------------------------
// A DXF written by ogr2ogr, read through the four CAD prefixes

TEST(CadDrawing, PrefixesSplitTheFeatureKinds) {
    REQUIRE_TOOL("ogr2ogr");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile csv(dir.filePath("src.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // Two plain points, one point with a label style, two lines and a polygon with a brush
        // style. Quotes inside a field are doubled as CSV requires.
        csv.write("id,WKT,OGR_STYLE\n"
                  "1,\"POINT (10 20)\",\n"
                  "2,\"POINT (30 40)\",\n"
                  "3,\"POINT (5 5)\",\"LABEL(f:\"\"Arial\"\",t:\"\"Base camp\"\")\"\n"
                  "4,\"LINESTRING (0 0,100 0)\",\n"
                  "5,\"LINESTRING (0 10,50 60,100 10)\",\n"
                  "6,\"POLYGON ((0 0,10 0,10 10,0 10,0 0))\",\"BRUSH(fc:#ff0000)\"\n");
    }
    // GEOM_POSSIBLE_NAMES takes geometry from the WKT column, and KEEP_GEOM_COLUMNS=NO keeps that
    // column out of the attributes. -skipfailures goes on past features the DXF writer refuses.
    ASSERT_TRUE(runTool("ogr2ogr", {"-f", "DXF", "-skipfailures", dir.filePath("Site.dxf"),
                                    dir.filePath("src.csv"), "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                                    "-oo", "KEEP_GEOM_COLUMNS=NO"}));
    struct Case {
        const char* prefix;
        ShapeType type;
        int count;
        Rectangle extent;
    };
    // Rectangles are given as left, top, right, bottom, as the extent checks below read them. The
    // labelled point counts only under [CADText], so [CADPoint] holds the two plain points and the
    // text's extent is the single point (5, 5).
    const Case cases[] = {
        {"[CADArea]", ShapeType::Polygon, 1, Rectangle(0, 10, 10, 0)},
        {"[CADLine]", ShapeType::Line, 2, Rectangle(0, 60, 100, 0)},
        {"[CADPoint]", ShapeType::Point, 2, Rectangle(10, 40, 30, 20)},
        {"[CADText]", ShapeType::Point, 1, Rectangle(5, 5, 5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Prefix and folder are joined without a separator.
        DataConnection conn(c.prefix + dir.path());
        ASSERT_TRUE(conn.connect());
        // The lower-case name finds Site.dxf.
        GeoDatasetPtr ds = conn.findGeoDataset("site.dxf"); // any case
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->shapeType(), c.type);
        MapLayer layer(ds);
        ASSERT_TRUE(layer.valid());
        RecordsetPtr recs = layer.records();
        EXPECT_EQ(recs->recordCount(), c.count);
        // A CAD drawing opens read-only under every prefix.
        EXPECT_FALSE(recs->updatable());
        int n = 0;
        for (; !recs->eof(); recs->moveNext(), ++n) {
            ShapePtr s = recs->field("Shape")->shape();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->shapeType(), c.type);
        }
        EXPECT_EQ(n, c.count);
        const Rectangle e = layer.extent();
        EXPECT_DOUBLE_EQ(e.left(), c.extent.left());
        EXPECT_DOUBLE_EQ(e.top(), c.extent.top());
        EXPECT_DOUBLE_EQ(e.right(), c.extent.right());
        EXPECT_DOUBLE_EQ(e.bottom(), c.extent.bottom());
    }
    // The prefix is also accepted in lower case.
    DataConnection text("[cadtext]" + dir.path());
    ASSERT_TRUE(text.connect());
    RecordsetPtr label = MapLayer(text.findGeoDataset("Site.dxf")).records();
    // The text feature's Text field carries the label text from the style column.
    EXPECT_EQ(label->field("Text")->value().toString(), "Base camp");
}

// ---------------------------------------------------------------------------------------------
// Images placed by a world file

TEST(Image, WorldFilePlacesThePicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* file;
        const char* world;
        const char* format;
    };
    const Case cases[] = {{"map.bmp", "map.bpw", "BMP"},
                          {"map.png", "map.pgw", "PNG"},
                          {"photo.jpg", "photo.wld", "JPG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A 40 by 20 picture in one red.
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(qRgb(200, 30, 30));
        ASSERT_TRUE(img.save(dir.filePath(c.file), c.format));
        // 2.5 m pixels; the centre of the upper-left pixel at (500001.25, 4100098.75).
        QFile w(dir.filePath(c.world));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        // Pixel sizes 2.5 and -2.5 with no rotation, and the centre of the upper-left pixel. Half
        // a pixel out gives left 500001.25 - 1.25 = 500000 and top 4100098.75 + 1.25 = 4100100.
        // Then right is 500000 + 40 * 2.5 = 500100 and bottom is 4100100 - 20 * 2.5 = 4100050.
        w.write("2.5\n0\n0\n-2.5\n500001.25\n4100098.75\n");
        w.close();
        ImageLayer image(dir.filePath(c.file));
        ASSERT_TRUE(image.valid());
        EXPECT_TRUE(image.georeferenced());
        EXPECT_EQ(image.pixelSize(), QSize(40, 20));
        EXPECT_DOUBLE_EQ(image.extent().left(), 500000);
        EXPECT_DOUBLE_EQ(image.extent().top(), 4100100);
        EXPECT_DOUBLE_EQ(image.extent().right(), 500100);
        EXPECT_DOUBLE_EQ(image.extent().bottom(), 4100050);
        const QImage drawn = image.render(image.extent(), QSize(40, 20));
        // The tolerance of 8 leaves room for JPEG's lossy storage.
        EXPECT_NEAR(qRed(drawn.pixel(20, 10)), 200, 8);
    }
    // Without a world file the picture sits on its pixel grid.
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(dir.filePath("plain.png"), "PNG"));
    ImageLayer plain(dir.filePath("plain.png"));
    ASSERT_TRUE(plain.valid());
    EXPECT_FALSE(plain.georeferenced());
    // Without a world file one pixel is one unit, with the origin at 0.
    EXPECT_DOUBLE_EQ(plain.extent().right(), 8);
    EXPECT_DOUBLE_EQ(plain.extent().top(), 6);
    EXPECT_FALSE(ImageLayer(dir.filePath("missing.png")).valid());
    EXPECT_FALSE(ImageLayer(dir.filePath("src.csv")).valid());
}

// Drawn into fewer pixels than it has, a picture is read at the output's resolution; its left
// and right halves stay where they are, also when only part of it is in view.
TEST(Image, DrawnSmallerKeepsItsHalves) {
    QTemporaryDir dir;
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    // The right half, from column 200, is blue.
    for (int y = 0; y < 200; ++y) {
        for (int x = 200; x < 400; ++x) {
            img.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    ASSERT_TRUE(img.save(dir.filePath("halves.png"), "PNG"));
    ImageLayer image(dir.filePath("halves.png")); // pixel grid: x 0..400, y 0..200
    ASSERT_TRUE(image.valid());
    // Each of the four output columns covers 100 source columns. Columns 0 and 1 read red, 2 and 3
    // read blue.
    const QImage small = image.render(image.extent(), QSize(4, 2));
    ASSERT_EQ(small.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(small.pixel(0, y), qRgb(255, 0, 0));
        EXPECT_EQ(small.pixel(1, y), qRgb(255, 0, 0));
        EXPECT_EQ(small.pixel(2, y), qRgb(0, 0, 255));
        EXPECT_EQ(small.pixel(3, y), qRgb(0, 0, 255));
    }
    // The right three quarters, with room to spare on the right: red, blue, blue, nothing.
    const QImage part = image.render(Rectangle(100, 200, 500, 0), QSize(4, 1));
    EXPECT_EQ(part.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(part.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(part.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(part.pixel(3, 0)), 0);
}

// ---------------------------------------------------------------------------------------------
// Natural Earth (made by tools/natural-earth-shapefiles.sh at test set-up)

TEST(NaturalEarth, StatesAndProvincesMatchOgrinfo) {
    const QString shp = naturalEarth("states_provinces.shp");
    // Without the generated shapefile the test is skipped, not failed.
    if (!QFileInfo::exists(shp)) {
        GTEST_SKIP() << "Natural Earth shapefiles missing (qgis-common could not be fetched)";
    }
    REQUIRE_TOOL("ogrinfo");
    // The connection is the shapefile's folder.
    DataConnection conn(QFileInfo(shp).path());
    ASSERT_TRUE(conn.connect());
    // The name in upper case must still find the lower-case file.
    GeoDatasetPtr ds = conn.findGeoDataset("STATES_PROVINCES.shp");
    ASSERT_NE(ds, nullptr);
    MapLayer layer(ds);
    ASSERT_TRUE(layer.valid());
    ASSERT_NE(layer.coordinateSystem(), nullptr);
    EXPECT_EQ(layer.coordinateSystem()->typeCode(), 4326);
    // A summary of the named layer only, for its feature count.
    auto summary = runTool("ogrinfo", {"-ro", "-so", shp, "states_provinces"});
    ASSERT_TRUE(summary);
    // With no "Feature Count" line the capture is empty and the count is 0.
    const int count =
        QRegularExpression("Feature Count: (\\d+)").match(*summary).captured(1).toInt();
    RecordsetPtr recs = layer.records();
    EXPECT_EQ(recs->recordCount(), count);
    int n = 0;
    double area = 0;
    for (; !recs->eof(); recs->moveNext(), ++n) {
        // Records without a shape add nothing to the sum.
        if (ShapePtr s = recs->field("Shape")->shape()) {
            area += std::static_pointer_cast<Polygon>(s)->area();
        }
    }
    EXPECT_EQ(n, count);
    // Land without Antarctica's sliver of longitude-latitude "area": a plausibility bound in
    // square degrees (the land is about 29 % of the 64800 square degrees of the globe).
    EXPECT_GT(area, 15000);
    EXPECT_LT(area, 30000);
    // A search around Bern finds the canton of Bern among its neighbours.
    RecordsetPtr near = layer.searchByDistance(Point(7.45, 46.95), 0.0);
    ASSERT_NE(near, nullptr);
    ASSERT_FALSE(near->eof());
    EXPECT_EQ(near->field("name")->value().toString(), "Bern");
}

} // namespace
} // namespace fenmap

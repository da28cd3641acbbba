// A shapefile's records read past OGR: each kind of point and line record gives the parts,
// points and z OGR gives; deleted records are skipped and damaged ones left to OGR, in the
// map's window reads too; the .qix search finds every feature OGR's filter finds; files that
// cannot be read this way are refused.
#include "mapcomponent/mapwindow/layercache.h"
#include "mapcomponent/mapwindow/shaperecords.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <array>
#include <limits>
#include <random>
#include <set>

using namespace fenmap;
using namespace fenmap::test;
using detail::ShapeGeometry;
using detail::ShapeRecords;

namespace {

using Parts = std::vector<std::vector<std::array<double, 3>>>;

// Writes <dir>/<name>.shp of the given SHPT with one numeric field; an empty WKT is a null
// shape.
bool writeShapes(const QString& dir, const QString& name, const char* shpt,
                 const std::vector<const char*>& wkts) {
    // Drivers must be registered before the lookup by name can find the shapefile driver.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    // A vector dataset is created with zero raster size and no band type. The resulting layer
    // writes the .shp, .shx and .dbf files.
    GDALDataset* ds = driver->Create((dir + "/" + name + ".shp").toUtf8().constData(), 0, 0, 0,
                                     GDT_Unknown, nullptr);
    if (!ds) {
        return false;
    }
    // The SHPT option, for example "SHPT=ARCZ", forces the record type no matter which geometries
    // follow. GDAL expects a null-terminated option list.
    const char* options[] = {shpt, nullptr};
    OGRLayer* layer = ds->CreateLayer(name.toUtf8().constData(), nullptr, wkbUnknown,
                                      const_cast<char**>(options));
    OGRFieldDefn field("N", OFTInteger);
    // ok gathers every step's result. Once it turns false, the && short-circuit skips later
    // parsing and writing, but the loop still runs to the end.
    bool ok = layer && layer->CreateField(&field) == OGRERR_NONE;
    int n = 0;
    for (const char* wkt : wkts) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, n++);
        // An empty WKT leaves the feature without a geometry, which the driver writes as a null
        // shape record.
        if (*wkt) {
            OGRGeometry* g = nullptr;
            ok = ok && OGRGeometryFactory::createFromWkt(wkt, nullptr, &g) == OGRERR_NONE;
            // SetGeometryDirectly takes ownership of g, so g is not freed here.
            f.SetGeometryDirectly(g);
        }
        ok = ok && layer->CreateFeature(&f) == OGRERR_NONE;
    }
    // Closing the dataset flushes all the files, so they must be complete before ShapeRecords
    // opens them.
    GDALClose(ds);
    return ok;
}

// Flattens an OGR geometry into the same Parts form that ourParts builds. A point becomes a
// one-point part and a line string becomes one part. Multi geometries recurse into their members,
// so MULTILINESTRING ((0 0,1 0),(5 5,6 6,7 5)) gives parts of 2 and 3 points, and a multipoint
// gives one part per point. Null or empty geometries give no parts. z is 0 unless the geometry is
// 3D, so M values never appear.
void ogrParts(const OGRGeometry* g, Parts& out) {
    if (!g || g->IsEmpty()) {
        return;
    }
    switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint: {
        const OGRPoint* p = g->toPoint();
        out.push_back({{p->getX(), p->getY(), p->Is3D() ? p->getZ() : 0.0}});
        return;
    }
    case wkbLineString: {
        const OGRLineString* l = g->toLineString();
        out.emplace_back();
        for (int i = 0; i < l->getNumPoints(); ++i) {
            out.back().push_back({l->getX(i), l->getY(i), l->Is3D() ? l->getZ(i) : 0.0});
        }
        return;
    }
    default:
        for (const OGRGeometry* part : *g->toGeometryCollection()) {
            ogrParts(part, out);
        }
    }
}

// partEnd holds each part's exclusive end index into x, y and z, and each part starts where the
// previous one ended. For example, partEnd {2, 5} gives points 0..1 and 2..4. A null shape with no
// part ends gives an empty list, which matches ogrParts on a null geometry.
Parts ourParts(const ShapeGeometry& s) {
    Parts out;
    std::uint32_t from = 0;
    for (const std::uint32_t end : s.partEnd) {
        out.emplace_back();
        for (std::uint32_t i = from; i < end; ++i) {
            out.back().push_back({s.x[i], s.y[i], s.z[i]});
        }
        from = end;
    }
    return out;
}

// Opens the file read-only as a vector dataset. The result is null when GDAL cannot open it.
GDALDataset* openOgr(const QString& shp) {
    return static_cast<GDALDataset*>(
        GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
}

// Bytes of a file overwritten at `offset`.
bool patch(const QString& path, qint64 offset, const QByteArray& bytes) {
    // ReadWrite keeps the existing contents. The function fails if opening, seeking or a full
    // write of the bytes fails.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// One parameter set: a test name, the SHPT creation option, and one WKT per record, where ""
// stands for a null record.
struct KindCase {
    const char* name;
    const char* shpt;
    std::vector<const char*> wkts;
};

// GoogleTest calls this to print the parameter by its name instead of dumping its bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordKinds : public ::testing::TestWithParam<KindCase> {};

// Writes the records, then compares each record read by ShapeRecords with OGR's feature of the
// same id: the null flag, the parts with their points and z, and the bounds. The writer makes no
// .qix, so hasIndex must be false.
TEST_P(RecordKinds, GiveWhatOgrGives) {
    const KindCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(writeShapes(dir.path(), "s", c.shpt, c.wkts));
    auto records = ShapeRecords::open(dir.path() + "/s.shp");
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->count(), static_cast<std::int64_t>(c.wkts.size()));
    EXPECT_FALSE(records->hasIndex());

    GDALDataset* ds = openOgr(dir.path() + "/s.shp");
    ASSERT_NE(ds, nullptr);
    OGRLayer* ogr = ds->GetLayer(0);
    for (std::int64_t id = 0; id < records->count(); ++id) {
        SCOPED_TRACE(c.wkts[static_cast<std::size_t>(id)]);
        ShapeGeometry shape;
        ASSERT_EQ(records->read(id, shape), ShapeRecords::Read::Ok);
        std::unique_ptr<OGRFeature> f(ogr->GetFeature(id));
        ASSERT_TRUE(f);
        const OGRGeometry* g = f->GetGeometryRef();
        EXPECT_EQ(shape.null, g == nullptr);
        Parts expected;
        ogrParts(g, expected);
        EXPECT_EQ(ourParts(shape), expected);
        if (g) {
            OGREnvelope e;
            g->getEnvelope(&e);
            // The bounds are compared with exact equality, so they must match OGR's envelope bit
            // for bit.
            EXPECT_EQ(shape.minX, e.MinX);
            EXPECT_EQ(shape.minY, e.MinY);
            EXPECT_EQ(shape.maxX, e.MaxX);
            EXPECT_EQ(shape.maxY, e.MaxY);
        }
    }
    GDALClose(ds);
}

// Most kinds include a null record. The M kinds expect z of 0, as ogrParts gives for them, and
// "4e6" checks a large coordinate.
INSTANTIATE_TEST_SUITE_P(
    Shapefile, RecordKinds,
    ::testing::Values(
        KindCase{"Line",
                 "SHPT=ARC",
                 {"LINESTRING (0 0,1 1,2 0)", "MULTILINESTRING ((0 0,1 0),(5 5,6 6,7 5),(8 8,9 9))",
                  "", "LINESTRING (-3.5 3,4 4.25)"}},
        KindCase{
            "LineZ",
            "SHPT=ARCZ",
            {"LINESTRING Z (0 0 1,1 1 2)", "MULTILINESTRING Z ((0 0 5,1 0 6),(2 2 7,3 3 8))", ""}},
        KindCase{"LineM", "SHPT=ARCM", {"LINESTRING M (0 0 1,1 1 2)", ""}},
        KindCase{"Point", "SHPT=POINT", {"POINT (1 2)", "", "POINT (-3 4e6)"}},
        KindCase{"PointZ", "SHPT=POINTZ", {"POINT Z (1 2 3)", ""}},
        KindCase{"PointM", "SHPT=POINTM", {"POINT M (1 2 3)"}},
        KindCase{"MultiPoint", "SHPT=MULTIPOINT", {"MULTIPOINT ((1 2),(3 4))", ""}},
        KindCase{"MultiPointZ", "SHPT=MULTIPOINTZ", {"MULTIPOINT Z ((1 2 3),(4 5 6))"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeRecords, DeletedRecordsAreSkippedAndDamagedOnesLeftToOgr) {
    QTemporaryDir dir;
    const QString shp = dir.path() + "/d.shp";
    ASSERT_TRUE(writeShapes(dir.path(), "d", "SHPT=ARC",
                            {"LINESTRING (0 0,10 10)", "LINESTRING (1 0,11 10)",
                             "LINESTRING (2 0,12 10)", "LINESTRING (3 0,13 10)"}));
    // Record 1 marked deleted in the .dbf (header 65 bytes: 32 + one 32-byte field + 1).
    {
        // The dBase header keeps its own length at bytes 8..9 and the record length at 10..11,
        // both little-endian. Record 1 starts at header + length, and its first byte is the
        // deletion flag that "*" sets.
        QFile dbf(dir.path() + "/d.dbf");
        ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
        const QByteArray head = dbf.read(12);
        const int header = qFromLittleEndian<quint16>(head.constData() + 8);
        const int length = qFromLittleEndian<quint16>(head.constData() + 10);
        dbf.close();
        ASSERT_TRUE(patch(dir.path() + "/d.dbf", header + 1 * length, "*"));
    }
    // Record 2's first part starts past its first point: OGR reads it its own way.
    {
        // .shx entries follow a 100-byte header, 8 bytes each, with a big-endian offset counted in
        // 16-bit words; doubling it gives the byte offset. Inside the record, 8 header bytes plus
        // type (4), box (32), part count (4) and point count (4) reach the first part's start
        // index, which is set to 1 in little-endian.
        QFile index(dir.path() + "/d.shx");
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        index.seek(100 + 8 * 2);
        const qint64 offset = 2 * qint64(qFromBigEndian<qint32>(index.read(4).constData()));
        index.close();
        ASSERT_TRUE(patch(shp, offset + 8 + 44, QByteArray("\x01\x00\x00\x00", 4)));
    }

    auto records = ShapeRecords::open(shp);
    ASSERT_NE(records, nullptr);
    ShapeGeometry shape;
    EXPECT_EQ(records->read(0, shape), ShapeRecords::Read::Ok);
    EXPECT_EQ(records->read(1, shape), ShapeRecords::Read::Deleted);
    EXPECT_EQ(records->read(2, shape), ShapeRecords::Read::Unreadable);
    // Only ids 0..3 exist, so 4 and -1 are out of range and read as Unreadable.
    EXPECT_EQ(records->read(4, shape), ShapeRecords::Read::Unreadable);
    EXPECT_EQ(records->read(-1, shape), ShapeRecords::Read::Unreadable);

    // A window read (with the .qix) keeps what OGR's filter gives, with OGR's points.
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(
        shp.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    ASSERT_NE(ds, nullptr);
    // The dataset is opened for update so that CREATE SPATIAL INDEX can write d.qix.
    ds->ExecuteSQL("CREATE SPATIAL INDEX ON d", nullptr, nullptr);
    OGRLayer* ogr = ds->GetLayer(0);
    // All four lines run from y 0 to y 10, so every box meets the window (0, 0)..(20, 5). Which
    // records come back, and with how many points in their first part, is left to OGR.
    ogr->SetSpatialFilterRect(0, 0, 20, 5);
    std::map<qint64, std::size_t> expected; // fid -> points
    for (auto& f : *ogr) {
        Parts parts;
        ogrParts(f->GetGeometryRef(), parts);
        expected[f->GetFID()] = parts.empty() ? 0 : parts.front().size();
    }
    GDALClose(ds);
    ASSERT_TRUE(QFile::exists(dir.path() + "/d.qix"));
    EXPECT_EQ(expected.count(1), 0u) << "OGR skips the deleted record";
    EXPECT_EQ(ShapeRecords::open(shp)->hasIndex(), true);

    // A whole-read limit of 0 makes prepare take the window path, as complete() being false
    // confirms. The old limit is restored before the ASSERT, because an ASSERT failure returns
    // early and would leave the limit at 0 for later tests.
    const qint64 whole = detail::VectorCache::wholeReadLimit();
    detail::VectorCache::setWholeReadLimit(0);
    detail::VectorCache cache;
    const MapLayerPtr layer = openLayer(dir.path(), "d");
    ASSERT_TRUE(layer);
    const bool prepared = cache.prepare(*layer, nullptr, Rectangle(0, 5, 20, 0));
    detail::VectorCache::setWholeReadLimit(whole);
    ASSERT_TRUE(prepared) << cache.error().toStdString();
    EXPECT_FALSE(cache.complete());
    std::map<qint64, std::size_t> kept;
    for (const detail::PiecePtr& piece : cache.pieces(Rectangle(0, 5, 20, 0))) {
        for (const detail::CachedFeature& f : piece->features()) {
            // partStart holds a piece's part offsets, so the first part's point count is the
            // difference between its start and the next one. A feature with no parts counts 0, as
            // ogrParts does for an empty geometry.
            kept[f.fid] =
                f.partCount ? piece->partStart()[f.firstPart + 1] - piece->partStart()[f.firstPart]
                            : 0;
        }
    }
    // The map must equal OGR's: the same ids, so no deleted record 1, and the same point count for
    // the damaged record 2.
    EXPECT_EQ(kept, expected);
}

TEST(ShapeRecords, FilesThatCannotBeReadSoAreRefused) {
    QTemporaryDir dir;
    const std::vector<const char*> lines{"LINESTRING (0 0,1 1)", "LINESTRING (2 2,3 3)"};
    ASSERT_TRUE(writeShapes(dir.path(), "poly", "SHPT=POLYGON", {"POLYGON ((0 0,0 1,1 1,0 0))"}));
    EXPECT_EQ(ShapeRecords::open(dir.path() + "/poly.shp"), nullptr) << "polygons";
    ASSERT_TRUE(writeShapes(dir.path(), "nodbf", "SHPT=ARC", lines));
    ASSERT_TRUE(QFile::remove(dir.path() + "/nodbf.dbf"));
    EXPECT_EQ(ShapeRecords::open(dir.path() + "/nodbf.shp"), nullptr) << "no .dbf";
    ASSERT_TRUE(writeShapes(dir.path(), "other", "SHPT=ARC", lines));
    ASSERT_TRUE(writeShapes(dir.path(), "one", "SHPT=ARC", {lines[0]}));
    ASSERT_TRUE(QFile::remove(dir.path() + "/other.dbf"));
    ASSERT_TRUE(QFile::copy(dir.path() + "/one.dbf", dir.path() + "/other.dbf"));
    EXPECT_EQ(ShapeRecords::open(dir.path() + "/other.shp"), nullptr) << ".dbf of one record";
    ASSERT_TRUE(writeShapes(dir.path(), "cut", "SHPT=ARC", lines));
    ASSERT_TRUE(QFile::resize(dir.path() + "/cut.shx", 108));
    EXPECT_EQ(ShapeRecords::open(dir.path() + "/cut.shp"), nullptr) << ".shx cut short";
    ASSERT_TRUE(writeShapes(dir.path(), "long", "SHPT=ARC", lines));
    ASSERT_TRUE(
        QFile::resize(dir.path() + "/long.shx", QFileInfo(dir.path() + "/long.shx").size() + 8));
    EXPECT_EQ(ShapeRecords::open(dir.path() + "/long.shp"), nullptr) << ".shx longer than it says";
    EXPECT_EQ(ShapeRecords::open(dir.path() + "/missing.shp"), nullptr);
    EXPECT_NE(ShapeRecords::open(dir.path() + "/one.shp"), nullptr);
}

TEST(ShapeRecords, QixSearchFindsEveryFeatureOgrsFilterFinds) {
    QTemporaryDir dir;
    // Seed 11 makes the 2000 short random lines and the 25 windows the same on every run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 1000), step(-30, 30);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        const double x = pos(rng), y = pos(rng);
        texts.push_back("LINESTRING (" + std::to_string(x) + " " + std::to_string(y) + "," +
                        std::to_string(x + step(rng)) + " " + std::to_string(y + step(rng)) + ")");
    }
    // Pointers are taken only after texts is filled, so a reallocation while filling cannot leave
    // them dangling.
    std::vector<const char*> wkts;
    for (const auto& t : texts) {
        wkts.push_back(t.c_str());
    }
    ASSERT_TRUE(writeShapes(dir.path(), "q", "SHPT=ARC", wkts));
    const QString shp = dir.path() + "/q.shp";
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(
        shp.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    ASSERT_NE(ds, nullptr);
    ds->ExecuteSQL("CREATE SPATIAL INDEX ON q", nullptr, nullptr);
    // Closing finishes writing q.qix before ShapeRecords opens the file and looks for the index.
    GDALClose(ds);
    auto records = ShapeRecords::open(shp);
    ASSERT_NE(records, nullptr);
    ASSERT_TRUE(records->hasIndex());

    ds = openOgr(shp);
    OGRLayer* ogr = ds->GetLayer(0);
    std::uniform_real_distribution<double> side(1, 300);
    for (int w = 0; w < 25; ++w) {
        const double x0 = pos(rng), y0 = pos(rng), x1 = x0 + side(rng), y1 = y0 + side(rng);
        std::vector<std::int32_t> ids;
        // The candidates must come back sorted and must include every feature OGR's filter
        // returns. They may hold more, so only containment and matched <= ids.size() are checked.
        ASSERT_TRUE(records->candidates(x0, y0, x1, y1, ids));
        ASSERT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        const std::set<std::int32_t> found(ids.begin(), ids.end());
        ogr->SetSpatialFilterRect(x0, y0, x1, y1);
        int matched = 0;
        for (auto& f : *ogr) {
            ++matched;
            EXPECT_TRUE(found.count(static_cast<std::int32_t>(f->GetFID())))
                << "feature " << f->GetFID() << " in window " << w;
        }
        EXPECT_LE(static_cast<std::size_t>(matched), ids.size());
    }
    GDALClose(ds);

    // Node bounds that are not numbers are searched, as shapelib searches them (a tree over a
    // header without an extent): the root's set to NaN, every feature is still found.
    const QString qix = dir.path() + "/q.qix";
    std::vector<std::int32_t> all, withNaN;
    ASSERT_TRUE(records->candidates(-100, -100, 1100, 1100, all));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The .qix header takes 16 bytes, followed by the root node's 4-byte offset, so byte 20 is the
    // root's first bound. The file is reopened so the patched bytes are read.
    ASSERT_TRUE(patch(qix, 16 + 4, QByteArray(reinterpret_cast<const char*>(&nan), 8)));
    ASSERT_TRUE(ShapeRecords::open(shp)->candidates(-100, -100, 1100, 1100, withNaN));
    EXPECT_EQ(withNaN, all);
    // The window -100..1100 covers every line, so all 2000 ids must be found.
    EXPECT_EQ(all.size(), 2000u);

    // A cut-short or foreign index is not used.
    QFile copy(qix);
    // Each damaged index is opened afresh. Half the file, or a first three bytes overwritten with
    // "XYZ", makes candidates return false.
    const qint64 size = copy.size();
    ASSERT_TRUE(QFile::resize(qix, size / 2));
    std::vector<std::int32_t> ids;
    EXPECT_FALSE(ShapeRecords::open(shp)->candidates(0, 0, 1000, 1000, ids));
    ASSERT_TRUE(patch(qix, 0, "XYZ"));
    EXPECT_FALSE(ShapeRecords::open(shp)->candidates(0, 0, 1000, 1000, ids));
}

} // namespace

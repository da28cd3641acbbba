// Texts in shapefile layers: names in any script survive a layer this component creates
// (UTF-8 with its ".cpg"), layers of other programs read in the character set they declare
// (".cpg" or the dBASE language byte), and the byte width of a text field is never cut inside
// a character. ogrinfo and ogr2ogr are the outside readers and writers.
#include "mapcomponent/dataconnection.h"
#include "mapcomponent/layers.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fenmap {
namespace {

using test::runTool;

const QString kForeignName = QString::fromUtf8("Гора Łysica 北");

TableDesc namesTable() {
    TableDesc t;
    t.add({"Name", FieldType::String, 60, 0});
    t.add({"Desc", FieldType::String, 20, 0});
    return t;
}

// Writes one point record with the given texts; the record set's error when refused.
std::optional<QString> writeRecord(const GeoDatasetPtr& ds, const QString& name,
                                   const QString& desc, QString* note = nullptr) {
    MapLayer layer(ds);
    RecordsetPtr rs = layer.records();
    if (!rs || !rs->addNew())
        return QStringLiteral("not writable");
    rs->field("Shape")->setShape(Point(10, 50));
    const bool named = rs->field("Name")->setValue(name);
    if (note)
        *note = rs->lastError();
    if (!named || !rs->field("Desc")->setValue(desc)) {
        const QString error = rs->lastError();
        rs->cancelUpdate();
        rs->stopEditing();
        return error;
    }
    if (note && note->isEmpty())
        *note = rs->lastError();
    if (!rs->update())
        return rs->lastError();
    rs->stopEditing();
    return std::nullopt;
}

QStringList namesOf(const GeoDatasetPtr& ds, const char* field) {
    QStringList names;
    MapLayer layer(ds);
    for (RecordsetPtr rs = layer.records(); rs && !rs->eof(); rs->moveNext())
        names << rs->field(field)->value().toString();
    return names;
}

// The value of `field` in every record, as ogrinfo prints it.
QStringList ogrinfoValues(const QString& shp, const QString& field) {
    const std::optional<QString> out = runTool("ogrinfo", {"-ro", "-al", "-q", shp});
    if (!out)
        return {QStringLiteral("<ogrinfo failed>")};
    QStringList values;
    const QString prefix = QStringLiteral("  %1 (String) = ").arg(field);
    for (const QString& line : out->split('\n'))
        if (line.startsWith(prefix))
            values << line.mid(prefix.size());
    return values;
}

class LayerText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mConn.setDatabase(mDir.path());
        ASSERT_TRUE(mConn.connect());
    }
    QString path(const QString& file) const { return QDir(mDir.path()).filePath(file); }
    // A one-record layer "name" written by ogr2ogr in `encoding` (a layer creation option),
    // with its Name text; then its ".cpg" removed and the dBASE language byte set when asked,
    // as older programs left their files.
    GeoDatasetPtr foreignLayer(const QString& name, const QString& encoding, const QString& text,
                               bool dropCpg = false, int languageByte = -1) {
        QFile csv(path(name + ".csv"));
        EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("WKT,Name,Desc\n\"POINT (1 2)\"," + text.toUtf8() + ",x\n");
        csv.close();
        if (!runTool("ogr2ogr", {"-f", "ESRI Shapefile", "-lco", "ENCODING=" + encoding,
                                 path(name + ".shp"), path(name + ".csv")}))
            return nullptr;
        if (dropCpg)
            QFile::remove(path(name + ".cpg"));
        if (languageByte >= 0) {
            QFile dbf(path(name + ".dbf"));
            EXPECT_TRUE(dbf.open(QIODevice::ReadWrite));
            dbf.seek(29); // dBASE header: the language driver id
            const char b = static_cast<char>(languageByte);
            dbf.write(&b, 1);
        }
        return mConn.findGeoDataset(name);
    }
    QTemporaryDir mDir;
    DataConnection mConn;
};

TEST_F(LayerText, NamesInAnyScriptSurviveANewLayer) {
    GeoDatasetPtr ds = mConn.addGeoDataset("Mission1pnt", ShapeType::Point, namesTable());
    ASSERT_NE(ds, nullptr);
    QFile cpg(path("Mission1pnt.cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(cpg.readAll().trimmed(), "UTF-8");

    ASSERT_EQ(writeRecord(ds, kForeignName, QString::fromUtf8("Łysica")), std::nullopt);
    EXPECT_EQ(namesOf(ds, "Name"), QStringList{kForeignName});
    EXPECT_EQ(namesOf(ds, "Desc"), QStringList{QString::fromUtf8("Łysica")});
    if (QStandardPaths::findExecutable("ogrinfo").isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed";
    EXPECT_EQ(ogrinfoValues(path("Mission1pnt.shp"), "Name"), QStringList{kForeignName});
}

// Layers of other programs, each in the character set it declares.
struct DeclaredCase {
    const char* label;
    const char* encoding; // ogr2ogr's ENCODING option
    const char* text;     // written, and expected back
    bool dropCpg;         // the file keeps only its language byte
    int languageByte;     // -1: as ogr2ogr wrote it
};
class DeclaredEncoding : public LayerText, public ::testing::WithParamInterface<DeclaredCase> {};

TEST_P(DeclaredEncoding, ReadsInTheDeclaredCharacterSet) {
    const DeclaredCase& c = GetParam();
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    GeoDatasetPtr ds =
        foreignLayer("old", c.encoding, QString::fromUtf8(c.text), c.dropCpg, c.languageByte);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(namesOf(ds, "Name"), QStringList{QString::fromUtf8(c.text)});
}

// Language bytes from the dBASE language driver table as GDAL reads it (ogr/ogrsf_frmts/
// shape/ogrshapelayer.cpp): 0x57 ANSI (Latin-1), 0xC9 Russian Windows (CP1251), 0 none
// (Latin-1, the shapefile default).
INSTANTIATE_TEST_SUITE_P(
    Files, DeclaredEncoding,
    ::testing::Values(DeclaredCase{"Latin1Cpg", "ISO-8859-1", "Zürich", false, -1},
                      DeclaredCase{"Latin1LanguageByte", "ISO-8859-1", "Zürich", true, 0x57},
                      DeclaredCase{"NoDeclaration", "ISO-8859-1", "Zürich", true, 0},
                      DeclaredCase{"Cp1251Cpg", "CP1251", "Гора", false, -1},
                      DeclaredCase{"Cp1251LanguageByte", "CP1251", "Гора", true, 0xC9},
                      DeclaredCase{"Utf8Cpg", "UTF-8", "Гора Łysica 北", false, -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LayerText, AnOldLatin1LayerRefusesWhatItCannotHold) {
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    GeoDatasetPtr ds = foreignLayer("latin", "ISO-8859-1", "Zürich", true, 0x57);
    ASSERT_NE(ds, nullptr);
    // Refused with the reason, not stored as question marks.
    const std::optional<QString> refused = writeRecord(ds, kForeignName, "x");
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains("ISO-8859-1")) << refused->toStdString();
    EXPECT_EQ(namesOf(ds, "Name"), QStringList{QString::fromUtf8("Zürich")});
    // What Latin-1 holds is still written, in Latin-1.
    EXPECT_EQ(writeRecord(ds, QString::fromUtf8("Größe"), "x"), std::nullopt);
    EXPECT_EQ(namesOf(ds, "Name"),
              (QStringList{QString::fromUtf8("Zürich"), QString::fromUtf8("Größe")}));
}

// The widths count bytes of the file: 60 for Name, 20 for Desc. A text too long is cut after
// its last whole character (the driver would cut inside one), and the record set says so.
TEST_F(LayerText, TextsTooLongAreCutBetweenCharacters) {
    GeoDatasetPtr ds = mConn.addGeoDataset("cut", ShapeType::Point, namesTable());
    ASSERT_NE(ds, nullptr);
    const QString name = QString(25, QChar(0x0413)) + QString::fromUtf8("北北"); // 50 + 6 bytes
    const QString longName = name + QString::fromUtf8("北");                     // 59 bytes
    const QString tooLong = longName + QString::fromUtf8("Ł");                   // 61 bytes
    const QString desc = QString::fromUtf8("北北北北北北北");                    // 21 bytes
    QString note;
    ASSERT_EQ(writeRecord(ds, tooLong, desc, &note), std::nullopt);
    EXPECT_FALSE(note.isEmpty());
    ASSERT_EQ(writeRecord(ds, longName, QString::fromUtf8("Ł")), std::nullopt);
    EXPECT_EQ(namesOf(ds, "Name"), (QStringList{longName, longName}));
    EXPECT_EQ(namesOf(ds, "Desc"),
              (QStringList{QString::fromUtf8("北北北北北北"), QString::fromUtf8("Ł")}));
    if (QStandardPaths::findExecutable("ogrinfo").isEmpty())
        GTEST_SKIP() << "ogrinfo is not installed";
    EXPECT_EQ(ogrinfoValues(path("cut.shp"), "Name"), (QStringList{longName, longName}));
}

} // namespace
} // namespace fenmap

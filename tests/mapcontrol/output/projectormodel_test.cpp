// The map's coordinate system selection: the lists, both report forms, reading .prj files,
// failed reads, and the mission load on the first setting.
#include "output/projector/projectormodel.h"

#include "mission/store/missionlayers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace fenmap {
namespace {

const QString kShared = QStringLiteral(SHARED_DATA_DIR);

struct Messages : MessageSink {
    QStringList texts;
    std::vector<MessageIcon> icons;
    void showMessage(const QString& text, MessageIcon icon, const QString&) override {
        texts << text;
        icons.push_back(icon);
    }
};

struct Files : FileChooser {
    std::deque<std::optional<QString>> answers;
    QString filter;
    std::optional<QString> openFile(const QString&, const QString& f, const QString&) override {
        filter = f;
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The lists come from PROJ's database, so each is one model for the whole suite.
class ProjectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        state.initialise();
        model.SetMainMap(&map);
        model.setMissionStore(&state, mTemp.filePath("GIS/Data"));
        QDir().mkpath(mTemp.filePath("GIS/Data"));
    }
    void choose(int option, const QString& entryEndingWith) {
        model.chooseOption(option);
        for (int i = 0; i < model.comboItems().size(); ++i)
            if (model.comboItems()[i].endsWith(entryEndingWith)) {
                model.setComboIndex(i);
                return;
            }
        FAIL() << "no entry " << entryEndingWith.toStdString();
    }
    QTemporaryDir mTemp;
    ModuleState state;
    MapModel map;
    ProjectorModel model;
    Messages messages;
};

TEST(StripProj, Table) {
    struct Case {
        const char* entry;
        const char* code;
    } cases[] = {{"NAD27 / UTM zone 11N[26711]", "26711"},
                 {"Name with [brackets] inside[4326]", "brackets] inside[4326"},
                 {"[4008]", "4008"},
                 {"no code", ""},
                 {"[", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(stripProj(c.entry), QString(c.code)) << c.entry;
}

TEST_F(ProjectorTest, OpensOnProjectedListWithFirstEntry) {
    EXPECT_EQ(model.option(), ProjectorModel::ProjectedOption);
    ASSERT_GT(model.projectedList().size(), 1000);
    ASSERT_GT(model.geographicList().size(), 100);
    EXPECT_EQ(model.comboText(), model.projectedList().first());
    EXPECT_EQ(model.labCSMap(), "Map CoordSys:");
    // Every entry is name [code] with a code PROJ knows of that kind.
    EXPECT_TRUE(model.projectedList().contains("WGS 72 / UTM zone 10N[32210]"));
    EXPECT_EQ(model.geographicList().filter(QRegularExpression("\\[4326\\]$")).size(), 1);
    EXPECT_TRUE(CoordSys::projected(stripProj(model.projectedList().first()).toInt()));
    EXPECT_TRUE(CoordSys::geographic(stripProj(model.geographicList().last()).toInt()));
    model.chooseOption(ProjectorModel::GeographicOption);
    EXPECT_EQ(model.comboText(), model.geographicList().first());
    model.chooseOption(ProjectorModel::FileOption);
    EXPECT_TRUE(model.comboText().isEmpty());
}

// Geographic: four lines and "Degrees". Projected: the header lines, then one line per
// parameter entry, ending in the four fixed entries; values from the EPSG definition of
// UTM zone 34N (false easting 500000 m, central meridian 21 degrees).
TEST_F(ProjectorTest, BothReportForms) {
    choose(ProjectorModel::GeographicOption, "[4326]");
    model.setMapCoordSys();
    EXPECT_EQ(model.labCSMap(), "Map CoordSys:\r\nGeographic Coordinate System\r\nName: WGS 84\r\n"
                                "Type: 4326");
    EXPECT_EQ(state.MapUnitsName, "Degrees");
    EXPECT_EQ(state.MapCoordSysName, CoordSys::geographic(4326)->datumName());

    choose(ProjectorModel::ProjectedOption, "[32634]");
    model.setMapCoordSys();
    const QStringList lines = model.labCSMap().split("\r\n");
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"Map CoordSys:", "Projected Coordinate System",
                                            "Projection: Transverse_Mercator"}));
    EXPECT_EQ(lines[3], "Name: WGS 84 / UTM zone 34N");
    EXPECT_EQ(lines[4], "Unit: Meter");
    EXPECT_EQ(lines[5], "Datum: D_WGS_1984");
    EXPECT_EQ(lines[6], "Speroid: WGS_1984");
    EXPECT_EQ(
        lines.mid(lines.size() - 4),
        (QStringList{"moParm_FalseEasting[3082]:  500000", "moParm_FalseNorthing[3083]:  0",
                     "moParm_OriginLongitude[3080]:  21", "moParm_OriginLatitude[3081]:  0"}));
    EXPECT_TRUE(lines.contains("moParm_ScaleFactorAtOrigin[3092]:  0.9996"));
    EXPECT_EQ(state.MapUnitsName, "Meter");
    EXPECT_EQ(state.MapCoordSysName, "WGS 84 / UTM zone 34N");
    EXPECT_EQ(map.coordinateSystem()->typeCode(), 32634);
}

struct PrjCase {
    const char* file; // relative to the shared data folder or the temporary folder ("tmp:")
    const char* message;
    bool enabled;      // file option afterwards
    const char* combo; // after a good read
};

class PrjFileTest : public ProjectorTest, public ::testing::WithParamInterface<PrjCase> {};

TEST_P(PrjFileTest, ReadsOrRejects) {
    QFile garbage(mTemp.filePath("garbage.prj"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("PROJCS[\"broken\", this is not WKT");
    garbage.close();
    QFile geographic(mTemp.filePath("nad27.prj"));
    ASSERT_TRUE(geographic.open(QIODevice::WriteOnly));
    geographic.write(CoordSys::geographic(4267)->toEsriWkt().toUtf8());
    geographic.close();
    // Upper-case PRJ.ADF is read as a ".prj", which it is not.
    QFile::copy(kShared + "/grid/ndvi/prj.adf", mTemp.filePath("PRJ.ADF"));

    QString file = GetParam().file;
    file = file.startsWith("tmp:") ? mTemp.filePath(file.mid(4)) : kShared + "/" + file;
    Files files;
    files.answers.push_back(file);
    model.readPrjFile(files, messages);
    EXPECT_EQ(files.filter,
              "PRJ Files (*.prj)|*.prj|AI PRJ Files (prj.adf)|prj.adf|All Files (*.*)|*.*");
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith(GetParam().message))
        << messages.texts[0].toStdString();
    EXPECT_EQ(model.optionEnabled(ProjectorModel::FileOption), GetParam().enabled);
    const bool read = model.fileCoordSys() != nullptr;
    EXPECT_EQ(model.comboText(), read ? QString(GetParam().combo) : model.projectedList().first());
    EXPECT_EQ(model.option(), read ? ProjectorModel::FileOption : ProjectorModel::ProjectedOption);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrjFileTest,
    ::testing::Values(
        PrjCase{"prj/wgs84_utm34n_esri.prj",
                "Created new Projected Coordinate System\r\n\r\nName: WGS 84 / UTM zone "
                "34N\r\nType: 32634",
                true, "Custom: WGS 84 / UTM zone 34N"},
        // The keyword form carries no name; the code is found from its definition.
        PrjCase{"grid/ndvi/prj.adf",
                "Created new Projected Coordinate System\r\n\r\nName: unnamed\r\nType: 32634", true,
                "Custom: unnamed"},
        PrjCase{"tmp:nad27.prj",
                "Created new Geographic Coordinate System\r\n\r\nName: NAD27\r\nType: 4267", true,
                "Custom: NAD27"},
        PrjCase{"tmp:garbage.prj", "Not a valid projection file", false, ""},
        PrjCase{"tmp:PRJ.ADF", "Not a valid projection file", false, ""},
        PrjCase{"tmp:missing/none.prj", "Could not connect to database\r2", true, ""}));

TEST_F(ProjectorTest, FailedReadDisablesFileOptionUntilAGoodRead) {
    QFile garbage(mTemp.filePath("garbage.prj"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("nonsense");
    garbage.close();
    model.readPrjFileNamed(kShared + "/prj/wgs84_utm34n_esri.prj", messages);
    model.readPrjFileNamed(mTemp.filePath("garbage.prj"), messages);
    EXPECT_FALSE(model.optionEnabled(ProjectorModel::FileOption));
    EXPECT_FALSE(model.fileCoordSys());
    model.setMapCoordSys(); // projected option with its first entry
    model.readPrjFileNamed(kShared + "/grid/ndvi/prj.adf", messages);
    EXPECT_TRUE(model.optionEnabled(ProjectorModel::FileOption));
    map.setCoordinateSystem(nullptr);
    const QString nameBefore = state.MapCoordSysName;
    model.setMapCoordSys();
    ASSERT_TRUE(map.coordinateSystem());
    EXPECT_EQ(map.coordinateSystem()->typeCode(), 32634);
    EXPECT_EQ(state.MapCoordSysName, nameBefore); // a file system leaves the name
}

// A failed read while the file option is chosen keeps that option (now disabled, with no
// file system), so "Set as Default" afterwards applies nothing, not the first projected entry.
TEST_F(ProjectorTest, FailedReadWithFileOptionChosenAppliesNothing) {
    QFile garbage(mTemp.filePath("garbage.prj"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("nonsense");
    garbage.close();
    map.setCoordinateSystem(CoordSys::geographic(4326));
    model.readPrjFileNamed(kShared + "/prj/wgs84_utm34n_esri.prj", messages);
    ASSERT_EQ(model.option(), ProjectorModel::FileOption);
    model.readPrjFileNamed(mTemp.filePath("garbage.prj"), messages);
    EXPECT_EQ(model.option(), ProjectorModel::FileOption);
    EXPECT_FALSE(model.optionEnabled(ProjectorModel::FileOption));
    EXPECT_EQ(model.comboText(), "");
    const bool pending = state.MissionLoadPending;
    model.setMapCoordSys();
    ASSERT_TRUE(map.coordinateSystem());
    EXPECT_EQ(map.coordinateSystem()->typeCode(), 4326);
    EXPECT_EQ(state.MissionLoadPending, pending);
}

TEST_F(ProjectorTest, FirstSettingLoadsTheMissionOnce) {
    state.MissionID = 4;
    state.DayID = 2;
    const QString folder = mTemp.filePath("GIS/Data");
    MapLayerPtr ply =
        CreateMissionLayer(folder, "Mission4ply", kMissionPolygons, state.StorageCoordSys);
    ASSERT_TRUE(ply);
    Polygon square({Points{{21.0, 45.0}, {21.0, 45.01}, {21.01, 45.01}, {21.01, 45.0}}});
    ASSERT_TRUE(appendMissionRecord(*ply, square, {"Sector A", 255, {}, "Area", 2, {}, {}, {}}));

    // Text typed by hand without a code changes nothing and loads nothing.
    model.setComboText("UTM 34");
    model.setMapCoordSys();
    EXPECT_FALSE(map.coordinateSystem());
    EXPECT_TRUE(state.MissionLoadPending);

    choose(ProjectorModel::ProjectedOption, "[32634]");
    model.setMapCoordSys();
    EXPECT_FALSE(state.MissionLoadPending);
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    const Rectangle box = state.colMissionAreas->item(1)->AreaPolygon()->extent();
    EXPECT_NEAR(box.left(), 500000.0, 1.0); // on the central meridian of zone 34
    EXPECT_TRUE(QFile::exists(folder + "/DefaultAreas.prj"));

    // Later settings convert nothing and load nothing again.
    state.colMissionAreas->remove(1);
    choose(ProjectorModel::GeographicOption, "[4326]");
    model.setMapCoordSys();
    EXPECT_EQ(state.colMissionAreas->count(), 0);
}

} // namespace
} // namespace fenmap

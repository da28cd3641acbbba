// Adding layers from files: classification by file name, shapefiles, coverages, GRID rasters,
// images, CAD drawings, a cancelled dialog and bad files.
#include "frame/layerloading.h"

#include "mapcomponent/dataconnection.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace fenmap {
namespace {

// Folder of the prepared coverage and grid samples that several tests read from, taken from the
// SHARED_DATA_DIR macro.
const QString kShared = QStringLiteral(SHARED_DATA_DIR);

// Message sink that keeps every text and its icon in two parallel vectors, so a test can check how
// many messages were shown, their exact wording and the icon; the third argument is ignored.
struct Messages : MessageSink {
    std::vector<QString> texts;
    std::vector<MessageIcon> icons;
    void showMessage(const QString& text, MessageIcon icon, const QString&) override {
        texts.push_back(text);
        icons.push_back(icon);
    }
};

// Open-file dialog driven by a queue: each call takes the next answer, an empty queue acts as a
// cancel, and the title and filter of the last call are kept for checks.
struct Files : FileChooser {
    std::deque<std::optional<QString>> answers;
    QString lastTitle, lastFilter;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString&) override {
        lastTitle = title;
        lastFilter = filter;
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// CAD type dialog that always returns the preset choice and records the file name it was shown
// for.
struct Cad : CadTypeChooser {
    CadFeatureChoice answer;
    QString shownFor;
    CadFeatureChoice chooseCadTypes(const QString& name) override {
        shownFor = name;
        return answer;
    }
};

// A small DXF drawing with one point, two lines (one closed polyline), one text and one solid
// area; written as text so the test needs no CAD program.
void writeDxf(const QString& path) {
    // Each pair of lines is a DXF group code followed by its value; the LWPOLYLINE's flag of 1
    // makes it the closed polyline counted among the two lines.
    const char* text =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nPOINT\n8\n0\n10\n5.0\n20\n5.0\n30\n0.0\n"
        "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n10.0\n31\n0.0\n"
        "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n"
        "10\n0\n20\n4\n"
        "0\nTEXT\n8\n0\n10\n1.0\n20\n1.0\n30\n0.0\n40\n1.0\n1\nBase\n"
        "0\nSOLID\n8\n0\n10\n20\n20\n20\n30\n0\n11\n24\n21\n20\n31\n0\n12\n20\n22\n24\n"
        "32\n0\n13\n24\n23\n24\n33\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A line shapefile with two records, written through the map component.
void writeShapefile(const QString& folder, const QString& name) {
    // Creates the dataset in the given folder with a line shape type, one string field of width 20
    // and the coordinate system of code 4326.
    DataConnection dc(folder);
    ASSERT_TRUE(dc.connect());
    TableDesc table;
    table.add({"Name", FieldType::String, 20, 0});
    auto ds = dc.addGeoDataset(name, ShapeType::Line, table, CoordSys::fromCode(4326).get());
    ASSERT_TRUE(ds);
    MapLayer layer(ds);
    auto rs = layer.records();
    ASSERT_TRUE(rs);
    // Two records with i of 0 and 1: lines from (10,50) to (11,51) and from (11,50) to (12,51),
    // named "road 0" and "road 1"; the tests expect a record count of 2.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rs->addNew());
        Line line({Points{{10.0 + i, 50.0}, {11.0 + i, 51.0}}});
        ASSERT_TRUE(rs->field("Shape")->setShape(line));
        ASSERT_TRUE(rs->field("Name")->setValue(QString("road %1").arg(i)));
        ASSERT_TRUE(rs->update());
    }
    // Ends editing on the record set before any loader opens the dataset.
    rs->stopEditing();
}

class LayerLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mTemp.isValid()); }
    // Builds a new loader over the fixture's map, sinks and toolbar; every loader counts its
    // legend refreshes in the same fixture field, and its storage system of code 4008 is what a
    // map without a system takes from its first layer.
    LayerLoader loader(bool* pending = nullptr) {
        LayerLoader::Hooks hooks;
        hooks.refreshLegend = [this] { ++legendRefreshes; };
        // A null pointer and a false value both report that no mission load is pending.
        hooks.missionLoadPending = [pending] { return pending && *pending; };
        hooks.storageCoordSys = CoordSys::geographic(4008);
        hooks.toolbar = &toolbar;
        return LayerLoader(map, messages, files, cad, hooks);
    }
    QString path(const QString& name) const { return mTemp.filePath(name); }
    // Gives -1 when the layer at that position is not a MapLayer, as for an image layer, so a
    // count check fails instead of dereferencing nothing.
    int recordCount(int position) const {
        auto vector = std::dynamic_pointer_cast<MapLayer>(map.layer(position));
        return vector ? vector->records()->recordCount() : -1;
    }

    QTemporaryDir mTemp;
    MapModel map;
    Messages messages;
    Files files;
    Cad cad;
    ToolbarModel toolbar;
    int legendRefreshes = 0;
};

struct ClassifyCase {
    const char* name;
    LayerLoaderKind kind;
    const char* folder;
    const char* title;
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, LoaderFolderAndTitle) {
    const ClassifyCase& c = GetParam();
    // Classification works on the name alone; no file is opened.
    const LayerFileChoice got = classifyLayerFile(QString::fromUtf8(c.name));
    EXPECT_EQ(got.kind, c.kind) << c.name;
    EXPECT_EQ(got.folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(got.fileTitle, QString::fromUtf8(c.title));
}

// Blanks around the name are trimmed; only a lowercase hdr.adf goes to the GRID loader, while
// info.adf and HDR.ADF give None; a name without a known extension, such as README, goes to the
// image loader.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyTest,
    ::testing::Values(
        ClassifyCase{" /d/roads.shp ", LayerLoaderKind::Shapefile, "/d", "roads.shp"},
        // The last extension decides: several dots no longer send a shapefile to the image
        // loader.
        ClassifyCase{"/d/roads.v2.shp", LayerLoaderKind::Shapefile, "/d", "roads.v2.shp"},
        ClassifyCase{"/d/a.b.SHP", LayerLoaderKind::Shapefile, "/d", "a.b.SHP"},
        ClassifyCase{"/d/cover/pat.adf", LayerLoaderKind::Coverage, "/d/cover", "pat.adf"},
        ClassifyCase{"/d/cover/aat.adf", LayerLoaderKind::Coverage, "/d/cover", "aat.adf"},
        ClassifyCase{"/d/cover/nat.adf", LayerLoaderKind::Coverage, "/d/cover", "nat.adf"},
        ClassifyCase{"/d/cover/txt.adf", LayerLoaderKind::Coverage, "/d/cover", "txt.adf"},
        ClassifyCase{"/d/roads.pat", LayerLoaderKind::Coverage, "/d", "roads.pat"},
        ClassifyCase{"/d/grid/hdr.adf", LayerLoaderKind::Grid, "/d/grid", "hdr.adf"},
        ClassifyCase{"/d/grid/info.adf", LayerLoaderKind::None, "/d/grid", "info.adf"},
        ClassifyCase{"/d/grid/HDR.ADF", LayerLoaderKind::None, "/d/grid", "HDR.ADF"},
        ClassifyCase{"/d/site.dxf", LayerLoaderKind::Cad, "/d", "site.dxf"},
        ClassifyCase{"/d/site.DWG", LayerLoaderKind::Cad, "/d", "site.DWG"},
        ClassifyCase{"/d/photo.tif", LayerLoaderKind::Image, "/d", "photo.tif"},
        ClassifyCase{"/d/README", LayerLoaderKind::Image, "/d", "README"}));

// A pending mission load and a map without a system: after the add, the map takes the storage
// system 4008, button 2 is enabled while button 3 stays off, the legend is refreshed once, and the
// layer's tag is the folder it came from.
TEST_F(LayerLoadingTest, ShapefileWithSeveralDotsLoadsAndEnablesProjectionButton) {
    writeShapefile(mTemp.path(), "roads.v2");
    toolbar.setAllEnabled(false);
    toolbar.setEnabled(1, true);
    bool pending = true;
    files.answers.push_back(path("roads.v2.shp"));
    loader(&pending).addFile();
    EXPECT_EQ(files.lastTitle, "Select file for new layer");
    EXPECT_TRUE(files.lastFilter.startsWith("ESRI Shapefiles (*.shp) |*.shp|ESRI Coverages"));
    ASSERT_EQ(map.layerCount(), 1);
    EXPECT_EQ(map.layer(0)->name(), "roads.v2");
    EXPECT_EQ(map.layer(0)->tag(), mTemp.path());
    EXPECT_EQ(recordCount(0), 2);
    EXPECT_TRUE(toolbar.enabled(2));
    EXPECT_FALSE(toolbar.enabled(3));
    EXPECT_EQ(legendRefreshes, 1);
    ASSERT_TRUE(map.coordinateSystem());
    EXPECT_EQ(map.coordinateSystem()->typeCode(), 4008);
    EXPECT_TRUE(messages.texts.empty());
}

// A map that already has the projected system 32611 keeps it when a layer is added.
TEST_F(LayerLoadingTest, LayerAddedAfterTheSystemWasSetKeepsTheMapSystem) {
    writeShapefile(mTemp.path(), "roads");
    map.setCoordinateSystem(CoordSys::projected(32611));
    bool pending = false;
    loader(&pending).addFileNamed(path("roads.shp"));
    EXPECT_EQ(map.layerCount(), 1);
    EXPECT_EQ(map.coordinateSystem()->typeCode(), 32611);
}

// The coverage layer is named after its folder with ".pat" appended; if the add fails, the first
// message is printed.
TEST_F(LayerLoadingTest, CoverageThroughPatAdf) {
    loader().addFileNamed(kShared + "/coverage/wetlands/pat.adf");
    ASSERT_EQ(map.layerCount(), 1)
        << (messages.texts.empty() ? "" : messages.texts[0].toStdString());
    EXPECT_EQ(map.layer(0)->name(), "wetlands.pat");
    EXPECT_GT(recordCount(0), 0);
}

TEST_F(LayerLoadingTest, GridThroughHdrAdf) {
    loader().addFileNamed(kShared + "/grid/ndvi/hdr.adf");
    ASSERT_EQ(map.layerCount(), 1);
    auto image = std::dynamic_pointer_cast<ImageLayer>(map.layer(0));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->valid());
    ASSERT_TRUE(image->coordinateSystem());
    EXPECT_TRUE(image->coordinateSystem()->isProjected());
    EXPECT_EQ(legendRefreshes, 2); // the raster loader's own refresh and AddFile's
}

// The shapefile is added first, so an image found at position 1 was placed under it.
TEST_F(LayerLoadingTest, ImageWithWorldFileGoesUnderTheOtherLayers) {
    writeShapefile(mTemp.path(), "roads");
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path("photo.png")));
    QFile world(path("photo.pgw"));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    world.write("0.5\n0\n0\n-0.5\n100.25\n200.75\n");
    world.close();
    auto l = loader();
    l.addFileNamed(path("roads.shp"));
    l.addFileNamed(path("photo.png"));
    ASSERT_EQ(map.layerCount(), 2);
    auto image = std::dynamic_pointer_cast<ImageLayer>(map.layer(1));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->georeferenced());
    // World file: the first pixel's centre at (100.25, 200.75), half-unit pixels.
    EXPECT_DOUBLE_EQ(image->extent().left(), 100.0);
    EXPECT_DOUBLE_EQ(image->extent().top(), 201.0);
    EXPECT_DOUBLE_EQ(image->extent().right(), 110.0);
}

struct CadCase {
    CadFeatureChoice choice;
    std::vector<int> recordsTopDown; // records of the added layers, map position 0 first
};

class CadLoadingTest : public LayerLoadingTest, public ::testing::WithParamInterface<CadCase> {};

// Only the second flag gives a layer of 2 records, the two lines; with all four checked the counts
// read 1, 1, 2, 1 from the top.
TEST_P(CadLoadingTest, EachCheckedTypeAddsOneLayer) {
    writeDxf(path("site.dxf"));
    cad.answer = GetParam().choice;
    loader().addFileNamed(path("site.dxf"));
    EXPECT_EQ(cad.shownFor, "site.dxf");
    std::vector<int> got;
    for (int i = 0; i < map.layerCount(); ++i)
        got.push_back(recordCount(i));
    EXPECT_EQ(got, GetParam().recordsTopDown);
    EXPECT_TRUE(messages.texts.empty());
}

// The drawing has 1 point, 2 lines, 1 text and 1 area. Layers are added polygons, lines,
// points, text, each on top, so the last added is at position 0.
INSTANTIATE_TEST_SUITE_P(Choices, CadLoadingTest,
                         ::testing::Values(CadCase{{false, true, false, false}, {2}},
                                           CadCase{{true, false, false, false}, {1}},
                                           CadCase{{false, false, true, false}, {1}},
                                           CadCase{{false, false, false, true}, {1}},
                                           CadCase{{false, false, false, false}, {}},
                                           CadCase{{true, true, true, true}, {1, 1, 2, 1}}));

// With an empty answer queue the dialog returns nothing, so there is no layer, no message, no
// legend refresh and the map keeps no coordinate system.
TEST_F(LayerLoadingTest, CancelledDialogChangesNothing) {
    loader().addFile();
    EXPECT_EQ(map.layerCount(), 0);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(legendRefreshes, 0);
    EXPECT_FALSE(map.coordinateSystem());
}

// info.adf classifies as None: nothing is added and nothing is shown, yet the legend is still
// refreshed once.
TEST_F(LayerLoadingTest, OtherAdfFileAddsNothingButRefreshesLegend) {
    toolbar.setAllEnabled(false); // as the control starts: only "Add File" enabled
    toolbar.setEnabled(1, true);
    loader().addFileNamed(kShared + "/grid/ndvi/info.adf");
    EXPECT_EQ(map.layerCount(), 0);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(legendRefreshes, 1);
    EXPECT_FALSE(toolbar.enabled(2)); // no layer, so the coordinate system stays out of reach
}

struct BadFileCase {
    const char* file; // created in the temporary folder by the test
    const char* message;
    MessageIcon icon;
};

class BadLayerFileTest : public LayerLoadingTest,
                         public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadLayerFileTest, ClearMessageAndNothingAdded) {
    // Every case creates both the cut shapefile and the garbage image, then adds only the file its
    // row names.
    writeShapefile(mTemp.path(), "roads");
    // A shapefile cut short: the header claims more than the file holds.
    {
        QFile shp(path("roads.shp"));
        ASSERT_TRUE(shp.open(QIODevice::ReadWrite));
        // Cuts the file down to 60 bytes.
        shp.resize(60);
    }
    QFile garbage(path("broken.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    garbage.close();
    loader().addFileNamed(path(GetParam().file));
    EXPECT_EQ(map.layerCount(), 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    // Only the image message holds %1, which is filled with the full path; the shapefile messages
    // name the dataset without folder or suffix.
    EXPECT_EQ(messages.texts[0], QString::fromUtf8(GetParam().message).arg(path(GetParam().file)));
    EXPECT_EQ(messages.icons[0], GetParam().icon);
}

// vanished.shp is never created and the nogrid folder does not exist; the bad image is the only
// case shown with no icon.
INSTANTIATE_TEST_SUITE_P(
    Table, BadLayerFileTest,
    ::testing::Values(
        BadFileCase{"roads.shp", "Error opening shapefile roads", MessageIcon::Error},
        BadFileCase{"vanished.shp", "Error opening shapefile vanished", MessageIcon::Error},
        BadFileCase{"broken.png", "This file, %1, is not a valid image file.", MessageIcon::None},
        BadFileCase{"nogrid/hdr.adf", "Cannot open the raster file", MessageIcon::Error}));

} // namespace
} // namespace fenmap

// UserControl1 on real widgets, offscreen: start state, resize, dispatch ids, toolbar, first
// layer and coordinate system, default areas after several choices, every collection after
// two changes, drawing refused before the map has a system, legend menu, templates.
#include "control/usercontrol1.h"

#include "control/qtprompts.h"
#include "mission/dispatch.h"
#include "mission/store/missionlayers.h"
#include "output/projector/frmprojector.h"
#include "tools/angles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMetaClassInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace fenmap {
namespace {

// Records only the text of each message, dropping icon and caption, so tests can compare the whole
// list of texts shown in order.
struct Messages : MessageSink {
    QStringList texts;
    void showMessage(const QString& text, MessageIcon, const QString&) override { texts << text; }
};

// Plays the user's answers to the open-file dialog from a queue; once the queue is empty it
// answers no file, so an unexpected extra dialog yields nothing instead of reusing an earlier
// path.
struct Files : FileChooser {
    std::deque<QString> answers;
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override {
        if (answers.empty())
            return std::nullopt;
        // The path is copied before pop_front, because front() refers to the element that
        // pop_front destroys.
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

struct Cad : CadTypeChooser {
    CadFeatureChoice chooseCadTypes(const QString&) override { return {}; }
};

// Runs `act` on the next modal dialog once it is up (the dialog's own event loop runs it).
void onNextModal(std::function<void(QWidget*)> act) {
    // The poll lives in a shared_ptr that the lambda itself captures, so each re-armed single shot
    // still has a valid function after onNextModal has returned.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        // The poll stops re-arming as soon as a modal widget is active, so `act` runs once, on the
        // first dialog found; with no dialog it keeps polling every 10 ms.
        if (QWidget* w = QApplication::activeModalWidget())
            act(w);
        else
            QTimer::singleShot(10, *poll);
    };
    // Must be queued before the call that opens the dialog: that call blocks in the dialog's own
    // event loop, which is what fires this timer.
    QTimer::singleShot(0, *poll);
}

// Each test gets its own temporary home folder and ini file; the control is built only through
// make(), so a test can change settings or environment first.
class UserControl1Test : public ::testing::Test {
protected:
    void SetUp() override {
        // FENMAP_HOME must point at the temporary folder before the control is built, so folders
        // such as gisDataFolder() resolve under it.
        ASSERT_TRUE(mTemp.isValid());
        qputenv("FENMAP_HOME", mTemp.path().toUtf8());
        qunsetenv("FENMAP_DB");
        mSettings = std::make_unique<QSettings>(mTemp.filePath("host.ini"), QSettings::IniFormat);
        services.messages = &messages;
        services.files = &files;
        services.cad = &cad;
    }
    void TearDown() override {
        // The control is destroyed before the shared incident connection is dropped, and the
        // connection is reset so the next test does not inherit it.
        control.reset();
        moduleState().IncidentConnection.reset();
        qunsetenv("FENMAP_HOME");
    }
    UserControl1& make() {
        // The constructor can throw (see UnreachableDatabaseEndsInitialisation), in which case
        // `control` stays empty and TearDown still runs.
        control = std::make_unique<UserControl1>(nullptr, services, mSettings.get());
        return *control;
    }
    QString writeLayer(const QString& name) {
        // Layers go in a "layers" subfolder of the temporary home, apart from the control's GIS
        // folder.
        const QString folder = mTemp.filePath("layers");
        QDir().mkpath(folder);
        MapLayerPtr l =
            CreateMissionLayer(folder, name, kMissionPolygons, CoordSys::geographic(4326));
        EXPECT_TRUE(l);
        Polygon p({Points{{-121.8, 45.3}, {-121.8, 45.4}, {-121.7, 45.4}, {-121.7, 45.3}}});
        // Returns the .shp path, which tests queue in `files` as the answer to the next open-file
        // dialog.
        EXPECT_TRUE(appendMissionRecord(*l, p, {"x", 1, {}, "", 0, {}, {}, {}}));
        return folder + "/" + name + ".shp";
    }

    QTemporaryDir mTemp;
    std::unique_ptr<QSettings> mSettings;
    Messages messages;
    Files files;
    Cad cad;
    ControlServices services;
    std::unique_ptr<UserControl1> control;
};

TEST_F(UserControl1Test, StartsWithOnlyAddFileEnabled) {
    UserControl1& c = make();
    // A fresh control: mission 1, day 0, the overlay name box and button disabled, and only the
    // add-file tool usable until a layer is loaded.
    EXPECT_EQ(c.MissionID(), 1);
    EXPECT_EQ(c.DayID(), 0);
    EXPECT_EQ(c.Text1()->text(), "Map Overlay 1");
    EXPECT_FALSE(c.Text1()->isEnabled());
    EXPECT_FALSE(c.Command1()->isEnabled());
    EXPECT_EQ(c.Command1()->text(), "New Overlay");
    EXPECT_TRUE(c.toolButton("addfile")->isEnabled());
    for (const char* key : {"CurrentProjection", "ZoomIn", "AddArea", "MapRoute"})
        EXPECT_FALSE(c.toolButton(key)->isEnabled()) << key;
    EXPECT_EQ(c.toolButton("Identify")->toolTip(), "Identity Tool ");
    EXPECT_FALSE(c.toolButton("Bearing")->icon().isNull());
    EXPECT_EQ(moduleState().MapUnitsName, "Unknown");
    EXPECT_TRUE(QDir(c.gisDataFolder()).exists());
    EXPECT_TRUE(messages.texts.isEmpty());
}

// At 15 twips per pixel, 134 pixels are 2010 twips, over the 2000 limit, so the legend shows at
// its fixed 133 pixels and the map gets the remaining 1 pixel; at 797 the map gets 797 - 133 =
// 664.
TEST_F(UserControl1Test, ResizeRuleInPixels) {
    UserControl1& c = make();
    c.show();
    // 133 pixels are 1995 twips: not wider than 2000, so the legend is hidden.
    struct Case {
        int width;
        int legend;
        int map;
    } cases[] = {{133, 0, 133}, {134, 133, 1}, {797, 133, 664}};
    for (const Case& k : cases) {
        c.resize(k.width, 500);
        EXPECT_EQ(c.legend1()->isVisibleTo(&c) ? c.legend1()->width() : 0, k.legend) << k.width;
        EXPECT_EQ(c.Map1()->width(), k.map) << k.width;
        // The map's height is the control's height less 40 pixels at every width.
        EXPECT_EQ(c.Map1()->height(), 500 - 40) << k.width;
    }
}

TEST_F(UserControl1Test, PublicInterfaceByDispatchId) {
    UserControl1& c = make();
    DispatchTable& table = DispatchTable::instance();
    // The first id writes MissionID, so the later EXPECT reads back 12; the second id is written
    // and then read back as a property.
    table.invoke(&c, 0x68030001, DispatchPut, {QVariant(12)});
    table.invoke(&c, 0x68030000, DispatchPut, {QVariant(3)});
    EXPECT_EQ(c.MissionID(), 12);
    EXPECT_EQ(table.invoke(&c, 0x68030000, DispatchGet).toInt(), 3);
    // A method id called with a padded file name and "." answers "roads": the spaces are trimmed
    // and the text from the separator on is cut.
    EXPECT_EQ(table.invoke(&c, 0x60030007, DispatchMethod, {" roads.shp ", "."}).toString(),
              "roads");
    // Names resolve to the same ids the table dispatches on, so callers by name and by id reach
    // one member.
    EXPECT_EQ(table.dispatchId("UserControl1", "doTask"), 0x6003001B);
    EXPECT_EQ(table.dispatchId("UserControl1", "OpenConfigfile"), 0x60030025);
    EXPECT_STREQ(c.metaObject()->classInfo(c.metaObject()->indexOfClassInfo("TypeLibrary")).value(),
                 "Fenlow");
}

TEST_F(UserControl1Test, ToolbarDispatchOnTheWidgets) {
    UserControl1& c = make();
    // Pan checks its button, and ZoomFull afterwards leaves Pan checked while changing only the
    // map's pointer.
    c.doTask("Pan");
    EXPECT_TRUE(c.toolButton("Pan")->isChecked());
    EXPECT_EQ(c.Map1()->mousePointer(), 54);
    c.doTask("ZoomFull");
    EXPECT_TRUE(c.toolButton("Pan")->isChecked());
    EXPECT_EQ(c.Map1()->mousePointer(), 50);
    // An unknown key is ignored silently: no message and the pressed tool unchanged.
    c.doTask("Nothing at all");
    EXPECT_TRUE(c.toolButton("Pan")->isChecked());
    EXPECT_TRUE(messages.texts.isEmpty());
    // "Print" is a key that fails: it reports the toolbar error once and leaves no tool key set.
    c.doTask("Print");
    EXPECT_EQ(messages.texts, QStringList{"An error has occured accessing the toolbar."});
    EXPECT_EQ(c.ToolKey(), "");
}

// The planner's first steps: a layer, then the coordinate system, which loads the mission.
TEST_F(UserControl1Test, FirstLayerThenCoordinateSystemLoadsTheMission) {
    UserControl1& c = make();
    const QString gis = c.gisDataFolder();
    // The mission's polygon layer is written in the storage system, named as the control looks for
    // it, before any layer is added.
    MapLayerPtr ply =
        CreateMissionLayer(gis, "Mission1ply", kMissionPolygons, moduleState().StorageCoordSys);
    ASSERT_TRUE(ply);
    Polygon square(
        {Points{{-121.77, 45.33}, {-121.77, 45.34}, {-121.76, 45.34}, {-121.76, 45.33}}});
    ASSERT_TRUE(appendMissionRecord(*ply, square, {"North ridge", 255, {}, "Area", 0, {}, {}, {}}));

    files.answers.push_back(writeLayer("roads.v2"));
    // Triggering the toolbar action goes through the same open-file path as AddFile(), consuming
    // the queued answer.
    c.toolButton("addfile")->trigger();
    ASSERT_EQ(c.Map1()->layerCount(), 1);
    EXPECT_TRUE(c.toolButton("CurrentProjection")->isEnabled());
    EXPECT_FALSE(c.toolButton("ZoomIn")->isEnabled());
    // Before the dialog, the map already has system 4008, and only the projection tool becomes
    // usable.
    EXPECT_EQ(c.Map1()->coordinateSystem()->typeCode(), 4008);

    onNextModal([](QWidget* w) {
        auto* form = qobject_cast<frmPRojector*>(w);
        ASSERT_TRUE(form);
        auto* combo = form->findChild<QComboBox*>("CboCS");
        // Typing the entry's full text, not picking an index, is what the dialog must resolve to
        // code 32610 when Set is pressed.
        combo->setEditText("WGS 84 / UTM zone 10N[32610]");
        form->findChild<QPushButton*>("CmdSetMapCS")->click();
        form->findChild<QPushButton*>("cmdClose")->click();
    });
    c.doTask("CurrentProjection");
    EXPECT_EQ(c.Map1()->coordinateSystem()->typeCode(), 32610);
    // Choosing the system is what loads the mission: the pending flag clears and the one record
    // becomes area 1, named from the layer.
    EXPECT_FALSE(moduleState().MissionLoadPending);
    ASSERT_EQ(moduleState().colMissionAreas->count(), 1);
    EXPECT_EQ(moduleState().colMissionAreas->item(1)->Areaname(), "North ridge");
    EXPECT_TRUE(c.toolButton("ZoomIn")->isEnabled());
    EXPECT_TRUE(c.Text1()->isEnabled());
    EXPECT_TRUE(c.Command1()->isEnabled());
    // A projected system in metres sets the unit name to "Meter" and enables drawing and the
    // overlay controls.
    EXPECT_EQ(moduleState().MapUnitsName, "Meter");
    // The default layers were created beside the mission's, with their .prj.
    EXPECT_TRUE(QFile::exists(gis + "DefaultAreas.prj"));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();

    // A second run with the same system keeps the default areas' shapes.
    auto area = std::make_shared<clsArea>();
    auto shape = std::make_shared<Polygon>(square);
    area->setAreaPolygon(shape);
    moduleState().colDefaultAreas->add(area);
    onNextModal([](QWidget* w) { w->findChild<QPushButton*>("cmdClose")->click(); });
    c.doTask("CurrentProjection");
    // Compared as pointers: closing the dialog with no new choice leaves the same shape object in
    // place, not a converted copy.
    EXPECT_EQ(moduleState().colDefaultAreas->item(1)->AreaPolygon(), shape);

    // A layer added afterwards leaves the map's system.
    files.answers.push_back(writeLayer("later"));
    c.AddFile();
    // A second layer does not reset the system; the map keeps 32610 from the dialog.
    EXPECT_EQ(c.Map1()->layerCount(), 2);
    EXPECT_EQ(c.Map1()->coordinateSystem()->typeCode(), 32610);
}

// Default areas end in the system the map shows, whatever the choices that led there: two
// "Set as Default" in the dialog's first use (the first one loads the areas), in both orders,
// and a third system in a later use.
struct TwoChoices {
    // Option values are the dialog's radio indices, as in the "OptCS(%1)" object names.
    int firstOption;
    const char* firstEntry;
    int secondOption;
    const char* secondEntry;
    // This code is always chosen as a projected entry.
    int laterCode; // chosen in a second use of the dialog
};

// Reuses the fixture's folder, fakes and make(), adding a TwoChoices parameter per instantiation.
class DefaultAreasFollowTheMap : public UserControl1Test,
                                 public ::testing::WithParamInterface<TwoChoices> {};

TEST_P(DefaultAreasFollowTheMap, AfterTwoChoicesInTheFirstUse) {
    const TwoChoices c = GetParam();
    UserControl1& control = make();
    MapLayerPtr defaults = CreateMissionLayer(control.gisDataFolder(), "DefaultAreas",
                                              kMissionPolygons, moduleState().StorageCoordSys);
    ASSERT_TRUE(defaults);
    const Polygon square(
        {Points{{-121.77, 45.33}, {-121.77, 45.34}, {-121.76, 45.34}, {-121.76, 45.33}}});
    // The default-areas layer exists before the dialog, so the first Set as Default loads this one
    // record.
    ASSERT_TRUE(appendMissionRecord(*defaults, square, {"Trailhead", 255, {}, "", 0, {}, {}, {}}));
    files.answers.push_back(writeLayer("roads"));
    control.AddFile();

    const auto choose = [](QWidget* w, int option, const QString& entry) {
        w->findChild<QRadioButton*>(QStringLiteral("OptCS(%1)").arg(option))->click();
        auto* combo = w->findChild<QComboBox*>("CboCS");
        // MatchEndsWith lets a bare code such as "[32610]" pick the one entry whose text ends with
        // it; index -1 means no entry matched.
        combo->setCurrentIndex(combo->findText(entry, Qt::MatchEndsWith));
        ASSERT_GE(combo->currentIndex(), 0) << entry.toStdString();
        w->findChild<QPushButton*>("CmdSetMapCS")->click();
    };
    // Both choices run inside one opening of the dialog, before it is closed.
    onNextModal([&](QWidget* w) {
        choose(w, c.firstOption, c.firstEntry);
        choose(w, c.secondOption, c.secondEntry);
        w->findChild<QPushButton*>("cmdClose")->click();
    });
    control.doTask("CurrentProjection");

    const auto expectAreaInMapSystem = [&] {
        const CoordSysPtr mapCs = control.Map1()->coordinateSystem();
        ASSERT_TRUE(mapCs);
        ASSERT_EQ(moduleState().colDefaultAreas->count(), 1);
        // The reference converts the stored square's centroid once, straight from the storage
        // system, however many changes the area went through.
        const PointPtr expected =
            mapCs->convertPoint(square.centroid(), *moduleState().StorageCoordSys);
        ASSERT_TRUE(expected);
        const Point got = moduleState().colDefaultAreas->item(1)->AreaPolygon()->centroid();
        // 5 cm, or 5e-7 degrees (about 5 cm): a polygon converted vertex by vertex has its
        // centroid within millimetres of the converted centroid at this size.
        const double tolerance = mapCs->isProjected() ? 0.05 : 5e-7;
        EXPECT_NEAR(got.x(), expected->x(), tolerance) << mapCs->typeCode();
        EXPECT_NEAR(got.y(), expected->y(), tolerance) << mapCs->typeCode();
    };
    expectAreaInMapSystem();

    onNextModal([&](QWidget* w) {
        // A later use of the dialog picks only a projected entry, here [26910].
        choose(w, ProjectorModel::ProjectedOption, QStringLiteral("[%1]").arg(c.laterCode));
        w->findChild<QPushButton*>("cmdClose")->click();
    });
    control.doTask("CurrentProjection");
    EXPECT_EQ(control.Map1()->coordinateSystem()->typeCode(), c.laterCode);
    // After the third system the single area must still agree with one direct conversion from
    // storage.
    expectAreaInMapSystem();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DefaultAreasFollowTheMap,
    ::testing::Values(TwoChoices{ProjectorModel::ProjectedOption, "[32610]",
                                 ProjectorModel::GeographicOption, "[4326]", 26910},
                      TwoChoices{ProjectorModel::GeographicOption, "[4326]",
                                 ProjectorModel::ProjectedOption, "[32610]", 26910}),
    [](const ::testing::TestParamInfo<TwoChoices>& info) {
        // The two cases differ only in order, so the first option alone gives each a unique name.
        return std::string(info.param.firstOption == ProjectorModel::ProjectedOption
                               ? "ProjectedThenGeographic"
                               : "GeographicThenProjected");
    });

// Drawing needs the map's system: before it, the toolbar keeps the drawing keys disabled
// (also after the dialog was closed without a choice) and doTask refuses them with a message,
// while the dialogs, NMEA playback and waypoint export stay available.
TEST_F(UserControl1Test, DrawingBeforeTheMapHasASystemIsRefused) {
    UserControl1& c = make();
    // Refused before the map has a system: no tool key and exactly one message.
    c.doTask("AddArea");
    EXPECT_EQ(c.ToolKey(), "");
    EXPECT_EQ(messages.texts, QStringList{"Set the map's coordinate system first."});

    onNextModal([](QWidget* w) { w->findChild<QPushButton*>("cmdClose")->click(); });
    c.doTask("CurrentProjection");
    // Closing the dialog without a choice leaves the map with no system.
    EXPECT_FALSE(c.Map1()->coordinateSystem());
    for (const char* key : {"AddArea", "AddTrail", "PointI", "AddText", "ConcentricRings",
                            "RingsDef", "Bearing", "AngSector", "Grid", "CalcDistance"})
        EXPECT_FALSE(c.toolButton(key)->isEnabled()) << key;
    for (const char* key : {"ZoomIn", "Pan", "ReadNMEA", "MapRoute", "BufferTrial", "DataCon",
                            "PrintMap", "LoadPreConfig"})
        EXPECT_TRUE(c.toolButton(key)->isEnabled()) << key;
    c.doTask("Bearing");
    EXPECT_EQ(c.ToolKey(), "");
    // The refused Bearing adds a second, same refusal message.
    EXPECT_EQ(messages.texts.size(), 2);

    // Setting the system directly, without the dialog, enables the drawing keys; AddArea then
    // starts with no new message, so the count stays 2.
    ASSERT_TRUE(c.applyCoordinateSystem(CoordSys::projected(32610)));
    EXPECT_TRUE(c.toolButton("AddArea")->isEnabled());
    c.doTask("AddArea");
    EXPECT_EQ(c.ToolKey(), "AddArea");
    EXPECT_EQ(messages.texts.size(), 2);
}

// Objects of every collection drawn in WGS 84 / UTM 10N follow the map to NAD27 / UTM 10N and
// on to WGS 84 geographic, ending where one conversion from the first system puts them.
TEST_F(UserControl1Test, EveryCollectionFollowsTheMapThroughTwoChanges) {
    UserControl1& c = make();
    const CoordSysPtr utm = CoordSys::projected(32610);
    ASSERT_TRUE(c.applyCoordinateSystem(utm));
    ModuleState& s = moduleState();
    const Point o(560000, 5016000);
    // The offset uses count() before add(); each collection is empty then, so every polygon gets
    // dx = 100: a triangle at (560100, 5016000), (560100, 5016900), (561000, 5016000).
    auto polygon = [&](double dx) {
        return std::make_shared<Polygon>(std::vector<Points>{
            Points{{o.x() + dx, o.y()}, {o.x() + dx, o.y() + 900}, {o.x() + dx + 900, o.y()}}});
    };
    // line(-50) runs from (560000, 5015950) to (561200, 5016250), a grid line just below each
    // polygon.
    auto line = [&](double dy) {
        return std::make_shared<Line>(
            std::vector<Points>{Points{{o.x(), o.y() + dy}, {o.x() + 1200, o.y() + dy + 300}}});
    };
    // Each area also carries a grid line, so grids must be converted as well as outlines.
    for (const auto& col : {s.colDefaultAreas, s.colMissionAreas, s.colDrawnPolygons}) {
        auto a = std::make_shared<clsArea>();
        a->setAreaPolygon(polygon(col->count() * 1000.0 + 100));
        a->AddGridLine(line(-50));
        col->add(a);
    }
    for (const auto& col : {s.colDefaultRoutes, s.colMissionRoutes, s.colDrawnLines}) {
        auto t = std::make_shared<clsTrail>();
        t->setAreaLine(line(2000));
        // Each trail carries a buffer polygon as well as its line, and both are checked.
        t->setBufferPoly(polygon(-3000));
        col->add(t);
    }
    for (const auto& col : {s.colPointsOfInterest, s.colTextLabels}) {
        auto p = std::make_shared<clsPntInt>();
        p->MapPnt = std::make_shared<Point>(o.x() - 700, o.y() + 400);
        col->add(p);
    }
    auto bearing = std::make_shared<clsBearing>();
    bearing->setBearingPoint1(std::make_shared<Point>(o));
    bearing->setBearingPoint2(std::make_shared<Point>(o.x() + 2000, o.y() + 2000));
    s.colBearings->add(bearing);
    for (const auto& col : {s.colDistanceRings, s.colProbabilityRings}) {
        auto r = std::make_shared<clsConRing>();
        r->setConRing(std::make_shared<Ellipse>(Ellipse::circle(o, 1500)));
        col->add(r);
    }
    auto sector = std::make_shared<clsSecA>();
    sector->SectorLines->add(line(500));
    s.colSectors->add(sector);

    // The first vertex of every shape, kept before the changes.
    auto firstVertices = [&] {
        // The points are pushed in a fixed order, so before[i] and after[i] are the same vertex: 6
        // area, 6 trail, 2 point, 1 bearing, 2 ring centres and 1 sector vertex, 18 in all.
        std::vector<Point> v;
        auto of = [&](const auto& shape) { v.push_back(shape->part(0).item(0)); };
        for (const auto& col : {s.colDefaultAreas, s.colMissionAreas, s.colDrawnPolygons})
            for (const AreaPtr& a : *col) {
                of(a->AreaPolygon());
                of(a->GetGridLine(1));
            }
        for (const auto& col : {s.colDefaultRoutes, s.colMissionRoutes, s.colDrawnLines})
            for (const TrailPtr& t : *col) {
                of(t->AreaLine());
                of(t->BufferPoly());
            }
        for (const auto& col : {s.colPointsOfInterest, s.colTextLabels})
            v.push_back(*col->item(1)->MapPnt);
        v.push_back(*s.colBearings->item(1)->BearingPoint2());
        for (const auto& col : {s.colDistanceRings, s.colProbabilityRings})
            v.push_back(col->item(1)->ConRing()->center());
        of(s.colSectors->item(1)->SectorLines->item(1));
        return v;
    };
    const std::vector<Point> before = firstVertices();

    // The second change is to NAD27 / UTM 10N and the third to WGS 84 geographic; each must carry
    // every collection.
    ASSERT_TRUE(c.applyCoordinateSystem(CoordSys::projected(26710)));
    const CoordSysPtr geographic = CoordSys::geographic(4326);
    ASSERT_TRUE(c.applyCoordinateSystem(geographic));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();

    const std::vector<Point> after = firstVertices();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Errors from the intermediate NAD27 step must not build up: each vertex is compared with
        // one direct conversion from the first system.
        const PointPtr expected = geographic->convertPoint(before[i], *utm);
        ASSERT_TRUE(expected);
        // 2e-7 degrees, about 2 cm.
        EXPECT_NEAR(after[i].x(), expected->x(), 2e-7) << i;
        EXPECT_NEAR(after[i].y(), expected->y(), 2e-7) << i;
    }
    // The ring is a circle of 1,500 map metres in UTM (about 1,500.5 m on the ground), now an
    // ellipse in degrees: taller in degrees of latitude than a metre would make it in longitude.
    const EllipsePtr ring = s.colDistanceRings->item(1)->ConRing();
    // 111132 is about the metres in a degree of latitude, so the half-height in degrees times it
    // gives the radius on the ground, about 1500.5 m.
    EXPECT_NEAR(ring->height() / 2 * 111132, 1500.5, 2);
    EXPECT_GT(ring->width(), ring->height());
    // The bearing's stored angle is recomputed from its converted points, not kept from UTM.
    EXPECT_FLOAT_EQ(
        bearing->BearingAngle(),
        static_cast<float>(GetBearing(*bearing->BearingPoint1(), *bearing->BearingPoint2())));
}

// A change that one object cannot follow is refused whole: the map returns to the system the
// objects are held in, and the message names the object.
TEST_F(UserControl1Test, AChangeAnObjectCannotFollowKeepsTheMapsSystem) {
    UserControl1& c = make();
    // The map starts geographic so the point can be held at latitude 91, which no projection can
    // take.
    ASSERT_TRUE(c.applyCoordinateSystem(CoordSys::geographic(4326)));
    auto lost = std::make_shared<clsPntInt>();
    lost->PntName = "Past the pole";
    lost->MapPnt = std::make_shared<Point>(-122.2, 91);
    moduleState().colPointsOfInterest->add(lost);
    ASSERT_TRUE(c.applyCoordinateSystem(CoordSys::projected(32610)));
    // The refused change returns the map to 4326 and its unit name to "Degrees".
    EXPECT_EQ(c.Map1()->coordinateSystem()->typeCode(), 4326);
    EXPECT_EQ(moduleState().MapUnitsName, "Degrees");
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("An error has occured updating a project file.\n"
                                             "The point of interest \"Past the pole\""))
        << messages.texts[0].toStdString();
    // The failing point is left exactly as it was, so nothing was half converted.
    EXPECT_EQ(lost->MapPnt->y(), 91);
}

TEST_F(UserControl1Test, LegendMenuRemovesTheRightClickedLayer) {
    UserControl1& c = make();
    files.answers.push_back(writeLayer("first"));
    c.AddFile();
    files.answers.push_back(writeLayer("second"));
    c.AddFile();
    ASSERT_EQ(c.Map1()->layerCount(), 2);
    // Both layers come from writeLayer; layers added later take the lower legend index, so index 1
    // here is "first".
    emit c.legend1()->layerMouseDown(1, 2, QPoint(10, 10));
    EXPECT_EQ(c.menuLayerIndex(), 1);
    c.mnuEditLayer()->hide();
    c.removeMenuLayer();
    // Removing index 1 leaves only "second", now at index 0.
    ASSERT_EQ(c.Map1()->layerCount(), 1);
    EXPECT_EQ(c.Map1()->layer(0)->name(), "second");
    emit c.legend1()->layerDblClick(0);
    // A double click on a legend layer shows the single message "Double".
    EXPECT_EQ(messages.texts, QStringList{"Double"});
}

TEST_F(UserControl1Test, OpenConfigfileAddsTheTemplatesShapes) {
    UserControl1& c = make();
    QDir().mkpath(c.preConfigFolder());
    // The template "Valley" finds this layer from its name plus the "ln" suffix, in the
    // pre-configuration folder.
    MapLayerPtr ln = CreateMissionLayer(c.preConfigFolder(), "Valleyln", kMissionLines,
                                        moduleState().StorageCoordSys);
    ASSERT_TRUE(ln);
    Line road({Points{{-121.8, 45.3}, {-121.7, 45.4}}});
    ASSERT_TRUE(appendMissionRecord(*ln, road, {"Road", 255, {}, "", {}, {}, {}, {}}));
    // A template with no layers answers false and adds nothing.
    EXPECT_FALSE(c.OpenConfigfile("Hills"));
    EXPECT_EQ(moduleState().colDrawnLines->count(), 0);
    EXPECT_TRUE(c.OpenConfigfile("Valley"));
    ASSERT_EQ(moduleState().colDrawnLines->count(), 1);
    EXPECT_EQ(moduleState().colDrawnLines->item(1)->TrailName(), "Road");
    // The template has no polygon layer, so no polygons are added.
    EXPECT_EQ(moduleState().colDrawnPolygons->count(), 0);
}

TEST(FrmPRojectorForm, OpensOnProjectedAndFindsEntriesAsTheUserTypes) {
    Messages messages;
    Files files;
    frmPRojector form(messages, files);
    EXPECT_EQ(form.windowTitle(), "Select Map Datum/Projection");
    EXPECT_TRUE(form.findChild<QRadioButton*>("OptCS(0)")->isChecked());
    auto* combo = form.findChild<QComboBox*>("CboCS");
    EXPECT_TRUE(combo->isEditable());
    // The dialog opens on the projected option, showing the first projected entry.
    EXPECT_EQ(combo->currentText(), form.model().projectedList().first());
    QCompleter* completer = combo->completer();
    completer->setCompletionPrefix("UTM zone 10N");
    QStringList found;
    // setCurrentRow answers false past the last completion, which ends the loop after every match
    // is gathered.
    for (int i = 0; completer->setCurrentRow(i); ++i)
        found << completer->currentCompletion();
    // The prefix matches inside an entry, not only at its start, so "UTM zone 10N" finds the WGS
    // 84 entry.
    EXPECT_TRUE(found.contains("WGS 84 / UTM zone 10N[32610]")) << found.join("|").toStdString();
    EXPECT_FALSE(found.contains(form.model().projectedList().first()));
    // Switching to the geographic option refills the combo with exactly the geographic list.
    form.findChild<QRadioButton*>("OptCS(1)")->click();
    EXPECT_EQ(combo->currentText(), form.model().geographicList().first());
    EXPECT_EQ(combo->count(), form.model().geographicList().size());
}

// The tools' chooser and one-line prompt are the forms frmArea and frmTrailName under the
// caller's caption; the prompt opens empty whatever text the caller suggests.
TEST(QtChoosersForms, ChooserAndPromptAreTheDesignedForms) {
    QtChoosers choosers(nullptr);
    QString title, opened;
    onNextModal([&](QWidget* w) {
        opened = w->objectName();
        title = w->windowTitle();
        auto* list = w->findChild<QComboBox*>("Combo1");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 3);
        list->setCurrentIndex(2);
        w->findChild<QPushButton*>("Command1")->click();
    });
    // The chooser answers the chosen combo index: with items "1", "2", "3", index 2 is the third
    // item.
    EXPECT_EQ(choosers.chooseItem("Select the Subject Sector Angle Record", {"1", "2", "3"}),
              std::optional<int>(2));
    EXPECT_EQ(opened, "frmArea");
    EXPECT_EQ(title, "Select the Subject Sector Angle Record");

    // Command2 closes the chooser with no choice, which answers nullopt.
    onNextModal([](QWidget* w) { w->findChild<QPushButton*>("Command2")->click(); });
    EXPECT_EQ(choosers.chooseItem("Choose", {"1"}), std::nullopt);

    QString shown;
    onNextModal([&](QWidget* w) {
        opened = w->objectName();
        title = w->windowTitle();
        auto* box = w->findChild<QLineEdit*>("Text1");
        ASSERT_TRUE(box);
        shown = box->text();
        box->setText("Helispot 2");
        w->findChild<QPushButton*>("Command1")->click();
    });
    // The suggested text "left over" is not shown; the box opens empty and the typed text is
    // returned.
    EXPECT_EQ(choosers.askText("Enter Text", "", "left over"),
              std::optional<QString>("Helispot 2"));
    EXPECT_EQ(opened, "frmTrailName");
    EXPECT_EQ(title, "Enter Text");
    EXPECT_EQ(shown, "");
}

TEST(FrmCad, StartsWithLinesAndForgetsTheFileOnClose) {
    frmCAD form;
    EXPECT_EQ(form.windowTitle(), "CAD Feature Type Selector");
    const CadFeatureChoice start = form.choice();
    EXPECT_TRUE(start.lines);
    EXPECT_FALSE(start.points || start.polygons || start.text);
    form.cadFileName = "site.dxf";
    form.findChild<QCheckBox*>("Polygons")->setChecked(true);
    // The timer is bound to the form and fires inside exec()'s loop, pressing "Add layers now"
    // while the dialog is modal.
    QTimer::singleShot(0, &form, [&form] {
        form.findChild<QPushButton*>("Command1")->click(); // "Add layers now"
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(form.choice().polygons);
    // The chosen types are kept after closing, but the file name is cleared.
    EXPECT_TRUE(form.cadFileName.isEmpty());
}

TEST_F(UserControl1Test, UnreachableDatabaseEndsInitialisation) {
    // The database setting must be in place before make(), since the constructor opens it and
    // throws.
    mSettings->setValue("IncidentDatabase", "sqlite:" + mTemp.filePath("nowhere/main.sqlite"));
    EXPECT_THROW(make(), IncidentDbError);
}

TEST_F(UserControl1Test, UnwritableInstallationIsReported) {
    QFile blocker(mTemp.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where the home folder should be, so no GIS data folder can be made
    // under it.
    qputenv("FENMAP_HOME", mTemp.filePath("blocker").toUtf8());
    // The database lives elsewhere; only the GIS folder is unusable.
    IncidentDatabase::open(embeddedDatabaseLocation(mTemp.path() + "/")).reset();
    mSettings->setValue("IncidentDatabase", "sqlite:" + mTemp.filePath("Data/main.sqlite"));
    make();
    // The unusable folder is reported with one message and does not end construction.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].startsWith("The GIS data folder"))
        << messages.texts[0].toStdString();
}

} // namespace
} // namespace fenmap

// The tools wired into UserControl1, driven by QTest events on the map window: a click runs
// the pressed tool, the pointer fills the status panels, the overlay draws after every
// refresh and reports a broken object once, after the pass, and tool keys wait while a tool
// runs.
#include "control/usercontrol1.h"
#include "frame/recordingsink.h"
#include "tools/overlay.h"
#include "tools/pointerfeedback.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

struct NoFiles : FileChooser {
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};
struct NoCad : CadTypeChooser {
    CadFeatureChoice chooseCadTypes(const QString&) override { return {}; }
};

class ControlTools : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        qputenv("FENMAP_HOME", mTemp.path().toUtf8());
        qunsetenv("FENMAP_DB");
        mSettings = std::make_unique<QSettings>(mTemp.filePath("host.ini"), QSettings::IniFormat);
        ControlServices s;
        s.messages = &sink;
        s.files = &files;
        s.cad = &cad;
        s.tracker = &tracker;
        control = std::make_unique<UserControl1>(nullptr, s, mSettings.get());
        control->resize(900, 700);
        control->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
        sink.clear(); // whatever the start said
    }
    void TearDown() override {
        control.reset();
        moduleState().IncidentConnection.reset();
        qunsetenv("FENMAP_HOME");
    }
    MapWindow& map() { return *control->Map1(); }
    // A geographic map (code 4008) over 170 E to 200 E.
    void geographicMap() {
        map().setCoordinateSystem(CoordSys::geographic(4008));
        ASSERT_TRUE(map().setExtent(Rectangle(170, 10, 200, -10)));
        moduleState().MapUnitsName = QStringLiteral("Degree");
        moduleState().MapCoordSysName = QStringLiteral("GCS_Clarke_1866");
    }
    QPoint at(double x, double y) { return map().fromMapPoint(Point(x, y)).toPoint(); }

    QTemporaryDir mTemp;
    std::unique_ptr<QSettings> mSettings;
    RecordingSink sink;
    NoFiles files;
    NoCad cad;
    ScriptedTracker tracker;
    std::unique_ptr<UserControl1> control;
};

TEST_F(ControlTools, ClickRunsThePressedToolAndPointerFillsThePanels) {
    geographicMap();
    control->doTask(QStringLiteral("ZoomOut"));
    ASSERT_EQ(control->ToolKey(), QStringLiteral("ZoomOut"));
    const double width = map().extent().width();
    QTest::mouseClick(&map(), Qt::LeftButton, {}, at(180, 0));
    EXPECT_NEAR(map().extent().width(), 2 * width, 1e-6 * width);

    ASSERT_TRUE(map().setExtent(Rectangle(10, 50, 15, 45)));
    QTest::mouseMove(&map(), at(12.5, 47.25));
    QApplication::processEvents();
    EXPECT_TRUE(control->statusText(1).startsWith(QStringLiteral("Lat: 47.2")));
    EXPECT_TRUE(control->statusText(2).endsWith(QStringLiteral(" Zone 33")));
    EXPECT_EQ(control->statusText(3), QStringLiteral("GCS_Clarke_1866"));
    EXPECT_EQ(moduleState().UtmCoordSys->typeCode(), 32233);
    EXPECT_EQ(sink.count(), 0);
}

// One default area cannot be measured (its centre is off the globe): the others are drawn,
// and the refresh message comes once, after the pass, however often the map redraws.
TEST_F(ControlTools, BrokenObjectReportedOnceAfterThePass) {
    geographicMap();
    auto broken = std::make_shared<clsArea>();
    broken->setAreaPolygon(std::make_shared<Polygon>(
        std::vector<Points>{Points{{185, -5}, {195, -5}, {195, 5}, {185, 5}}}));
    broken->Visible = true;
    moduleState().colDefaultAreas->add(broken);
    int passes = 0;
    int before = 0;
    QObject::connect(&map().view(), &MapView::afterDraw, [&] {
        ++passes;
        EXPECT_EQ(sink.count(), before) << "no message inside the pass";
    });
    for (int i = 0; i < 3; ++i) {
        before = sink.count();
        map().refresh();
        QApplication::processEvents();
    }
    EXPECT_GE(passes, 3);
    EXPECT_EQ(sink.texts(), QStringList{kRefreshFailure});
    EXPECT_EQ(sink.messages()[0].icon, MessageIcon::Information);
    moduleState().colDefaultAreas->remove(1);
}

// While a tool's action runs (its tracking runs a nested loop), a tool key changes nothing.
TEST_F(ControlTools, ToolKeysWaitWhileAToolRuns) {
    geographicMap();
    control->toolRegistry().add(QStringLiteral("AddText"), [this](ToolContext&, const ToolClick&) {
        EXPECT_TRUE(control->toolBusy());
        control->doTask(QStringLiteral("Pan"));
        return ToolResult::Continue;
    });
    control->doTask(QStringLiteral("AddText"));
    QTest::mouseClick(&map(), Qt::LeftButton, {}, at(180, 0));
    EXPECT_EQ(control->ToolKey(), QStringLiteral("AddText"));
    EXPECT_FALSE(control->toolBusy());
    control->doTask(QStringLiteral("Pan"));
    EXPECT_EQ(control->ToolKey(), QStringLiteral("Pan"));
}

} // namespace
} // namespace fenmap

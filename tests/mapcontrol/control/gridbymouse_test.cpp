// The grid tool as a planner uses it: the guide line tracked by the map window itself from
// mouse events sent through the window system (a drag, or a click then a double click), the
// area chosen in the real chooser frmArea, then the grid on the area or a message saying why
// there is none.
#include "control/usercontrol1.h"
#include "frame/recordingsink.h"
#include "tools/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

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

// The map window's own tracking, keeping the last line it gave.
struct RecordingTracker : Tracker {
    Tracker* inner = nullptr;
    LinePtr lastLine;
    LinePtr trackLine() override { return lastLine = inner->trackLine(); }
    PolygonPtr trackPolygon() override { return inner->trackPolygon(); }
    RectanglePtr trackRectangle() override { return inner->trackRectangle(); }
    EllipsePtr trackCircle() override { return inner->trackCircle(); }
    void pan() override { inner->pan(); }
};

// A step of the user's hand, in map coordinates.
struct Hand {
    enum What { Press, Move, Release, DoubleClick } what;
    double x, y;
};

struct MouseCase {
    const char* name;
    std::vector<Hand> hand; // after the press on (x0, y0), which starts the tool
    double x0, y0;
    int guidePoints; // of the line the map window returns (0: an empty line)
};

class GridByMouse : public ::testing::TestWithParam<MouseCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        qputenv("FENMAP_HOME", mTemp.path().toUtf8());
        qunsetenv("FENMAP_DB");
        mSettings = std::make_unique<QSettings>(mTemp.filePath("host.ini"), QSettings::IniFormat);
        ControlServices s; // no chooser given: frmArea
        s.messages = &sink;
        s.files = &files;
        s.cad = &cad;
        s.tracker = &tracker;
        control = std::make_unique<UserControl1>(nullptr, s, mSettings.get());
        tracker.inner = control->Map1();
        control->resize(900, 700);
        control->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
        map().setCoordinateSystem(CoordSys::projected(32610));
        ASSERT_TRUE(map().setExtent(Rectangle(580000, 5030000, 610000, 5000000)));
        moduleState().MapUnitsName = QStringLiteral("Meter");
        sink.clear();
    }
    void TearDown() override {
        control.reset();
        while (moduleState().colMissionAreas->count() > 0)
            moduleState().colMissionAreas->remove(1);
        moduleState().IncidentConnection.reset();
        qunsetenv("FENMAP_HOME");
    }
    MapWindow& map() { return *control->Map1(); }
    QWindow* window() { return control->window()->windowHandle(); }
    // A map point in the top-level window's pixels, where the window system reports it.
    QPoint at(double x, double y) {
        return map().mapTo(control->window(), map().fromMapPoint(Point(x, y)).toPoint());
    }
    AreaPtr addArea(std::initializer_list<Point> ring) {
        auto area = std::make_shared<clsArea>();
        area->setAreaPolygon(std::make_shared<Polygon>(std::vector<Points>{Points(ring)}));
        area->Visible = true;
        moduleState().colMissionAreas->add(area);
        return area;
    }
    // Presses on (x0, y0) with the Grid tool in force; the rest of the hand's steps and the OK
    // of the chooser are played by the event loop that tracking runs. Answers the chooser's
    // caption, empty when none was shown.
    QString useGrid(double x0, double y0, const std::vector<Hand>& hand) {
        control->doTask(QStringLiteral("Grid"));
        EXPECT_EQ(control->ToolKey(), QStringLiteral("Grid"));
        auto caption = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [caption, done, poll] {
            if (*done)
                return; // the tool ended without asking
            if (QWidget* w = QApplication::activeModalWidget()) {
                *caption = w->windowTitle();
                if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("Command1")))
                    ok->click();
                return;
            }
            QTimer::singleShot(5, *poll);
        };
        QTimer::singleShot(0, [this, hand, poll] {
            for (const Hand& h : hand) {
                const QPoint p = at(h.x, h.y);
                switch (h.what) {
                case Hand::Press:
                    QTest::mousePress(window(), Qt::LeftButton, {}, p);
                    break;
                case Hand::Move:
                    QTest::mouseMove(window(), p);
                    break;
                case Hand::Release:
                    QTest::mouseRelease(window(), Qt::LeftButton, {}, p);
                    break;
                case Hand::DoubleClick:
                    QTest::mouseDClick(window(), Qt::LeftButton, {}, p);
                    break;
                }
            }
            QTimer::singleShot(0, *poll);
        });
        QTest::mousePress(window(), Qt::LeftButton, {}, at(x0, y0));
        QApplication::processEvents();
        *done = true;
        return *caption;
    }

    QTemporaryDir mTemp;
    std::unique_ptr<QSettings> mSettings;
    RecordingSink sink;
    NoFiles files;
    NoCad cad;
    RecordingTracker tracker;
    std::unique_ptr<UserControl1> control;
};

// A solid blue area, as the demo mission's second area is drawn: the grid lines must show on
// it (in the area's own colour they vanished into the fill, and the planner saw nothing).
TEST_P(GridByMouse, TheTrackedGuideGridsTheChosenAreaVisibly) {
    const MouseCase& c = GetParam();
    const AreaPtr area =
        addArea({{590000, 5010000}, {597000, 5010000}, {597000, 5017000}, {590000, 5017000}});
    area->setAreaColor(0xC00000); // blue, red in the low byte
    const QString caption = useGrid(c.x0, c.y0, c.hand);
    EXPECT_FALSE(map().isTracking());
    ASSERT_TRUE(tracker.lastLine) << c.name;
    EXPECT_EQ(tracker.lastLine->partCount() ? tracker.lastLine->part(0).count() : 0, c.guidePoints)
        << c.name;
    if (c.guidePoints < 2) {
        // A guide that is a point: said at once, before any area is asked for.
        EXPECT_EQ(caption, QString()) << c.name;
        EXPECT_EQ(sink.texts(), QStringList{kGridNoGuideMessage}) << c.name;
        EXPECT_EQ(area->GetGridCount(), 0);
        return;
    }
    EXPECT_EQ(caption, kGridChooserCaption) << c.name;
    EXPECT_EQ(sink.texts(), QStringList{}) << c.name;
    ASSERT_GE(area->GetGridCount(), 5) << c.name;
    // The middle of the first grid line, on the picture of the map.
    const Points& line = area->GetGridLine(1)->part(0);
    const Point mid((line.item(0).x() + line.item(line.count() - 1).x()) / 2,
                    (line.item(0).y() + line.item(line.count() - 1).y()) / 2);
    ASSERT_TRUE(map().waitDrawn()); // a drawing may go on in the background
    const QImage picture = map().grab().toImage();
    const QPointF px = map().fromMapPoint(mid);
    int light = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            light += qGray(picture.pixel(static_cast<int>(px.x()) + dx,
                                         static_cast<int>(px.y()) + dy)) > 160;
    EXPECT_GT(light, 0) << c.name << ": the grid line is drawn lighter than the blue fill";
}

// The guide rises at about 30 degrees to the right; each way of drawing it as a user would.
INSTANTIATE_TEST_SUITE_P(Hands, GridByMouse,
                         ::testing::Values(MouseCase{"click, then double click at the end",
                                                     {{Hand::Release, 588000, 5011000},
                                                      {Hand::Move, 591000, 5012500},
                                                      {Hand::DoubleClick, 592000, 5013000}},
                                                     588000,
                                                     5011000,
                                                     2},
                                           MouseCase{"drag, then double click where the drag ended",
                                                     {{Hand::Move, 590000, 5012000},
                                                      {Hand::Move, 592000, 5013000},
                                                      {Hand::Release, 592000, 5013000},
                                                      {Hand::DoubleClick, 592000, 5013000}},
                                                     588000,
                                                     5011000,
                                                     2},
                                           MouseCase{
                                               "drag, then a click and a double click further on",
                                               {{Hand::Move, 592000, 5013000},
                                                {Hand::Release, 592000, 5013000},
                                                {Hand::Press, 594000, 5014000},
                                                {Hand::Release, 594000, 5014000},
                                                {Hand::DoubleClick, 596000, 5015300}},
                                               588000,
                                               5011000,
                                               3},
                                           MouseCase{"double click where the guide starts",
                                                     {{Hand::Release, 588000, 5011000},
                                                      {Hand::DoubleClick, 588000, 5011000}},
                                                     588000,
                                                     5011000,
                                                     0}),
                         [](const auto& info) { return "hand" + std::to_string(info.index); });

} // namespace
} // namespace fenmap

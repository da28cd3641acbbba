// The GPS forms on real widgets, offscreen: the NMEA form plays a real log onto a map
// window without redrawing the map per fix, and the MapRoute task writes the route chosen in
// frmGPSOutput.
#include "gps/frmgpsoutput.h"
#include "gps/nmeaform.h"
#include "testdoubles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// Finds a widget by object name. A missing widget is recorded as a test failure naming it, and
// null is returned.
template <typename T> T* child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// True when any shown message has exactly this text.
bool sawMessage(const RecordingMessages& messages, const QString& text) {
    for (const ShownMessage& m : messages.shown) {
        if (m.text == text) {
            return true;
        }
    }
    return false;
}

TEST(NmeaFormTest, PlaysARealLogOntoTheMapFixByFix) {
    // The track points live in shared module state, so points left by another test are cleared
    // first.
    moduleState().GPSTrackPoints.clear();
    MapWindow map;
    map.resize(500, 400);
    map.setCoordinateSystem(CoordSys::projected(32760)); // WGS 84 / UTM zone 60S
    // Around the BU-353 S4 log, Hamilton, New Zealand.
    map.setExtent(Rectangle(0, 5700000, 600000, 6000000));
    map.show();
    // Counts afterDraw signals, the full redraws of the map.
    QSignalSpy draws(&map, &MapWindow::afterDraw);

    RecordingMessages messages;
    QueuedFiles files;
    // The queued path is the answer the form's file dialog receives.
    files.answers.push_back(sharedLog("bu353s4.log"));
    NMEA form(messages, files);
    form.SetMainMap(&map);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Plot NMEA 0183 GPS File");
    // Play stays disabled until a log has been chosen.
    EXPECT_FALSE(form.PlayBtn()->isEnabled());

    // Command1 asks for a file and takes the queued path, which fills Text1 and enables Play.
    QTest::mouseClick(child<QPushButton>(&form, "Command1"), Qt::LeftButton);
    EXPECT_EQ(form.Text1()->text(), sharedLog("bu353s4.log"));
    EXPECT_TRUE(form.PlayBtn()->isEnabled());
    EXPECT_EQ(form.ProgressBar1()->maximum(), 96);
    // Draws so far, so the test can show that playback adds none.
    const int drawsBefore = static_cast<int>(draws.size());

    QTest::mouseClick(form.PlayBtn(), Qt::LeftButton);
    // Waits up to 10 s for the completion message, running the event loop so the timed playback
    // proceeds.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sawMessage(messages, "Playback complete !"); }, 10000));
    // The log's 25 fixes end up both in the module's track and on the overlay.
    EXPECT_EQ(moduleState().GPSTrackPoints.size(), 25u);
    GpsTrackOverlay* overlay = GpsTrackOverlay::of(&map);
    EXPECT_EQ(overlay->drawer().drawnCount(), 25u);
    EXPECT_EQ(static_cast<int>(draws.size()), drawsBefore); // no full redraw during playback
    // The last fix, shown in decimal degrees and in UTM.
    EXPECT_EQ(form.Label2()->text().toStdString(),
              "Lat Long X:175.3149 Easting  Y: -37.7848 Southing");
    EXPECT_TRUE(form.Label3()->text().startsWith("UTM       X:"));
    // The progress bar is back at 0 after playback.
    EXPECT_EQ(form.ProgressBar1()->value(), 0);

    // A full redraw of the map takes over: the overlay forgets its fixes.
    map.refresh();
    EXPECT_EQ(overlay->drawer().drawnCount(), 0u);

    // Stop clears the track.
    QTest::mouseClick(form.StopBtn(), Qt::LeftButton);
    EXPECT_TRUE(moduleState().GPSTrackPoints.empty());
}

TEST(FrmGpsOutputTest, TheMapRouteTaskWritesTheRouteShownInTheDialog) {
    QTemporaryDir dir;
    auto routes = makeCollection<TrailPtr>();
    auto trail = std::make_shared<clsTrail>();
    trail->setTrailName(QStringLiteral("Ridge Trail"));
    Points pts;
    pts.add(-120.5, 38.25);
    pts.add(-120.4, 38.3);
    trail->setAreaLine(std::make_shared<Line>(std::vector<Points>{pts}));
    routes->add(trail);
    // runMapRoute offers the routes of module state; the test puts back an empty collection at its
    // end.
    moduleState().colMissionRoutes = routes;

    RecordingMessages messages;
    QueuedFiles files;
    const QString path = dir.filePath(QStringLiteral("ridge"));
    files.answers.push_back(path);
    bool driven = false;
    // The zero timer fires once the modal dialog inside runMapRoute runs its event loop. The
    // lambda therefore drives the dialog while the call below blocks.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<frmGPSOutput*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Select Route for Output to Waypoint File");
        EXPECT_TRUE(child<QRadioButton>(form, "Option1(0)")->isChecked());
        // OK without a route, then without a name.
        QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);
        child<QComboBox>(form, "Combo1")->setCurrentIndex(0);
        EXPECT_EQ(child<QComboBox>(form, "Combo1")->currentText(), "1 Ridge Trail");
        // OK again, now with a route but no file name, gives the second message.
        QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);
        // Command1 asks for a save path; the queued answer comes back with .gps added.
        QTest::mouseClick(child<QPushButton>(form, "Command1"), Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(form, "Text1")->text(), path + ".gps");
        // Switches from the default Option1(0) to Option1(1) before OK writes the file.
        QTest::mouseClick(child<QRadioButton>(form, "Option1(1)"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);
        driven = true;
    });
    const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    // Blocks until the timer lambda closes the dialog.
    runMapRoute(nullptr, messages, files, wgs84.get());
    EXPECT_TRUE(driven);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "You must choose a trail to export.");
    EXPECT_EQ(messages.shown[1].text, "You must choose a file name to export.");
    // Exactly one file request was made, of the save kind.
    EXPECT_EQ(files.asked, (std::vector<QString>{"save"}));
    QFile f(path + ".gps");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A header line, then one Waypoint line per route point numbered from T00001, with CRLF line
    // endings.
    EXPECT_EQ(f.readAll().toStdString(), "WGS84, WGS84, 0, 0, 0, 0, 0\r\n"
                                         "Waypoint,D,T00001, -120.50000, 38.25000,,,Point 1\r\n"
                                         "Waypoint,D,T00002, -120.40000, 38.30000,,,Point 2\r\n");

    // Cancel writes nothing.
    QTimer::singleShot(0, [&] {
        auto* form = QApplication::activeModalWidget();
        ASSERT_TRUE(form);
        child<QComboBox>(form, "Combo1")->setCurrentIndex(0);
        // Pressing Cancel writes no file, even with a route and a name set.
        child<QLineEdit>(form, "Text1")->setText(dir.filePath(QStringLiteral("cancel.gps")));
        QTest::mouseClick(child<QPushButton>(form, "Command3"), Qt::LeftButton);
    });
    runMapRoute(nullptr, messages, files, wgs84.get());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cancel.gps"))));

    // A file that cannot be written says why, with its path.
    const QString gone = dir.filePath(QStringLiteral("gone/ridge.gps"));
    // A path inside a folder that does not exist.
    QTimer::singleShot(0, [&] {
        auto* form = QApplication::activeModalWidget();
        ASSERT_TRUE(form);
        child<QComboBox>(form, "Combo1")->setCurrentIndex(0);
        child<QLineEdit>(form, "Text1")->setText(gone);
        QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);
    });
    // Earlier messages are cleared so that only this run's are counted.
    messages.shown.clear();
    runMapRoute(nullptr, messages, files, wgs84.get());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("The waypoint file %1 was not written: the folder %2 does not exist.")
                  .arg(gone, dir.filePath(QStringLiteral("gone"))));
    // Leaves module state without routes for later tests.
    moduleState().colMissionRoutes = makeCollection<TrailPtr>();
}

} // namespace
} // namespace fenmap

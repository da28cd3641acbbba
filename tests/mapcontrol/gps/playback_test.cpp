// NMEA playback: every real log plays to its number of fixes, drawn fix by fix at the right
// places in a geographic and in a UTM map (conversions checked with GeographicLib), the
// labels, the states and buttons, timed playback on a test clock, loading failures.
#include "gps/nmeaplayback.h"
#include "testdoubles.h"
#include "gps/trackdrawer.h"

#include <GeographicLib/UTMUPS.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace fenmap {
namespace {

// Loads a log through the chooser, as the form's Command1 does.
void loadLog(NmeaPlayback& playback, const QString& path) {
    QueuedFiles files;
    files.answers.push_back(path);
    playback.loadFromChooser(files);
}

// Plays to the end, one line per timer event; answers the number of events.
int playToEnd(NmeaPlayback& playback) {
    int events = 0;
    while (playback.advance(0) >= 0) {
        ++events;
    }
    return events + 1;
}

struct LogCase {
    const char* file;
    std::size_t fixes;
};

class PlaybackLogTest : public testing::TestWithParam<LogCase> {};

TEST_P(PlaybackLogTest, PlaysEveryFixAtItsPlaceInGeographicAndUtmMaps) {
    NmeaLog reference;
    std::string error;
    ASSERT_TRUE(readNmeaLogFile(sharedLog(GetParam().file).toStdString(), reference, error));
    ASSERT_EQ(reference.fixes.size(), GetParam().fixes);

    for (const bool utm : {false, true}) {
        SCOPED_TRACE(utm ? "UTM map" : "geographic map");
        std::vector<GpsTrackPoint> track;
        RecordingMessages messages;
        NmeaPlayback playback(&messages, track);
        loadLog(playback, sharedLog(GetParam().file));
        ASSERT_EQ(playback.state(), NmeaPlayback::State::Ready);

        MapView view;
        view.setViewportSize(QSize(400, 300));
        int zone = 0;
        bool north = true;
        if (!reference.fixes.empty()) {
            const NmeaFix& f = reference.fixes.front();
            double x = 0;
            double y = 0;
            GeographicLib::UTMUPS::Forward(f.latDeg, f.lonDeg, zone, north, x, y);
        }
        // The map's system: WGS 84 geographic, or WGS 84 / UTM in the zone of the first fix.
        view.setCoordinateSystem(utm ? CoordSys::projected((north ? 32600 : 32700) + zone)
                                     : CoordSys::geographic(4326));
        const auto expectedMapPoint = [&](const NmeaFix& f) {
            if (!utm) {
                return Point(f.lonDeg, f.latDeg);
            }
            int z = zone;
            bool n = north;
            double x = 0;
            double y = 0;
            GeographicLib::UTMUPS::Forward(f.latDeg, f.lonDeg, z, n, x, y, zone);
            return Point(x, y);
        };
        if (!reference.fixes.empty()) {
            const Point p = expectedMapPoint(reference.fixes.front());
            const double half = utm ? 50.0 : 0.0005; // metres or degrees around the start
            view.setExtent(Rectangle(p.x() - half, p.y() - half, p.x() + half, p.y() + half));
        }
        TrackDrawer drawer(track);
        drawer.reset(QSize(400, 300));
        std::size_t callbacks = 0;
        playback.onFixes = [&](std::size_t firstNew) {
            ++callbacks;
            drawer.drawFrom(firstNew, view);
        };

        playback.play(0);
        playToEnd(playback);
        EXPECT_EQ(track.size(), reference.fixes.size());
        EXPECT_EQ(callbacks, reference.fixes.size()); // one drawing per fix, no full redraw
        EXPECT_EQ(drawer.drawnCount(), reference.fixes.size());
        for (std::size_t i = 0; i < reference.fixes.size(); ++i) {
            EXPECT_NEAR(track[i].lonDeg, reference.fixes[i].lonDeg, 1e-12);
            EXPECT_NEAR(track[i].latDeg, reference.fixes[i].latDeg, 1e-12);
            // A black marker is drawn where GeographicLib puts the fix on the map.
            const QPointF at = view.fromMapPoint(expectedMapPoint(reference.fixes[i]));
            const QPoint px(static_cast<int>(std::floor(at.x())),
                            static_cast<int>(std::floor(at.y())));
            if (drawer.image().rect().contains(px)) {
                const QColor c = drawer.image().pixelColor(px);
                EXPECT_GT(c.alpha(), 200) << i;
                EXPECT_LT(c.red() + c.green() + c.blue(), 60) << i;
            }
        }
        if (!reference.fixes.empty()) {
            QPointF newest;
            ASSERT_TRUE(drawer.newest(newest));
            const QPointF expected = view.fromMapPoint(expectedMapPoint(reference.fixes.back()));
            // tolerance 0.01 pixel
            EXPECT_NEAR(newest.x(), expected.x(), 0.01);
            EXPECT_NEAR(newest.y(), expected.y(), 0.01);
        }
        // The end says what was read when nothing was drawn or sentences were passed over.
        const QString counts =
            QStringLiteral("%1 lines, %2 fixes drawn, %3 lines rejected, %4 lines without a fix.")
                .arg(reference.lines)
                .arg(reference.fixes.size())
                .arg(reference.invalidLines)
                .arg(reference.noFixLines);
        ASSERT_EQ(messages.shown.size(), 1u);
        if (reference.fixes.empty()) {
            EXPECT_EQ(messages.shown[0].text,
                      "No position was drawn from " + sharedLog(GetParam().file) + ".\n" + counts);
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        } else {
            EXPECT_EQ(messages.shown[0].text, reference.invalidLines == 0
                                                  ? QStringLiteral("Playback complete !")
                                                  : "Playback complete !\n" + counts);
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
        }
        EXPECT_EQ(messages.shown[0].title, "NMEA Playback Completed");
        EXPECT_EQ(playback.state(), NmeaPlayback::State::Ready);
        EXPECT_EQ(playback.position(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, PlaybackLogTest,
                         testing::Values(LogCase{"beidou-gb.log", 2},
                                         LogCase{"bu353-glonass.log", 9},
                                         LogCase{"bu353s4.log", 25}, LogCase{"eXplorist210.log", 4},
                                         LogCase{"garmin-geko201.log", 0},
                                         LogCase{"garmin15x.log", 7}, LogCase{"garmin48.log", 14},
                                         LogCase{"gr8013-w.log", 3}),
                         [](const auto& info) { return "log" + std::to_string(info.index); });

class PlaybackTest : public testing::Test {
protected:
    // A log in a temporary file.
    QString writeLog(const QByteArray& text) {
        const QString path = mDir.filePath(QStringLiteral("log%1.nmea").arg(++mCount));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir mDir;
    int mCount = 0;
    std::vector<GpsTrackPoint> mTrack;
    RecordingMessages mMessages;
};

TEST_F(PlaybackTest, LabelsOfTheLastFix) {
    NmeaPlayback playback(&mMessages, mTrack);
    EXPECT_EQ(playback.label2(), "");
    ASSERT_TRUE(playback.load(
        writeLog("$GPRMC,113258,A,3746.4940,N,12225.1640,W,005.3,247.1,181022,009.3,E\r\n")));
    playback.play(0);
    playback.advance(0);
    EXPECT_EQ(playback.label2(), "Lat Long X:-122.4194 Westing  Y: 37.7749 Northing");
    double x = 0;
    double y = 0;
    int zone = 0;
    bool north = true;
    GeographicLib::UTMUPS::Forward(37.7749, -122.4194, zone, north, x, y);
    EXPECT_EQ(
        playback.label3(),
        QStringLiteral("UTM       X:%1 M           Y: %2 M").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1));

    // South and east keep their signs (the old conversion mirrored them).
    ASSERT_TRUE(playback.load(
        writeLog("$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D\n")));
    playback.advance(0);
    EXPECT_EQ(playback.label2(), "Lat Long X:175.3149 Easting  Y: -37.7848 Southing");
}

TEST_F(PlaybackTest, StatesAndButtons) {
    NmeaPlayback playback(&mMessages, mTrack);
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Empty);
    EXPECT_FALSE(playback.buttonsEnabled());
    playback.play(0); // nothing loaded: nothing happens
    EXPECT_EQ(playback.advance(0), -1);

    const QString path = writeLog("$GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*00\n"
                                  "$GPRMC,1,A,3746.4940,N,12225.1640,W,,,181022,,\n"
                                  "$GPRMC,2,A,3746.4950,N,12225.1650,W,,,181022,,\n");
    QueuedFiles files;
    files.answers.push_back(path);
    playback.loadFromChooser(files);
    EXPECT_EQ(files.filters.at(0), "All Files (*.*)|*.*");
    EXPECT_EQ(playback.lineCount(), 3);
    EXPECT_EQ(playback.fileName(), path);
    EXPECT_TRUE(playback.buttonsEnabled());

    playback.play(0);
    EXPECT_EQ(playback.advance(0), 0);
    EXPECT_EQ(playback.advance(0), 0);
    EXPECT_EQ(playback.position(), 2);
    EXPECT_EQ(mTrack.size(), 1u);

    playback.pause(0); // pause
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Paused);
    EXPECT_EQ(playback.advance(0), -1);
    playback.pause(0); // pause again resumes where it stopped
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Playing);
    playback.advance(0);
    EXPECT_EQ(mTrack.size(), 2u);

    playback.stop(); // clears the track and rewinds
    EXPECT_TRUE(mTrack.empty());
    EXPECT_EQ(playback.position(), 0);
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Ready);

    // Play from the start, to the end, then once more: the positions are added again.
    playback.play(0);
    playToEnd(playback);
    EXPECT_EQ(mTrack.size(), 2u);
    EXPECT_EQ(mMessages.shown.size(), 1u);
    playback.play(0);
    playToEnd(playback);
    EXPECT_EQ(mTrack.size(), 4u);

    // Choosing no file leaves the log loaded.
    files.answers.push_back(QString());
    playback.loadFromChooser(files);
    EXPECT_EQ(playback.lineCount(), 3);
    EXPECT_EQ(mTrack.size(), 4u);
}

TEST_F(PlaybackTest, NoFixesAreSkippedNotPlottedAtZero) {
    NmeaPlayback playback(&mMessages, mTrack);
    ASSERT_TRUE(playback.load(writeLog(
        "$GPRMC,1,V,,,,,,,181022,,\r\n"
        "$GPRMC,1,A,,,,,,,181022,,\r\n"
        "$GNRMC,081420.000,V,,,,,0.00,340.16,260514,,,N*58\r\n"
        "$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*00\r\n" // corrupt
        "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D\r\n")));
    playback.play(0);
    playToEnd(playback);
    ASSERT_EQ(mTrack.size(), 1u);
    EXPECT_NEAR(mTrack[0].latDeg, -(37 + 47.0873 / 60), 1e-12);
    EXPECT_EQ(mMessages.shown.back().text,
              "Playback complete !\n"
              "5 lines, 1 fixes drawn, 1 lines rejected, 3 lines without a fix.");
}

// Logs that give no fix end with the reader's counts, not "Playback complete !" over an empty
// map: every RMC line corrupt (a wrong checksum, 15 fields), every RMC without a fix.
struct NothingDrawnCase {
    const char* what;
    const char* log;
    int lines, rejected, noFix;
};

class PlaybackNothingDrawn : public testing::TestWithParam<NothingDrawnCase> {};

TEST_P(PlaybackNothingDrawn, EndsWithTheCounts) {
    const NothingDrawnCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Current.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.log);
    }
    std::vector<GpsTrackPoint> track;
    RecordingMessages messages;
    NmeaPlayback playback(&messages, track);
    loadLog(playback, path);
    ASSERT_EQ(playback.state(), NmeaPlayback::State::Ready);
    playback.play(0);
    playToEnd(playback);
    EXPECT_TRUE(track.empty());
    ASSERT_EQ(messages.shown.size(), 1u) << c.what;
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("No position was drawn from %1.\n"
                             "%2 lines, 0 fixes drawn, %3 lines rejected, %4 lines without a fix.")
                  .arg(path)
                  .arg(c.lines)
                  .arg(c.rejected)
                  .arg(c.noFix))
        << c.what;
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.shown[0].title, "NMEA Playback Completed");
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Ready);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, PlaybackNothingDrawn,
    testing::Values(
        NothingDrawnCase{"wrong checksums",
                         "$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*00\n"
                         "$GPRMC,113259,A,3238.9150,N,10822.4470,W,005.3,247.1,181022,009.3,E*00\n"
                         "$GPRMC,113300,A,3238.9152,N,10822.4474,W,005.3,247.1,181022,009.3,E*01\n",
                         3, 3, 0},
        NothingDrawnCase{"15 fields",
                         "$GPRMC,113258,A,3238.9148,N,10822.4466,W,0.1,1.2,181022,,,A,V,X\r\n"
                         "$GPRMC,113259,A,3238.9150,N,10822.4470,W,0.1,1.2,181022,,,A,V,X\r\n",
                         2, 2, 0},
        NothingDrawnCase{"no fix",
                         "$GPRMC,1,V,,,,,,,181022,,\n"
                         "$GNRMC,081420.000,V,,,,,0.00,340.16,260514,,,N*58\n"
                         "$GPRMC,2,A,,,,,,,181022,,\n",
                         3, 0, 3}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(PlaybackTest, TimedPlaybackFollowsTheFixTimes) {
    // Fixes at 12:00:00, 12:00:01 and 12:00:11 (a GGA between them).
    const QString path = writeLog("$GPRMC,120000,A,0000.0000,N,00000.0000,E,,,010120,,\n"
                                  "$GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*00\n"
                                  "$GPRMC,120001,A,0000.1000,N,00000.0000,E,,,010120,,\n"
                                  "$GPRMC,120011,A,0000.2000,N,00000.0000,E,,,010120,,\n");
    NmeaPlayback playback(&mMessages, mTrack);
    ASSERT_TRUE(playback.load(path));
    playback.setSpeed(NmeaPlayback::Speed::Times10, 0);
    playback.play(1000);
    // First fix at once, then the GGA; the second is due 100 ms later at 10x.
    EXPECT_DOUBLE_EQ(playback.advance(1000, 100), 100);
    EXPECT_EQ(mTrack.size(), 1u);
    EXPECT_EQ(playback.position(), 2);
    EXPECT_DOUBLE_EQ(playback.advance(1060, 100), 40);
    EXPECT_DOUBLE_EQ(playback.advance(1100, 100), 1000); // the next is 10 s later: 1 s at 10x
    EXPECT_EQ(mTrack.size(), 2u);

    // A pause holds the clock; after resuming the gap is timed from the resumption.
    playback.pause(1500);
    playback.pause(5000);
    EXPECT_DOUBLE_EQ(playback.advance(5000, 100), 1000);
    playback.setSpeed(NmeaPlayback::Speed::Times100, 5500);
    EXPECT_DOUBLE_EQ(playback.advance(5500, 100), 100);
    EXPECT_EQ(playback.advance(5600, 100), -1); // third fix, then the end
    EXPECT_EQ(mTrack.size(), 3u);

    // As fast as possible: every line at once.
    playback.setSpeed(NmeaPlayback::Speed::AsFastAsPossible, 0);
    playback.play(0);
    EXPECT_EQ(playback.advance(0, 1000), -1);
    EXPECT_EQ(mTrack.size(), 6u);
}

TEST_F(PlaybackTest, UnreadableAndEmptyFiles) {
    NmeaPlayback playback(&mMessages, mTrack);
    loadLog(playback, mDir.filePath(QStringLiteral("missing.log")));
    ASSERT_EQ(mMessages.shown.size(), 1u);
    EXPECT_EQ(mMessages.shown[0].text, "An error has occured reading the GPS File");
    EXPECT_EQ(mMessages.shown[0].title, "Error Reading GPS File");
    EXPECT_EQ(mMessages.shown[0].icon, MessageIcon::Error);
    EXPECT_FALSE(playback.buttonsEnabled());

    // An empty file says so, with nothing loaded before and with a log loaded: that log stays.
    const QString empty = writeLog("\r\n\n");
    loadLog(playback, empty);
    ASSERT_EQ(mMessages.shown.size(), 2u);
    EXPECT_EQ(mMessages.shown[1].text,
              QStringLiteral("The file %1 is empty: there is nothing to play.").arg(empty));
    EXPECT_FALSE(playback.buttonsEnabled());

    const QString good = writeLog("$GPRMC,1,A,0000.0000,N,00000.0000,E,,,010120,,\n");
    loadLog(playback, good);
    playback.play(0);
    playback.advance(0);
    ASSERT_EQ(mTrack.size(), 1u);
    loadLog(playback, writeLog(""));
    ASSERT_EQ(mMessages.shown.size(), 3u);
    EXPECT_TRUE(mMessages.shown[2].text.endsWith(
        QStringLiteral("is empty: the log loaded before stays loaded.")));
    EXPECT_EQ(playback.fileName(), good);
    EXPECT_EQ(playback.lineCount(), 1);
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Playing);
    EXPECT_EQ(mTrack.size(), 1u) << "the track drawn so far stays";
}

TEST_F(PlaybackTest, LoadingDuringPlaybackGoesOnWithTheNewLog) {
    NmeaPlayback playback(&mMessages, mTrack);
    std::size_t cleared = 0;
    playback.onTrackCleared = [&] { ++cleared; };
    ASSERT_TRUE(playback.load(writeLog("$GPRMC,1,A,0000.0000,N,00000.0000,E,,,010120,,\n"
                                       "$GPRMC,2,A,0000.0000,N,00000.0000,E,,,010120,,\n")));
    playback.play(0);
    playback.advance(0);
    ASSERT_TRUE(playback.load(writeLog("$GPRMC,1,A,1000.0000,N,01000.0000,E,,,010120,,\n")));
    EXPECT_EQ(cleared, 2u);
    EXPECT_TRUE(mTrack.empty());
    EXPECT_EQ(playback.state(), NmeaPlayback::State::Playing);
    playback.advance(0);
    ASSERT_EQ(mTrack.size(), 1u);
    EXPECT_EQ(mTrack[0].latDeg, 10);
}

// Logs as loggers write them (tests/mapcontrol/gps/logs): GGA only, dated by a ZDA that comes
// after the first fixes, across midnight; UTF-16; a compressed file.
TEST_F(PlaybackTest, GgaOnlyUtf16AndBinaryLogs) {
    const QString gga = QStringLiteral(GPS_TEST_LOG_DIR "/gga-zda-midnight.log");
    NmeaLog reference;
    std::string error;
    ASSERT_TRUE(readNmeaLogFile(gga.toStdString(), reference, error));
    ASSERT_EQ(reference.fixes.size(), 6u);

    NmeaPlayback playback(&mMessages, mTrack);
    ASSERT_TRUE(playback.load(gga));
    EXPECT_EQ(playback.lineCount(), 13);
    // At 1x the fixes of 23:59:57 and 23:59:58 are a second apart, and the next one, of
    // 00:00:00 on the next day, two seconds later.
    playback.setSpeed(NmeaPlayback::Speed::Times1, 0);
    playback.play(0);
    EXPECT_DOUBLE_EQ(playback.advance(0, 100), 1000);
    EXPECT_DOUBLE_EQ(playback.advance(1000, 100), 2000);
    EXPECT_EQ(mTrack.size(), 2u);
    playback.setSpeed(NmeaPlayback::Speed::AsFastAsPossible, 3000);
    EXPECT_EQ(playback.advance(3000, 100), -1);
    ASSERT_EQ(mTrack.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mTrack[i].latDeg, reference.fixes[i].latDeg) << i;
        EXPECT_EQ(mTrack[i].lonDeg, reference.fixes[i].lonDeg) << i;
    }
    // 4807.0470 N 01131.0090 E, the last fix (quality 3): 48.117449999... and 11.516816...
    EXPECT_EQ(playback.label2().toStdString(), "Lat Long X:11.5168 Easting  Y: 48.1174 Northing");
    EXPECT_EQ(mMessages.shown.back().text, "Playback complete !");

    ASSERT_TRUE(playback.load(QStringLiteral(GPS_TEST_LOG_DIR "/utf16le-crlf.log")));
    playback.play(0);
    EXPECT_EQ(playback.advance(0, 100), -1);
    EXPECT_EQ(mTrack.size(), 5u);

    QByteArray gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    for (int i = 0; i < 500; ++i) {
        gzip += static_cast<char>((i * 7919) % 251);
    }
    const std::size_t shown = mMessages.shown.size();
    loadLog(playback, writeLog(gzip));
    ASSERT_EQ(mMessages.shown.size(), shown + 1);
    EXPECT_EQ(mMessages.shown.back().text, "An error has occured reading the GPS File");
    EXPECT_FALSE(playback.buttonsEnabled());
}

} // namespace
} // namespace fenmap

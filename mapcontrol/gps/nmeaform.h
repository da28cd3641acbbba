// The playback form NMEA ("Plot NMEA 0183 GPS File"), modeless, and the overlay on the map
// window that shows the fixes played since the map last drew itself. The form moves values
// between its widgets and NmeaPlayback; Timer1 plays the lines that are due at each event.
#pragma once

#include "gps/nmeaplayback.h"
#include "gps/trackdrawer.h"

#include "mapcomponent/mapwindow/mapwindow.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace fenmap {

// A transparent child of the map window, over its whole area, showing a TrackDrawer's
// picture; cleared whenever the map draws itself (its overlay pass then draws the track).
// Passes every mouse event through to the map.
class GpsTrackOverlay : public QWidget {
    Q_OBJECT
public:
    // The map's overlay, made on first use; it lives as long as the map.
    static GpsTrackOverlay* of(MapWindow* map);

    // Draws the track's fixes from index `first` on.
    void drawFrom(std::size_t first);
    TrackDrawer& drawer() { return mDrawer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit GpsTrackOverlay(MapWindow* map);
    MapWindow* mMap;
    TrackDrawer mDrawer;
};

class NMEA : public QDialog {
    Q_OBJECT
public:
    NMEA(MessageSink& messages, FileChooser& files, QWidget* parent = nullptr);
    ~NMEA() override;

    // SetMainMap: the map the fixes are drawn on.
    void SetMainMap(MapWindow* map);
    NmeaPlayback& model() { return mModel; }

    QLineEdit* Text1() const { return mText1; }
    QPushButton* PlayBtn() const { return mPlayBtn; }
    QPushButton* PauseBtn() const { return mPauseBtn; }
    QPushButton* StopBtn() const { return mStopBtn; }
    QProgressBar* ProgressBar1() const { return mProgress; }
    QLabel* Label2() const { return mLabel2; }
    QLabel* Label3() const { return mLabel3; }
    QTimer* Timer1() { return &mTimer; }

    void Command1_Click();
    void PlayBtn_Click();
    void PauseBtn_Click();
    void StopBtn_Click();
    void Timer1_Timer();

private:
    double nowMs() const;
    void syncWidgets();
    void schedule(double waitMs);

    NmeaPlayback mModel;
    MessageSink& mMessages;
    FileChooser& mFiles;
    QPointer<MapWindow> mMap;
    QPointer<GpsTrackOverlay> mOverlay;
    QTimer mTimer;
    QElapsedTimer mClock;

    QLineEdit* mText1 = nullptr;
    QPushButton* mCommand1 = nullptr;
    QPushButton* mPlayBtn = nullptr;
    QPushButton* mPauseBtn = nullptr;
    QPushButton* mStopBtn = nullptr;
    QProgressBar* mProgress = nullptr;
    QLabel* mLabel2 = nullptr;
    QLabel* mLabel3 = nullptr;
    QComboBox* mSpeed = nullptr;
};

// The "ReadNMEA" task: shows the control's playback form for `map` (made on first use,
// raised when already open), modeless.
NMEA* showNmeaForm(QWidget* parent, MapWindow* map, MessageSink& messages, FileChooser& files);

} // namespace fenmap

// The NMEA playback form and the map overlay of newly played fixes.
#include "gps/nmeaform.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <limits>

namespace fenmap {

// ---- GpsTrackOverlay

GpsTrackOverlay* GpsTrackOverlay::of(MapWindow* map) {
    // A null map gives no overlay, so SetMainMap stores a null pointer and its fix callback then
    // draws nothing.
    if (!map) {
        return nullptr;
    }
    // Only the map's direct children are searched for the object name the constructor sets, so
    // each call for one map returns the same overlay instead of stacking another one over it.
    if (auto* existing = map->findChild<GpsTrackOverlay*>(QStringLiteral("GpsTrackOverlay"),
                                                          Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    // The map becomes the QWidget parent, so Qt deletes the overlay together with the map.
    return new GpsTrackOverlay(map);
}

GpsTrackOverlay::GpsTrackOverlay(MapWindow* map)
    : QWidget(map), mMap(map), mDrawer(moduleState().GPSTrackPoints) {
    setObjectName(QStringLiteral("GpsTrackOverlay"));
    // Mouse events go through to the map underneath, and the two background attributes stop the
    // widget from painting an opaque fill over the map.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // The overlay covers the whole map when it is made. The event filter installed below keeps it
    // the same size after each resize.
    setGeometry(map->rect());
    mDrawer.reset(map->size());
    map->installEventFilter(this);
    // After the map redraws, its own pass shows the track. The drawer's picture is therefore reset
    // to an empty one at the map's current size, and the overlay repaints.
    connect(map, &MapWindow::afterDraw, this, [this] {
        mDrawer.reset(mMap->size());
        update();
    });
    show();
}

void GpsTrackOverlay::drawFrom(std::size_t first) {
    // The fixes from index first on are drawn with the map's current view. update() only queues a
    // paint, so paintEvent shows the new picture later.
    mDrawer.drawFrom(first, mMap->view());
    update();
}

void GpsTrackOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the drawer's picture is painted; the event's rectangle is not used.
    mDrawer.paint(painter);
}

bool GpsTrackOverlay::eventFilter(QObject* watched, QEvent* event) {
    // When the map is resized, the overlay takes the new size and the drawer starts a blank
    // picture of that size, so anything drawn before is dropped.
    if (watched == mMap && event->type() == QEvent::Resize) {
        setGeometry(mMap->rect());
        mDrawer.reset(mMap->size());
    }
    // The base result is returned, so the resize still reaches the map.
    return QWidget::eventFilter(watched, event);
}

// ---- NMEA

namespace {

QPushButton* button(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                    const QString& tip) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    // Each playback button starts disabled; syncWidgets enables them once the model reports a
    // loaded file.
    b->setEnabled(false);
    return b;
}

} // namespace

NMEA::NMEA(MessageSink& messages, FileChooser& files, QWidget* parent)
    : QDialog(parent), mModel(&messages), mMessages(messages), mFiles(files) {
    setObjectName(QStringLiteral("NMEA"));
    setWindowTitle(QStringLiteral("Plot NMEA 0183 GPS File"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    // Starting the clock here makes every time from nowMs, and so every time given to the model, a
    // count of milliseconds since the form was made.
    mClock.start();

    auto* label1 = new QLabel(QStringLiteral("NMEA File To Play "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    mText1 = new QLineEdit(this);
    mText1->setObjectName(QStringLiteral("Text1"));
    mText1->setReadOnly(true);
    mText1->setMinimumWidth(320);
    mCommand1 = new QPushButton(this);
    mCommand1->setObjectName(QStringLiteral("Command1"));
    mCommand1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    mCommand1->setToolTip(QStringLiteral("Open an NMEA log"));
    mPlayBtn = button(this, "PlayBtn", QStyle::SP_MediaPlay, QStringLiteral("Play"));
    mPauseBtn = button(this, "PauseBtn", QStyle::SP_MediaPause, QStringLiteral("Pause"));
    mStopBtn = button(this, "StopBtn", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    mSpeed = new QComboBox(this);
    mSpeed->setObjectName(QStringLiteral("CboSpeed"));
    mSpeed->addItems({QStringLiteral("As fast as possible"), QStringLiteral("1x"),
                      QStringLiteral("10x"), QStringLiteral("100x")});
    mProgress = new QProgressBar(this);
    mProgress->setObjectName(QStringLiteral("ProgressBar1"));
    mProgress->setEnabled(false);
    // Before any file is loaded the range is 0 to 1; syncWidgets sets the maximum to the line
    // count after a load.
    mProgress->setRange(0, 1);
    mProgress->setValue(0);
    mLabel2 = new QLabel(this);
    mLabel2->setObjectName(QStringLiteral("Label2"));
    mLabel3 = new QLabel(this);
    mLabel3->setObjectName(QStringLiteral("Label3"));
    mTimer.setObjectName(QStringLiteral("Timer1"));
    // With a single-shot timer, at most one timeout is pending; schedule restarts it after each
    // event with the wait the model returns.
    mTimer.setSingleShot(true);

    connect(mCommand1, &QPushButton::clicked, this, &NMEA::Command1_Click);
    connect(mPlayBtn, &QPushButton::clicked, this, &NMEA::PlayBtn_Click);
    connect(mPauseBtn, &QPushButton::clicked, this, &NMEA::PauseBtn_Click);
    connect(mStopBtn, &QPushButton::clicked, this, &NMEA::StopBtn_Click);
    connect(&mTimer, &QTimer::timeout, this, &NMEA::Timer1_Timer);
    connect(mSpeed, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The array follows the order of the four combo items added above, so an index maps
        // straight to a speed.
        static const NmeaPlayback::Speed speeds[] = {
            NmeaPlayback::Speed::AsFastAsPossible, NmeaPlayback::Speed::Times1,
            NmeaPlayback::Speed::Times10, NmeaPlayback::Speed::Times100};
        // The bounds check also drops -1, which QComboBox sends when it has no current item.
        if (index >= 0 && index < 4) {
            // The model gets the current time together with the new speed. While playing, the
            // timer is restarted at once, so the new rate applies without waiting out the delay
            // set under the old one.
            mModel.setSpeed(speeds[index], nowMs());
            if (mModel.state() == NmeaPlayback::State::Playing) {
                schedule(0);
            }
        }
    });

    auto* top = new QHBoxLayout;
    top->addWidget(label1);
    top->addWidget(mText1, 1);
    top->addWidget(mCommand1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mPlayBtn);
    buttons->addWidget(mPauseBtn);
    buttons->addWidget(mStopBtn);
    buttons->addWidget(mSpeed);
    buttons->addWidget(mProgress, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(mLabel2);
    layout->addWidget(mLabel3);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

NMEA::~NMEA() = default;

void NMEA::SetMainMap(MapWindow* map) {
    mMap = map;
    mOverlay = GpsTrackOverlay::of(map);
    // mOverlay and mMap are QPointers, which turn null when their object is deleted, so both
    // callbacks do nothing once the map is gone.
    mModel.onFixes = [this](std::size_t first) {
        if (mOverlay) {
            mOverlay->drawFrom(first);
        }
    };
    mModel.onTrackCleared = [this] {
        // The track is gone: the map draws itself without it.
        if (mMap) {
            mMap->refresh();
        }
    };
}

double NMEA::nowMs() const {
    // Nanoseconds over 1e6 give fractional milliseconds; for example, 2 500 000 ns becomes 2.5.
    return static_cast<double>(mClock.nsecsElapsed()) / 1e6;
}

void NMEA::Command1_Click() {
    mModel.loadFromChooser(mFiles);
    syncWidgets();
}

void NMEA::PlayBtn_Click() {
    mModel.play(nowMs());
    syncWidgets();
    // schedule(0) fires the timer at once. schedule stops the timer instead if play did not leave
    // the model in Playing.
    schedule(0);
}

void NMEA::PauseBtn_Click() {
    mModel.pause(nowMs());
    syncWidgets();
    // If the model still reports Playing after pause, the timer restarts at once; otherwise it is
    // stopped.
    if (mModel.state() == NmeaPlayback::State::Playing) {
        schedule(0);
    } else {
        mTimer.stop();
    }
}

void NMEA::StopBtn_Click() {
    // The timer is stopped before the model, so no pending event advances the model after stop.
    mTimer.stop();
    mModel.stop();
    syncWidgets();
}

// Plays what is due. As fast as possible, lines are played for about 15 ms per event, so the
// window still paints and takes input between two events.
void NMEA::Timer1_Timer() {
    double wait = 0;
    // Each advance call plays at most 256 lines. Calls repeat while no wait is returned and less
    // than 15 ms has passed; for example, batches of 4 ms each give four batches per event.
    if (mModel.speed() == NmeaPlayback::Speed::AsFastAsPossible) {
        const double until = nowMs() + 15;
        do {
            wait = mModel.advance(nowMs(), 256);
        } while (wait == 0 && nowMs() < until);
    } else {
        // At a set speed there is no line cap: advance plays every line due by now and returns the
        // wait until the next one.
        wait = mModel.advance(nowMs(), std::numeric_limits<int>::max());
    }
    syncWidgets();
    schedule(wait);
}

void NMEA::schedule(double waitMs) {
    // A negative wait from advance, or any state other than Playing, stops the timer instead of
    // restarting it.
    if (waitMs < 0 || mModel.state() != NmeaPlayback::State::Playing) {
        mTimer.stop();
        return;
    }
    // The wait is rounded up so the timer does not fire before the next line is due; for example,
    // 12.3 ms becomes 13.
    mTimer.start(static_cast<int>(std::ceil(waitMs)));
}

void NMEA::syncWidgets() {
    const bool loaded = mModel.buttonsEnabled();
    mPlayBtn->setEnabled(loaded);
    mPauseBtn->setEnabled(loaded);
    mStopBtn->setEnabled(loaded);
    mProgress->setEnabled(loaded);
    if (loaded) {
        mText1->setText(mModel.fileName());
        // The count is clamped to INT_MAX because QProgressBar takes an int.
        mProgress->setMaximum(static_cast<int>(std::min<qint64>(mModel.lineCount(), INT_MAX)));
    }
    // The value is set outside the loaded test, so the bar follows the model's position in every
    // state.
    mProgress->setValue(static_cast<int>(std::min<qint64>(mModel.position(), INT_MAX)));
    mLabel2->setText(mModel.label2());
    mLabel3->setText(mModel.label3());
}

NMEA* showNmeaForm(QWidget* parent, MapWindow* map, MessageSink& messages, FileChooser& files) {
    // findChild searches all of the parent's descendants for the object name NMEA, so one parent
    // shares one form. With no parent, each call makes a new form.
    NMEA* form = parent ? parent->findChild<NMEA*>(QStringLiteral("NMEA")) : nullptr;
    if (!form) {
        form = new NMEA(messages, files, parent);
        // The form is deleted when closed, so the next call builds a new one.
        form->setAttribute(Qt::WA_DeleteOnClose);
        // The map is set only when the form is created; a form that is reused keeps the map it was
        // first given.
        form->SetMainMap(map);
    }
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

} // namespace fenmap

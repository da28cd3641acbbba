// The model of the NMEA playback form: a loaded log, the play position, the state, the label
// texts and the messages, with no widgets. The form `NMEA` drives it from its buttons and
// its timer; tests drive it with a clock of their own.
//
// Loading reads the whole log with the log reader (nmealog.h: RMC, GGA and GLL fixes, dates
// from anywhere in the log, UTF-8 or UTF-16; a binary file is refused as unreadable), with no
// limit on its lines. Playing goes through the lines in order; at the line of the sentence
// that gave a fix its position, one geographic WGS 84 position is appended to the track
// (moduleState().GPSTrackPoints unless another vector is given) and onFixes is called, so that
// the new fixes alone are drawn. Lines without a fix (other sentences, status "V", empty
// positions, corrupt sentences) are passed over.
//
// Speeds: AsFastAsPossible plays every line as soon as it can; the timed speeds follow the
// fixes' own time stamps at 1, 10 or 100 times their pace (a fix without a time, or earlier
// than the one before, is played at once; a gap is shortened to at most kMaxGapMs).
//
// States: Empty (nothing loaded), Ready (loaded, position 0), Playing, Paused. End of
// playback shows "Playback complete !" and returns to Ready with the track kept; Stop returns
// to Ready with the track cleared. A playback that drew no fix ends instead with a warning
// that gives the reader's counts ("N lines, 0 fixes drawn, R lines rejected, M lines without
// a fix."); one that drew fixes but passed over corrupt sentences adds that line of counts
// under "Playback complete !".
#pragma once

#include "mission/modulestate.h"
#include "gps/nmealog.h"
#include "frame/prompts.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace fenmap {

class NmeaPlayback {
public:
    enum class State { Empty, Ready, Playing, Paused };
    enum class Speed { AsFastAsPossible = 0, Times1 = 1, Times10 = 10, Times100 = 100 };
    // The longest wait between two fixes in a timed playback, in milliseconds of real time.
    static constexpr double kMaxGapMs = 10000;

    // `track` receives the fixes; `messages` shows the form's messages (may be null).
    explicit NmeaPlayback(MessageSink* messages,
                          std::vector<GpsTrackPoint>& track = moduleState().GPSTrackPoints);

    // Command1: asks `files` for a log ("All Files (*.*)|*.*") and loads it. Cancelled: nothing
    // changes. A file that cannot be read or is binary: "An error has occured reading the GPS File"
    // (title "Error Reading GPS File", error icon) and the log is unloaded. An empty file (nothing
    // but blanks and line ends) changes nothing either, and a message says so. Otherwise the
    // position goes to 0 and the track is cleared; the state goes to Ready unless playback is
    // running, which then goes on with the new log.
    void loadFromChooser(FileChooser& files);
    // Loads a file directly (what loadFromChooser does after the choice); false when unread.
    bool load(const QString& path);

    // PlayBtn, PauseBtn, StopBtn. Without a loaded log they do nothing.
    void play(double nowMs);
    void pause(double nowMs);
    void stop();

    // One timer event at time `nowMs` (any monotonic clock in milliseconds): plays the lines
    // that are due, at most `maxLines` of them, then answers the wait in milliseconds until
    // the next line is due (0: at once), or -1 when the timer should stop (not playing, or the
    // end reached: then the completion message was shown and the state is Ready).
    double advance(double nowMs, int maxLines = 1);

    void setSpeed(Speed speed, double nowMs);
    Speed speed() const { return mSpeed; }

    State state() const { return mState; }
    bool buttonsEnabled() const { return mState != State::Empty; }
    const QString& fileName() const { return mFileName; }
    qint64 lineCount() const { return static_cast<qint64>(mLineCount); }
    // PlayPosition: lines played, 0 to lineCount (the progress bar's value).
    qint64 position() const { return static_cast<qint64>(mPosition); }

    // Label2 and Label3 for the last fix played (empty before the first):
    //   "Lat Long X:-122.4194 Westing  Y: 37.7749 Northing"
    //   "UTM       X:551316.5 M           Y: 4178310.2 M"
    // The UTM values are those of the fix's own zone on WGS 84.
    QString label2() const;
    QString label3() const;
    // The last fix played, when there is one.
    const NmeaFix* lastFix() const { return mHasLast ? &mLast : nullptr; }

    // Called after every advance that appended fixes, with the index of the first new one.
    std::function<void(std::size_t firstNew)> onFixes;
    // Called when the track was cleared (load, stop).
    std::function<void()> onTrackCleared;

private:
    void clearTrack();
    void finish();
    void rebase(double nowMs);
    QString summary(std::size_t drawn) const;

    MessageSink* mMessages;
    std::vector<GpsTrackPoint>& mTrack;
    std::size_t mLineCount = 0;
    std::vector<NmeaFix> mFixes; // in line order
    std::size_t mNextFix = 0;    // the first fix not yet played
    QString mFileName;
    std::size_t mPosition = 0;
    State mState = State::Empty;
    Speed mSpeed = Speed::AsFastAsPossible;
    // Timed playback: the wall time and log time that correspond.
    bool mHaveBase = false;
    double mBaseWallMs = 0;
    double mBaseLogS = 0;
    double mPrevLogS = 0;
    NmeaFix mLast;
    bool mHasLast = false;
    // The reader's counts of the loaded log, and the fixes drawn since playback last began.
    struct ReadCounts {
        std::size_t lines = 0;
        std::size_t rejected = 0; // corrupt sentences
        std::size_t noFix = 0;    // sentences that say the receiver had no fix
    };
    ReadCounts mRead;
    std::size_t mDrawn = 0;
};

} // namespace fenmap

// The playback model of the NMEA form.
#include "gps/nmeaplayback.h"

#include "mapcomponent/coordsys.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace fenmap {

namespace {

double fixTime(const NmeaFix& f) {
    return std::isfinite(f.timeUtc) ? f.timeUtc : f.secondsOfDay;
}

// WGS 84 / UTM of the zone that holds the position (codes 32601-32660 north, 32701-32760
// south); null when PROJ lacks it.
CoordSysPtr utmSystemFor(double lonDeg, double latDeg) {
    static std::map<int, CoordSysPtr> cache;
    int zone = static_cast<int>(std::floor((lonDeg + 180) / 6)) + 1;
    zone = std::clamp(zone, 1, 60);
    const int code = (latDeg >= 0 ? 32600 : 32700) + zone;
    auto it = cache.find(code);
    if (it == cache.end()) {
        it = cache.emplace(code, CoordSys::projected(code)).first;
    }
    return it->second;
}

} // namespace

NmeaPlayback::NmeaPlayback(MessageSink* messages, std::vector<GpsTrackPoint>& track)
    : mMessages(messages), mTrack(track) {}

void NmeaPlayback::loadFromChooser(FileChooser& files) {
    // The title gives the dialog its own last folder (the NMEA kind of file dialog).
    const std::optional<QString> chosen =
        files.openFile(QStringLiteral("Open an NMEA log"), QStringLiteral("All Files (*.*)|*.*"));
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    if (!load(*chosen) && mMessages) {
        mMessages->showMessage(QStringLiteral("An error has occured reading the GPS File"),
                               MessageIcon::Error, QStringLiteral("Error Reading GPS File"));
    }
}

bool NmeaPlayback::load(const QString& path) {
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    // UTF-8 or UTF-16 text; a binary file is refused like one that cannot be read.
    std::string decoded;
    std::string_view text;
    const bool readable =
        file.isOpen() && file.error() == QFileDevice::NoError &&
        decodeLogText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      decoded, text) != TextEncoding::Binary;
    if (!readable) {
        mFileName = path;
        mLineCount = 0;
        mFixes.clear();
        mPosition = 0;
        mState = State::Empty;
        return false;
    }
    // A file with nothing but blanks and line ends (a logger that never got a fix wrote its
    // header only, or a copy that failed) holds nothing to play: the log loaded before, if
    // any, stays loaded, and the user is told why nothing changed.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        if (mMessages) {
            mMessages->showMessage(
                (mState == State::Empty
                     ? QStringLiteral("The file %1 is empty: there is nothing to play.")
                     : QStringLiteral("The file %1 is empty: the log loaded before stays loaded."))
                    .arg(path),
                MessageIcon::Information, QStringLiteral("Plot NMEA 0183 GPS File"));
        }
        return true;
    }
    mFileName = path;
    mPosition = 0;
    // The whole log is read at once: a cycle's date may come from any later sentence. What the
    // reader makes of it also gives the summary at the end of playback.
    NmeaLog read = readNmeaLog(text);
    mLineCount = read.lines;
    mFixes = std::move(read.fixes);
    mNextFix = 0;
    mRead = ReadCounts{read.lines, read.invalidLines, read.noFixLines};
    mDrawn = 0;
    if (mState == State::Empty) {
        mState = State::Ready;
    }
    mHaveBase = false;
    mHasLast = false;
    clearTrack();
    return true;
}

void NmeaPlayback::play(double nowMs) {
    if (mState == State::Empty || mState == State::Playing) {
        return;
    }
    rebase(nowMs);
    mState = State::Playing;
}

void NmeaPlayback::pause(double nowMs) {
    if (mState == State::Playing) {
        mState = State::Paused;
    } else if (mState == State::Paused || mState == State::Ready) {
        // The timer is toggled: a pause while stopped starts playing.
        play(nowMs);
    }
}

void NmeaPlayback::stop() {
    if (mState == State::Empty) {
        return;
    }
    clearTrack();
    mState = State::Ready;
    mPosition = 0;
    mHaveBase = false;
    mDrawn = 0;
}

void NmeaPlayback::setSpeed(Speed speed, double nowMs) {
    mSpeed = speed;
    rebase(nowMs);
}

// After a pause or a change of speed the next fix is timed from now.
void NmeaPlayback::rebase(double nowMs) {
    if (mHaveBase) {
        mBaseWallMs = nowMs;
    }
}

double NmeaPlayback::advance(double nowMs, int maxLines) {
    if (mState != State::Playing) {
        return -1;
    }
    const std::size_t firstNew = mTrack.size();
    const double factor = static_cast<double>(static_cast<int>(mSpeed));
    double wait = 0;
    for (int played = 0; played < maxLines; ++played) {
        if (mPosition == 0) {
            mNextFix = 0;
        }
        if (mPosition >= mLineCount) {
            if (mTrack.size() > firstNew && onFixes) {
                onFixes(firstNew);
            }
            finish();
            return -1;
        }
        // A fix is played at the line of the sentence that gave its position.
        if (mNextFix < mFixes.size() && mFixes[mNextFix].lineNumber == mPosition + 1) {
            const NmeaFix& fix = mFixes[mNextFix];
            const double t = fixTime(fix);
            if (mSpeed != Speed::AsFastAsPossible && std::isfinite(t)) {
                if (mHaveBase) {
                    const double gapMs =
                        std::clamp((t - mBaseLogS) * 1000 / factor, 0.0, kMaxGapMs);
                    const double due = mBaseWallMs + gapMs;
                    if (nowMs < due) {
                        wait = due - nowMs;
                        break;
                    }
                    mBaseWallMs = due;
                } else {
                    mBaseWallMs = nowMs;
                    mHaveBase = true;
                }
                mBaseLogS = t;
            }
            mTrack.push_back({fix.lonDeg, fix.latDeg});
            ++mDrawn;
            mLast = fix;
            mHasLast = true;
            ++mNextFix;
        }
        ++mPosition;
    }
    if (mTrack.size() > firstNew && onFixes) {
        onFixes(firstNew);
    }
    return wait;
}

QString NmeaPlayback::summary(std::size_t drawn) const {
    return QStringLiteral("%1 lines, %2 fixes drawn, %3 lines rejected, %4 lines without a fix.")
        .arg(mRead.lines)
        .arg(drawn)
        .arg(mRead.rejected)
        .arg(mRead.noFix);
}

// A playback that drew nothing, or passed over corrupt sentences, says what it read: an empty
// map after "Playback complete !" would leave the planner believing the team never moved.
void NmeaPlayback::finish() {
    mState = State::Ready;
    mPosition = 0;
    mHaveBase = false;
    const std::size_t drawn = mDrawn;
    mDrawn = 0;
    if (!mMessages) {
        return;
    }
    const QString title = QStringLiteral("NMEA Playback Completed");
    if (drawn == 0) {
        mMessages->showMessage(QStringLiteral("No position was drawn from %1.\n").arg(mFileName) +
                                   summary(drawn),
                               MessageIcon::Warning, title);
    } else if (mRead.rejected > 0) {
        mMessages->showMessage(QStringLiteral("Playback complete !\n") + summary(drawn),
                               MessageIcon::Information, title);
    } else {
        mMessages->showMessage(QStringLiteral("Playback complete !"), MessageIcon::Information,
                               title);
    }
}

void NmeaPlayback::clearTrack() {
    mTrack.clear();
    if (onTrackCleared) {
        onTrackCleared();
    }
}

QString NmeaPlayback::label2() const {
    if (!mHasLast) {
        return {};
    }
    const bool west = std::signbit(mLast.lonDeg);
    const bool north = !std::signbit(mLast.latDeg);
    return QStringLiteral("Lat Long X:") + QString::number(mLast.lonDeg, 'f', 4) +
           (west ? QStringLiteral(" Westing") : QStringLiteral(" Easting")) +
           QStringLiteral("  Y: ") + QString::number(mLast.latDeg, 'f', 4) +
           (north ? QStringLiteral(" Northing") : QStringLiteral(" Southing"));
}

QString NmeaPlayback::label3() const {
    if (!mHasLast) {
        return {};
    }
    static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
    const CoordSysPtr utm = utmSystemFor(mLast.lonDeg, mLast.latDeg);
    double x = mLast.lonDeg;
    double y = mLast.latDeg;
    if (!wgs84 || !utm || !utm->convertCoordinates(&x, &y, 1, *wgs84)) {
        return {};
    }
    return QStringLiteral("UTM       X:") + QString::number(x, 'f', 1) +
           QStringLiteral(" M           Y: ") + QString::number(y, 'f', 1) + QStringLiteral(" M");
}

} // namespace fenmap

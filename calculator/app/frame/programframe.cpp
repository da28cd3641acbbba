// ProgramFrame: settings and start text for the run, and the start position.
#include "app/frame/programframe.h"

namespace kestrin {

namespace {
// This holds the most recently constructed frame. A destructor clears it only while it still
// points at that frame, so ending an older frame leaves a newer one current.
ProgramFrame* currentFrame = nullptr;
}

ProgramFrame::ProgramFrame(const QString& programPath, const QString& commandLine)
    : mSettings(std::make_unique<SettingsStore>()) {
    mSettings->writeProgramPath(programPath);
    const CommandLineScan scan = scanCommandLine(commandLine);
    if (scan.unregister)
        SettingsStore::unregister();
    mStartText = scan.startText;
    currentFrame = this;
}

ProgramFrame::~ProgramFrame() {
    if (currentFrame == this)
        currentFrame = nullptr;
}

ProgramFrame* ProgramFrame::current() {
    return currentFrame;
}

StartPosition ProgramFrame::startPosition(float dateAtStart) const {
    StartPosition position;
    if (mStartText) {
        // The start text is parsed anew at each call. Its caption is kept even when it holds no
        // coordinates.
        const StartTextPosition parsed = parseStartText(*mStartText);
        position.caption = parsed.caption;
        if (parsed.hasCoordinates) {
            position.longitudeRad = parsed.longitudeRad;
            position.latitudeRad = parsed.latitudeRad;
            return position;
        }
    }
    const SavedSettings saved = mSettings->load(dateAtStart);
    // 0.017453292519943295 = pi / 180
    position.fromSettings = true;
    position.longitudeRad = saved.lon * 0.017453292519943295;
    position.latitudeRad = saved.lat * 0.017453292519943295;
    position.elevationKm = saved.elv * 0.001;
    position.decimalDate = saved.dat;
    position.datum = saved.dtm;
    return position;
}

void ProgramFrame::saveOnClose(double longitudeRad, double latitudeRad, double elevationKm,
                               float decimalDate, qint32 datum) {
    // The window's values pass through settingsFromWindow before they are stored.
    mSettings->save(settingsFromWindow(longitudeRad, latitudeRad, elevationKm, decimalDate, datum));
}

} // namespace kestrin

// What surrounds the calculator's main window for the whole run: the saved
// settings and the start text from the command line.
#pragma once

#include "app/frame/commandline.h"
#include "app/frame/settingsstore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kestrin {

// Where the main window starts, as it takes it at each activation.
struct StartPosition {
    double longitudeRad = 0; // east positive
    double latitudeRad = 0;  // north positive
    // True when the values below come from the saved settings; when the
    // start text gave the coordinates they are not read, and the window
    // keeps its own elevation, date and datum.
    bool fromSettings = false;
    double elevationKm = 0;
    float decimalDate = 0;
    qint32 datum = 13;
    // The window's new caption, when the start text gives one.
    std::optional<QString> caption;
};

class ProgramFrame {
public:
    // Program start, in this order: opens the settings (creating the machine
    // and user keys), writes "DefaultIcon" = `programPath`, scans
    // `commandLine` (without the program name; see scanCommandLine) and, for
    // the "unregister" switch, deletes the Software/Brantel/Duvrel settings.
    // The new frame becomes the current one.
    ProgramFrame(const QString& programPath, const QString& commandLine);
    ~ProgramFrame();
    ProgramFrame(const ProgramFrame&) = delete;
    ProgramFrame& operator=(const ProgramFrame&) = delete;

    // The frame of the running program, or nullptr before one is made (for
    // example in tests of the window alone).
    static ProgramFrame* current();

    const std::optional<QString>& startText() const { return mStartText; }
    SettingsStore& settings() { return *mSettings; }

    // The start position: from the start text when it holds coordinates,
    // otherwise from the saved settings, with `dateAtStart` standing in for
    // a missing date. Read anew at every call.
    StartPosition startPosition(float dateAtStart) const;

    // Stores the window's position, elevation, date and datum (on close).
    void saveOnClose(double longitudeRad, double latitudeRad, double elevationKm, float decimalDate,
                     qint32 datum);

private:
    std::unique_ptr<SettingsStore> mSettings;
    std::optional<QString> mStartText;
};

} // namespace kestrin

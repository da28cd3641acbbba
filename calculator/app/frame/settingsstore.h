// Saved settings of the Kestrin calculator.
//
// The calculator keeps its settings where Windows programs keep them in the
// registry, under the same key names: QSettings with organisation "Brantel"
// and application "Kestrin" is the registry key Software\Brantel\Kestrin on
// Windows and the file $XDG_CONFIG_HOME/Brantel/Kestrin.conf (normally
// ~/.config/Brantel/Kestrin.conf) on Linux. The version key "2.0.0.0" is a
// group below it:
//
//   [2.0.0.0]
//   DefaultIcon=/usr/bin/kestrin   program path, written at every start
//   Lon=-90                        whole degrees, east positive
//   Lat=45                         whole degrees, north positive
//   Elv=0                          whole metres
//   Dat=1157238784                 bit pattern of the float decimal date
//   Dtm=13                         datum index 0..22
//   Mdl=1                          1: latest models for past dates (Options)
//
// Lon, Lat, Elv, Dat and Dtm are 32-bit integers. Minutes are not kept: a
// restart resumes at whole degrees.
#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace kestrin {

// Saved values in the units and types they are stored in.
struct SavedSettings {
    qint32 lon = -90; // whole degrees, east positive
    qint32 lat = 45;  // whole degrees, north positive
    qint32 elv = 0;   // whole metres
    float dat = 0.0f; // decimal year
    qint32 dtm = 13;  // datum index
};

// The values the main window hands over when it closes: longitude and
// latitude in radians, elevation in km, the decimal date, the datum index.
// Whole parts are taken toward zero; a value that is not finite or does not
// fit 32 bits is stored as the nearest 32-bit value (0 for NaN).
SavedSettings settingsFromWindow(double longitudeRad, double latitudeRad, double elevationKm,
                                 float decimalDate, qint32 datum);

class SettingsStore {
public:
    static constexpr const char* organisation = "Brantel";
    static constexpr const char* application = "Kestrin";
    static constexpr const char* versionGroup = "2.0.0.0";

    // Creates the machine-wide key (system scope; on Linux the file
    // Brantel/Kestrin.conf in the first folder of $XDG_CONFIG_DIRS, normally
    // /etc/xdg, which an ordinary user cannot write: that failure is
    // ignored) and opens the user key, which stays open for the life of the
    // store.
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Writes "DefaultIcon", the full path of the program file.
    void writeProgramPath(const QString& path);

    // Reads the saved values. A value that is missing, is not a 32-bit
    // integer, or is out of its range takes its default: Lon -90 (range
    // -180..180), Lat 45 (-90..90), Elv 0, Dtm 13 (0..22), and for Dat, or
    // a Dat whose bits are not a finite float, `defaultDate`. A finite Dat is
    // taken as it is (the window checks the date's range itself).
    SavedSettings load(float defaultDate) const;

    // Writes Lon, Lat, Elv, Dat (as its bit pattern) and Dtm and flushes
    // them. Write failures are ignored.
    void save(const SavedSettings& values);

    // The Options setting "Latest models for past dates": false when missing or
    // anything but 0 or 1. Written at once when the user changes it.
    bool loadLatestModels() const;
    void saveLatestModels(bool latest);

    // Path of the user settings file, for messages and tests.
    QString userFileName() const;

    // Deletes the settings of Software\Brantel\Duvrel (the "unregister"
    // switch). Failures are ignored.
    static void unregister();

private:
    std::unique_ptr<QSettings> mUser;
};

} // namespace kestrin

// The calculator's text report, its date arithmetic and the projection
// information text.
#pragma once

#include <QString>

#include <string>

namespace kestrin {

// Everything the ten-line location report shows, as the main window holds it.
struct ReportValues {
    float decimalDate = 0.0f;  // decimal year
    double declinationRad = 0; // the model's declination, east positive
    double elevationKm = 0;    // printed in metres
    double longitudeRad = 0;   // printed as its absolute value with East/West
    double latitudeRad = 0;    // printed as its absolute value with North/South
    bool east = false;         // the world quarter's east flag
    bool north = true;         // the world quarter's north flag
    QString datumName;         // text of the selected datum
    double eastingM = 0;
    double northingM = 0;
    qint32 zone = 0;           // signed, negative south
    double convergenceRad = 0; // grid convergence at the position
};

// Day of the year that a decimal date's fraction expresses: the whole part of
// (date - year) x 365, with the year the date's whole part toward zero. This
// is the inverse of the calculator's decimal date of a day (decimalDateOf in
// calculator/app/calculatormodel.h: day counted from 0, divided by 365); a date up to 1/32 day
// below a day's start, which is how a float often holds that start, counts as that day. A date
// beyond the 32-bit range or NaN gives year 0 and day 0.
void splitDecimalDate(float decimalDate, int& year, int& dayOfYear);

// The ten report lines, each ended by carriage return and line feed:
//   Kestrin Calculator, %d day of %d
//   Magnetic Declination, %6.2f
//   Elevation, %8.2f m
//   Longtitude, %9.5f degrees East|West
//   Latitude, %9.5f degrees North|South
//   Earth Datum, %s
//   UTM Easting, %9.3f km
//   UTM Northing, %9.3f km
//   UTM Zone, %4d
//   UTM Convergence, %6.2f
// Angles are printed in degrees. "Longtitude" is the program's established
// spelling, kept because users' scripts read these files.
std::string reportText(const ReportValues& values);

// Writes the report to `path` in one go, without newline translation,
// replacing an existing file. Returns false, writing nothing, when the file
// cannot be opened; the caller stays silent about it.
bool writeReport(const QString& path, const ReportValues& values);

// The text of Help > Info: the projection's report (at most 1023 characters
// of it are kept) followed by "   Magenetic model: <name>\n" (the line at
// most 255 characters). "Magenetic" is the program's established spelling.
std::string projectionInfoText(const std::string& projectionReport, const std::string& modelName);

} // namespace kestrin

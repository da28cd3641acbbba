// The text report, its file, the day of a decimal date and the projection information text.
#include "app/frame/report.h"

#include <QFile>

#include <cmath>
#include <cstdio>

namespace kestrin {

namespace {

// 180 / pi, the calculator's radians-to-degrees factor.
constexpr double degreesPerRadian = 57.29577951308232;

// One line of one number; the largest double printed with "%f" takes 317
// characters, so the buffer always holds the whole line.
template <typename... Args> void appendLine(std::string& out, const char* format, Args... args) {
    char line[400];
    std::snprintf(line, sizeof line, format, args...);
    out += line;
    out += "\r\n";
}

} // namespace

void splitDecimalDate(float decimalDate, int& year, int& dayOfYear) {
    year = 0;
    dayOfYear = 0;
    if (!(std::fabs(decimalDate) < 2147483647.0f))
        return;
    year = int(decimalDate); // toward zero
    // A float year near 2000 resolves 2^-13 years, 0.045 days, so the date of
    // a day's start (year + day/365) is often stored up to 0.023 days below
    // it, and the plain whole part would name the day before. 1/32 day lifts
    // such dates back into their day and leaves any typed date with two
    // decimals (2000.50 is day 182.5) in its day.
    const double days = (double(decimalDate) - year) * 365 + 1.0 / 32;
    dayOfYear = int(days);
}

std::string reportText(const ReportValues& v) {
    int year = 0;
    int day = 0;
    splitDecimalDate(v.decimalDate, year, day);
    std::string out;
    appendLine(out, "Kestrin Calculator, %d day of %d", day, year);
    appendLine(out, "Magnetic Declination, %6.2f", v.declinationRad * degreesPerRadian);
    // The elevation is held in km and shown in metres, so the line says "m".
    appendLine(out, "Elevation, %8.2f m", v.elevationKm * 1000);
    appendLine(out, "Longtitude, %9.5f degrees %s", std::fabs(v.longitudeRad) * degreesPerRadian,
               v.east ? "East" : "West");
    appendLine(out, "Latitude, %9.5f degrees %s", std::fabs(v.latitudeRad) * degreesPerRadian,
               v.north ? "North" : "South");
    out += "Earth Datum, " + v.datumName.toStdString() + "\r\n";
    appendLine(out, "UTM Easting, %9.3f km", v.eastingM * 0.001);
    appendLine(out, "UTM Northing, %9.3f km", v.northingM * 0.001);
    appendLine(out, "UTM Zone, %4d", int(v.zone));
    appendLine(out, "UTM Convergence, %6.2f", v.convergenceRad * degreesPerRadian);
    return out;
}

bool writeReport(const QString& path, const ReportValues& values) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::string text = reportText(values);
    file.write(text.data(), qint64(text.size()));
    return true;
}

std::string projectionInfoText(const std::string& projectionReport, const std::string& modelName) {
    std::string text = projectionReport.substr(0, 1023);
    std::string line = "   Magenetic model: " + modelName + "\n";
    if (line.size() > 255) {
        line.resize(255);
    }
    return text + line;
}

} // namespace kestrin

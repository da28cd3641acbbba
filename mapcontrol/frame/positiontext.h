// Positions as people write them: the MGRS reference of a WGS 84 position for the status bar,
// and the reader of the Go to box, which takes latitude and longitude, UTM and MGRS.
//
// MGRS is defined on WGS 84, so both functions work in WGS 84 degrees; the caller converts
// from and to the map's system. References are computed by GeographicLib (MGRS, UTMUPS), which
// applies the Norway and Svalbard zone exceptions and gives UPS references ("Z AE 38561 81304")
// poleward of 84° N and 80° S.
//
// Accepted Go to texts (case and spacing free):
//   latitude and longitude, latitude first unless hemisphere letters say otherwise:
//     "47.6062 -122.3321", "47.6062N 122.3321W", "N 47 36.372 W 122 19.926",
//     "47°36'22.3\"N, 122°19'55.6\"W", "-33 52 4 151 12 26" (three numbers each)
//   UTM, zone with hemisphere (N, S) or latitude band (C-X without I and O), easting, northing
//     in metres: "10N 597168 5020358", "10T 597168 5020358", "33 S 500000 4000000"
//   MGRS, spaces allowed: "10TER9716820358", "10T ER 97168 20358", "ZAE3856181304"
#pragma once

#include <QString>

#include <vector>

namespace fenmap {

// The message for a text the reader cannot read: it names the accepted forms.
extern const QString kGoToForms;

// "10T ER 97168 20358": the MGRS reference at 1 m (five digits each of easting and northing,
// truncated, not rounded, as MGRS references are) of a WGS 84 position; the UTM zone is written
// without a leading zero ("4Q FJ ..."); in the polar regions the UPS reference as GeographicLib
// gives it, grouped the same way ("Z AE 38561 81304"). Empty for a latitude outside [-90, 90]
// or a non-finite value. Never throws.
QString mgrsText(double lonDeg, double latDeg);

struct PositionReading {
    double latDeg = 0; // WGS 84, north positive
    double lonDeg = 0; // WGS 84, east positive, in [-180, 180]
    // How the text was read, for a question between two readings ("zone 10, southern
    // hemisphere: 55.91° S 121.76° W").
    QString description;
};

struct PositionParse {
    enum class Form { Unreadable, LatLong, Utm, Mgrs };
    Form form = Form::Unreadable;
    // None: unreadable (error says why); one: the position; two: a UTM text whose letter reads
    // both as a hemisphere and as a latitude band, each agreeing with the northing (ask which).
    std::vector<PositionReading> readings;
    QString error;
};

// Reads a Go to text. Never throws; any text, also binary junk, is answered.
PositionParse parsePosition(const QString& text);

} // namespace fenmap

// The measuring tools: "CalcDistance" reports the length of a tracked line in kilometres and
// miles, "CalcArea" the area of a tracked polygon. Nothing is stored.
//
// Both measure in the UTM zone of the drawn shape's own centre, in metres. The area of a
// map in metres or degrees is reported in square kilometres with two decimals; a map in any
// other unit (feet, ...) reports its area in its own square units, as the map measures it.
#pragma once

#include "tools/tooldispatch.h"

#include <QString>

namespace fenmap {

// Statute miles per kilometre (1 mile = 1.609344 km exactly).
constexpr double kMilesPerKm = 1.0 / 1.609344;

inline const QString kProjectionNotSet =
    QStringLiteral("The projection for the map must be set before you can use this tool.");

// "The distance is " + km + " Km " + miles + " Miles", both "###,###,##0.00".
QString distanceMessage(double metres);
// "The area is " + km2 ("##,##0.00") + "KM Sqaured Units".
QString areaMessageKm2(double squareMetres);
// "The area is " + plain text of the area + " " + unit name + " " + "Squared".
QString areaMessageUnits(double area, const QString& unitsName);

void registerMeasureTools(ToolRegistry& registry);

} // namespace fenmap

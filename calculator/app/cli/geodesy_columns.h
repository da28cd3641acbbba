// Grid columns of the batch calculator: UTM values, the inverse and datum-shift modes and
// the projection report.
#pragma once

// The batch calculator's grid side: UTM columns of a position, the inverse and datum-shift
// line modes and the projection report, all on the calculator's datums (0 to 22).
//
// Field mode appends  ZONE EASTING NORTHING CONV  to every computed line: the signed zone as
// the calculator chooses it (negative south), easting and northing in metres (4 decimals) and
// the grid convergence in degrees (6 decimals).
// Inverse mode reads  EASTING NORTHING ZONE [DATUM]  and writes  LON LAT  (degrees, 10
// decimals). Shift mode reads  LON LAT ELEV_M  and writes the position on the other datum as
// LON LAT ELEV_M  (10, 10 and 4 decimals).

#include "app/cli/cli_core.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrin::cli {

// A datum field: a whole number from 0 to 22 ("13", "+7") or a datum's name as listed, with
// case and spaces ignored ("wgs1984", "North American 1927"); nothing for any other text.
std::optional<int> parseDatum(std::string_view field);

// UTM values of one position.
struct GridColumns {
    int zone = 0; // signed: negative south of the equator
    double eastingM = 0;
    double northingM = 0;
    double convergenceDeg = 0;
};

// The grid values of a position (degrees) on `datum`, in the zone that holds it.
GridColumns computeGrid(double longitudeDeg, double latitudeDeg, int datum);

// "ZONE EASTING NORTHING CONV"
std::string formatGridColumns(const GridColumns& columns);

// One line of inverse mode; `datum` is taken when the line has no DATUM column.
LineResult processInverseLine(std::string_view line, int datum);

// One line of shift mode: from datum `from` onto datum `to`.
LineResult processShiftLine(std::string_view line, int from, int to);

// The UTM report for the position given by the --report arguments
// LON LAT [DATE [ELEV_M [DATUM]]], `datum` when DATUM is not given. On bad arguments sets
// `error` and answers nothing.
std::optional<std::string> reportFor(std::span<const std::string_view> arguments, int datum,
                                     std::string& error);

} // namespace kestrin::cli

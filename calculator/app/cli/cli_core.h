// Line processing of the batch calculator kestrin-cli: options, the input line format and
// the field columns of the output line.
#pragma once

// The batch calculator's line processing: reads positions as text lines, answers one text
// line per input line. Kept apart from main() so that every rule of the format is testable.
//
// Input line:  LON LAT DATE [ELEV_M [DATUM]]
//   longitude and latitude in decimal degrees (east and north positive), the decimal year,
//   the height above the ellipsoid in metres (default 0) and the datum index 0 to 22 (default
//   the --datum option, else 13, "North American 1927").
// Output line: DECL INCL H F MODEL ZONE EASTING NORTHING CONV DDECL COMPASS GMA MGRS DUNC
//   declination and inclination in degrees (6 decimals), horizontal and total intensity in nT
//   (3 decimals), the name of the coefficient set used, then the UTM zone, easting, northing
//   and grid convergence of the position on the datum (geodesy_columns.h), then the annual
//   change of the declination (degrees per year, 4 decimals), the compass caution ("ok",
//   "caution" below 6000 nT horizontal intensity, "warning" below 2000 nT) and the
//   grid-magnetic angle, declination minus convergence (degrees, 6 decimals): the angle to add
//   to a magnetic bearing to get a grid bearing; then the MGRS reference of the position moved
//   to WGS 84 (four words, "10T ER 97168 20358", or "-") and, for WMM2025 only, the
//   declination's uncertainty in degrees (2 decimals; "warning" in the blackout zones).
// --inverse, --shift and --report choose the other modes of geodesy_columns.h.
// A line that cannot be computed answers "error: <reason>"; a blank line answers a blank line.

#include "fieldmodel/modelchoice.h"

#include <iosfwd>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::cli {

// What a run does with its input.
enum class Mode {
    Field,   // field and grid columns of positions
    Inverse, // --inverse: positions of grid values
    Shift,   // --shift FROM TO: positions moved between datums
    Report,  // --report LON LAT [DATE [ELEV_M [DATUM]]]: the projection report, no input
};

// The calculator's datum when none is given: "North American 1927".
inline constexpr int kDefaultDatumIndex = 13;

// How a run treats its lines; set from the command line.
struct Options {
    bool help = false;
    Mode mode = Mode::Field;
    bool listDatums = false;              // --list-datums
    ModelSet models = ModelSet::Designed; // --models designed|latest
    int datum = kDefaultDatumIndex;       // --datum N|NAME: for lines without a DATUM column
    int shiftFrom = 0;                    // --shift FROM TO
    int shiftTo = 0;
    std::vector<std::string> reportArguments; // the values after --report
};

struct ParsedArguments {
    Options options;
    std::string error; // empty when the arguments were understood
};

// Reads the command-line arguments (without the program name).
ParsedArguments parseArguments(std::span<const std::string_view> arguments);

// Text printed by --help.
std::string helpText();

// Accepted input ranges.
inline constexpr double kMinDate = 1900.0;
inline constexpr double kMaxDate = 2030.0;
inline constexpr double kMinElevationM = -1000.0;
inline constexpr double kMaxElevationM = 600000.0;

// One position as read from a line.
struct Position {
    double longitudeDeg = 0;
    double latitudeDeg = 0;
    double date = 0;       // decimal year
    double elevationM = 0; // metres above the ellipsoid
};

// Field values of one position, in the units of the output line.
struct FieldColumns {
    double declinationDeg = 0; // NaN when the model cannot determine it
    double inclinationDeg = 0; // NaN when the model cannot determine it
    double horizontalNt = 0;
    double totalNt = 0;
    std::string model;                      // model_name of the coefficient set
    double declinationChangeDegPerYear = 0; // NaN when the declination cannot be determined
    CompassCaution caution = CompassCaution::None;
    double declinationUncertaintyDeg =
        std::numeric_limits<double>::quiet_NaN(); // NaN unless the model is WMM2025 (and H >= 2000
                                                  // nT)
    bool uncertaintyModel = false;                // the model publishes an uncertainty (WMM2025)
    std::string mgrs; // MGRS reference on WGS 84; empty where there is none
};

// Whitespace-separated fields of a line (spaces, tabs, a trailing carriage return).
std::vector<std::string_view> splitFields(std::string_view line);

// A complete decimal number ("12", "-3.5", "+7", "1e3"); nothing for any other text and for
// infinities and NaN.
std::optional<double> parseNumber(std::string_view field);

// Reads LON LAT DATE [ELEV_M] and checks the ranges; on failure sets `error` to the reason.
std::optional<Position> parsePosition(std::span<const std::string_view> fields, std::string& error);

// Runs the field model the calculator would pick for this date typed from scratch
// (modelchoice.h): magnet1 below 2000.0, magnet2 from 2000.0 to 2005.0, IGRF-14 to 2025.0 and
// WMM2025 to 2030.0; with ModelSet::Latest IGRF-14 from 1900.0. On failure sets `error` to the
// model's message.
// The position lies on `datum` (0..22); the MGRS column moves it to WGS 84 first.
std::optional<FieldColumns> computeField(const Position& position, std::string& error,
                                         ModelSet models = ModelSet::Designed,
                                         int datum = kDefaultDatumIndex);

// The text of --list-datums: one line per datum, "INDEX  NAME  ELLIPSOID".
std::string datumListText();

// "DECL INCL H F MODEL"
std::string formatFieldColumns(const FieldColumns& columns);

// "DDECL COMPASS GMA": annual change, compass caution and grid-magnetic angle, from the field
// columns and the grid convergence (degrees, positive where grid north lies east of true north).
std::string formatBearingColumns(const FieldColumns& columns, double convergenceDeg);

// " MGRS[ DUNC]": the reference columns, each with its leading blank; DUNC is left out for
// models without a published uncertainty.
std::string formatReferenceColumns(const FieldColumns& columns);

struct LineResult {
    bool ok = true;   // false for an error line
    std::string text; // the output line, without its line end
};

// Processes one input line into one output line.
LineResult processLine(std::string_view line, const Options& options);

// Processes every line of `in` into `out`. Returns the exit status: 0 when every line was
// computed (or blank), 1 when at least one line answered an error.
int runBatch(std::istream& in, std::ostream& out, const Options& options);

} // namespace kestrin::cli

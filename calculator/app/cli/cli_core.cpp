// The batch calculator's arguments, line parsing, field columns and the batch loop.
#include "app/cli/cli_core.h"

#include "app/calculatormodel.h"
#include "fieldmodel/magnet.h"
#include "geodesy/datums.h"
#include "app/cli/geodesy_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>

namespace kestrin::cli {
namespace {

// The degree and radian factors pi/180 and 180/pi; the text format uses degrees while the field
// model and the grid functions take radians.
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
// Shared by parsePosition's field-count check and processLine's check for more than five fields,
// so both cases answer with the same reason.
constexpr char kFormatReason[] = "expected LON LAT DATE [ELEV_M [DATUM]]";

// '\r' counts as a separator, so a line ending in CRLF does not leave a carriage return stuck to
// its last field; '\n' is not in the set.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The model marks an angle it cannot determine with the float value kUndeterminedAngle, compared
// exactly here; NaN then prints as "nan" through "%.6f". Any other value is only scaled, for
// example 0.5 rad to 28.647890 degrees.
double angleDeg(float radians) {
    if (radians == kUndeterminedAngle)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(radians) * kDegPerRad;
}

} // namespace

// Arguments are read left to right, and an option's values are consumed by advancing i. The first
// error returns at once, with the options read so far, so callers must test error before using
// options.
ParsedArguments parseArguments(std::span<const std::string_view> arguments) {
    ParsedArguments parsed;
    Options& o = parsed.options;
    // Mode starts as Field, so the first mode option always succeeds and repeating the same one is
    // accepted. For example, "--inverse --inverse" passes, while "--inverse --shift" fails.
    const auto chooseMode = [&](Mode mode) {
        if (o.mode != Mode::Field && o.mode != mode) {
            parsed.error = "only one of --inverse, --shift and --report";
            return false;
        }
        o.mode = mode;
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        // The number of arguments after this one; a value option checks it before reading ahead.
        // For example, a trailing "--datum" has left 0, gets nullopt and reports the error.
        const std::size_t left = arguments.size() - i - 1;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--datum") {
            const auto datum = left >= 1 ? parseDatum(arguments[i + 1]) : std::nullopt;
            if (!datum) {
                parsed.error = "--datum needs a datum from 0 to 22 or its name (see --list-datums)";
                return parsed;
            }
            o.datum = *datum;
            ++i;
        } else if (a == "--list-datums") {
            o.listDatums = true;
        } else if (a == "--models") {
            // A missing value leaves an empty view, which matches neither name and so reaches the
            // error.
            const std::string_view set = left >= 1 ? arguments[i + 1] : std::string_view();
            if (set == "latest") {
                o.models = ModelSet::Latest;
            } else if (set == "designed") {
                o.models = ModelSet::Designed;
            } else {
                parsed.error = "--models needs 'designed' or 'latest'";
                return parsed;
            }
            ++i;
        } else if (a == "--inverse") {
            if (!chooseMode(Mode::Inverse))
                return parsed;
        } else if (a == "--shift") {
            // Both datums are checked before the mode is taken, and i advances by two to skip
            // them.
            const auto from = left >= 1 ? parseDatum(arguments[i + 1]) : std::nullopt;
            const auto to = left >= 2 ? parseDatum(arguments[i + 2]) : std::nullopt;
            if (!from || !to) {
                parsed.error = "--shift needs FROM and TO datums from 0 to 22";
                return parsed;
            }
            if (!chooseMode(Mode::Shift))
                return parsed;
            o.shiftFrom = *from;
            o.shiftTo = *to;
            i += 2;
        } else if (a == "--report") {
            if (!chooseMode(Mode::Report))
                return parsed;
            // Its values are the numbers that follow, negative ones included.
            while (i + 1 < arguments.size() && o.reportArguments.size() < 5 &&
                   parseNumber(arguments[i + 1])) {
                o.reportArguments.emplace_back(arguments[++i]);
            }
            // For example, "--report 10" takes one value and fails here.
            if (o.reportArguments.size() < 2) {
                parsed.error = "--report needs LON LAT [DATE [ELEV_M [DATUM]]]";
                return parsed;
            }
        } else {
            // Any other token ends parsing, including a stray number after a complete option.
            parsed.error = "unknown argument '" + std::string(a) + "'";
            return parsed;
        }
    }
    return parsed;
}

// The ranges, defaults and column order in this text are written out literally rather than taken
// from kMinDate, kMaxElevationM or the format functions, so a change there needs a matching edit
// here.
std::string helpText() {
    return "Usage: kestrin-cli [--help] [--datum N|NAME] [--models designed|latest] < "
           "positions.txt\n"
           "       kestrin-cli --inverse [--datum N|NAME] < grid.txt\n"
           "       kestrin-cli --shift FROM TO < positions.txt\n"
           "       kestrin-cli --report LON LAT [DATE [ELEV_M [DATUM]]] [--datum N|NAME]\n"
           "       kestrin-cli --list-datums\n"
           "\n"
           "Computes the Earth's main magnetic field and the UTM grid values for a list of\n"
           "positions.\n"
           "\n"
           "Reads one position per line from standard input:\n"
           "  LON LAT DATE [ELEV_M]\n"
           "  LON LAT DATE ELEV_M DATUM\n"
           "    LON, LAT  decimal degrees, east and north positive (-180 to 180, -90 to 90)\n"
           "    DATE      decimal year, 1900 to 2030\n"
           "    ELEV_M    metres above the ellipsoid, -1000 to 600000 (default 0)\n"
           "    DATUM     datum index 0 to 22 or its name without spaces, such as wgs1984\n"
           "              (default --datum, else 13, North American 1927; see --list-datums)\n"
           "\n"
           "Field models by date (both ends included):\n"
           "  1900.0 to 2000.0  DGRF00 ... DGRF95: IGRF-8 reference field of the five-year\n"
           "                    slot, interpolated (below 2000.0)\n"
           "  2000.0 to 2005.0  WMM2000, extrapolated from 2000.0\n"
           "  2005.0 to 2025.0  IGRF14-2005 ... IGRF14-2020: IGRF-14 of the five-year slot,\n"
           "                    interpolated (after 2005.0)\n"
           "  2025.0 to 2030.0  WMM2025, extrapolated from 2025.0\n"
           "  --models latest   IGRF-14 for every date from 1900.0 to 2025.0, WMM2025 after\n"
           "\n"
           "Writes one line per input line:\n"
           "  DECL INCL H F MODEL ZONE EASTING NORTHING CONV DDECL COMPASS GMA MGRS DUNC\n"
           "    DECL, INCL  declination (east positive) and inclination (down positive),\n"
           "                degrees; nan where the angle cannot be determined\n"
           "    H, F        horizontal and total intensity, nT\n"
           "    MODEL       the coefficient set used (see above)\n"
           "    ZONE        UTM zone, negative south of the equator (61 at +180 degrees)\n"
           "    EASTING, NORTHING  UTM grid values on the datum, metres\n"
           "    CONV        grid convergence, degrees\n"
           "    DDECL       annual change of the declination, degrees per year\n"
           "    COMPASS     ok; caution where the horizontal field is below 6000 nT (compass\n"
           "                unreliable); warning below 2000 nT (compass unusable, near the\n"
           "                magnetic poles)\n"
           "    GMA         grid-magnetic angle, degrees: add it to a magnetic bearing to get\n"
           "                the grid bearing (subtract it when negative)\n"
           "    MGRS        MGRS grid reference of the position moved to WGS 84 by the\n"
           "                datum shift, 1 m (ten digits, truncated), four words such as\n"
           "                10T ER 97168 20358 (UPS near the poles: Z AH 12345 67890);\n"
           "                - where there is none\n"
           "    DUNC        WMM2025 only: the declination's uncertainty, degrees,\n"
           "                sqrt(0.26^2 + (5417 nT / H)^2); warning where H is below\n"
           "                2000 nT; empty for the other models\n"
           "\n"
           "--inverse reads EASTING NORTHING ZONE [DATUM] and writes LON LAT (degrees).\n"
           "--shift FROM TO reads LON LAT ELEV_M on datum FROM and writes them on datum TO.\n"
           "--report prints the UTM projection parameters for the position and reads nothing.\n"
           "\n"
           "A line that cannot be computed answers 'error: <reason>' and the next lines\n"
           "still run; a blank line answers a blank line. The exit status is 1 when any\n"
           "line failed, 0 otherwise.\n"
           "\n"
           "Example:\n"
           "  echo '-88.5 44.5 2003.5 300' | kestrin-cli\n"
           "  echo '263546.9935 4987112.4434 16' | kestrin-cli --inverse\n";
}

// Runs of separators collapse, and leading or trailing ones are dropped; a blank line gives an
// empty vector. The views point into `line`, so they are only valid while its storage lives. For
// example, "  -88.5\t44.5 \r" gives {"-88.5", "44.5"}.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// std::from_chars does not accept a leading '+', so one is removed first. The second check rejects
// "+" alone and "++7". A trailing remainder ("12abc"), an out-of-range value ("1e400",
// errc::result_out_of_range) and "inf" or "nan" all return nothing.
std::optional<double> parseNumber(std::string_view field) {
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    if (field.empty() || field.front() == '+')
        return std::nullopt;
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Exactly three or four fields are accepted. The range checks run in field order and report only
// the first failure, and every bound is inclusive, so 180, -90, 1900 and 2030 pass. The negated
// form !(lo <= x <= hi) also rejects NaN.
std::optional<Position> parsePosition(std::span<const std::string_view> fields,
                                      std::string& error) {
    if (fields.size() < 3 || fields.size() > 4) {
        error = kFormatReason;
        return std::nullopt;
    }
    // Zero-initialised, so a line without ELEV_M gets elevation 0.
    double values[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto v = parseNumber(fields[i]);
        if (!v) {
            error = "not a number: " + std::string(fields[i]);
            return std::nullopt;
        }
        values[i] = *v;
    }
    const Position p{values[0], values[1], values[2], values[3]};
    if (!(p.longitudeDeg >= -180.0 && p.longitudeDeg <= 180.0)) {
        error = "longitude outside -180 to 180";
        return std::nullopt;
    }
    if (!(p.latitudeDeg >= -90.0 && p.latitudeDeg <= 90.0)) {
        error = "latitude outside -90 to 90";
        return std::nullopt;
    }
    if (!(p.date >= kMinDate && p.date <= kMaxDate)) {
        error = "date outside 1900 to 2030";
        return std::nullopt;
    }
    if (!(p.elevationM >= kMinElevationM && p.elevationM <= kMaxElevationM)) {
        error = "elevation outside -1000 to 600000 m";
        return std::nullopt;
    }
    return p;
}

// The CalculatorModel does its work while being constructed, so ModelComputed can be read right
// after. The date is narrowed to float, whose spacing between 1024 and 2048 is 2^-13, about
// 0.000122 year; date digits finer than that are lost.
std::optional<FieldColumns> computeField(const Position& position, std::string& error,
                                         ModelSet models, int datum) {
    // The calculator's model of a position typed from scratch; the field model works in single
    // precision: radians, km, decimal year.
    const CalculatorModel calculator(
        position.longitudeDeg * kRadPerDeg, position.latitudeDeg * kRadPerDeg,
        position.elevationM / 1000.0, static_cast<float>(position.date), datum, models);
    // The pointer is borrowed from calculator.Magnet and is valid only while `calculator` lives,
    // which is the rest of this function. Every value is copied into the columns before returning.
    const magnet1* model = calculator.Magnet.get();
    // Only one trailing newline is removed, so the model's message fits after "error: " on a
    // single output line.
    if (!calculator.ModelComputed) {
        std::string_view text(calculator.MessageText);
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        error = std::string(text);
        return std::nullopt;
    }
    FieldColumns columns;
    columns.declinationDeg = angleDeg(model->declination);
    columns.inclinationDeg = angleDeg(model->inclination);
    columns.horizontalNt = model->horizontal;
    columns.totalNt = model->total;
    columns.model = model->model_name;
    // The rate is only reported when the declination itself is defined; otherwise it is NaN as
    // well.
    columns.declinationChangeDegPerYear =
        std::isnan(columns.declinationDeg)
            ? std::numeric_limits<double>::quiet_NaN()
            : static_cast<double>(model->declination_change()) * kDegPerRad;
    columns.caution = compassCaution(model->horizontal);
    columns.declinationUncertaintyDeg = calculator.DeclinationUncertaintyDeg();
    // formatReferenceColumns reads this flag to tell a WMM2025 line with no uncertainty number
    // (which prints "warning" under the Warning caution) from a line of another model (which
    // prints nothing).
    columns.uncertaintyModel = familyOf(*model) == ModelFamily::Wmm2025;
    columns.mgrs = calculator.MgrsReference();
    return columns;
}

// The index printed is the same number parseDatum accepts. "%-24s" pads each name to 24 columns,
// and snprintf truncates rather than overflowing the 96-byte line.
std::string datumListText() {
    std::string text;
    for (int i = 0; i < kDatumCount; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%2d  %-24s %s\n", i, kDatums[i].name,
                      kEllipsoids[kDatums[i].ellipsoid].name);
        text += line;
    }
    return text;
}

// The declination and convergence are converted to radians for gridMagneticAngle, and the result
// is converted back to degrees. A NaN rate prints as "nan"; snprintf bounds the text to the
// 96-byte buffer.
std::string formatBearingColumns(const FieldColumns& c, double convergenceDeg) {
    const char* caution = c.caution == CompassCaution::Warning   ? "warning"
                          : c.caution == CompassCaution::Caution ? "caution"
                                                                 : "ok";
    const double gma =
        gridMagneticAngle(c.declinationDeg * kRadPerDeg, convergenceDeg * kRadPerDeg) * kDegPerRad;
    char text[96];
    std::snprintf(text, sizeof text, "%.4f %s %.6f", c.declinationChangeDegPerYear, caution, gma);
    return text;
}

// Every column starts with its own blank, so the caller appends this without a separator. The DUNC
// column is either the uncertainty to two decimals (0.3456 prints " 0.35"), "warning", or nothing
// at all.
std::string formatReferenceColumns(const FieldColumns& c) {
    std::string text = " " + (c.mgrs.empty() ? std::string("-") : c.mgrs);
    if (!std::isnan(c.declinationUncertaintyDeg)) {
        char number[32];
        std::snprintf(number, sizeof number, " %.2f", c.declinationUncertaintyDeg);
        text += number;
    } else if (c.uncertaintyModel && c.caution == CompassCaution::Warning) {
        text += " warning";
    }
    return text;
}

// The model name comes last, so a long name is cut at 159 characters by snprintf rather than
// overflowing the buffer.
std::string formatFieldColumns(const FieldColumns& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%.6f %.6f %.3f %.3f %s", c.declinationDeg, c.inclinationDeg,
                  c.horizontalNt, c.totalNt, c.model.c_str());
    return text;
}

// --inverse and --shift lines have their own formats, so they are handed over before any field
// parsing.
LineResult processLine(std::string_view line, const Options& options) {
    if (options.mode == Mode::Inverse)
        return processInverseLine(line, options.datum);
    if (options.mode == Mode::Shift)
        return processShiftLine(line, options.shiftFrom, options.shiftTo);
    const auto fields = splitFields(line);
    // A blank line counts as success and echoes a blank line, which keeps the output aligned with
    // the input.
    if (fields.empty())
        return {true, ""};
    // More than five fields are rejected here. parsePosition sees at most the first four, so it
    // rejects one or two fields, while a five-field line passes there and has its fifth field read
    // as the datum.
    if (fields.size() > 5)
        return {false, std::string("error: ") + kFormatReason};
    std::string error;
    const std::span<const std::string_view> all(fields);
    const auto position = parsePosition(all.first(std::min<std::size_t>(fields.size(), 4)), error);
    if (!position)
        return {false, "error: " + error};
    // A DATUM column overrides --datum for this line only.
    int datum = options.datum;
    if (fields.size() == 5) {
        const auto d = parseDatum(fields[4]);
        if (!d)
            return {false, "error: datum outside 0 to 22: " + std::string(fields[4])};
        datum = *d;
    }
    const auto field = computeField(*position, error, options.models, datum);
    if (!field)
        return {false, "error: " + error};
    // The grid uses the same datum as the MGRS column, and its convergence feeds the GMA column.
    const GridColumns grid = computeGrid(position->longitudeDeg, position->latitudeDeg, datum);
    return {true, formatFieldColumns(*field) + " " + formatGridColumns(grid) + " " +
                      formatBearingColumns(*field, grid.convergenceDeg) +
                      formatReferenceColumns(*field)};
}

// Each input line, even a failed one, produces exactly one output line, so output line N answers
// input line N. std::getline strips '\n', and a last line without a newline is still processed.
// Once a line fails, the status stays 1.
int runBatch(std::istream& in, std::ostream& out, const Options& options) {
    int status = 0;
    for (std::string line; std::getline(in, line);) {
        const LineResult result = processLine(line, options);
        out << result.text << '\n';
        if (!result.ok)
            status = 1;
    }
    out.flush();
    return status;
}

} // namespace kestrin::cli

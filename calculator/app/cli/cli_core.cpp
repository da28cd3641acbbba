#include "cli_core.h"

#include "calculator/fieldmodel/magnet.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>

namespace kestrin::cli {
namespace {

constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
constexpr char kFormatReason[] = "expected LON LAT DATE [ELEV_M]";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

double angleDeg(float radians) {
    if (radians == kUndeterminedAngle)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(radians) * kDegPerRad;
}

} // namespace

ParsedArguments parseArguments(std::span<const std::string_view> arguments) {
    ParsedArguments parsed;
    for (const std::string_view a : arguments) {
        if (a == "--help" || a == "-h") {
            parsed.options.help = true;
        } else {
            parsed.error = "unknown argument '" + std::string(a) + "'";
            return parsed;
        }
    }
    return parsed;
}

std::string helpText() {
    return "Usage: kestrin-cli [--help] < positions.txt\n"
           "\n"
           "Computes the Earth's main magnetic field for a list of positions.\n"
           "\n"
           "Reads one position per line from standard input:\n"
           "  LON LAT DATE [ELEV_M]\n"
           "    LON, LAT  decimal degrees, east and north positive (-180 to 180, -90 to 90)\n"
           "    DATE      decimal year, 1900 to 2005\n"
           "    ELEV_M    metres above the ellipsoid, -1000 to 600000 (default 0)\n"
           "\n"
           "Writes one line per input line:\n"
           "  DECL INCL H F MODEL\n"
           "    DECL, INCL  declination (east positive) and inclination (down positive),\n"
           "                degrees; nan where the angle cannot be determined\n"
           "    H, F        horizontal and total intensity, nT\n"
           "    MODEL       coefficient set: DGRF00 ... DGRF95 (reference field of the\n"
           "                five-year slot, interpolated) before 2000.0, WMM2000 (extrapolated)\n"
           "                from 2000.0\n"
           "A line that cannot be computed answers 'error: <reason>' and the next lines\n"
           "still run; a blank line answers a blank line. The exit status is 1 when any\n"
           "line failed, 0 otherwise.\n"
           "\n"
           "Example:\n"
           "  echo '-88.5 44.5 2003.5 300' | kestrin-cli\n";
}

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

std::optional<Position> parsePosition(std::span<const std::string_view> fields,
                                      std::string& error) {
    if (fields.size() < 3 || fields.size() > 4) {
        error = kFormatReason;
        return std::nullopt;
    }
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
        error = "date outside 1900 to 2005";
        return std::nullopt;
    }
    if (!(p.elevationM >= kMinElevationM && p.elevationM <= kMaxElevationM)) {
        error = "elevation outside -1000 to 600000 m";
        return std::nullopt;
    }
    return p;
}

std::optional<FieldColumns> computeField(const Position& position, std::string& error) {
    // The model works in single precision: radians, km, decimal year.
    const float date = static_cast<float>(position.date);
    const float longitude = static_cast<float>(position.longitudeDeg * kRadPerDeg);
    const float latitude = static_cast<float>(position.latitudeDeg * kRadPerDeg);
    const float elevation = static_cast<float>(position.elevationM / 1000.0);

    char message[kMessageBufferSize] = {};
    std::unique_ptr<magnet1> model;
    if (date < 2000.0f)
        model = std::make_unique<magnet1>(date, longitude, latitude, elevation, message);
    else
        model = std::make_unique<magnet2>(date, longitude, latitude, elevation, message);
    // The constructor's calculation leaves no result flag; asking again does.
    if (!model->calculate(message)) {
        std::string_view text(message);
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        error = std::string(text);
        return std::nullopt;
    }
    return FieldColumns{angleDeg(model->declination), angleDeg(model->inclination),
                        model->horizontal, model->total, model->model_name};
}

std::string formatFieldColumns(const FieldColumns& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%.6f %.6f %.3f %.3f %s", c.declinationDeg, c.inclinationDeg,
                  c.horizontalNt, c.totalNt, c.model.c_str());
    return text;
}

LineResult processLine(std::string_view line, const Options& /*options*/) {
    const auto fields = splitFields(line);
    if (fields.empty())
        return {true, ""};
    std::string error;
    const auto position = parsePosition(fields, error);
    if (!position)
        return {false, "error: " + error};
    const auto field = computeField(*position, error);
    if (!field)
        return {false, "error: " + error};
    return {true, formatFieldColumns(*field)};
}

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

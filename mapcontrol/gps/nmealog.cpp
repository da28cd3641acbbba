// The tolerant NMEA log reader: RMC sentences of any talker and NMEA version to fixes.
#include "nmealog.h"

#include "parseutils.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace fenmap {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A run of digits as an integer; false unless every character is a digit.
bool digitsValue(std::string_view text, int& value) {
    if (text.empty()) {
        return false;
    }
    int v = 0;
    for (char c : text) {
        if (!isDigit(c)) {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// A plain unsigned decimal number "ddd" or "ddd.ddd" (what NMEA puts in its numeric fields).
bool plainNumber(std::string_view text, double& value) {
    if (text.empty() || text.size() > 32) {
        return false;
    }
    for (char c : text) {
        if (!isDigit(c) && c != '.') {
            return false;
        }
    }
    return CParseUtils::toNumber(text, value);
}

// hhmmss or hhmmss.sss to seconds of the day; NaN when malformed.
double timeOfDay(std::string_view text) {
    int h = 0;
    int m = 0;
    int s = 0;
    if (text.size() < 6 || !digitsValue(text.substr(0, 2), h) ||
        !digitsValue(text.substr(2, 2), m) || !digitsValue(text.substr(4, 2), s)) {
        return kNaN;
    }
    double fraction = 0;
    if (text.size() > 6) {
        if (text[6] != '.' || text.size() == 7 || !plainNumber(text.substr(6), fraction)) {
            return kNaN;
        }
    }
    // 60 seconds is a leap second.
    if (h > 23 || m > 59 || s > 60) {
        return kNaN;
    }
    return h * 3600.0 + m * 60.0 + s + fraction;
}

// ddmmyy to days since 1970 (years 80 to 99 are 1980 to 1999, the others 2000 to 2079, as
// GPS receivers have no dates before 1980); false when malformed.
bool dateDays(std::string_view text, std::int64_t& days) {
    int d = 0;
    int m = 0;
    int y = 0;
    if (text.size() != 6 || !digitsValue(text.substr(0, 2), d) ||
        !digitsValue(text.substr(2, 2), m) || !digitsValue(text.substr(4, 2), y)) {
        return false;
    }
    if (d < 1 || d > 31 || m < 1 || m > 12) {
        return false;
    }
    days = daysFromCivil(y >= 80 ? 1900 + y : 2000 + y, m, d);
    return true;
}

std::string_view trimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                             line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

double nmeaToDegrees(std::string_view text, std::string_view hemisphere) {
    int degreeDigits = 0;
    double sign = 1;
    double limit = 0;
    if (hemisphere == "N" || hemisphere == "S") {
        degreeDigits = 2;
        limit = 90;
        sign = hemisphere == "S" ? -1 : 1;
    } else if (hemisphere == "E" || hemisphere == "W") {
        degreeDigits = 3;
        limit = 180;
        sign = hemisphere == "W" ? -1 : 1;
    } else {
        return kNaN;
    }
    const std::size_t point = text.find('.');
    const std::size_t head = point == std::string_view::npos ? text.size() : point;
    int degrees = 0;
    double minutes = 0;
    if (head != static_cast<std::size_t>(degreeDigits + 2) ||
        !digitsValue(text.substr(0, static_cast<std::size_t>(degreeDigits)), degrees) ||
        !plainNumber(text.substr(static_cast<std::size_t>(degreeDigits)), minutes)) {
        return kNaN;
    }
    if (!(minutes < 60)) {
        return kNaN;
    }
    const double value = degrees + minutes / 60;
    if (!(value <= limit)) {
        return kNaN;
    }
    return sign * value;
}

RmcLine readRmcLine(std::string_view line, NmeaFix& fix) {
    line = trimLineEnd(line);
    // "$ttRMC," at least; the talker id is two letters or digits.
    if (line.size() < 7 || line[0] != '$' || line.compare(3, 4, "RMC,") != 0) {
        return RmcLine::NotRmc;
    }
    // Checksum: the exclusive or of the characters between "$" and "*".
    std::string_view body = line.substr(1);
    const std::size_t star = body.find('*');
    if (star != std::string_view::npos) {
        const std::string_view sum = body.substr(star + 1);
        body = body.substr(0, star);
        if (sum.size() != 2 || hexValue(sum[0]) < 0 || hexValue(sum[1]) < 0) {
            return RmcLine::Invalid;
        }
        unsigned char x = 0;
        for (char c : body) {
            x ^= static_cast<unsigned char>(c);
        }
        if (x != hexValue(sum[0]) * 16 + hexValue(sum[1])) {
            return RmcLine::Invalid;
        }
    }
    std::array<std::string_view, 15> f{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = body.find(',', start);
        if (count == f.size()) {
            return RmcLine::Invalid;
        }
        f[count++] =
            body.substr(start, comma == std::string_view::npos ? body.npos : comma - start);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // f[0] is the tag, f[1] the time ... as fields 1 to 14 of the sentence.
    if (count < 12 || count > 14) {
        return RmcLine::Invalid;
    }
    const std::string_view status = f[2];
    const std::string_view mode = count >= 13 ? f[12] : std::string_view();
    if (status != "A" || mode == "N" || f[3].empty() || f[5].empty()) {
        if (status == "A" || status == "V" || status.empty()) {
            return RmcLine::NoFix;
        }
        return RmcLine::Invalid;
    }
    const double lat = nmeaToDegrees(f[3], f[4]);
    const double lon = nmeaToDegrees(f[5], f[6]);
    if (std::isnan(lat) || std::isnan(lon)) {
        return RmcLine::Invalid;
    }
    NmeaFix out;
    out.latDeg = lat;
    out.lonDeg = lon;
    out.secondsOfDay = timeOfDay(f[1]);
    std::int64_t days = 0;
    out.timeUtc = !std::isnan(out.secondsOfDay) && dateDays(f[9], days)
                      ? static_cast<double>(days) * 86400.0 + out.secondsOfDay
                      : kNaN;
    out.speedKnots = kNaN;
    out.courseDeg = kNaN;
    plainNumber(f[7], out.speedKnots);
    plainNumber(f[8], out.courseDeg);
    fix = out;
    return RmcLine::Fix;
}

NmeaLog readNmeaLog(std::string_view text) {
    NmeaLog log;
    std::size_t start = 0;
    while (start < text.size()) {
        const void* nl = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t end =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
        ++log.lines;
        NmeaFix fix;
        switch (readRmcLine(text.substr(start, end - start), fix)) {
        case RmcLine::Fix:
            ++log.rmcLines;
            fix.lineNumber = log.lines;
            log.fixes.push_back(fix);
            break;
        case RmcLine::NoFix:
            ++log.rmcLines;
            ++log.noFixLines;
            break;
        case RmcLine::Invalid:
            ++log.rmcLines;
            ++log.invalidLines;
            if (log.firstInvalidLine == 0) {
                log.firstInvalidLine = log.lines;
            }
            break;
        case RmcLine::NotRmc:
            break;
        }
        start = end + 1;
    }
    return log;
}

bool readNmeaLogFile(const std::string& path, NmeaLog& log, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        log = NmeaLog();
        return false;
    }
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), size);
        text.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        // Not seekable (a pipe): read to the end.
        in.clear();
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    log = readNmeaLog(text);
    if (in.bad()) {
        error = "error reading " + path;
        return false;
    }
    return true;
}

} // namespace fenmap

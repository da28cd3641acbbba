// The tolerant NMEA log reader: RMC sentences of any talker and NMEA version to fixes.
#include "gps/nmealog.h"

#include "gps/parseutils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace fenmap {

namespace {

// NaN marks a field that is missing or malformed; callers test it with std::isnan because NaN
// compares unequal to everything.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1 marks a character that is not a hex digit, so the checksum check can reject the sentence.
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

// A run of at most 9 digits as an integer (so that it cannot overflow); false unless every
// character is a digit.
bool digitsValue(std::string_view text, int& value) {
    if (text.empty() || text.size() > 9) {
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
    // Only digits and points pass, so signs, exponents and letters never reach toNumber. The
    // 32-character cap limits the work done.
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

// hhmmss, hhmmss., hhmmss.s to hhmmss.sssssssss, with blanks around, to seconds of the day;
// NaN for anything else.
double timeOfDay(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    int h = 0;
    int m = 0;
    int s = 0;
    if (text.size() < 6 || text.size() > 16 || !digitsValue(text.substr(0, 2), h) ||
        !digitsValue(text.substr(2, 2), m) || !digitsValue(text.substr(4, 2), s)) {
        return kNaN;
    }
    double fraction = 0;
    if (text.size() > 6) {
        if (text[6] != '.') {
            return kNaN;
        }
        // At most 9 decimals (the length check above), exact in a 64-bit integer.
        std::int64_t digits = 0;
        double scale = 1;
        for (char c : text.substr(7)) {
            if (!isDigit(c)) {
                return kNaN;
            }
            digits = digits * 10 + (c - '0');
            scale *= 10;
        }
        // For example, the fraction ".250" gives digits 250 and scale 1000, so the fraction is
        // 0.25.
        fraction = static_cast<double>(digits) / scale;
    }
    // 60 seconds is a leap second.
    if (h > 23 || m > 59 || s > 60) {
        return kNaN;
    }
    // For example, "123456.78" gives 12 × 3600 + 34 × 60 + 56 + 0.78 = 45296.78 seconds.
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
    // For example, "010124" gives day 1, month 1, year 24, so 2024-01-01, which is day 19723.
    days = daysFromCivil(y >= 80 ? 1900 + y : 2000 + y, m, d);
    return true;
}

std::string_view trimLineEnd(std::string_view line) {
    // Line ends and trailing blanks are removed, so they count neither in the checksum nor in the
    // last field.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                             line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

// Counts days in the proleptic Gregorian calendar using 400-year eras that begin on March 1, so
// February's leap day falls at the end of each era year. For example, 1970-01-01 gives y 1969, era
// 4, yoe 369, mp 10, doy 306 and doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Integer division in C++ truncates toward zero, so negative years are first moved down by 399
    // to get floor division.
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
    // The hemisphere letter sets both the degree width and the limit: latitude is ddmm.mmm against
    // 90, longitude is dddmm.mmm against 180.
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
    // The integer part must be exactly the degree digits plus two minute digits. For example,
    // "4807.038" with "N" gives head 4, degrees 48 and minutes 7.038, so the result is about
    // 48.1173.
    if (head != static_cast<std::size_t>(degreeDigits + 2) ||
        !digitsValue(text.substr(0, static_cast<std::size_t>(degreeDigits)), degrees) ||
        !plainNumber(text.substr(static_cast<std::size_t>(degreeDigits)), minutes)) {
        return kNaN;
    }
    // Written with negation so that a NaN also fails.
    if (!(minutes < 60)) {
        return kNaN;
    }
    const double value = degrees + minutes / 60;
    // Negation rejects NaN too; a value of exactly 90 or 180 is accepted.
    if (!(value <= limit)) {
        return kNaN;
    }
    return sign * value;
}

namespace {

// A plain number with an optional minus sign (altitudes, geoid separations).
bool signedNumber(std::string_view text, double& value) {
    // Only a leading minus is taken off; a plus sign reaches plainNumber and fails there.
    const bool negative = !text.empty() && text.front() == '-';
    if (!plainNumber(negative ? text.substr(1) : text, value)) {
        return false;
    }
    if (negative) {
        value = -value;
    }
    return true;
}

// The values index Cycle::kinds, so the six members must match the size of that array.
enum class Kind { Other, Rmc, Gga, Gll, Zda, Wpl };

// One sentence of the kinds the log reader uses, read on its own.
struct Sentence {
    Kind kind = Kind::Other;
    RmcLine status = RmcLine::NotRmc; // Fix, NoFix or Invalid for the kinds above
    double latDeg = 0;
    double lonDeg = 0;
    double secondsOfDay = kNaN;
    std::string_view timeText;
    bool hasDate = false;
    std::int64_t days = 0;
    double speedKnots = kNaN;
    double courseDeg = kNaN;
    double altitudeM = kNaN;
    double geoidHeightM = kNaN;
    double hdop = kNaN;
    int quality = -1;
    int satellites = -1;
    std::string_view name;
};

// A sentence with more items than this is Invalid; it is not cut short.
constexpr std::size_t kMaxFields = 24;

// Modes of NMEA 2.3 and later that carry no real fix: none, estimated (dead reckoning), manual
// input, simulator.
bool noFixMode(std::string_view mode) {
    // The whole field is compared, so an empty mode, as in sentences without a mode field, does
    // not count as no fix.
    return mode == "N" || mode == "E" || mode == "M" || mode == "S";
}

// Latitude and longitude fields (text, letter, text, letter) to `s`; false when malformed.
bool readPosition(const std::string_view* f, Sentence& s) {
    // f points at four fields in a row. Callers pass &f[3], &f[2] or &f[1] to match where each
    // sentence keeps its position.
    s.latDeg = nmeaToDegrees(f[0], f[1]);
    s.lonDeg = nmeaToDegrees(f[2], f[3]);
    return !std::isnan(s.latDeg) && !std::isnan(s.lonDeg);
}

Sentence readSentence(std::string_view line) {
    Sentence s;
    line = trimLineEnd(line);
    // "$ttXXX," at least; the talker id is two letters or digits.
    if (line.size() < 7 || line[0] != '$' || line[6] != ',') {
        return s;
    }
    // The two talker characters are not checked: characters 3 to 5 alone choose the kind, so RMC
    // from any talker is read the same way.
    const std::string_view type = line.substr(3, 3);
    if (type == "RMC") {
        s.kind = Kind::Rmc;
    } else if (type == "GGA") {
        s.kind = Kind::Gga;
    } else if (type == "GLL") {
        s.kind = Kind::Gll;
    } else if (type == "ZDA") {
        s.kind = Kind::Zda;
    } else if (type == "WPL") {
        s.kind = Kind::Wpl;
    } else {
        return s;
    }
    // Once the kind is known, each early return below reports Invalid, because a recognized
    // sentence failed a check.
    s.status = RmcLine::Invalid;
    // Checksum: the exclusive or of the characters between "$" and "*".
    std::string_view body = line.substr(1);
    const std::size_t star = body.find('*');
    // Without a "*", no checksum is checked and the whole body is split into fields.
    if (star != std::string_view::npos) {
        const std::string_view sum = body.substr(star + 1);
        body = body.substr(0, star);
        if (sum.size() != 2 || hexValue(sum[0]) < 0 || hexValue(sum[1]) < 0) {
            return s;
        }
        unsigned char x = 0;
        for (char c : body) {
            x ^= static_cast<unsigned char>(c);
        }
        // The two hex digits form a byte; for example, "4F" gives 4 × 16 + 15 = 79.
        if (x != hexValue(sum[0]) * 16 + hexValue(sum[1])) {
            return s;
        }
    }
    std::array<std::string_view, kMaxFields> f{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = body.find(',', start);
        // The check comes before the store, so a sentence with a 25th item is Invalid.
        if (count == f.size()) {
            return s;
        }
        f[count++] =
            body.substr(start, comma == std::string_view::npos ? body.npos : comma - start);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // f[0] is the tag, f[1] ... the sentence's fields 2 ...
    switch (s.kind) {
    case Kind::Rmc: {
        // The tag and 11 fields, plus up to two trailing fields, of which f[12] is read as the
        // mode.
        if (count < 12 || count > 14) {
            return s;
        }
        // Time and date are read before the status, so an RMC without a fix still sets the time of
        // its cycle.
        s.timeText = f[1];
        s.secondsOfDay = timeOfDay(f[1]);
        s.hasDate = dateDays(f[9], s.days);
        const std::string_view status = f[2];
        const std::string_view mode = count >= 13 ? f[12] : std::string_view();
        if (status != "A" || noFixMode(mode) || f[3].empty() || f[5].empty()) {
            // A status other than A, V or empty leaves the sentence Invalid instead of NoFix.
            if (status == "A" || status == "V" || status.empty()) {
                s.status = RmcLine::NoFix;
            }
            return s;
        }
        if (!readPosition(&f[3], s)) {
            return s;
        }
        // Speed and course are optional; if blank or malformed they stay NaN, and the fix is kept.
        plainNumber(f[7], s.speedKnots);
        plainNumber(f[8], s.courseDeg);
        s.status = RmcLine::Fix;
        return s;
    }
    case Kind::Gga: {
        if (count < 7 || count > 17) {
            return s;
        }
        s.timeText = f[1];
        s.secondsOfDay = timeOfDay(f[1]);
        if (f[6].empty()) {
            s.status = RmcLine::NoFix;
            return s;
        }
        // Quality must be digits up to 8. Qualities 0 and 6 to 8 then count as no fix below, as
        // the no-fix modes do for RMC and GLL.
        if (!digitsValue(f[6], s.quality) || s.quality > 8) {
            return s;
        }
        if (s.quality < 1 || s.quality > 5 || f[2].empty() || f[4].empty()) {
            s.status = RmcLine::NoFix;
            return s;
        }
        if (!readPosition(&f[2], s)) {
            return s;
        }
        // digitsValue writes nothing on failure, so an unreadable count stays -1.
        if (count > 7 && !digitsValue(f[7], s.satellites)) {
            s.satellites = -1;
        }
        if (count > 8) {
            plainNumber(f[8], s.hdop);
        }
        // Heights in metres only ("M"; some receivers leave the unit empty).
        if (count > 10 && (f[10] == "M" || f[10].empty())) {
            signedNumber(f[9], s.altitudeM);
        }
        if (count > 12 && (f[12] == "M" || f[12].empty())) {
            signedNumber(f[11], s.geoidHeightM);
        }
        s.status = RmcLine::Fix;
        return s;
    }
    case Kind::Gll: {
        if (count < 5 || count > 8) {
            return s;
        }
        // Without the time field, secondsOfDay is NaN and timeText is empty, so by Cycle::joins
        // this GLL shares a cycle with no other sentence.
        s.timeText = count > 5 ? f[5] : std::string_view();
        s.secondsOfDay = count > 5 ? timeOfDay(f[5]) : kNaN;
        const std::string_view status = count > 6 ? f[6] : std::string_view();
        const std::string_view mode = count > 7 ? f[7] : std::string_view();
        if (status != "A" || noFixMode(mode) || f[1].empty() || f[3].empty()) {
            if (status == "A" || status == "V" || status.empty()) {
                s.status = RmcLine::NoFix;
            }
            return s;
        }
        if (!readPosition(&f[1], s)) {
            return s;
        }
        s.status = RmcLine::Fix;
        return s;
    }
    case Kind::Zda: {
        if (count < 5) {
            return s;
        }
        s.timeText = f[1];
        s.secondsOfDay = timeOfDay(f[1]);
        // ZDA gives only time and date, never a position, so it is NoFix; readNmeaLog leaves it
        // out of noFixLines.
        s.status = RmcLine::NoFix;
        if (f[2].empty() && f[3].empty() && f[4].empty()) {
            return s; // a receiver that does not know the date yet
        }
        int d = 0;
        int m = 0;
        int y = 0;
        // The year must have four digits and be 1980 or later, the same floor that dateDays
        // assumes.
        if (f[4].size() != 4 || !digitsValue(f[2], d) || !digitsValue(f[3], m) ||
            !digitsValue(f[4], y) || d < 1 || d > 31 || m < 1 || m > 12 || y < 1980) {
            s.status = RmcLine::Invalid;
            return s;
        }
        s.days = daysFromCivil(y, m, d);
        s.hasDate = true;
        return s;
    }
    case Kind::Wpl: {
        if (count < 6) {
            return s;
        }
        if (!readPosition(&f[1], s)) {
            return s;
        }
        // Trailing spaces are cut from the waypoint name; an empty name is allowed.
        s.name = f[5];
        while (!s.name.empty() && s.name.back() == ' ') {
            s.name.remove_suffix(1);
        }
        s.status = RmcLine::Fix;
        return s;
    }
    case Kind::Other:
        break;
    }
    return s;
}

} // namespace

RmcLine readRmcLine(std::string_view line, NmeaFix& fix) {
    const Sentence s = readSentence(line);
    if (s.kind != Kind::Rmc) {
        return RmcLine::NotRmc;
    }
    // fix is written only for a Fix; for any other result the caller's value is left unchanged.
    if (s.status == RmcLine::Fix) {
        NmeaFix out;
        out.latDeg = s.latDeg;
        out.lonDeg = s.lonDeg;
        out.secondsOfDay = s.secondsOfDay;
        // timeUtc is seconds since 1970 and needs both time and date. For example, day 19723 at
        // 45296.78 s gives 1704112496.78.
        out.timeUtc = !std::isnan(s.secondsOfDay) && s.hasDate
                          ? static_cast<double>(s.days) * 86400.0 + s.secondsOfDay
                          : kNaN;
        out.speedKnots = s.speedKnots;
        out.courseDeg = s.courseDeg;
        fix = out;
    }
    return s.status;
}

namespace {

// One receiver cycle: the sentences of one time, each kind at most once.
struct Cycle {
    double secondsOfDay = kNaN; // NaN when the time field is not a time
    std::string_view timeText;
    // Indexed by Kind. A second sentence of a kind already seen in the cycle makes joins fail, so
    // it starts a new cycle.
    bool kinds[6] = {};
    bool rmcNoFix = false;     // an RMC said there is no fix
    bool rmcOrGga = false;     // an RMC or GGA spoke of this cycle
    Kind source = Kind::Other; // the sentence that gave the position, Other for none
    NmeaFix fix;
    NmeaFix gga; // the GGA's fix (its position and heights) when it had one
    bool hasGgaFix = false;
    bool hasDate = false;
    std::int64_t days = 0;

    // Timed sentences join when their times match to the millisecond; for example, 45296.7804 and
    // 45296.7801 both round to 45296780.
    bool joins(const Sentence& s) const {
        if (kinds[static_cast<int>(s.kind)]) {
            return false;
        }
        if (std::isnan(secondsOfDay) || std::isnan(s.secondsOfDay)) {
            // Sentences without a time join only when both lack one and their nonempty time texts
            // are identical.
            return std::isnan(secondsOfDay) && std::isnan(s.secondsOfDay) && !timeText.empty() &&
                   timeText == s.timeText;
        }
        return std::llround(secondsOfDay * 1000) == std::llround(s.secondsOfDay * 1000);
    }
};

NmeaFix fixOf(const Sentence& s, std::size_t lineNumber) {
    NmeaFix f;
    f.latDeg = s.latDeg;
    f.lonDeg = s.lonDeg;
    f.secondsOfDay = s.secondsOfDay;
    // timeUtc stays NaN here; readNmeaLog fills it in only after dating every cycle.
    f.timeUtc = kNaN;
    f.speedKnots = s.speedKnots;
    f.courseDeg = s.courseDeg;
    f.lineNumber = lineNumber;
    f.altitudeM = s.altitudeM;
    f.geoidHeightM = s.geoidHeightM;
    f.hdop = s.hdop;
    f.fixQuality = s.quality;
    f.satellites = s.satellites;
    return f;
}

// Lines ending in LF, CR or CRLF (a run of CRs before an LF, as text-mode copies of CRLF files
// have, is one line end). The next LF is remembered, so that a file of CR line ends is not
// searched to its end for every line.
class LineSplitter {
public:
    // Lines are views into text, so the text must outlive the splitter and the lines it returns.
    explicit LineSplitter(std::string_view text) : mText(text) {}

    bool next(std::string_view& line) {
        if (mStart >= mText.size()) {
            return false;
        }
        // The LF search runs again only after the cursor has passed the stored LF, so each LF is
        // found once.
        if (mLf < mStart || mLf == kUnknown) {
            const void* nl = std::memchr(mText.data() + mStart, '\n', mText.size() - mStart);
            mLf = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - mText.data())
                     : mText.size();
        }
        // The CR search stops at the next LF, so a CR further on belongs to a later line.
        const void* cr = std::memchr(mText.data() + mStart, '\r', mLf - mStart);
        std::size_t end = mLf;
        std::size_t following = mLf + 1;
        if (cr) {
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - mText.data());
            std::size_t after = end;
            while (after < mText.size() && mText[after] == '\r') {
                ++after;
            }
            // A run of CRs reaching the LF ends the line there. For example, "A\r\r\nB" gives "A"
            // and continues after the LF, while "A\rB\n" continues at "B". At the end of the text,
            // following goes past its size and next returns false.
            following = after == mLf ? mLf + 1 : end + 1;
        }
        line = mText.substr(mStart, end - mStart);
        mStart = following;
        return true;
    }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view mText;
    std::size_t mStart = 0;
    std::size_t mLf = kUnknown;
};

// One code point becomes 1 to 4 UTF-8 bytes; the only caller passes values up to 0x10FFFF.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
    out.clear();
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // An odd final byte is dropped.
    const std::size_t n = bytes.size() & ~std::size_t(1);
    for (std::size_t i = 0; i < n; i += 2) {
        const std::uint32_t u = unit(i);
        // A high surrogate followed by a low one forms one code point; for example, D83D then DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 2 < n) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes U+FFFD.
        appendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
}

// UTF-16 without a byte order mark, told by its zero high bytes: the text's first characters
// are ASCII (a "$" or a "#" comment, as every log begins).
bool looksUtf16(std::string_view bytes, bool bigEndian) {
    // At most the first 32 units are checked. Fewer than two units are never taken as UTF-16.
    const std::size_t n = std::min<std::size_t>(bytes.size() & ~std::size_t(1), 64);
    if (n < 4) {
        return false;
    }
    for (std::size_t i = 0; i < n; i += 2) {
        const auto low = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const auto high = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        // Every unit tested must be a nonzero ASCII character with a zero high byte.
        if (high != 0 || low == 0 || low >= 0x80) {
            return false;
        }
    }
    return true;
}

// Binary when control characters other than tab, line ends, form feed and the DOS end of file
// make up more than 1 in 20 bytes of the first 64 KiB.
bool looksBinary(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 65536);
    std::size_t control = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) ||
            c == 0x7F) {
            ++control;
        }
    }
    // For example, 501 control bytes in 10000 give 10020 > 10000 (binary), while 500 give exactly
    // 10000 (text).
    return control * 20 > n;
}

} // namespace

// text ends up viewing either bytes or storage, so both must outlive any use of text and of the
// lines split from it.
TextEncoding decodeLogText(std::string_view bytes, std::string& storage, std::string_view& text) {
    TextEncoding encoding = TextEncoding::Utf8;
    text = bytes;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = TextEncoding::Utf8Bom;
        // With a UTF-8 mark the text is not copied; it stays a view into bytes past the mark.
        text = bytes.substr(3);
    } else if (bytes.size() >= 2 &&
               (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        // FF FE marks little-endian and FE FF marks big-endian; the UTF-16 is decoded into
        // storage.
        const bool big = bytes[0] == '\xFE';
        utf16ToUtf8(bytes.substr(2), big, storage);
        text = storage;
        encoding = big ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
    } else if (looksUtf16(bytes, false) || looksUtf16(bytes, true)) {
        // The two tests need opposite bytes to be zero, so at most one passes, and this second
        // test tells which one.
        const bool big = looksUtf16(bytes, true);
        utf16ToUtf8(bytes, big, storage);
        text = storage;
        encoding = big ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
    }
    // The binary test runs on the decoded text, so the zero bytes of UTF-16 do not count as
    // control characters.
    if (looksBinary(text)) {
        text = {};
        return TextEncoding::Binary;
    }
    return encoding;
}

// First groups the sentences into cycles of one time each and picks one position per cycle (RMC
// over GGA over GLL). It then drops GLL cycles that fall in a second already covered by RMC or
// GGA, and carries dates across midnight. Last, it emits one fix per cycle that has a position.
NmeaLog readNmeaLog(std::string_view bytes, const NmeaReadOptions& options) {
    NmeaLog log;
    std::string storage;
    std::string_view text;
    log.encoding = decodeLogText(bytes, storage, text);
    if (log.encoding == TextEncoding::Binary) {
        return log;
    }

    std::vector<Cycle> cycles;
    const auto closeCycle = [&](Cycle& c) {
        // An RMC reporting no fix cancels the cycle's position, even one given by GGA or GLL.
        if (c.rmcNoFix) {
            c.source = Kind::Other;
        }
        // An RMC position takes the GGA's heights, HDOP, quality and satellite count from the same
        // cycle.
        if (c.source == Kind::Rmc && c.hasGgaFix) {
            c.fix.altitudeM = c.gga.altitudeM;
            c.fix.geoidHeightM = c.gga.geoidHeightM;
            c.fix.hdop = c.gga.hdop;
            c.fix.fixQuality = c.gga.fixQuality;
            c.fix.satellites = c.gga.satellites;
        }
        cycles.push_back(c);
    };
    Cycle current;
    bool open = false;
    LineSplitter lines(text);
    std::string_view line;
    while (lines.next(line)) {
        // Every line is counted, including non-NMEA ones, so lineNumber and firstInvalidLine match
        // the file's own line numbers.
        ++log.lines;
        const Sentence s = readSentence(line);
        if (s.kind == Kind::Other) {
            continue;
        }
        if (s.status == RmcLine::Invalid) {
            ++log.invalidLines;
            if (log.firstInvalidLine == 0) {
                log.firstInvalidLine = log.lines;
            }
        }
        switch (s.kind) {
        case Kind::Rmc:
            // Invalid RMC, GGA and GLL lines are counted here too, before the skip below.
            ++log.rmcLines;
            break;
        case Kind::Gga:
            ++log.ggaLines;
            break;
        case Kind::Gll:
            ++log.gllLines;
            break;
        default:
            break;
        }
        if (s.status == RmcLine::Invalid) {
            continue;
        }
        if (s.kind == Kind::Wpl) {
            // Waypoints go straight into the list and take no part in any cycle.
            log.waypoints.push_back({s.lonDeg, s.latDeg, std::string(s.name), log.lines});
            continue;
        }
        if (s.status == RmcLine::NoFix && s.kind != Kind::Zda) {
            ++log.noFixLines;
        }
        // A new cycle starts when the time differs or a kind repeats; the cycle before it is
        // closed first.
        if (!open || !current.joins(s)) {
            if (open) {
                closeCycle(current);
            }
            current = Cycle();
            current.secondsOfDay = s.secondsOfDay;
            current.timeText = s.timeText;
            open = true;
        }
        current.kinds[static_cast<int>(s.kind)] = true;
        // A date counts only from a sentence that also has a valid time.
        if (s.hasDate && !std::isnan(s.secondsOfDay)) {
            current.hasDate = true;
            current.days = s.days;
        }
        const bool fix = s.status == RmcLine::Fix;
        if (s.kind == Kind::Rmc) {
            current.rmcOrGga = true;
            // A cycle takes at most one RMC (joins refuses a second), so this flag is set once per
            // cycle.
            current.rmcNoFix = !fix;
            if (fix) {
                current.fix = fixOf(s, log.lines);
                current.source = Kind::Rmc;
            }
        } else if (s.kind == Kind::Gga) {
            current.rmcOrGga = true;
            if (fix) {
                current.gga = fixOf(s, log.lines);
                current.hasGgaFix = true;
                // The GGA supplies the position only when no RMC fix is in place; an RMC fix that
                // arrives later replaces it.
                if (current.source != Kind::Rmc) {
                    current.fix = current.gga;
                    current.source = Kind::Gga;
                }
            } else if (current.source == Kind::Gll) {
                current.source = Kind::Other;
            }
        } else if (s.kind == Kind::Gll && fix && !current.rmcOrGga) {
            current.fix = fixOf(s, log.lines);
            current.source = Kind::Gll;
        }
    }
    if (open) {
        closeCycle(current);
    }

    // A GLL gives a fix only for a second that no RMC or GGA speaks of; receivers stamp GLL
    // a few milliseconds apart from the cycle's other sentences.
    const auto wholeSecond = [](const Cycle& c) { return std::floor(c.secondsOfDay); };
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        Cycle& c = cycles[i];
        if (c.source != Kind::Gll || std::isnan(c.secondsOfDay)) {
            continue;
        }
        // At i = 0, i − 1 wraps to the largest size_t, which the j < size test rejects.
        for (std::size_t j : {i - 1, i + 1}) {
            if (j < cycles.size() && cycles[j].rmcOrGga &&
                wholeSecond(cycles[j]) == wholeSecond(c)) {
                c.source = Kind::Other;
            }
        }
    }

    // Dates: from the first cycle that has one, carried backward and forward.
    std::size_t anchor = cycles.size();
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        if (cycles[i].hasDate) {
            anchor = i;
            break;
        }
    }
    // When no cycle in the log has a date, options.dateDays, if set, dates the first timed cycle.
    if (anchor == cycles.size() && options.dateDays) {
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            if (!std::isnan(cycles[i].secondsOfDay)) {
                cycles[i].hasDate = true;
                cycles[i].days = *options.dateDays;
                anchor = i;
                break;
            }
        }
    }
    std::vector<std::int64_t> days(cycles.size(), 0);
    std::vector<bool> dated(cycles.size(), false);
    constexpr double kHalfDay = 43200;
    if (anchor < cycles.size()) {
        log.dated = true;
        std::int64_t day = cycles[anchor].days;
        double prev = cycles[anchor].secondsOfDay;
        // Walking backward, a time more than half a day after the later one means midnight lies
        // between them. For example, an anchor at 10 s and an earlier 86390 s (23:59:50) gives day
        // − 1.
        for (std::size_t i = anchor; i-- > 0;) {
            const double t = cycles[i].secondsOfDay;
            // Untimed cycles are skipped, stay undated and do not move prev.
            if (std::isnan(t)) {
                continue;
            }
            if (t > prev + kHalfDay) {
                --day;
            }
            days[i] = day;
            dated[i] = true;
            prev = t;
        }
        day = cycles[anchor].days;
        prev = cycles[anchor].secondsOfDay;
        for (std::size_t i = anchor; i < cycles.size(); ++i) {
            const double t = cycles[i].secondsOfDay;
            if (std::isnan(t)) {
                continue;
            }
            // A cycle's own date replaces the carried one. Otherwise, a drop of more than half a
            // day moves to the next day.
            if (cycles[i].hasDate) {
                day = cycles[i].days;
            } else if (t < prev - kHalfDay) {
                ++day;
            }
            days[i] = day;
            dated[i] = true;
            prev = t;
        }
    }

    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const Cycle& c = cycles[i];
        if (c.source == Kind::Other) {
            continue;
        }
        NmeaFix f = c.fix;
        if (std::isnan(f.secondsOfDay)) {
            // Untimed fixes are still emitted, with timeUtc NaN, and counted.
            ++log.untimedFixes;
        } else if (dated[i]) {
            f.timeUtc = static_cast<double>(days[i]) * 86400.0 + f.secondsOfDay;
        }
        log.fixes.push_back(f);
    }
    return log;
}

bool readNmeaLogFile(const std::string& path, NmeaLog& log, std::string& error,
                     const NmeaReadOptions& options) {
    // Binary mode keeps CRs and the raw bytes unchanged for decodeLogText.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        // The log is reset so the caller sees no values from an earlier read.
        log = NmeaLog();
        return false;
    }
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg returns -1 when it cannot report a position, so such a stream takes the other branch.
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), size);
        // The string is trimmed to the bytes actually read.
        text.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        // Not seekable (a pipe): read to the end.
        in.clear();
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The log is parsed before the error check, so after a read error it holds whatever was read.
    log = readNmeaLog(text, options);
    if (in.bad()) {
        error = "error reading " + path;
        return false;
    }
    if (log.encoding == TextEncoding::Binary) {
        error = path + " is not a text file (binary data), so not an NMEA log";
        return false;
    }
    return true;
}

} // namespace fenmap

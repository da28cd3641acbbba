// The tolerant reader of NMEA 0183 logs as receivers and logging programs write them.
//
// Text: UTF-8 with or without a byte order mark, UTF-16 little or big endian with a byte order
// mark (or without one when the text begins in ASCII, recognised by its zero high bytes); lines
// end in LF, CRLF or CR. Data that is not text (control characters in more than 1 of 20 bytes
// of its first 64 KiB: compressed or binary receiver logs) is refused as a whole.
//
// Sentences of any talker ($GP, $GN, $GL, $GB, $BD, $GA ...), with their checksum checked when
// present ("*hh"):
//   RMC of 12, 13 or 14 fields (NMEA 2.0, 2.3 with the mode indicator, 4.1 with the
//       navigational status): a fix when its status is "A", its mode, when present, is "A"
//       (autonomous), "D" (differential), "F", "R" (RTK) or "P" (precise), and its position is
//       well formed. Status "V" or the modes "N" (no fix), "E" (estimated), "M" (manual) and
//       "S" (simulator) say that the receiver has no real fix.
//   GGA: a fix for the qualities 1 to 5 (GPS, differential, PPS, RTK fixed and float); 0
//       (invalid), 6 (estimated), 7 (manual) and 8 (simulation) are no fix, so that a receiver
//       in demonstration mode never makes a team's track.
//   GLL (status "A", mode as for RMC): a fix only for a second that no RMC or GGA speaks of.
//   ZDA: a date with its time. WPL: a named waypoint.
// Sentences of one receiver cycle (the same time, each kind at most once) make one fix: the
// position of RMC, else of GGA, else of GLL; the altitude, fix quality, satellites and HDOP of
// the cycle's GGA. An RMC of status "V" in the cycle wins: the cycle gives no fix.
//
// Dates: from RMC and ZDA sentences anywhere in the log, carried forward and backward over the
// cycles' times of day; a time that goes back by more than 12 hours is the next day. A log without
// any date gives fixes with a time of day only, unless the reader is given a date for its first
// timed cycle.
//
// Time fields "hhmmss" with any number of decimals, a trailing "." or blanks around them are
// read; a field that is not a time leaves its fix without a time (no error). A position that
// is malformed (ddmm.mmmm with "N"/"S", dddmm.mmmm with "E"/"W", minutes below 60, within
// range) or a wrong checksum makes the sentence corrupt; corrupt sentences are counted and
// passed over. A status "V" or empty positions make no fix, never a position at 0, 0. Comment
// lines ("#") and other sentences are passed over; there is no limit on the number of lines.
//
// Positions are WGS 84 degrees, east and north positive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenmap {

struct NmeaFix {
    double lonDeg = 0;
    double latDeg = 0;
    // Time of the fix: seconds since 1970-01-01 00:00 UTC when the sentence has a date and a
    // time, else NaN. secondsOfDay alone is known when the time field is (else NaN).
    double timeUtc = 0;
    double secondsOfDay = 0;
    double speedKnots = 0;      // NaN when the field is empty
    double courseDeg = 0;       // track made good, degrees true; NaN when empty
    std::size_t lineNumber = 0; // 1-based line of the log (0 when read from a single line)
    // From the GGA sentence of the fix's cycle (NaN, or -1 for the integers, without one):
    double altitudeM = kNoValue;    // antenna above mean sea level
    double geoidHeightM = kNoValue; // geoid above the WGS 84 ellipsoid
    double hdop = kNoValue;
    int fixQuality = -1; // 1 GPS, 2 differential, 3 PPS, 4 RTK fixed, 5 RTK float
    int satellites = -1; // satellites used in the fix

    static constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
};

// A $--WPL waypoint.
struct NmeaWaypoint {
    double lonDeg = 0;
    double latDeg = 0;
    std::string name;
    std::size_t lineNumber = 0;
};

enum class RmcLine {
    Fix,     // a valid position
    NoFix,   // an RMC sentence that says there is no fix: status "V", mode "N", empty position
    Invalid, // an RMC sentence that is corrupt: wrong checksum, field count, malformed field
    NotRmc,  // any other line: other sentences, comments, empty lines
};

// How the bytes of a log were read.
enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Binary };

// The text of a log's bytes as UTF-8 without a byte order mark: `text` views into `bytes`
// (UTF-8) or into `storage` (converted from UTF-16; unpaired surrogates become U+FFFD, an odd
// last byte is dropped). Binary: `text` is empty. Never throws.
TextEncoding decodeLogText(std::string_view bytes, std::string& storage, std::string_view& text);

// Classifies one line as an RMC sentence alone (with or without its line end) and, for a Fix,
// fills `fix` (other results leave it untouched); its time is absolute only when the sentence
// has a date. Never throws.
RmcLine readRmcLine(std::string_view line, NmeaFix& fix);

// NMEA degrees and minutes to decimal degrees, by the hemisphere letter: "N"/"S" take 2 degree
// digits (ddmm.mmmm), "E"/"W" 3 (dddmm.mmmm); "S" and "W" are negative. NaN for any other
// letter, a malformed text, minutes of 60 or more, or a value beyond 90 (latitude) or 180.
double nmeaToDegrees(std::string_view text, std::string_view hemisphere);

// What a log held.
struct NmeaLog {
    std::vector<NmeaFix> fixes; // in log order
    std::vector<NmeaWaypoint> waypoints;
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t lines = 0;            // lines of the log
    std::size_t rmcLines = 0;         // RMC sentences of any talker
    std::size_t ggaLines = 0;         // GGA sentences
    std::size_t gllLines = 0;         // GLL sentences
    std::size_t noFixLines = 0;       // RMC, GGA and GLL sentences that say there is no fix
    std::size_t invalidLines = 0;     // corrupt RMC, GGA, GLL, ZDA and WPL sentences
    std::size_t firstInvalidLine = 0; // 1-based; 0 when none
    std::size_t untimedFixes = 0;     // fixes whose time field is not a time
    bool dated = false;               // the log (or the date given) dated its fixes

    std::size_t positionLines() const { return rmcLines + ggaLines + gllLines; }
};

struct NmeaReadOptions {
    // For a log without any date: the day of its first timed cycle, in days since 1970-01-01.
    std::optional<std::int64_t> dateDays;
};

// Reads a whole log held in memory, in any of the encodings above (Binary: nothing read).
NmeaLog readNmeaLog(std::string_view bytes, const NmeaReadOptions& options = {});
// Reads a log file; false with `error` set when the file cannot be opened or read, or holds
// binary data (then `log` holds what was read before the failure).
bool readNmeaLogFile(const std::string& path, NmeaLog& log, std::string& error,
                     const NmeaReadOptions& options = {});

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(int year, int month, int day);

} // namespace fenmap

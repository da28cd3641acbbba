// The tolerant reader of NMEA 0183 logs: one position fix per valid RMC sentence.
//
// Receivers name their constellation in the talker id ($GPRMC, $GNRMC, $GLRMC, $GBRMC, $BDRMC,
// $GARMC ...) and send RMC with 12 fields (NMEA 2.0), 13 (2.3, mode indicator) or 14 (4.1,
// navigational status). All of them are read. A line is a fix when
//   - it is an RMC sentence of 12, 13 or 14 fields whose checksum, when present ("*hh"),
//     matches the sentence;
//   - its status is "A" and its mode indicator, when present, is not "N" (no fix);
//   - latitude and longitude are well formed (ddmm.mmmm with "N"/"S", dddmm.mmmm with "E"/"W",
//     minutes below 60) and within range.
// A status "V" or empty positions (no fix) make no fix, never a position at 0, 0. A carriage
// return or blanks before the line end are dropped; comment lines ("#") and other sentences
// are passed over. There is no limit on the number of lines.
//
// Positions are WGS 84 degrees, east and north positive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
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
};

enum class RmcLine {
    Fix,     // a valid position
    NoFix,   // an RMC sentence that says there is no fix: status "V", mode "N", empty position
    Invalid, // an RMC sentence that is corrupt: wrong checksum, field count, malformed field
    NotRmc,  // any other line: other sentences, comments, empty lines
};

// Classifies one line (with or without its line end) and, for a Fix, fills `fix` (other
// results leave it untouched). Never throws.
RmcLine readRmcLine(std::string_view line, NmeaFix& fix);

// NMEA degrees and minutes to decimal degrees, by the hemisphere letter: "N"/"S" take 2 degree
// digits (ddmm.mmmm), "E"/"W" 3 (dddmm.mmmm); "S" and "W" are negative. NaN for any other
// letter, a malformed text, minutes of 60 or more, or a value beyond 90 (latitude) or 180.
double nmeaToDegrees(std::string_view text, std::string_view hemisphere);

// What a log held.
struct NmeaLog {
    std::vector<NmeaFix> fixes; // in log order
    std::size_t lines = 0;      // lines of the log
    std::size_t rmcLines = 0;   // RMC sentences of any talker
    std::size_t noFixLines = 0; // RMC sentences without a fix
    std::size_t invalidLines = 0;
    std::size_t firstInvalidLine = 0; // 1-based; 0 when none
};

// Reads a whole log held in memory.
NmeaLog readNmeaLog(std::string_view text);
// Reads a log file; false with `error` set when the file cannot be opened or read (then `log`
// holds what was read before the failure).
bool readNmeaLogFile(const std::string& path, NmeaLog& log, std::string& error);

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(int year, int month, int day);

} // namespace fenmap

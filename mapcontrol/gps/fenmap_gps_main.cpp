// fenmap-gps: batch conversion of NMEA 0183 logs.
//   fenmap-gps to-gpx [--date YYYY-MM-DD] LOG [OUT.gpx]
//                      the log's waypoints (WPL) and valid fixes as one GPX track (standard
//                      output without OUT.gpx)
//   fenmap-gps summary [--date YYYY-MM-DD] LOG
//                      fixes, time span, distance, altitude range, fixes without time or date
// --date dates a log that has no date of its own (from RMC or ZDA sentences), from its first
// fix on; a log's own dates always win.
// Exit status 0 on success, 1 on bad input (a log that cannot be read or is not text, corrupt
// sentences, no position sentence at all; what could be read is still written), 2 on a wrong
// command line.
#include "gps/gpx.h"
#include "gps/nmealog.h"
#include "gps/tracksummary.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage() {
    std::fputs("usage: fenmap-gps to-gpx [--date YYYY-MM-DD] LOG [OUT.gpx]\n"
               "       fenmap-gps summary [--date YYYY-MM-DD] LOG\n",
               stderr);
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// Reports what was wrong with the log on standard error; true when the input was good.
bool reportLog(const std::string& path, const fenmap::NmeaLog& log, bool readOk,
               const std::string& error) {
    bool good = true;
    if (!readOk) {
        std::fprintf(stderr, "fenmap-gps: %s\n", error.c_str());
        good = false;
    }
    if (log.invalidLines > 0) {
        std::fprintf(stderr,
                     "fenmap-gps: %s: %zu corrupt sentence(s) skipped, the first on line "
                     "%zu\n",
                     path.c_str(), log.invalidLines, log.firstInvalidLine);
        good = false;
    }
    if (readOk && log.positionLines() == 0) {
        std::fprintf(stderr,
                     "fenmap-gps: %s: no position sentence (RMC, GGA, GLL) in %zu line(s)\n",
                     path.c_str(), log.lines);
        good = false;
    }
    return good;
}

int toGpx(const std::string& logPath, const char* outPath, const fenmap::NmeaReadOptions& options) {
    fenmap::NmeaLog log;
    std::string error;
    const bool readOk = fenmap::readNmeaLogFile(logPath, log, error, options);
    const bool good = reportLog(logPath, log, readOk, error);
    std::string text = fenmap::gpxHeader("fenmap-gps");
    for (const fenmap::NmeaWaypoint& w : log.waypoints) {
        fenmap::GpxPoint p;
        p.latDeg = w.latDeg;
        p.lonDeg = w.lonDeg;
        p.name = w.name;
        fenmap::appendGpxWaypoint(text, p);
    }
    fenmap::appendGpxTrack(text, baseName(logPath), log.fixes);
    text += fenmap::gpxFooter();
    if (outPath) {
        std::string writeError;
        if (!fenmap::writeFileWhole(outPath, text, writeError)) {
            std::fprintf(stderr, "fenmap-gps: %s\n", writeError.c_str());
            return 1;
        }
    } else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
               std::fflush(stdout) != 0) {
        std::fprintf(stderr, "fenmap-gps: cannot write to standard output\n");
        return 1;
    }
    return good ? 0 : 1;
}

int summary(const std::string& logPath, const fenmap::NmeaReadOptions& options) {
    fenmap::NmeaLog log;
    std::string error;
    const bool readOk = fenmap::readNmeaLogFile(logPath, log, error, options);
    const bool good = reportLog(logPath, log, readOk, error);
    fenmap::TrackSummary figures = fenmap::summarise(log.fixes);
    figures.waypoints = log.waypoints.size();
    const std::string text = fenmap::summaryText(figures);
    std::fputs(text.c_str(), stdout);
    return good ? 0 : 1;
}

// YYYY-MM-DD to days since 1970; false unless a valid date of 1980 to 2199.
bool parseDate(const char* text, std::int64_t& days) {
    int y = 0;
    int m = 0;
    int d = 0;
    char end = 0;
    if (std::strlen(text) != 10 || std::sscanf(text, "%4d-%2d-%2d%c", &y, &m, &d, &end) != 3 ||
        y < 1980 || y > 2199 || m < 1 || m > 12 || d < 1) {
        return false;
    }
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] || (m == 2 && d == 29 && !leap)) {
        return false;
    }
    days = fenmap::daysFromCivil(y, m, d);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args;
    fenmap::NmeaReadOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--date") == 0) {
            std::int64_t days = 0;
            if (i + 1 >= argc || !parseDate(argv[i + 1], days)) {
                std::fprintf(stderr, "fenmap-gps: --date takes a date YYYY-MM-DD (1980 to 2199)\n");
                return 2;
            }
            options.dateDays = days;
            ++i;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() >= 2 && std::strcmp(args[0], "to-gpx") == 0 && args.size() <= 3) {
        return toGpx(args[1], args.size() == 3 ? args[2] : nullptr, options);
    }
    if (args.size() == 2 && std::strcmp(args[0], "summary") == 0) {
        return summary(args[1], options);
    }
    usage();
    return 2;
}

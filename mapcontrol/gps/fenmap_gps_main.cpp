// fenmap-gps: batch conversion of NMEA 0183 logs.
//   fenmap-gps to-gpx LOG [OUT.gpx]   the log's valid fixes as one GPX track (standard output
//                                     without OUT.gpx)
//   fenmap-gps summary LOG            fixes, time span and distance
// Exit status 0 on success, 1 on bad input (a log that cannot be read, corrupt RMC sentences,
// no RMC sentence at all; what could be read is still written), 2 on a wrong command line.
#include "gpx.h"
#include "nmealog.h"
#include "tracksummary.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage() {
    std::fputs("usage: fenmap-gps to-gpx LOG [OUT.gpx]\n"
               "       fenmap-gps summary LOG\n",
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
                     "fenmap-gps: %s: %zu corrupt RMC sentence(s) skipped, the first on line "
                     "%zu\n",
                     path.c_str(), log.invalidLines, log.firstInvalidLine);
        good = false;
    }
    if (readOk && log.rmcLines == 0) {
        std::fprintf(stderr, "fenmap-gps: %s: no RMC sentence in %zu line(s)\n", path.c_str(),
                     log.lines);
        good = false;
    }
    return good;
}

int toGpx(const std::string& logPath, const char* outPath) {
    fenmap::NmeaLog log;
    std::string error;
    const bool readOk = fenmap::readNmeaLogFile(logPath, log, error);
    const bool good = reportLog(logPath, log, readOk, error);
    std::string text = fenmap::gpxHeader("fenmap-gps");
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

int summary(const std::string& logPath) {
    fenmap::NmeaLog log;
    std::string error;
    const bool readOk = fenmap::readNmeaLogFile(logPath, log, error);
    const bool good = reportLog(logPath, log, readOk, error);
    const std::string text = fenmap::summaryText(fenmap::summarise(log.fixes));
    std::fputs(text.c_str(), stdout);
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "to-gpx") == 0 && argc <= 4) {
        return toGpx(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    if (argc == 3 && std::strcmp(argv[1], "summary") == 0) {
        return summary(argv[2]);
    }
    usage();
    return 2;
}

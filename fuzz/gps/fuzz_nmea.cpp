// libFuzzer target of the NMEA text layer: the input goes, line by line, to the four strict
// sentence classes and the field splitter, and whole to the tolerant log reader, whose fixes
// are then written as GPX. Checks beyond crashes: a rejected sentence changes nothing, fixes
// lie within the globe, the GPX text has one point per fix.
#include "gps/gpx.h"
#include "gps/nmealog.h"
#include "gps/parseutils.h"
#include "gps/sentences.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Rejections are the common case, so the exception path is taken only for lines that look
// like the class's own sentences (unwinding under the sanitizers is slow).
template <typename Sentence>
void feed(Sentence& object, std::string_view line, std::string_view tag) {
    const std::string before = object.Sentence();
    if (line.substr(0, tag.size()) == tag) {
        try {
            object.setSentence(line);
            return;
        } catch (const fenmap::NmeaError&) {
        }
    } else if (object.accept(line)) {
        return;
    }
    if (object.Sentence() != before) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fenmap::GPGGA gga;
    fenmap::GPGSA gsa;
    fenmap::GPGSV gsv;
    fenmap::GPRMC rmc;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        feed(gga, line, "$GPGGA");
        feed(gsa, line, "$GPGSA");
        feed(gsv, line, "$GPGSV");
        feed(rmc, line, "$GPRMC");
        try {
            const int n = fenmap::CParseUtils::CountFields(line, ",");
            for (int i = 0; i <= n + 1 && i <= 21; ++i) {
                fenmap::CParseUtils::GetField(line, static_cast<std::int16_t>(i), ",");
            }
        } catch (const fenmap::NmeaError&) {
        }
        for (std::int16_t item = 0; item <= 3; ++item) {
            gsv.PRN(item);
            gsv.Elevation(item);
            gsv.Azimuth(item);
            gsv.SNR(item);
        }
        gga.DiffAge();
        double value = 0;
        fenmap::CParseUtils::toNumber(line, value);
        start = end + 1;
    }

    const fenmap::NmeaLog log = fenmap::readNmeaLog(text);
    for (const fenmap::NmeaFix& f : log.fixes) {
        if (!(std::abs(f.latDeg) <= 90 && std::abs(f.lonDeg) <= 180)) {
            std::abort();
        }
    }
    std::string gpx;
    fenmap::appendGpxTrack(gpx, "fuzz", log.fixes);
    std::size_t points = 0;
    for (std::size_t at = gpx.find("<trkpt"); at != std::string::npos;
         at = gpx.find("<trkpt", at + 1)) {
        ++points;
    }
    if (points != log.fixes.size()) {
        std::abort();
    }
    return 0;
}

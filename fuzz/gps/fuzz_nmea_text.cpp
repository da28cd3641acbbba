// libFuzzer target of the log reader's text layer: the decoding of UTF-8 and UTF-16 logs
// (byte order marks, UTF-16 without a mark, surrogates, binary data) and the reading of the
// decoded lines (LF, CR, CRLF) into fixes, cycles and dates. Checks beyond crashes:
//   - text decoded from UTF-16 is valid UTF-8 and comes back unchanged through UTF-16 LE and
//     BE with a byte order mark;
//   - a log is binary or not whatever byte order mark it is given in UTF-16;
//   - fixes lie within the globe, in line order, on lines of the log, and a fix with a date
//     has a time of day.
#include "gps/nmealog.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80           ? 0
                              : (c >> 5) == 0x6  ? 1
                              : (c >> 4) == 0xE  ? 2
                              : (c >> 3) == 0x1E ? 3
                                                 : 4;
        if (n == 4 || i + n >= s.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n + 1;
    }
    return true;
}

// UTF-8 to UTF-16 with a byte order mark.
std::string toUtf16(std::string_view s, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto put = [&](std::uint32_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0;
        std::size_t n = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            n = 1;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            n = 2;
        } else {
            cp = c & 0x07;
            n = 3;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += n + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string storage;
    std::string_view text;
    const fenmap::TextEncoding encoding = fenmap::decodeLogText(bytes, storage, text);
    if (encoding == fenmap::TextEncoding::Utf16LE || encoding == fenmap::TextEncoding::Utf16BE) {
        if (!validUtf8(text)) {
            std::abort();
        }
        for (const bool big : {false, true}) {
            const std::string again = toUtf16(text, big);
            std::string storage2;
            std::string_view text2;
            const fenmap::TextEncoding e2 = fenmap::decodeLogText(again, storage2, text2);
            if (e2 != (big ? fenmap::TextEncoding::Utf16BE : fenmap::TextEncoding::Utf16LE) ||
                text2 != text) {
                std::abort();
            }
        }
    } else if (encoding == fenmap::TextEncoding::Binary) {
        if (!text.empty()) {
            std::abort();
        }
    } else if (text.size() > bytes.size()) {
        std::abort();
    }

    const fenmap::NmeaLog log = fenmap::readNmeaLog(bytes);
    if (log.encoding != encoding) {
        std::abort();
    }
    std::size_t previousLine = 0;
    for (const fenmap::NmeaFix& f : log.fixes) {
        if (!(std::abs(f.latDeg) <= 90 && std::abs(f.lonDeg) <= 180) ||
            f.lineNumber <= previousLine || f.lineNumber > log.lines) {
            std::abort();
        }
        if (std::isfinite(f.timeUtc) && !std::isfinite(f.secondsOfDay)) {
            std::abort();
        }
        previousLine = f.lineNumber;
    }
    for (const fenmap::NmeaWaypoint& w : log.waypoints) {
        if (!(std::abs(w.latDeg) <= 90 && std::abs(w.lonDeg) <= 180) || w.lineNumber > log.lines) {
            std::abort();
        }
    }
    return 0;
}

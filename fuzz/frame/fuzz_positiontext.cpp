// libFuzzer target of the Go to reader: any text, as UTF-8, is read. Checks beyond crashes:
// every reading lies on the globe, an unreadable text carries the message naming the accepted
// forms, at most two readings come back (a question only between two), and the MGRS reference
// of every reading can be made and read back.
#include "frame/positiontext.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                           static_cast<qsizetype>(size));
    const fenmap::PositionParse p = fenmap::parsePosition(text);
    if (p.readings.empty() && p.error.isEmpty())
        std::abort();
    if (p.readings.size() > 2)
        std::abort();
    for (const fenmap::PositionReading& r : p.readings) {
        if (!(r.latDeg >= -90 && r.latDeg <= 90 && r.lonDeg >= -180 && r.lonDeg <= 180))
            std::abort();
        const QString mgrs = fenmap::mgrsText(r.lonDeg, r.latDeg);
        if (mgrs.isEmpty() || fenmap::parsePosition(mgrs).readings.size() != 1)
            std::abort();
    }
    return 0;
}

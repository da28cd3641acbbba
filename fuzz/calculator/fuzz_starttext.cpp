// Fuzz target of the start-text reader: coordinates, when given, lie within +/-180 and +/-90
// degrees and are finite; the caption is never longer than the text.
#include "app/frame/commandline.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const kestrin::StartTextPosition p = kestrin::parseStartText(text);
    // pi and pi/2 with room for the rounding of degrees to radians.
    if (p.hasCoordinates &&
        !(std::fabs(p.longitudeRad) <= 3.1415927 && std::fabs(p.latitudeRad) <= 1.5707964))
        std::abort();
    if (p.caption && p.caption->size() > text.size())
        std::abort();
    return 0;
}

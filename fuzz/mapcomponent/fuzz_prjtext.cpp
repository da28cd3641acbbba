// libFuzzer target of a shapefile's .prj text, as a layer from elsewhere brings it: any bytes
// are read. Checks beyond crashes: a system made from the text has both its WKT forms.
#include "mapcomponent/gdalsupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fenmap::detail::ensureGdal();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fenmap::CoordSysPtr cs = fenmap::detail::systemOfPrjText(text);
    if (cs && (cs->toWkt().isEmpty() || cs->toEsriWkt().isEmpty()))
        std::abort();
    return 0;
}

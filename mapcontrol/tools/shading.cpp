// Shading intensity.
#include "tools/shading.h"

#include <cmath>

namespace fenmap {

quint8 ShadeIntensity(double value, double scale) {
    if (scale < 0)
        return 0;
    const double v = std::nearbyint(value / scale * 255.0); // current mode: halves to even
    if (!(v > 0))
        return 0;
    if (!(v < 255))
        return 255;
    return static_cast<quint8>(v);
}

} // namespace fenmap

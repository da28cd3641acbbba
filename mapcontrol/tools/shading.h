// Shading intensity of a mission area: how strongly a probability fills its area.
#pragma once

#include <QtGlobal>

namespace fenmap {

// value / scale x 255, rounded to the nearest whole number with halves to even; 0 when scale
// is negative. The result is clamped into 0 to 255: a probability density or detection above
// its scale (POD 1.2 gives 306) fills at full strength instead of failing the drawing, and a
// NaN gives 0. A scale of 0 gives 255 for a positive value and 0 otherwise.
quint8 ShadeIntensity(double value, double scale);

} // namespace fenmap

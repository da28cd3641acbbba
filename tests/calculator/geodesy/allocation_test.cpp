// The per-point operations never allocate: every call of operator new in this
// test binary is counted, and the counter must not move across them.

#include "geodesy/projection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kestrin {
namespace {

TEST(Allocation, ForwardInverseAndConvergenceAllocateNothing) {
    const utm projection(13, -1.5, 0.7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    volatile double sink = 0.0; // keeps the calls from being optimised away
    const long before = gAllocations.load();
    for (double lat : {0.7, -0.3, nan}) {
        double x = 0, y = 0, lon = 0, latBack = 0;
        const ErrorText forward = projection.forward(-1.52, lat, x, y);
        // A failing inverse too: its error text is a value, not a heap string.
        const ErrorText inverse = projection.inverse(x, y, lon, latBack);
        sink = sink + x + y + lon + latBack + projection.convergence(-1.52, lat) +
                static_cast<double>(forward.empty() + inverse.empty());
    }
    const long after = gAllocations.load();
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace kestrin

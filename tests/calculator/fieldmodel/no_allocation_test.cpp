// `calculate` runs on every keystroke and mouse move of the calculator: it must not allocate.
// This program replaces the global allocation functions with counting ones.

#include "fieldmodel/magnet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<long> gNews{0};

// Kept out of line, so that the compiler does not pair the inlined free() with the new
// expressions of the callers (-Wmismatched-new-delete).
[[gnu::noinline]] void* rawAllocate(std::size_t size) {
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void rawRelease(void* p) {
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = rawAllocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    rawRelease(p);
}
void operator delete[](void* p) noexcept {
    rawRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
    rawRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    rawRelease(p);
}

namespace kestrin::test {
namespace {

TEST(Calculate, AllocatesNothing) {
    char message[kMessageBufferSize] = {};
    // The counter sees allocations.
    const long probe = gNews.load();
    auto owned = std::make_unique<magnet2>(2001.0f, 0.0f, 0.0f, 0.0f, message);
    ASSERT_GT(gNews.load(), probe);

    magnet1 reference(1977.0f, 0.0f, 0.0f, 0.0f, message);
    magnet_igrf14 igrf(2012.0f, 0.0f, 0.0f, 0.0f, message);
    magnet_wmm2025 wmm(2027.0f, 0.0f, 0.0f, 0.0f, message);
    magnet1* models[] = {&reference, owned.get(), &igrf, &wmm};
    for (magnet1* m : models) {
        const long before = gNews.load();
        for (int lat = -90; lat <= 90; lat += 15) {
            for (int lon = -180; lon < 180; lon += 30) {
                m->latitude = static_cast<float>(lat) * 0.017453292f;
                m->longitude = static_cast<float>(lon) * 0.017453292f;
                m->elevation = static_cast<float>(lat + 90) * 3.0f;
                ASSERT_TRUE(m->calculate(message)) << message;
                volatile float change = m->declination_change();
                (void)change;
            }
        }
        // failures write their message without allocating either
        m->elevation = 601.0f;
        EXPECT_FALSE(m->calculate(message));
        m->elevation = 0.0f;
        m->date = 1800.0f;
        EXPECT_FALSE(m->calculate(message));
        EXPECT_EQ(gNews.load(), before) << m->model_name;
    }
}

} // namespace
} // namespace kestrin::test

// Fuzz target of the number reader of the calculator's fields: any text gives a number (never
// NaN), and the reader agrees with itself on the text with a tail of letters appended.
#include "app/numbertext.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const double value = kestrin::leadingNumber(text);
    if (std::isnan(value))
        std::abort();
    // Letters after the text end the number where it ended (an "e" could extend an exponent, so
    // the tail starts with "x").
    const double extended = kestrin::leadingNumber(text + QStringLiteral("xyz"));
    if (!(extended == value))
        std::abort();
    return 0;
}

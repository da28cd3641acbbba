// Reading the plain decimal number at the start of a field's text.
#include "app/numbertext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kestrin {

namespace {
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

double leadingNumber(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    // The mantissa and exponent are copied into a small ASCII buffer for from_chars; digits
    // beyond what double can resolve are dropped from it (they cannot change the value by
    // more than rounding), but counted so that the decimal exponent stays right.
    std::string digits;
    long long exponentShift = 0;
    bool anyDigit = false;
    bool point = false;
    constexpr std::size_t MaxDigits = 40;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (digits.empty() && c == u'0') {
                if (point)
                    --exponentShift; // leading zero after the point
                continue;
            }
            if (digits.size() < MaxDigits) {
                digits.push_back(static_cast<char>(c.unicode()));
                if (point)
                    --exponentShift;
            } else if (!point) {
                ++exponentShift;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (digits.empty())
        return negative ? -0.0 : 0.0;

    // Optional exponent: taken only when digits follow "e", "e+" or "e-".
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            negativeExponent = text[j++] == u'-';
        if (j < n && isDigit(text[j])) {
            for (; j < n && isDigit(text[j]); ++j) {
                if (exponent < 100000) // far beyond any double; stop growing
                    exponent = exponent * 10 + (text[j].unicode() - u'0');
            }
            if (negativeExponent)
                exponent = -exponent;
        }
    }
    const long long totalExponent = exponent + exponentShift;
    if (totalExponent > 400)
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (totalExponent < -400)
        return negative ? -0.0 : 0.0;

    digits += 'e';
    digits += std::to_string(totalExponent);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = totalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

} // namespace kestrin

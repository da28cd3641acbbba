// Format patterns and plain decimal texts.
#include "tools/numberformat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace fenmap {

namespace {

// The pattern as counts. minInteger is the '0's before the point, minDecimals the '0's after it,
// and maxDecimals every '0' and '#' after it.
struct Pattern {
    int minInteger = 0;
    bool group = false;
    bool point = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Any character other than '0', '#', ',' and '.' is ignored. A '#' before the point adds nothing.
// For example, "###,###,##0.00" gives minInteger 1, group, point and 2 to 2 decimals, while
// "##0.##" gives minInteger 1 and 0 to 2 decimals.
Pattern parse(const QString& pattern) {
    Pattern p;
    bool afterPoint = false;
    for (QChar c : pattern) {
        if (c == QLatin1Char('.')) {
            afterPoint = true;
            p.point = true;
        } else if (!afterPoint) {
            if (c == QLatin1Char('0'))
                ++p.minInteger;
            else if (c == QLatin1Char(','))
                p.group = true;
        } else if (c == QLatin1Char('0')) {
            ++p.minDecimals;
            ++p.maxDecimals;
        } else if (c == QLatin1Char('#')) {
            ++p.maxDecimals;
        }
    }
    return p;
}

// The digits of |value| rounded half away from zero to `decimals` places, from its 15
// significant digits: the whole part and the decimal part as digit strings.
void roundedDigits(double value, int decimals, std::string& whole, std::string& fraction) {
    char buf[64];
    // Scientific form with 14 digits after the point yields 15 significant digits. For example,
    // 2.675 gives "2.67500000000000e+00", which becomes digits "267500000000000" with exponent 0.
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string sci(buf, r.ptr);
    const std::size_t e = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2); // 15 digits
    const int exponent = std::stoi(sci.substr(e + 1));
    // The decimal point sits after `pointPos` digits of `digits` (may be <= 0 or beyond).
    int pointPos = exponent + 1;
    // Zero is reduced to a single digit with the point after it, so padding and rounding work on a
    // plain "0".
    if (value == 0.0) {
        digits = "0";
        pointPos = 1;
    }
    // Leading zeros are added until the point falls after the first digit. For example, 0.0042 has
    // exponent -3 and pointPos -2: three zeros are inserted, giving "00042…" with pointPos 1.
    if (pointPos <= 0) {
        digits.insert(0, static_cast<std::size_t>(-pointPos + 1), '0');
        pointPos = 1;
    }
    // Pads with zeros so that index keep, the first dropped digit, always exists for the rounding
    // test.
    if (static_cast<int>(digits.size()) < pointPos + decimals + 1)
        digits.append(
            static_cast<std::size_t>(pointPos + decimals + 1 - static_cast<int>(digits.size())),
            '0');
    const std::size_t keep = static_cast<std::size_t>(pointPos + decimals);
    // Only the first dropped digit decides, on the magnitude, so halves go away from zero. For
    // 2.675 at 2 decimals, digits[3] is '5', so "267" rounds up to "268".
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran past the first digit. For example, 9.996 at 2 decimals turns "999" into
        // "000"; a '1' is prefixed and the point moves, giving whole "10" and fraction "00".
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++pointPos;
        }
    }
    whole = digits.substr(0, static_cast<std::size_t>(pointPos));
    fraction = digits.substr(static_cast<std::size_t>(pointPos));
    const std::size_t first = whole.find_first_not_of('0');
    // An all-zero whole part becomes empty, so that formatNumber pads it only up to minInteger
    // ("#.##" of 0.5 gives ".5").
    whole = first == std::string::npos ? std::string() : whole.substr(first);
}

} // namespace

QString formatNumber(double value, const QString& pattern) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const Pattern p = parse(pattern);
    std::string whole;
    std::string fraction;
    // Rounds to the largest decimal count first. Trailing zeros are then trimmed back down to, but
    // not below, minDecimals.
    roundedDigits(value, p.maxDecimals, whole, fraction);
    while (static_cast<int>(fraction.size()) > p.minDecimals && !fraction.empty() &&
           fraction.back() == '0')
        fraction.pop_back();
    // Zero is judged before padding and grouping. That way a negative value that rounds to zero,
    // such as -0.001 with "0.00", gives "0.00" without a sign.
    const bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
    if (static_cast<int>(whole.size()) < p.minInteger)
        whole.insert(0, static_cast<std::size_t>(p.minInteger - static_cast<int>(whole.size())),
                     '0');
    if (p.group && whole.size() > 3) {
        // Commas are inserted from the right, so the indices still to come stay valid. For
        // example, "1234567" becomes "1234,567" at i = 4, then "1,234,567" at i = 1.
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<std::size_t>(i), 1, ',');
    }
    std::string text = whole;
    if (p.point)
        text += "." + fraction;
    if (value < 0 && !zero)
        text.insert(0, 1, '-');
    return QString::fromStdString(text);
}

namespace {
template <class T> QString plain(T value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral(" Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    const T a = std::fabs(value);
    // The fixed range is 0.0001 up to but not including 1e15; 1e15 itself and anything smaller
    // than 0.0001 go to exponent form.
    const bool fixed = a == 0 || (a >= T(0.0001) && a < T(1e15));
    // With no precision given, to_chars writes the shortest text that reads back as the same value
    // of type T, so a float keeps its own shortest digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, a,
                                 fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, r.ptr);
    if (!fixed) {
        // "1e+16" -> "1E+16", "1e-05" -> "1E-05".
        const std::size_t e = s.find('e');
        // After the 'e' come the sign and then the exponent digits. The digits are padded to at
        // least two before being rejoined as "E", the sign and the digits.
        std::string exponent = s.substr(e + 2);
        if (exponent.size() < 2)
            exponent.insert(0, 1, '0');
        s = s.substr(0, e) + "E" + s[e + 1] + exponent;
    }
    // Drops a lone leading zero before the point ("0.5" becomes ".5"). A plain "0" is left as it
    // is.
    if (s.size() > 1 && s[0] == '0' && s[1] == '.')
        s.erase(0, 1);
    // The sign comes from signbit, except that a zero, including -0.0, gets the space like a
    // positive value.
    return QString::fromStdString((std::signbit(value) && value != 0 ? "-" : " ") + s);
}
} // namespace

QString plainText(double value) {
    return plain(value);
}

QString plainText(float value) {
    return plain(value);
}

} // namespace fenmap

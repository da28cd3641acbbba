// Field splitting and the numeric test of NMEA sentence fields.
#include "gps/parseutils.h"

#include <charconv>

namespace fenmap::CParseUtils {

namespace {

char delimiterOf(std::string_view delimiter) {
    return delimiter.empty() ? ',' : delimiter.front();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::uint8_t CountFields(std::string_view text, std::string_view delimiter) {
    if (text.empty()) {
        return 0;
    }
    const char d = delimiterOf(delimiter);
    std::size_t count = 0;
    for (char c : text) {
        if (c == d) {
            ++count;
        }
    }
    if (count == 0) {
        return 0;
    }
    // The count is returned plus 1 in 8 bits, so 254 delimiters (255 fields) is the most that
    // fits; one more throws instead of wrapping.
    if (count > 254) {
        throw NmeaError(kOverflowError, "CParseUtils::CountFields", "Overflow");
    }
    return static_cast<std::uint8_t>(count + 1);
}

std::string GetField(std::string_view text, std::int16_t n, std::string_view delimiter) {
    if (n < 1) {
        return {};
    }
    const char d = delimiterOf(delimiter);
    std::size_t start = 0;
    // Each pass skips one delimiter: for "a,,b" and n 3, start moves to 2, then to 3, and the
    // piece runs from 3 to the end, "b".
    for (int piece = 1; piece < n; ++piece) {
        const std::size_t next = text.find(d, start);
        if (next == std::string_view::npos) {
            return {};
        }
        start = next + 1;
    }
    const std::size_t end = text.find(d, start);
    return std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

bool isNumeric(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isBlank(text[b])) {
        ++b;
    }
    while (e > b && isBlank(text[e - 1])) {
        --e;
    }
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Digits are counted over both the whole part and the fraction, so ".5" and "5." are numeric
    // but ".", "-" and "+" alone are not.
    std::size_t digits = 0;
    while (i < e && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < e && text[i] == '.') {
        ++i;
        while (i < e && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < e && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    // Anything left before the trailing blanks, as in "12a" or "1 2", makes the text not numeric.
    return i == e;
}

bool toNumber(std::string_view text, double& value) {
    if (!isNumeric(text)) {
        return false;
    }
    std::size_t b = 0;
    std::size_t e = text.size();
    // These loops need no bounds checks: isNumeric has just proved that at least one digit lies
    // between the blanks.
    while (isBlank(text[b])) {
        ++b;
    }
    while (isBlank(text[e - 1])) {
        --e;
    }
    // std::from_chars takes a leading "-" but not a "+", so the plus sign is skipped here.
    if (text[b] == '+') {
        ++b;
    }
    double v = 0;
    const auto result = std::from_chars(text.data() + b, text.data() + e, v);
    // An out-of-range text such as "1e999" fails here, and `value` is left as it was.
    if (result.ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}

} // namespace fenmap::CParseUtils

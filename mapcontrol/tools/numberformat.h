// Number texts of the map tools: format patterns and the plain decimal text.
//
// A pattern is an integer part of '#', '0' and ',' characters, optionally followed by '.' and
// a decimal part of '0' and '#' characters ("##0.##", "###,###,##0.00", "#####0.0", "0.00").
// - The value is rounded to as many decimals as the decimal part has characters, halves away
//   from zero, on its 15-digit decimal form (so 2.675 gives 2.68, as a person expects).
// - The integer part shows at least as many digits as it has '0's; no digits when it has
//   none and the whole part is 0 ("#.##" of 0.5 is ".5").
// - A ',' anywhere in the integer part groups thousands with ','.
// - Decimals beyond the count of '0's are dropped when they are trailing zeros; the decimal
//   point stays even when no decimal remains ("##0.##" of 45 is "45.").
// - A negative value gets a leading '-' unless it rounds to zero.
// NaN and infinities give "NaN", "Infinity" and "-Infinity".
#pragma once

#include <QString>

namespace fenmap {

QString formatNumber(double value, const QString& pattern);

// The plain decimal text of a number: the shortest text that reads back as the same value,
// with a leading space for a value that is not negative and a leading '-' otherwise, no zero
// before the decimal point (" .5", "-.25"), and exponent form "1E+16" / "1E-05" outside
// 0.0001 to 1e15. The float form takes the shortest text of the float itself (0.1f gives
// " .1", not the digits of its double).
QString plainText(double value);
QString plainText(float value);

} // namespace fenmap

// Reading the number at the start of a field's text.
#pragma once

#include <QString>

namespace kestrin {

// The decimal number at the start of `text`, the way C's atof reads it, but independent of the
// locale and limited to plain decimal notation: leading spaces and tabs, an optional sign,
// digits with at most one decimal point, and an optional exponent ("e" or "E", optional sign,
// digits). Whatever follows is ignored. No number at the start (letters, a lone sign or point,
// an empty text) gives 0; "inf", "nan" and hexadecimal forms are not numbers here. A magnitude
// beyond the range of double gives an infinity of the sign of the number, one below its
// smallest value gives 0. Texts of any length are read in one pass without copying.
double leadingNumber(const QString& text);

} // namespace kestrin

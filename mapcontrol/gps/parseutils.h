// Field splitting of NMEA 0183 sentences (CParseUtils) and the numeric test that the
// sentence classes apply to their fields. Plain C++, no state.
//
// Fields are numbered from 1. CountFields answers 0 for a text without any delimiter (not 1),
// which the sentence checks rely on; GetField treats such a text as one piece.
#pragma once

#include "gps/nmeaerror.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fenmap::CParseUtils {

// The number of fields of `text` split at `delimiter` (its first character; an empty delimiter
// means ","): 0 for an empty text or a text without the delimiter, else the delimiters plus 1.
// The count is held in 8 bits: a text with more than 254 delimiters throws NmeaError
// kOverflowError ("Overflow").
std::uint8_t CountFields(std::string_view text, std::string_view delimiter = ",");

// Piece `n` (1-based) of `text` split at every `delimiter` (empty means ","). Adjacent
// delimiters give empty pieces; a text ending with the delimiter has an empty last piece.
// Empty for n below 1 or beyond the last piece. Without any delimiter piece 1 is the whole text.
std::string GetField(std::string_view text, std::int16_t n, std::string_view delimiter = ",");

// True when `text`, ignoring surrounding blanks (spaces and tabs), is a decimal number:
// optional sign, digits with an optional "." and fraction (at least one digit in all), optional
// exponent ("e" or "E", optional sign, digits). The empty text is not numeric.
bool isNumeric(std::string_view text);

// The value of a text that isNumeric accepts, read with "." as the decimal separator whatever
// the process's locale; false (and `value` untouched) for any other text and for a value
// beyond the range of a double ("1e999").
bool toNumber(std::string_view text, double& value);

} // namespace fenmap::CParseUtils

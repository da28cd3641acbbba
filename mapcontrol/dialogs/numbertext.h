// Numbers in the text boxes of the record dialogs.
//
// The tools write numbers into the dialogs in the C locale (" 2.5", never " 2,5"; see
// plainText and formatNumber of the map tools), so that what they put there reads back the
// same on every machine. What the planner types is read
// in the C locale first and, failing that, in the user's locale, so "1,5" is one and a half
// on a German desktop. Blank means empty after removing leading and trailing blanks.
#pragma once

#include <QString>

#include <optional>

namespace fenmap {

// The value of a typed number (leading and trailing blanks ignored); nullopt when the text
// is blank or is no finite number in either locale.
std::optional<double> parseNumber(const QString& text);
bool isNumeric(const QString& text);
bool isBlank(const QString& text);
// The value of a box that a check found numeric or allowed blank: 0 for a blank box.
double numberOr0(const QString& text);

} // namespace fenmap

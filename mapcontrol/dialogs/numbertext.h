// Numbers in the text boxes of the record dialogs.
//
// Every box has one writer, and its text is read in that writer's convention:
// - Boxes the tools fill (the read-only "Area Size ", "Length ", "Mission", "Line #") hold
//   the program's own numbers, written in the C locale (" 2.125", never " 2,125"; see
//   plainText and formatNumber of the map tools) and read back in the C locale, so that an
//   area of 2.125 km² stays 2.125 on every desktop.
// - Boxes the planner types into are read in the planner's locale, as the planner meant
//   them: "1.250" is 1250 and "1,5" one and a half on a German desktop, "1,250" is 1250 on an
//   American one. A text the planner's locale refuses is still taken in the C locale when
//   no thousands separator can be in it ("2.5" on a German desktop). A text that reads as
//   two different numbers ("1.250" under a comma locale, where the C locale gives 1.25; or a
//   "." before exactly three digits that the planner's locale refuses) is ambiguous: it is
//   refused with a message naming both readings, never taken silently at 1,000 times or a
//   thousandth of what was meant.
// Blank means empty after removing leading and trailing blanks.
#pragma once

#include <QString>

#include <optional>

namespace fenmap {

// How a typed text reads.
struct TypedNumber {
    enum class Kind { Number, Blank, NotANumber, Ambiguous };
    Kind kind = Kind::NotANumber;
    double value = 0.0; // Number: the value; Ambiguous: the reading in the planner's locale
    double other = 0.0; // Ambiguous: the reading in the C locale
};
TypedNumber readTypedNumber(const QString& text);

// The value of a typed number; nullopt when the text is blank, no finite number or
// ambiguous.
std::optional<double> parseNumber(const QString& text);
bool isNumeric(const QString& text);
bool isBlank(const QString& text);
// The value of a typed box that a check found numeric or allowed blank: 0 for a blank box.
double numberOr0(const QString& text);

// The value of a number the program wrote (the C locale, no thousands separators); nullopt
// when blank or no finite number.
std::optional<double> parseProgramNumber(const QString& text);

// The message refusing an ambiguous typed text: what it could mean and how to write it.
QString ambiguousNumberMessage(const QString& text, const TypedNumber& reading);

} // namespace fenmap

// Points of interest ("PointI"), text labels ("AddText"), drawn lines ("AddArc") and drawn
// polygons ("AddPoly"), each kept in its collection and stored at once as a record of the
// mission's "pnt", "ln" or "ply" layer; and "New Overlay", which loads the objects of another
// day.
//
// Records carry the day they were drawn on (DayID), so they come back with that day. A point
// of interest keeps its name in "Desc" (20 characters), a label its text in "Name" (60
// characters; "Desc" gets its first 20 as a short form): longer input is refused with a
// message naming the limit, so nothing comes back cut. A label reading "PI" is refused too:
// that Name marks a point of interest.
#pragma once

#include "frame/prompts.h"

#include <QString>

#include <optional>

namespace fenmap {

class ToolRegistry;
struct ToolContext;

inline const QString kPointNameCaption = QStringLiteral("Enter the name for the Point of Interest");
inline const QString kLabelCaption = QStringLiteral("Enter Text");
inline const QString kDayCaption = QStringLiteral("Enter the Number for the Day to Load.");
inline const QString kDayNotNumeric = QStringLiteral("The input Day must be numeric.");
inline const QString kDayLoadFailed =
    QStringLiteral("An error occured will setting up the day for this mission.");
inline const QString kDayAccessFailed =
    QStringLiteral("An error has happened while accessing new day.");

// Widths of the text fields the names go into.
constexpr int kPointNameMax = 20; // "Desc"
constexpr int kLabelTextMax = 60; // "Name"

// The message refusing a text longer than `limit` characters; empty when it fits.
QString textTooLong(const QString& what, const QString& text, int limit);

// The day a typed text names: numeric text (spaces around it allowed, decimals and exponent
// too) rounded to the nearest whole number, halves to even. nullopt for text that is not
// numeric; `outOfRange` is set for a number outside the 16-bit range.
std::optional<qint16> parseDay(const QString& text, bool* outOfRange = nullptr);

// The text of the day box: the day's number, or "Map Overlay 1" for day 0.
QString dayBoxText(qint16 day);

// "New Overlay": asks for the day, sets DayID and loads that day's objects from the layers of
// the GIS data folder (ToolFolders), shows the messages of its failures and refreshes. The
// day box's new text when the day changed, nullopt when it did not (not numeric, cancelled).
std::optional<QString> Command1Click(ToolContext& ctx);

// Registers "PointI", "AddText", "AddArc" and "AddPoly".
void registerAnnotateTools(ToolRegistry& registry);

} // namespace fenmap

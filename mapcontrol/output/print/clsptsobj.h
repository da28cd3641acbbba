// Printing to a ratio scale: the print object clsPTSobj and the print dialog's model.
//
// clsPTSobj turns the ratio scale 1:n and the map's units into a printed size in inches,
// reports a map larger than the printable area (width tested first) and then offers to print
// the part around the map's centre that fits the page at that scale, asks for confirmation
// with a summary, and draws the map's current extent (or that part) centred on the page, with
// the grid, scale bars, north arrow and title of mapfurniture.h. Every problem is reported
// through the message sink and nothing is printed.
//
// Units and inches per map unit: "Feet" 12, "Meters" 39.37. A geographic map ("Decimal
// Degrees") is refused with "The projection must be set before the map will print
// correctly.": a degree has no one length on paper (a degree of longitude shrinks with the
// cosine of the latitude), so no single factor prints it at the asked scale.
#pragma once

#include "frame/prompts.h"
#include "output/outputprompts.h"
#include "output/print/mapfurniture.h"
#include "output/print/printtarget.h"

#include "mapcomponent/mapwindow/mapview.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace fenmap {

// The units text of a map's coordinate system: "Decimal Degrees" for a geographic system;
// for a projected one "Meters" for the unit "Meter", "Feet" for "Foot", "Foot_US" or "Feet";
// "Unknown" for any other unit or no system.
QString mapUnitsText(const CoordSys* cs);

// Inches on paper per map unit for a units text; nullopt for any other text.
std::optional<double> inchesPerMapUnit(const QString& mapUnits);

// The ratio typed in the print dialog: a decimal number (optional sign, digits, one ".",
// optional exponent, surrounding blanks ignored), "," allowed between digits as a thousands
// separator, rounded to the nearest whole number (halves to even). nullopt for text that is
// not a number, a value outside the signed 32-bit range, or a negative one.
std::optional<qint32> parseRatioScale(const QString& text);

// A number as "#0.00".
QString format00(double value);

class clsPTSobj {
public:
    clsPTSobj(PrintTarget& printer, MessageSink& messages, YesNoPrompt& question)
        : mPrinter(printer), mMessages(messages), mQuestion(question) {}

    MapView* MapControl = nullptr; // the map to print
    QString MapUnits;              // "Feet", "Meters" ("Decimal Degrees" is refused)
    qint32 RatioScale = 0;         // n of 1:n; 0 = not set
    double OneInchToUnits = 0.0;   // map units per printed inch; 0 = not set
    PrintFurniture Furniture;

    void PrintNow();

    // After PrintNow: whether a page was printed, where the map went on it (inches from the
    // printable area's top-left corner) and the map rectangle printed (the extent, or the part
    // around its centre that fitted the page).
    bool printed() const { return mPrinted; }
    QRectF mapRectInches() const { return mMapRect; }
    Rectangle printedExtent() const { return mPrintedExtent; }

private:
    PrintTarget& mPrinter;
    MessageSink& mMessages;
    YesNoPrompt& mQuestion;
    bool mPrinted = false;
    QRectF mMapRect;
    Rectangle mPrintedExtent;
};

// The question that offers the part of a map too large for the page: at 1:`ratio` the page
// holds `partW` x `partH` of the map's `mapW` x `mapH` (map units named by `units`).
QString partOfferQuestion(qint32 ratio, double partW, double partH, double mapW, double mapH,
                          const QString& units);

// Draws the map's current extent into `target` (device pixels of `device`, which is being
// painted on by `painter`) with the after-draw pass, then the furniture on the page.
// `ratioScale` is the scale the map appears at (for the grid spacing and the scale bars).
// `part`, when given, is drawn instead of the current extent (of the target's proportions);
// the map's extent is the same afterwards.
void printMapOnPage(QPainter& painter, MapView& map, const QRectF& target, const QRectF& page,
                    double dpi, double ratioScale, const PrintFurniture& furniture,
                    const Rectangle* part = nullptr);

} // namespace fenmap

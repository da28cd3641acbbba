// The model of the print dialog frmPrint ("Print the Map"): the map handed over by SetMap and
// its units text, the state of the two tabs ("Print to Fill the Page", "Print to Scale") and
// the two "Print Now" buttons. The form only copies values between its widgets and this.
//
// The units text stays with the dialog: it is not written into the control's shared
// MapUnitsName, which the measuring tools compare with the coordinate system's own unit name
// ("Meter").
#pragma once

#include "output/print/clsptsobj.h"

#include <QPageSize>
#include <QStringList>

namespace fenmap {

class PrintModel {
public:
    PrintModel(PrintTarget& printer, MessageSink& messages, YesNoPrompt& question)
        : mPrinter(&printer), mMessages(messages), mQuestion(question) {}

    // The printer the next "Print Now" uses (the default printer or a PDF file).
    void setPrinter(PrintTarget& printer) { mPrinter = &printer; }
    PrintTarget& printer() const { return *mPrinter; }

    // Stores the map and works out its units text; false, after "The projection must be set
    // before the map will print correctly.", for "Unknown" (the dialog is then not shown).
    bool SetMap(MapView* map);

    // Activation: the printer's name, tab 0, and the scale controls enabled only for known
    // units (lblMapUnits says why otherwise).
    void activate();

    // cmdPrintNow(0): the whole map on one page, landscape when optLand; cmdPrintNow(1): to
    // the ratio scale in txtRatioScale, landscape when optScaleLand. Both on the paper
    // cboPaper. A page printed into a file is followed by a message naming the file.
    void cmdPrintNow(int index);

    // The papers offered (Letter, Legal, Tabloid, A4, A3) and their page sizes.
    static QStringList paperNames();
    static QPageSize::PageSizeId paperId(int index);

    // Dialog state.
    int sstPrint = 0; // selected tab
    bool optLand = true;
    QString txtRatioScale;
    int cboPaper = 0;          // index into paperNames(); Letter
    bool optScaleLand = false; // the scale tab's orientation; portrait at first
    QString lblDefaultPrinter;
    QString lblMapUnits;
    bool scaleEnabled = false; // lblOneTo, lblIwant, txtRatioScale, cmdPrintNow(1)
    PrintFurniture furniture;

    QString unitsText() const { return mUnits; }
    MapView* map() const { return mMap; }
    // Whether the last "Print Now" printed a page, and where it went (empty for a printer).
    bool printed() const { return mPrinted; }
    QString outputFile() const { return mPrinted ? mPrinter->outputFile() : QString(); }
    // The map's rectangle on the last scale print, inches from the printable area's corner.
    QRectF lastMapRectInches() const { return mLastRect; }
    // The map rectangle of the last scale print: the extent, or the part that fitted.
    Rectangle lastPrintedExtent() const { return mLastExtent; }

private:
    void printFillPage();
    void tellWhereItWent();
    PrintTarget* mPrinter;
    MessageSink& mMessages;
    YesNoPrompt& mQuestion;
    MapView* mMap = nullptr;
    QString mUnits = QStringLiteral("Unknown");
    bool mPrinted = false;
    QRectF mLastRect;
    Rectangle mLastExtent;
};

} // namespace fenmap

// The dialogs that change how mission objects are shown, as models without widgets:
//
//   ShadingModel       frmShadingMA  "Data Shading "    whether and how a new mission area is
//                                                        shaded (asked before the area dialog)
//   BufferTrailsModel  frmBufferTrails "Buffer Route"   a buffer polygon around a mission route
//   DataConModel       frmDataCon    "Data  Console "   call assignments, default routes and
//                                                        default areas on and off; the colour
//                                                        of call assignments
//
// The forms (displayforms.h) mirror these models; tests drive the models directly.
#pragma once

#include "frame/mapsurface.h"
#include "frame/prompts.h"
#include "mission/modulestate.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace fenmap {

// Shading codes handed to clsArea.ShadeValue and clsArea.ShadeColor.
enum ShadeValueCode : quint8 {
    kShadeNone = 0,
    kShadePOA = 1,
    kShadePOD = 2,
    kShadePDEN = 3,
    kShadePOS = 4
};
enum ShadeColorCode : quint8 { kShadeRed = 1, kShadeGreen = 2, kShadeBlue = 3 };

class ShadingModel {
public:
    // Captions of the options, as the form sets them when it loads.
    static const std::array<const char*, 4> kDisplayCaptions; // "POA", "POD", "PDEN", "POS"
    static const std::array<const char*, 3> kColorCaptions;   // "RED", "GREEN", "BLUE"

    // "Shading On" ticked: every option enabled, "POA" and "RED" selected; cleared: every
    // option disabled and neither selected.
    void setShadingOn(bool on);
    // Selects a display option 0 to 3 or a colour option 0 to 2; ignored while disabled or
    // out of range.
    void selectDisplay(int index);
    void selectColor(int index);
    // OK: ForwardPro true; the codes of the selected options when shading is on, else 0 and 0.
    void ok();
    void cancel() { ForwardPro = false; }

    bool shadingOn() const { return mOn; }
    bool optionsEnabled() const { return mOn; }
    int displayIndex() const { return mDisplay; } // -1: none selected
    int colorIndex() const { return mColor; }

    bool ForwardPro = false;
    quint8 ValueByte = kShadeNone;
    quint8 ColorByte = 0;

private:
    bool mOn = false;
    int mDisplay = -1;
    int mColor = -1;
};

class BufferTrailsModel {
public:
    // The buffer of a route's line for a total width in kilometres, in map coordinates
    // (half the width on each side). The control gives one that measures in the route's own
    // UTM zone; without one the map units are taken as metres.
    using BufferOperation = std::function<PolygonPtr(const Line& line, double totalWidthKm)>;

    void GetMap(MapSurface* map) { InputMap = map; }
    void GetTrails(TrailCollectionPtr trails) { InputTrails = std::move(trails); }
    void setBufferOperation(BufferOperation op) { mBuffer = std::move(op); }
    // Fills the list: position + " " + TrailName per route, in collection order.
    void UpdateValues();
    // Choosing a row: " Show Buffer" and the width box enabled, " Show Buffer" checked when
    // the route has a buffer of positive area, "Buffer " enabled. Ignored out of range.
    void chooseRow(int row);
    // "Buffer ": the buffer for a numeric width (an empty polygon otherwise) becomes the
    // chosen route's BufferPoly and the result; the dialog hides. Errors are ignored.
    void bufferClicked();
    // The result polygon; empty until "Buffer " made one.
    PolygonPtr SetPoly() const { return mResult; }
    // After the dialog closed, with a row chosen: a result of positive area with " Show
    // Buffer" checked is kept as the route's buffer and its colour asked (a cancelled colour
    // keeps the route's colour); " Show Buffer" cleared removes the route's buffer.
    void apply(ColorChooser* colors);

    MapSurface* InputMap = nullptr;
    TrailCollectionPtr InputTrails;
    QStringList items;
    int listIndex = -1;
    bool showBufferEnabled = false;
    bool ShowBuffer = false;
    bool widthEnabled = false;
    bool bufferEnabled = false;
    QString widthText;

private:
    TrailPtr chosen() const;
    BufferOperation mBuffer;
    PolygonPtr mResult = std::make_shared<Polygon>();
};

class DataConModel {
public:
    static constexpr int kCallRows = 4;
    static constexpr int kRows = 5;

    struct Row {
        bool visible = true;
        QString caption;
        bool checked = false;
        qint32 color = 0; // the swatch of a call assignment row
    };
    struct ScrollBar {
        bool visible = true;
        int maximum = 0;
        int value = 0;
    };

    DataConModel();

    // Fills the three tabs from the collections. Throws what reading them throws; the form
    // shows "An error has happened accessing the Mission's information." for it.
    void Setup();
    // A check box at row r of a tab: the object at position scroll value + r + 1 takes the
    // box's state as Visible and the tab's collection is rebuilt (same objects, same order).
    void setCallVisible(int row, bool visible);
    void setTrailVisible(int row, bool visible);
    void setAreaVisible(int row, bool visible);
    // "Color" at row r: the assignment's colour from the chooser (kept when cancelled).
    void chooseCallColor(int row, ColorChooser& colors);
    // The "Default Areas" scroll bar moved to v: rows 0 to 4 show areas v + 1 to v + 5.
    void scrollAreas(int value);

    MapSurface* MainMap = nullptr;
    CallAssCollectionPtr pCallCol;
    TrailCollectionPtr pDefTail;
    AreaCollectionPtr pDefArea;

    std::array<Row, kCallRows> callRows;
    std::array<Row, kRows> trailRows;
    std::array<Row, kRows> areaRows;
    ScrollBar callScroll, trailScroll, areaScroll;

private:
    void fillAreaRows();
};

} // namespace fenmap

// Shading, buffer and data console models (see displaymodels.h).
#include "dialogs/displaymodels.h"

#include "dialogs/numbertext.h"

#include <exception>

namespace fenmap {

// Index i of this array is display option i for selectDisplay; ok() turns it into code i + 1, so
// "PDEN" at index 2 becomes kShadePDEN (3).
const std::array<const char*, 4> ShadingModel::kDisplayCaptions = {"POA", "POD", "PDEN", "POS"};
const std::array<const char*, 3> ShadingModel::kColorCaptions = {"RED", "GREEN", "BLUE"};

// Turning shading on preselects the first option of each group. Turning it off resets both to -1,
// which ok() treats as no shading.
void ShadingModel::setShadingOn(bool on) {
    mOn = on;
    mDisplay = on ? 0 : -1;
    mColor = on ? 0 : -1;
}

// Selections are ignored while shading is off, so mDisplay stays -1 until setShadingOn(true) is
// called.
void ShadingModel::selectDisplay(int index) {
    if (mOn && index >= 0 && index < 4)
        mDisplay = index;
}

void ShadingModel::selectColor(int index) {
    if (mOn && index >= 0 && index < 3)
        mColor = index;
}

// ForwardPro is set on OK whether or not shading is on, which is what tells OK apart from cancel.
// With display 1 and colour 2 selected, ValueByte becomes 2 (kShadePOD) and ColorByte becomes 3
// (kShadeBlue).
void ShadingModel::ok() {
    ForwardPro = true;
    if (mOn && mDisplay >= 0 && mColor >= 0) {
        ValueByte = static_cast<quint8>(mDisplay + 1);
        ColorByte = static_cast<quint8>(mColor + 1);
    } else {
        // With shading off, both codes are 0.
        ValueByte = kShadeNone;
        ColorByte = 0;
    }
}

// ---- Buffer

void BufferTrailsModel::UpdateValues() {
    // The list is cleared first so that a repeated call does not append to the old entries; with
    // no collection it stays empty.
    items.clear();
    if (!InputTrails)
        return;
    // Numbering starts at 1, so the third route shows as "3 " followed by its name; a null route
    // gets only its number.
    int position = 1;
    for (const TrailPtr& t : *InputTrails)
        items << QString::number(position++) + QLatin1Char(' ') + (t ? t->TrailName() : QString());
}

// listIndex is a 0-based row, while the collection is read from position 1, hence listIndex + 1.
TrailPtr BufferTrailsModel::chosen() const {
    if (!InputTrails || listIndex < 0 || listIndex >= InputTrails->count())
        return nullptr;
    return InputTrails->item(listIndex + 1);
}

void BufferTrailsModel::chooseRow(int row) {
    if (!InputTrails || row < 0 || row >= InputTrails->count())
        return;
    // Only a row inside the collection gets here; an out-of-range row leaves listIndex and the
    // enabled flags unchanged.
    listIndex = row;
    showBufferEnabled = true;
    widthEnabled = true;
    const PolygonPtr existing = chosen()->BufferPoly();
    // A route with no buffer, or with one of zero area, leaves " Show Buffer" unchecked.
    ShowBuffer = existing && existing->area() > 0;
    bufferEnabled = true;
}

void BufferTrailsModel::bufferClicked() {
    TrailPtr route = chosen();
    if (!route)
        return;
    try {
        PolygonPtr result;
        // parseNumber yields nothing for text that is not a number, and then no buffer is made.
        const std::optional<double> width = parseNumber(widthText);
        const LinePtr line = route->AreaLine();
        if (width && line && !line->isEmpty()) {
            // Without a supplied operation, the line is buffered by half the total width converted
            // to metres: a width of 3 km gives 1500 on each side.
            result = mBuffer ? mBuffer(*line, *width) : line->buffer(*width * 1000.0 / 2.0);
        }
        // A missing result is stored as an empty polygon, so after a click that did not throw,
        // SetPoly and the route's BufferPoly are not null.
        mResult = result ? result : std::make_shared<Polygon>();
        route->setBufferPoly(mResult);
    } catch (const std::exception&) {
        // A failed buffer leaves the route as it was.
    }
}

void BufferTrailsModel::apply(ColorChooser* colors) {
    TrailPtr route = chosen();
    if (!route)
        return;
    try {
        // The default mResult is an empty polygon of area 0, so until a buffer has been made only
        // the removal step below can act.
        if (mResult && mResult->area() > 0 && ShowBuffer) {
            route->setBufferPoly(mResult);
            if (colors)
                if (const auto c = colors->chooseColor(route->BufferColor()))
                    route->setBufferColor(*c);
        }
        // Unchecking " Show Buffer" replaces the route's buffer with an empty polygon, which
        // removes it.
        if (!ShowBuffer)
            route->setBufferPoly(std::make_shared<Polygon>());
    } catch (const std::exception&) {
    }
}

// ---- Data console

DataConModel::DataConModel()
    : pCallCol(makeCollection<CallAssPtr>()), pDefTail(makeCollection<TrailPtr>()),
      pDefArea(makeCollection<AreaPtr>()) {}

// The scroll bars are reset here, so each tab is filled from position 1 of its collection whatever
// the earlier scroll values were.
void DataConModel::Setup() {
    // Assignments: four rows; the scroll bar shows with more than three.
    const int calls = pCallCol->count();
    callScroll = ScrollBar{};
    if (calls > 3) {
        callScroll.maximum = calls - 5;
        callScroll.value = 0;
    } else {
        // With three or fewer assignments, the unused rows are hidden.
        for (int r = calls; r < kCallRows; ++r)
            callRows[static_cast<std::size_t>(r)].visible = false;
        callScroll.visible = false;
    }
    // Rows are filled from collection positions 1 up to at most kCallRows, and rows hidden by an
    // earlier Setup become visible again.
    for (int r = 0; r < kCallRows && r < calls; ++r) {
        const CallAssPtr& c = pCallCol->item(r + 1);
        Row& row = callRows[static_cast<std::size_t>(r)];
        row.visible = true;
        row.caption = c->CallName;
        row.color = c->CallColor;
        row.checked = c->Visible;
    }

    // Default routes: five rows.
    const int trails = pDefTail->count();
    trailScroll = ScrollBar{};
    if (trails > 4) {
        trailScroll.maximum = trails - 5;
    } else {
        for (int r = trails; r < kRows; ++r)
            trailRows[static_cast<std::size_t>(r)].visible = false;
        trailScroll.visible = false;
    }
    for (int r = 0; r < kRows && r < trails; ++r) {
        const TrailPtr& t = pDefTail->item(r + 1);
        Row& row = trailRows[static_cast<std::size_t>(r)];
        row.visible = true;
        row.caption = t->TrailName();
        row.checked = t->Visible;
    }
    trailScroll.value = 0;

    // Default areas: five rows that page with their scroll bar.
    const int areas = pDefArea->count();
    areaScroll = ScrollBar{};
    if (areas > 4)
        areaScroll.maximum = areas - 5;
    else
        areaScroll.visible = false;
    areaScroll.value = 0;
    fillAreaRows();
}

// Row r shows the area at position scroll value + r + 1, and rows past the end of the collection
// are hidden. With 7 areas and scroll value 2, rows 0 to 4 show areas 3 to 7.
void DataConModel::fillAreaRows() {
    for (int r = 0; r < kRows; ++r) {
        Row& row = areaRows[static_cast<std::size_t>(r)];
        const int position = areaScroll.value + r + 1;
        row.visible = position >= 1 && position <= pDefArea->count();
        if (!row.visible)
            continue;
        const AreaPtr& a = pDefArea->item(position);
        row.caption = a->Areaname();
        row.checked = a->Visible;
    }
}

namespace {
// The copy holds the same items in the same order in a new collection object. The model's pointer
// therefore changes, while anyone still holding the previous collection keeps that object.
template <class T> CollectionPtr<T> rebuilt(const CollectionPtr<T>& from) {
    auto copy = makeCollection<T>();
    for (const T& item : *from)
        copy->add(item);
    return copy;
}
} // namespace

void DataConModel::setCallVisible(int row, bool visible) {
    // The row is relative to the visible window, so the scroll value shifts it onto the
    // collection's 1-based position.
    const int position = callScroll.value + row + 1;
    if (row < 0 || row >= kCallRows || position < 1 || position > pCallCol->count())
        return;
    // Both the object and the row's checked state are updated, which keeps the row in step without
    // refilling it.
    pCallCol->item(position)->Visible = visible;
    callRows[static_cast<std::size_t>(row)].checked = visible;
    pCallCol = rebuilt(pCallCol);
}

void DataConModel::setTrailVisible(int row, bool visible) {
    const int position = trailScroll.value + row + 1;
    if (row < 0 || row >= kRows || position < 1 || position > pDefTail->count())
        return;
    pDefTail->item(position)->Visible = visible;
    trailRows[static_cast<std::size_t>(row)].checked = visible;
}

void DataConModel::setAreaVisible(int row, bool visible) {
    const int position = areaScroll.value + row + 1;
    if (row < 0 || row >= kRows || position < 1 || position > pDefArea->count())
        return;
    pDefArea->item(position)->Visible = visible;
    areaRows[static_cast<std::size_t>(row)].checked = visible;
    pDefArea = rebuilt(pDefArea);
}

void DataConModel::chooseCallColor(int row, ColorChooser& colors) {
    const int position = callScroll.value + row + 1;
    if (row < 0 || row >= kCallRows || position < 1 || position > pCallCol->count())
        return;
    const CallAssPtr& call = pCallCol->item(position);
    // A cancelled chooser returns nothing and the colour stays as it was; the row swatch is
    // refreshed either way.
    if (const auto c = colors.chooseColor(call->CallColor))
        call->CallColor = *c;
    callRows[static_cast<std::size_t>(row)].color = call->CallColor;
    pCallCol = rebuilt(pCallCol);
}

void DataConModel::scrollAreas(int value) {
    // Values outside 0 to the scroll maximum are ignored, which keeps the row positions inside the
    // collection.
    if (!(value >= 0 && value <= areaScroll.maximum))
        return;
    areaScroll.value = value;
    fillAreaRows();
}

} // namespace fenmap

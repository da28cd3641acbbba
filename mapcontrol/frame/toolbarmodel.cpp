// The toolbar positions and keys, and their enabled and pressed states.
#include "frame/toolbarmodel.h"

namespace fenmap {

// The array index is the position minus one, so "ZoomIn" at index 7 is position 8. Rows with an
// empty key are the separators at positions 6, 13, 17 and 20.
const std::array<ToolButtonDef, 35> kToolButtons = {{
    {"addfile", "Add File ", "Add File"},
    {"CurrentProjection", "Set the selected Datum/Projection as Default", ""},
    {"DataCon", "Data Display", ""},
    {"ExportImage", "Export the Map to a Bitmap ", "Export image to bitmap"},
    {"PrintMap", "Print Map", "Print Map"},
    {"", "", ""},
    {"ZoomFull", "Zoom to Map Limits", ""},
    {"ZoomIn", "Zoom In ", ""},
    {"ZoomOut", "Zoom Out", ""},
    {"Pan", "Pan", "Pan"},
    {"Identify", "Identity Tool ", "Identify"},
    {"SelectItem", "Select/Edit Feature", ""},
    {"", "", ""},
    {"AddText", "Place Text on the Map", ""},
    {"AddArc", "Draw a Line", ""},
    {"AddPoly", "Add Polygon ", "Draw a Polygon"},
    {"", "", ""},
    {"CreatePreConfig", "Create Default Map", ""},
    {"LoadPreConfig", "Load a Pre Config File ", "Open Default Map"},
    {"", "", ""},
    {"AddTrail", "Create Mission Route", "Add Trail"},
    {"DefaultTrail", "Create Default Route", ""},
    {"BufferTrial", "Buffer a Route", ""},
    {"AddArea", "Create Mission Area", "Add Area"},
    {"DefaultArea", "Create Default Area ", ""},
    {"CalcDistance", "Measure Distance", "Calc Distance "},
    {"CalcArea", "Draw an polygon and determine its area", ""},
    {"ConcentricRings", "Draw Distance Circles", ""},
    {"PointI", "Add a Point of Interest ", ""},
    {"RingsDef", "Display Subject Probability Distance Circles", ""},
    {"Bearing", "Draw Bearing on the map", "Draw Bearing on the map"},
    {"Grid", "Grid Over Area", ""},
    {"AngSector", "Draw Subject Sector Angles", ""},
    {"ReadNMEA", "Play NMEA File (GPS File)", ""},
    {"MapRoute", "Create a Waypoint File from a Route", ""},
}};

// The key is formatted into the message and converted with toStdString, so what() carries it as
// UTF-8.
ToolbarError::ToolbarError(const QString& key)
    : std::runtime_error(
          QStringLiteral("The toolbar has no button with the key \"%1\".").arg(key).toStdString()) {
}

// Both vectors hold one flag per button, indexed by position minus one; every button starts
// enabled and none starts pressed.
ToolbarModel::ToolbarModel()
    : mEnabled(kToolButtons.size(), true), mPressed(kToolButtons.size(), false) {}

// Returning 0 for an empty key before the scan keeps the separators' empty keys from ever
// matching. A match at index i gives position i + 1.
int ToolbarModel::positionOf(const QString& key) {
    if (key.isEmpty())
        return 0;
    for (std::size_t i = 0; i < kToolButtons.size(); ++i)
        if (key == QLatin1String(kToolButtons[i].key))
            return static_cast<int>(i) + 1;
    return 0;
}

// Out of range answers the same empty key as a separator; isSeparator tells the two apart with its
// own range check.
QString ToolbarModel::keyAt(int position) {
    if (!(position >= 1 && position <= buttonCount()))
        return {};
    return QString::fromLatin1(kToolButtons[static_cast<std::size_t>(position - 1)].key);
}

bool ToolbarModel::isSeparator(int position) {
    return position >= 1 && position <= buttonCount() && keyAt(position).isEmpty();
}

// Positions outside 1 to 35, including 0 from positionOf, read as disabled.
bool ToolbarModel::enabled(int position) const {
    if (!(position >= 1 && position <= buttonCount()))
        return false;
    return mEnabled[static_cast<std::size_t>(position - 1)];
}

void ToolbarModel::setEnabled(int position, bool enabled) {
    if (position >= 1 && position <= buttonCount())
        mEnabled[static_cast<std::size_t>(position - 1)] = enabled;
}

void ToolbarModel::setAllEnabled(bool enabled) {
    mEnabled.assign(mEnabled.size(), enabled);
}

// An empty key also throws, because positionOf answers 0 for it.
bool ToolbarModel::pressed(const QString& key) const {
    const int position = positionOf(key);
    if (position == 0)
        throw ToolbarError(key);
    return mPressed[static_cast<std::size_t>(position - 1)];
}

// Other buttons keep their state here; only TaskDispatcher::press releases them first.
void ToolbarModel::setPressed(const QString& key, bool pressed) {
    const int position = positionOf(key);
    if (position == 0)
        throw ToolbarError(key);
    mPressed[static_cast<std::size_t>(position - 1)] = pressed;
}

void ToolbarModel::releaseAll() {
    mPressed.assign(mPressed.size(), false);
}

// If more than one button is pressed, the key at the lowest position wins.
QString ToolbarModel::pressedKey() const {
    for (std::size_t i = 0; i < mPressed.size(); ++i)
        if (mPressed[i])
            return QString::fromLatin1(kToolButtons[i].key);
    return {};
}

} // namespace fenmap

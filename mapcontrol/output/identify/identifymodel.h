// The model of the identify dialog frmIdentify ("Identify Results"): which features of the
// visible vector layers lie within three screen pixels of a clicked point, and the
// attributes of the one chosen in the list.
//
// Layers in another coordinate system than the map's are searched with the search circle
// converted into the layer's system, so the three pixels hold whatever the layer's units.
#pragma once

#include "mapcomponent/mapwindow/mapview.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fenmap {

// "Location:  (X,Y)": X and Y cut to whole numbers (rounded down) when either is above 1000,
// in full otherwise.
QString identifyLocationText(double x, double y);

class IdentifyModel {
public:
    // The map to search (its layers, its conversion of window positions).
    void SetMap(MapView* map) { mMap = map; }

    // Searches at the window position (x, y), pixels of the map's viewport, and fills the
    // lists; the first hit is chosen.
    void Identify(double x, double y);
    // Shows the attributes of the entry `index` of cboIDList (ignored out of range).
    void Identify_list(int index);

    struct SearchedLayer {
        QString name;
        RecordsetPtr records;
    };
    struct Hit {
        int layer = 0;  // into searchedLayers()
        int record = 0; // position in that layer's record set
    };

    // Dialog state.
    QString lblLocation = QStringLiteral("Location:");
    QString lblFeatFound = QStringLiteral("0 features found");
    QString lblTheme = QStringLiteral("Theme:");
    QString lblShapeType = QStringLiteral("Shape Type:");
    QStringList cboIDList;
    int cboIndex = -1;
    QStringList lstFeatList;

    const std::vector<SearchedLayer>& searchedLayers() const { return mLayers; }
    const std::vector<Hit>& hits() const { return mHits; }

private:
    MapView* mMap = nullptr;
    std::vector<SearchedLayer> mLayers;
    std::vector<Hit> mHits;
};

} // namespace fenmap

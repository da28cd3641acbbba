// The legend bound to a map window: one entry per layer (top layer first) with the layer's
// name, a check box for its visibility and a swatch of its symbol; a layer with a classifying
// renderer lists its classes (values or ranges with their swatches) below its entry.
//
// Events: toggling a check box sets the layer's visibility and reports afterSetLayerVisible
// (the map is not redrawn here; the owner refreshes it); a mouse press reports the layer entry
// it landed on (-1: none) with the button code (1 left, 2 right, 4 middle) and the global
// position; a double click reports its entry.
#pragma once

#include <QPoint>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace fenmap {

class MapWindow;

class Legend : public QWidget {
    Q_OBJECT
public:
    explicit Legend(QWidget* parent = nullptr);

    // Binds the legend to a map (null unbinds); entries follow at the next refresh.
    void setMapSource(MapWindow* map);
    MapWindow* mapSource() const { return mMap; }
    // Rebuilds the entries from the map's layers (true), or only updates names, check boxes
    // and swatches of the entries there are (false; rebuilds when the layer count changed).
    void refresh(bool rebuild = true);
    // Rebuilds and shows the classes of every entry.
    void loadLegend();
    // Shows or hides the classes listed under an entry (0-based layer index).
    void setLegendVisible(int index, bool visible);
    bool legendVisible(int index) const;

    int entryCount() const;
    // The layer index of the entry under a position of the legend's list (-1: none).
    int entryAt(QPoint listPosition) const;
    QTreeWidget* list() const { return mList; }

signals:
    void afterSetLayerVisible(int index, bool visible);
    void layerMouseDown(int index, int button, QPoint globalPosition);
    void layerDblClick(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillEntry(QTreeWidgetItem* item, int index);

    MapWindow* mMap = nullptr;
    QTreeWidget* mList = nullptr;
    bool mFilling = false;
};

} // namespace fenmap

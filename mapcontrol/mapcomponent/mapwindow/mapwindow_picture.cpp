// Renders the picture of the map window for the README: the Natural Earth countries and
// states layers, the states coloured by unique values of their country, a few labels.
// Usage: fenmap_mapwindow_picture <folder with countries.shp and states_provinces.shp> <out.png>
// (tools/natural-earth-shapefiles.sh writes the folder).
#include "mapcomponent/mapwindow/legend.h"
#include "mapcomponent/mapwindow/mapwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <cstdio>

using namespace fenmap;

// Builds a window with a legend beside a map of two Natural Earth shapefile layers, styles them,
// draws a red circle and distance text over the map after each drawing, then grabs the window into
// an image file. Data goes from the folder's connection into two MapLayer objects, which the map
// window stacks and styles through its view. The legend reads the layers from the map, so it is
// loaded only after they are added. The program exits with 2 on missing arguments and with 1 when
// the folder, a layer or the output file fails.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <naturalearth folder> <out.png>\n", argv[0]);
        return 2;
    }
    DataConnection dc(QString::fromLocal8Bit(argv[1]));
    if (!dc.connect()) {
        std::fprintf(stderr, "cannot connect to %s\n", argv[1]);
        return 1;
    }
    auto states = std::make_shared<MapLayer>(dc.findGeoDataset(QStringLiteral("states_provinces")));
    auto countries = std::make_shared<MapLayer>(dc.findGeoDataset(QStringLiteral("countries")));
    if (!states->valid() || !countries->valid()) {
        std::fprintf(stderr, "layers not found in %s\n", argv[1]);
        return 1;
    }
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("fenmap"));
    auto* layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* legend = new Legend(&frame);
    legend->setObjectName(QStringLiteral("legend1"));
    legend->setFixedWidth(200);
    auto* map = new MapWindow(&frame);
    map->setObjectName(QStringLiteral("Map1"));
    layout->addWidget(legend);
    layout->addWidget(map, 1);
    frame.resize(1100, 640);

    map->setCoordinateSystem(CoordSys::fromCode(4326));
    // The layer added last becomes index 0, on top, so countries are 0 and states 1; the symbol
    // and renderer indices below depend on this order.
    map->addLayer(states);
    map->addLayer(countries);
    MapView& view = map->view();
    // Countries on top: outlines only, and their names placed without overlaps.
    Symbol* outline = view.layerSymbol(0);
    // A transparent fill leaves the coloured states beneath visible through each country.
    outline->setStyle(static_cast<int>(FillStyle::Transparent));
    outline->setOutlineColor(rgb(60, 60, 60));
    outline->setSize(1);
    auto names = std::make_shared<LabelPlacer>();
    names->setField(QStringLiteral("name"));
    names->defaultSymbol().setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));
    names->defaultSymbol().setHeight(1.6); // degrees
    names->defaultSymbol().setColor(rgb(30, 30, 30));
    names->setMaskLabels(true);
    names->setDrawBackground(true);
    view.setRenderer(0, names);
    // States by country: one colour per distinct country code among the first dozen in view.
    auto byCountry = std::make_shared<ValueMapRenderer>();
    byCountry->setField(QStringLiteral("adm0_a3"));
    const QStringList codes{"USA", "CAN", "MEX", "BRA", "ARG", "RUS", "CHN", "IND", "AUS",
                            "FRA", "DEU", "ESP", "ITA", "GBR", "ZAF", "KAZ", "COL", "PER"};
    // This call comes before the values are set because setValue ignores indices past the count;
    // 18 codes give 18 values and 18 symbols coloured by generatedColor.
    byCountry->setValueCount(static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        byCountry->setValue(i, codes[i]);
        byCountry->symbol(i).setOutlineColor(rgb(150, 150, 150));
    }
    // Without this, states whose adm0_a3 is not among the codes would not be drawn at all.
    byCountry->setUseDefault(true);
    byCountry->defaultSymbol().setColor(rgb(235, 232, 222));
    byCountry->defaultSymbol().setOutlineColor(rgb(170, 170, 170));
    view.setRenderer(1, byCountry);
    states->setName(QStringLiteral("states_provinces"));
    countries->setName(QStringLiteral("countries"));
    view.setBackColor(rgb(205, 226, 240));

    // A mission-style overlay through the after-draw event.
    QObject::connect(map, &MapWindow::afterDraw, map, [map] {
        Symbol ring(SymbolType::Fill);
        ring.setStyle(static_cast<int>(FillStyle::Transparent));
        ring.setOutlineColor(rgb(200, 0, 0));
        ring.setSize(2);
        // Circle of radius 8 map units around (-100, 40); the text at (-100, 48) sits at its top
        // edge, 40 + 8.
        map->drawShape(Ellipse::circle(Point(-100, 40), 8), ring);
        TextSymbol ts;
        ts.setColor(rgb(200, 0, 0));
        ts.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        map->drawText(QStringLiteral(" 888.00 Km"), Point(-100, 48), ts);
    });
    legend->setMapSource(map);
    legend->loadLegend();
    // Hides the legend entry of layer 0, the countries.
    legend->setLegendVisible(0, false);
    frame.show();
    map->setExtent(Rectangle(-170, 80, 60, -60));
    // Runs the pending show, layout and paint events, so the grab captures the laid-out, drawn
    // window.
    app.processEvents();
    const QImage shot = frame.grab().toImage();
    if (!shot.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// LayerLoader: the file classification and the loaders of shapefiles, coverages, GRID
// rasters, images and CAD drawings.
#include "frame/layerloading.h"

#include "frame/gettoken.h"
#include "frame/installfolder.h"

#include "mapcomponent/dataconnection.h"

#include <QDir>

#include <exception>

namespace fenmap {

const char* const kAddFileTitle = "Select file for new layer";
const char* const kAddFileFilter =
    "ESRI Shapefiles (*.shp) |*.shp"
    "|ESRI Coverages (*.adf,*.tat,*.pat,*.rat) |aat.adf;pat.adf;nat.adf;txt.adf;*.tat;*.pat;*.rat"
    "|GRID (hdr.adf) |hdr.adf"
    "|CAD drawings (*.dwg,*.dxf) | *.dwg;*.dxf"
    "|Standard image formats |*.bmp;*.dib;*.tif;*.jpg;*.jff;*.bil;*.bip;*.bsq;*.gis;*.lan;*.rlc;"
    "*.sid;*.sun;*.rs;*.ras;*.svf;*.img;*.gif";

namespace {
// Loader failures end in a fixed message; this carries nothing else.
struct LoadFailure : std::exception {};

// Everything before the last '/', or empty when there is none; "C:/data/ws/roads" gives
// "C:/data/ws". Callers pass paths already converted to '/'.
QString parentOf(const QString& folder) {
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : folder.left(cut);
}
// With no '/', lastIndexOf gives -1 and the whole string comes back.
QString lastComponent(const QString& folder) {
    return folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

LayerFileChoice classifyLayerFile(const QString& fullName) {
    LayerFileChoice choice;
    // Native separators become '/' first, so the folder and title split the same way on every
    // platform; "C:\gis\roads.v2.shp" gives folder "C:/gis", title "roads.v2.shp", extension
    // "shp".
    const QString name = QDir::fromNativeSeparators(fullName.trimmed());
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    choice.folder = slash < 0 ? QString() : name.left(slash);
    choice.fileTitle = name.mid(slash + 1);
    const qsizetype dot = choice.fileTitle.lastIndexOf(QLatin1Char('.'));
    choice.extension = dot < 0 ? QString() : choice.fileTitle.mid(dot + 1).toLower();
    const QString ext = choice.extension;
    if (ext == QLatin1String("shp")) {
        choice.kind = LayerLoaderKind::Shapefile;
    } else if (ext == QLatin1String("pat") || ext == QLatin1String("rat") ||
               ext == QLatin1String("tat")) {
        choice.kind = LayerLoaderKind::Coverage;
    } else if (ext == QLatin1String("dwg") || ext == QLatin1String("dxf")) {
        choice.kind = LayerLoaderKind::Cad;
    } else if (ext == QLatin1String("adf")) {
        const QString& t = choice.fileTitle;
        if (t == QLatin1String("hdr.adf"))
            choice.kind = LayerLoaderKind::Grid;
        else if (t == QLatin1String("pat.adf") || t == QLatin1String("aat.adf") ||
                 t == QLatin1String("nat.adf") || t == QLatin1String("txt.adf"))
            choice.kind = LayerLoaderKind::Coverage;
        else
            choice.kind = LayerLoaderKind::None;
    } else {
        // Any other extension, including none at all, goes to the image loader, and the image
        // layer's validity decides whether it loads.
        choice.kind = LayerLoaderKind::Image;
    }
    return choice;
}

// An exception from the dialog is treated like a cancel: nothing is shown and afterLoad does not
// run.
void LayerLoader::addFile() {
    std::optional<QString> chosen;
    try {
        chosen = mFiles.openFile(QString::fromLatin1(kAddFileTitle),
                                 QString::fromLatin1(kAddFileFilter));
    } catch (const std::exception&) {
        return;
    }
    if (!chosen)
        return;
    addFileNamed(*chosen);
}

void LayerLoader::addFileNamed(const QString& fullName) {
    const LayerFileChoice choice = classifyLayerFile(fullName);
    // A blank name or one ending in a separator stops here, before mLastFile changes and before
    // afterLoad.
    if (choice.fileTitle.isEmpty() || fullName.trimmed().isEmpty())
        return;
    const QString full = QDir::fromNativeSeparators(fullName.trimmed());
    // Set before the loader runs, so it records files whose load fails and files of kind None as
    // well.
    mLastFile = full;
    switch (choice.kind) {
    case LayerLoaderKind::Shapefile:
        loadShapefile(choice.folder, choice.fileTitle);
        break;
    case LayerLoaderKind::Coverage:
        loadCoverage(choice.folder, choice.fileTitle, choice.extension);
        break;
    case LayerLoaderKind::Cad:
        loadCad(choice.folder, choice.fileTitle);
        break;
    case LayerLoaderKind::Grid:
        loadGrid(choice.folder, choice.fileTitle);
        break;
    case LayerLoaderKind::Image:
        loadImage(full);
        break;
    case LayerLoaderKind::None:
        break;
    }
    // Runs for every kind, None and failed loads included.
    afterLoad();
}

void LayerLoader::afterLoad() {
    if (mHooks.refreshLegend)
        mHooks.refreshLegend();
    // Depends only on the layer count, so the button is also enabled after a failed load onto a
    // map that already has layers.
    if (mMap.layerCount() > 0) {
        if (mHooks.toolbar)
            mHooks.toolbar->setEnabled(
                ToolbarModel::positionOf(QStringLiteral("CurrentProjection")), true);
        // Both hooks must be present and the pending check must return true before the map's
        // system is replaced.
        if (mHooks.missionLoadPending && mHooks.missionLoadPending() && mHooks.storageCoordSys)
            mMap.setCoordinateSystem(mHooks.storageCoordSys);
    }
}

void LayerLoader::loadShapefile(const QString& folder, const QString& fileTitle) {
    try {
        DataConnection connection(folder);
        // A failed connection returns without a message.
        if (!connection.connect())
            return;
        // The dataset is the file name without its extension ("roads.v2.shp" -> "roads.v2").
        QString title = fileTitle;
        // The case-insensitive test also strips ".SHP"; the GetFirstToken branch is reached only
        // when this loader is called directly with a title that lacks the .shp ending.
        QString name = title.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)
                           ? title.left(title.size() - 4).trimmed()
                           : GetFirstToken(title, QStringLiteral("."));
        GeoDatasetPtr dataset = connection.findGeoDataset(name);
        if (!dataset) {
            mMessages.showMessage(QStringLiteral("Error opening shapefile ") + name,
                                  MessageIcon::Error);
            return;
        }
        auto layer = std::make_shared<MapLayer>(dataset);
        layer->setName(name);
        // The layer is tagged with the folder the connection reports.
        layer->setTag(connection.folder());
        // A refused layer becomes a LoadFailure so that it ends in the catch's fixed message.
        if (!mMap.addLayer(layer))
            throw LoadFailure();
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("An error has occured adding the shapefile."),
                              MessageIcon::Information);
    }
}

void LayerLoader::loadCoverage(const QString& folder, const QString& fileTitle,
                               const QString& extension) {
    try {
        // Worked example: folder "C:/data/ws/roads" and title "pat.adf" give workspace
        // "[arc]C:/data/ws", coverage "roads", stem "pat" and dataset "roads.pat".
        const QString workspace = QStringLiteral("[arc]") + parentOf(folder);
        const QString coverage = lastComponent(folder);
        QString dataset;
        // Drops the last four characters, a dot and a three-letter extension. For a title that
        // does not end in "adf", the extension is placed before this stem.
        const QString stem = fileTitle.left(fileTitle.size() - 4);
        if (fileTitle.endsWith(QLatin1String("adf")))
            dataset = coverage + QLatin1Char('.') + stem;
        else
            dataset = coverage + QLatin1Char('.') + extension + stem;
        dataset = dataset.toLower();
        // The workspace path keeps its case: lower-casing it would name another folder on a
        // file system that tells cases apart.
        DataConnection connection(workspace);
        if (!connection.connect())
            return;
        GeoDatasetPtr found = connection.findGeoDataset(dataset);
        if (!found) {
            mMessages.showMessage(
                QStringLiteral("Error opening coverage feature attribute table ") + dataset,
                MessageIcon::None);
            return;
        }
        // The layer is named after the lower-cased dataset and, unlike shapefile layers, gets no
        // tag.
        auto layer = std::make_shared<MapLayer>(found);
        layer->setName(dataset);
        if (!mMap.addLayer(layer))
            throw LoadFailure();
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("An error has occured adding the arcinfo coverage "),
                              MessageIcon::None);
    }
}

void LayerLoader::loadGrid(const QString& folder, const QString& fileTitle) {
    try {
        // The layer opens the hdr.adf file itself and takes the grid folder's name;
        // "C:/data/elev/hdr.adf" is named "elev".
        auto layer = std::make_shared<ImageLayer>(folder + QLatin1Char('/') + fileTitle);
        layer->setName(lastComponent(folder));
        if (!mMap.addLayer(layer))
            throw LoadFailure();
        // Called here and again by afterLoad when loading goes through addFileNamed.
        if (mHooks.refreshLegend)
            mHooks.refreshLegend();
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("Cannot open the raster file"), MessageIcon::Error);
    }
}

void LayerLoader::loadImage(const QString& fullName) {
    try {
        auto layer = std::make_shared<ImageLayer>(fullName);
        layer->setName(fullName.mid(fullName.lastIndexOf(QLatin1Char('/')) + 1));
        // A refused image shows the invalid-file message directly instead of throwing.
        if (mMap.addLayer(layer)) {
            // Pictures go under the vector layers.
            mMap.moveLayer(0, mMap.layerCount() - 1);
        } else {
            mMessages.showMessage(QStringLiteral("This file, ") +
                                      QDir::toNativeSeparators(fullName) +
                                      QStringLiteral(", is not a valid image file."),
                                  MessageIcon::None);
        }
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("An error has occured accessing the image file."),
                              MessageIcon::Information);
    }
}

void LayerLoader::loadCad(const QString& folder, const QString& fileTitle) {
    try {
        // The chooser decides which of the four feature types to load from the one drawing.
        const CadFeatureChoice choice = mCad.chooseCadTypes(fileTitle);
        struct Kind {
            bool wanted;
            const char* prefix;
        };
        const Kind kinds[] = {{choice.polygons, "[CADArea]"},
                              {choice.lines, "[CADLine]"},
                              {choice.points, "[CADPoint]"},
                              {choice.text, "[CADText]"}};
        // Types load in the order area, line, point, text, and each is added on top, so the text
        // layer ends up highest.
        for (const Kind& kind : kinds) {
            if (!kind.wanted)
                continue;
            // Each type opens its own connection, with its bracketed prefix placed before the
            // folder.
            DataConnection connection(QString::fromLatin1(kind.prefix) + folder);
            connection.connect();
            GeoDatasetPtr dataset = connection.findGeoDataset(fileTitle);
            // A missing dataset for any wanted type ends the loop with the CAD message.
            if (!dataset)
                throw LoadFailure();
            auto layer = std::make_shared<MapLayer>(dataset);
            if (!mMap.addLayer(layer))
                throw LoadFailure();
        }
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("An error has occured accessing the Cad file."),
                              MessageIcon::Information);
    }
}

} // namespace fenmap

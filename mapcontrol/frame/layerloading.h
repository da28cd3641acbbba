// Adding data files to the map as layers: shapefiles, ArcInfo coverages, GRID rasters, CAD
// drawings and images. The file name picks the loader; each loader reports its own failures
// through the MessageSink and leaves the map as it was.
#pragma once

#include "frame/mapsurface.h"
#include "frame/prompts.h"
#include "frame/toolbarmodel.h"

#include <QString>

#include <functional>

namespace fenmap {

enum class LayerLoaderKind { None, Shapefile, Coverage, Cad, Grid, Image };

struct LayerFileChoice {
    LayerLoaderKind kind = LayerLoaderKind::None;
    QString folder;    // without a trailing separator
    QString fileTitle; // the name without folder
    QString extension; // lower case, without the dot
};

// The file dialog of AddFile.
extern const char* const kAddFileTitle;
extern const char* const kAddFileFilter;

// Picks the loader from a full file name (trimmed of blanks first). The extension is the text
// after the last dot of the file name, so "roads.v2.shp" is a shapefile. ".adf" files load
// only as "hdr.adf" (GRID) and "pat.adf", "aat.adf", "nat.adf", "txt.adf" (coverage); other
// .adf files (info.adf ...) choose no loader.
LayerFileChoice classifyLayerFile(const QString& fullName);

class LayerLoader {
public:
    struct Hooks {
        std::function<void()> refreshLegend;      // may be empty
        std::function<bool()> missionLoadPending; // may be empty (false)
        CoordSysPtr storageCoordSys;              // `StorageCoordSys`
        ToolbarModel* toolbar = nullptr;          // enables `CurrentProjection`
    };

    LayerLoader(MapSurface& map, MessageSink& messages, FileChooser& files, CadTypeChooser& cad,
                Hooks hooks)
        : mMap(map), mMessages(messages), mFiles(files), mCad(cad), mHooks(std::move(hooks)) {}

    // `AddFile`: asks for a file and adds it. A cancelled dialog changes nothing and shows
    // nothing. Afterwards the legend is refreshed; once the map holds a layer the coordinate
    // system button is enabled, and while the mission load is pending the map is put into the
    // storage system.
    void addFile();
    // The same without the dialog, for a file already chosen.
    void addFileNamed(const QString& fullName);
    // The file of the last addFile or addFileNamed that got as far as loading (empty before).
    QString lastFileName() const { return mLastFile; }

    // The loaders. Each adds at most its layers on top (the image loader moves its layer to
    // the bottom) and shows the fixed message of its failure.
    void loadShapefile(const QString& folder, const QString& fileTitle);
    void loadCoverage(const QString& folder, const QString& fileTitle, const QString& extension);
    void loadGrid(const QString& folder, const QString& fileTitle);
    void loadImage(const QString& fullName);
    void loadCad(const QString& folder, const QString& fileTitle);

private:
    void afterLoad();
    MapSurface& mMap;
    MessageSink& mMessages;
    FileChooser& mFiles;
    CadTypeChooser& mCad;
    Hooks mHooks;
    QString mLastFile;
};

} // namespace fenmap

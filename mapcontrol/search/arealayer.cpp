// Reading an area's outline from the mission's polygon shapefile with GDAL.
#include "search/arealayer.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <memory>

namespace fenmap::search {

// Opens "<folder>/Mission<id>ply.shp" (mission 7 gives Mission7ply.shp) and scans only its first
// layer for records whose IDRec equals the area id. Each matching record with a geometry
// overwrites the kept well-known text, so the last one in layer order wins. That text then goes to
// parseAreaWkt, which checks the shape and fills `area`.
bool readMissionAreaOutline(const std::string& gisDataFolder, int missionId, int areaId,
                            AreaOutline& area, std::string& error) {
    GDALAllRegister();
    const std::string name = "Mission" + std::to_string(missionId) + "ply";
    const std::string path = (std::filesystem::path(gisDataFolder) / (name + ".shp")).string();
    // The dataset is owned by the unique_ptr, so it is closed on every return path.
    std::unique_ptr<GDALDataset> ds(static_cast<GDALDataset*>(
        GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (!ds || ds->GetLayerCount() < 1) {
        error = "Cannot open the mission's area layer " + path + ".";
        return false;
    }
    OGRLayer* layer = ds->GetLayer(0);
    const int idField = layer->GetLayerDefn()->GetFieldIndex("IDRec");
    if (idField < 0) {
        error = "The layer " + path + " has no IDRec field.";
        return false;
    }
    // Records are stored in a geographic system; anything else is taken to WGS 84 degrees.
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::string wkt;
    // A record with an unset or null IDRec is passed over rather than read as 0.
    for (auto& feature : *layer) {
        if (!feature->IsFieldSetAndNotNull(idField) ||
            feature->GetFieldAsInteger(idField) != areaId)
            continue;
        OGRGeometry* geom = feature->GetGeometryRef();
        if (!geom)
            continue;
        // Working on a clone keeps the reprojection from changing the feature's own geometry.
        std::unique_ptr<OGRGeometry> copy(geom->clone());
        const OGRSpatialReference* srs = layer->GetSpatialRef();
        // A layer without a spatial reference is taken to be in degrees already and is not
        // transformed.
        if (srs && !srs->IsGeographic())
            copy->transformTo(&wgs84);
        // The text is allocated by GDAL and freed with CPLFree. If the export fails, the text of
        // an earlier matching record stays in `wkt`.
        char* text = nullptr;
        if (copy->exportToWkt(&text) == OGRERR_NONE && text)
            wkt = text;
        CPLFree(text);
    }
    if (wkt.empty()) {
        error = "Mission " + std::to_string(missionId) + " has no area " + std::to_string(areaId) +
                " in " + path + ".";
        return false;
    }
    return parseAreaWkt(wkt, area, error);
}

} // namespace fenmap::search

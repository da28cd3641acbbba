// A scratch incident database (SQLite, or a fresh schema on the PostgreSQL test server) with
// three mission areas whose consensus POA are 30, 25 and 20 per cent and ROW at 25 per cent,
// so the initial map is the hand-worked 0.30, 0.25, 0.20, 0.25 of searchmath_test.cpp.
#pragma once

#include "scratchdb.h"
#include "search/searchstore.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace fenmap::search::test {

using fenmap::test::Backend;

// Area 3's outline: the rectangle of coverage_test.cpp (10.00-10.02 E, 50.00-50.01 N).
inline const char* const kArea3Wkt =
    "POLYGON((10.00 50.00, 10.02 50.00, 10.02 50.01, 10.00 50.01, 10.00 50.00))";
constexpr int kMission = 7;

class SearchDbTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::PostgreSql && fenmap::test::testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG is not set; tools/setup-env.sh "
                            "start_test_services starts a throw-away PostgreSQL server";
        scratch = std::make_unique<fenmap::test::ScratchDatabase>(GetParam());
        {
            auto db = scratch->open();
            // Consensus: (20 + 40) / 2 = 30 (the zeros are not given); 25; (10 + 30) / 2 = 20.
            const std::array<std::array<double, 6>, 3> evals{
                {{20, 40, 0, 0, 0, 0}, {25, 0, 0, 0, 0, 0}, {10, 0, 30, 0, 0, 0}}};
            const char* names[] = {"North ridge", "Creek", "O'Neil's meadow"};
            for (int i = 0; i < 3; ++i) {
                MissionAreaInput a;
                a.areaName = QString::fromUtf8(names[i]);
                a.sizeKm2 = 1.0 + i;
                a.consensusPoa = evals[i];
                areaIds[i] = db->insertMissionArea(kMission, a);
            }
        }
        store = SearchStore::open(scratch->location());
        store->setRowEstimatePercent(kMission, 25);
        std::string name = "fenmap_search_" + std::to_string(::getpid()) + "_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        store.reset();
        scratch.reset();
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    // A GPX track file in the test's folder.
    std::string writeGpx(const std::string& name, const std::string& points) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p) << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                         << points << "</trkseg></trk></gpx>\n";
        return p.string();
    }
    // The mission's polygon layer in a GIS folder of the test, as the map control keeps it
    // (a shapefile in geographic WGS 84 with an IDRec field), with one record per area.
    std::filesystem::path
    writeAreaLayer(const std::vector<std::pair<int, std::string>>& areas) const {
        const std::filesystem::path gis = dir / "gis";
        std::filesystem::create_directories(gis);
        GDALAllRegister();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
        const std::string path =
            (gis / ("Mission" + std::to_string(kMission) + "ply.shp")).string();
        std::unique_ptr<GDALDataset> ds(
            driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        OGRLayer* layer = ds->CreateLayer("areas", &wgs84, wkbPolygon, nullptr);
        OGRFieldDefn name("Name", OFTString), id("IDRec", OFTInteger);
        layer->CreateField(&name);
        layer->CreateField(&id);
        for (const auto& [areaId, wkt] : areas) {
            OGRFeature f(layer->GetLayerDefn());
            f.SetField("IDRec", areaId);
            OGRGeometry* g = nullptr;
            OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &g);
            f.SetGeometryDirectly(g);
            EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
        }
        return gis;
    }
    qlonglong count(const QString& text, const QVariantList& binds = {}) const {
        return scratch->scalar(text, binds).toLongLong();
    }

    std::unique_ptr<fenmap::test::ScratchDatabase> scratch;
    std::unique_ptr<SearchStore> store;
    std::array<int, 3> areaIds{};
    std::filesystem::path dir;
};

inline std::string backendParamName(const testing::TestParamInfo<Backend>& info) {
    return fenmap::test::backendName(info.param).toStdString();
}

} // namespace fenmap::search::test

// Loading a day's mission areas brings their probabilities back from the incident database
// (SQLite, and the PostgreSQL server of FENMAP_TEST_PG): by the id the record carries, by
// mission and name for records of an older layer without one, nothing without a row or a
// database. Every loaded object knows its record's key, also when the layer had none.
#include "mission/store/missionlayers.h"
#include "scratchdb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

using test::Backend;

PolygonPtr square(double lon, double lat) {
    return std::make_shared<Polygon>(std::vector<Points>{
        Points{{lon, lat}, {lon, lat + 0.01}, {lon + 0.01, lat + 0.01}, {lon + 0.01, lat}}});
}

class AreaProbabilitiesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::PostgreSql && test::testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG names no PostgreSQL server";
        db = std::make_unique<test::ScratchDatabase>(GetParam());
        ASSERT_TRUE(temp.isValid());
        folder = temp.filePath("GIS/Data");
        ASSERT_TRUE(QDir().mkpath(folder));
        state.initialise();
        state.IncidentConnection = std::shared_ptr<IncidentDatabase>(db->open());
    }
    std::int16_t insertArea(std::int16_t mission, const QString& name, double poa, double size) {
        MissionAreaInput a;
        a.areaName = name;
        a.sizeKm2 = size;
        a.consensusPoa = {poa, 5, 5, 5, 5, 5};
        return state.IncidentConnection->insertMissionArea(mission, a);
    }
    void addRecord(const QString& name, std::optional<qint32> idRec, const QString& desc,
                   double lon) {
        MapLayerPtr l = OpenLayer(folder, "Mission7ply");
        if (!l)
            l = CreateMissionLayer(folder, "Mission7ply", kMissionPolygons, state.StorageCoordSys);
        ASSERT_TRUE(l);
        MissionRecord r;
        r.name = name;
        r.idRec = idRec;
        r.desc = desc;
        r.day = 0;
        ASSERT_TRUE(appendMissionRecord(*l, *square(lon, 45), r));
    }
    AreaPtr area(const QString& name) const {
        for (const AreaPtr& a : *state.colMissionAreas)
            if (a->Areaname() == name)
                return a;
        return nullptr;
    }

    std::unique_ptr<test::ScratchDatabase> db;
    QTemporaryDir temp;
    QString folder;
    ModuleState state;
};

TEST_P(AreaProbabilitiesTest, ReloadedAreasGetTheirValuesBack) {
    // Mission 7: rows 1 to 3; mission 8 has a row named like one of them.
    ASSERT_EQ(insertArea(7, "North ridge", 40, 2.5), 1);
    ASSERT_EQ(insertArea(7, "O'Brien's bowl", 30, 1.5), 2);
    ASSERT_EQ(insertArea(7, "Twice", 10, 1), 3);
    ASSERT_EQ(insertArea(7, "Twice", 20, 1), 4);
    ASSERT_EQ(insertArea(8, "North ridge", 99, 1), 1);
    ASSERT_EQ(insertArea(7, "No size", 50, 0), 5);
    state.IncidentConnection->insertCallAssignment(7, 1, "Team 1", 1, 0.5);
    state.IncidentConnection->insertCallAssignment(7, 2, "Team 2", 2, 0.25);

    addRecord("North ridge", 1, "Area", -121.0);               // carries its id
    addRecord("O'Brien's bowl", std::nullopt, "Area", -121.1); // older layer: by name
    addRecord("Twice", std::nullopt, "Area", -121.2);          // two rows of that name
    addRecord("Gone", 9, "Area", -121.3);                      // no such row
    addRecord("No size", 5, "Area", -121.4);
    addRecord("", std::nullopt, "GPoly", -121.5);
    ASSERT_TRUE(LoadMissionObjects(state, folder, 7, 0, nullptr));
    ASSERT_EQ(state.colMissionAreas->count(), 5);

    struct Expect {
        const char* name;
        float poa, pod, pden, pos;
        qint16 areaId;
    };
    for (const Expect& e :
         {Expect{"North ridge", 40, 0.5f, 16, 20, 1},
          Expect{"O'Brien's bowl", 30, 0.25f, 20, 7.5f, 2}, Expect{"Twice", 0, 0, 0, 0, -2},
          Expect{"Gone", 0, 0, 0, 0, 9}, Expect{"No size", 50, 0, 0, 0, 5}}) {
        SCOPED_TRACE(e.name);
        const AreaPtr a = area(QString::fromUtf8(e.name));
        ASSERT_TRUE(a);
        EXPECT_FLOAT_EQ(a->POA, e.poa);
        EXPECT_FLOAT_EQ(a->POD, e.pod);
        EXPECT_FLOAT_EQ(a->PDEN, e.pden);
        EXPECT_FLOAT_EQ(a->POS, e.pos);
        EXPECT_EQ(a->AreaID(), e.areaId) << "the row's id, else the record's key";
        // Each object knows its record; the records without a key got one.
        EXPECT_EQ(a->Record.layer, "Mission7ply");
    }
    EXPECT_EQ(area("North ridge")->Record.idRec, 1);
    EXPECT_LT(area("O'Brien's bowl")->Record.idRec, 0);
    EXPECT_NE(area("O'Brien's bowl")->Record.idRec, area("Twice")->Record.idRec);
    ASSERT_EQ(state.colDrawnPolygons->count(), 1);
    EXPECT_TRUE(state.colDrawnPolygons->item(1)->Record.stored());

    // Without a database the values stay 0.
    ModuleState alone;
    alone.initialise();
    ASSERT_TRUE(LoadMissionObjects(alone, folder, 7, 0, nullptr));
    ASSERT_EQ(alone.colMissionAreas->count(), 5);
    for (const AreaPtr& a : *alone.colMissionAreas)
        EXPECT_EQ(a->POA + a->POD + a->PDEN + a->POS, 0) << a->Areaname().toStdString();
}

std::string paramName(const ::testing::TestParamInfo<Backend>& info) {
    return test::backendName(info.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, AreaProbabilitiesTest,
                         ::testing::Values(Backend::Sqlite, Backend::PostgreSql), paramName);

} // namespace
} // namespace fenmap

// The search tables on SQLite and on the PostgreSQL test server: the status of a mission
// against the hand-worked three areas + ROW update, tracks attached from files, stored updates
// undone by removing a sortie, and bad input that stores nothing.
#include "search/searchmath.h"
#include "searchfixture.h"

#include <GeographicLib/Geodesic.hpp>

#include <QStringList>

#include <cmath>

namespace fenmap::search::test {
namespace {

class SearchStoreTest : public SearchDbTest {};

double geodesic(double lat1, double lon1, double lat2, double lon2) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12);
    return s12;
}

TEST_P(SearchStoreTest, StatusFollowsTheHandWorkedUpdate) {
    // Initial map: consensus 30, 25, 20 and ROW 25 of a total 100.
    StatusTable t = store->status(kMission);
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[2].name, QStringLiteral("O'Neil's meadow"));
    EXPECT_EQ(t.rows[3].areaId, 0);
    const double initial[] = {0.30, 0.25, 0.20, 0.25};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t.rows[i].initialPoa, initial[i], 1e-12);
        EXPECT_NEAR(t.rows[i].currentPoa, initial[i], 1e-12);
    }
    EXPECT_EQ(t.overallPos, 0.0);

    // Day 1: team A in area 1 reports a responsive POD of 60 %, team B in area 2 of 40 %.
    AssignmentInput a{
        std::nullopt, QStringLiteral("Team A"), areaIds[0], QStringLiteral("Ground"), 20, 0.6, 1};
    AssignmentInput b{std::nullopt, QStringLiteral("Team B"), areaIds[1], QString(), 25, 0.4, 1};
    const int idA = store->saveAssignment(kMission, a);
    const int idB = store->saveAssignment(kMission, b);
    EXPECT_EQ(idA, 1);
    EXPECT_EQ(idB, 2);
    // Not done yet: the map has not moved.
    EXPECT_NEAR(store->status(kMission).rows[0].currentPoa, 0.30, 1e-12);
    store->setDone(kMission, idA, true);
    store->setDone(kMission, idB, true);

    // searchmath_test.cpp: 1/6, 5/24, 5/18, 25/72; overall POS 0.18 + 0.10 = 0.28.
    t = store->applyUpdate(kMission, 1);
    const double current[] = {1.0 / 6, 5.0 / 24, 5.0 / 18, 25.0 / 72};
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t.rows[i].currentPoa, current[i], 1e-12) << i;
        sum += t.rows[i].currentPoa;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(t.totalCurrentPoa, 1.0, 1e-12);
    EXPECT_NEAR(t.overallPos, 0.28, 1e-12);
    EXPECT_NEAR(t.rows[0].pos, 0.18, 1e-12);
    ASSERT_EQ(t.sorties.size(), 2u);
    EXPECT_NEAR(t.rows[0].sortiePods[0], 0.6, 1e-12);
    EXPECT_TRUE(std::isnan(t.rows[0].sortiePods[1]));
    // PDEN: area 1's size is nsize 1 km2 until an outline is measured: 1/6 per km2.
    EXPECT_NEAR(t.rows[0].pdenPerKm2, 1.0 / 6, 1e-12);
    EXPECT_TRUE(std::isnan(t.rows[3].pdenPerKm2));

    // Stored, and shown again for day 1 later.
    const auto stored = store->storedUpdate(kMission, 1);
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0].first, 0); // ROW first by id
    EXPECT_NEAR(stored[0].second, 25.0 / 72, 1e-12);
    EXPECT_NEAR(stored[1].second, 1.0 / 6, 1e-12);

    // Day 2: area 3 searched at POD 0.5 (responsive); day 2's map is 6/31, 15/62, 5/31, 25/62.
    AssignmentInput c{std::nullopt, QStringLiteral("Team C"), areaIds[2], QString(), 20, 0.5, 2};
    const int idC = store->saveAssignment(kMission, c);
    store->setDone(kMission, idC, true);
    t = store->applyUpdate(kMission, 2);
    EXPECT_NEAR(t.rows[0].currentPoa, 6.0 / 31, 1e-12);
    EXPECT_NEAR(t.rows[3].currentPoa, 25.0 / 62, 1e-12);
    // Day 1 is still day 1's.
    EXPECT_NEAR(store->status(kMission, 1).rows[0].currentPoa, 1.0 / 6, 1e-12);
    EXPECT_EQ(store->storedUpdateDays(kMission), (QList<int>{1, 2}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM search_update_sortie WHERE idayid = 2")),
              3);

    // Undo team B: day 1 and day 2 are recomputed without it. Day 1: found 0.18, left 0.82:
    // area 1 0.12 / 0.82; day 2 adds area 3 at 0.5: left 0.82 - 0.10 = 0.72; area 1 0.12/0.72.
    store->removeSortie(kMission, idB);
    EXPECT_NEAR(store->storedUpdate(kMission, 1)[1].second, 0.12 / 0.82, 1e-12);
    EXPECT_NEAR(store->storedUpdate(kMission, 2)[1].second, 0.12 / 0.72, 1e-12);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM search_update_sortie WHERE idayid = 2")),
              2);
    // The host's assignment row stays.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i204 WHERE imissid = ?"), {kMission}), 3);
}

TEST_P(SearchStoreTest, AttachedTrackGivesCoverageAndItsTimedFixes) {
    AssignmentInput c{
        std::nullopt, QStringLiteral("Team C"), areaIds[2], QString(), 20, std::nullopt, 1};
    const int id = store->saveAssignment(kMission, c);
    // Along latitude 50.005 from outside the west edge to 10.015; one fix without a time.
    const std::string gpx = writeGpx(
        "c.gpx", "<trkpt lat=\"50.005\" lon=\"9.99\"><time>2024-05-01T08:00:00Z</time></trkpt>"
                 "<trkpt lat=\"50.005\" lon=\"10.005\"/>"
                 "<trkpt lat=\"50.005\" lon=\"10.015\"><time>2024-05-01T08:30:00Z</time></trkpt>");
    TrackFile track;
    std::string error;
    ASSERT_TRUE(readTrackFile(gpx, track, error)) << error;
    AreaOutline outline;
    ASSERT_TRUE(parseAreaWkt(kArea3Wkt, outline, error));
    const AttachResult r = store->attachTrack(kMission, id, track, outline);
    // L by hand: 10.00 to 10.015 on the parallel; A the rectangle on the ellipsoid.
    const double l =
        geodesic(50.005, 10.00, 50.005, 10.005) + geodesic(50.005, 10.005, 50.005, 10.015);
    EXPECT_NEAR(r.effort.insideM, l, 0.05);
    const double a = geodesicAreaM2(outline);
    // C = W L / A and POD = 1 - e^-C from the measured L (which matches the hand value to
    // 5 cm, i.e. C to 1e-6 of itself).
    EXPECT_NEAR(r.coverage, 20 * r.effort.insideM / a, 1e-15);
    EXPECT_NEAR(r.coverage, 20 * l / a, 1e-6 * r.coverage);
    EXPECT_NEAR(r.podComputed, 1 - std::exp(-r.coverage), 1e-15);
    EXPECT_EQ(r.storedFixes, 2u);
    EXPECT_EQ(r.untimedFixes, 1u);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309 WHERE imissid = ? AND i204id = ?"),
                    {kMission, id}),
              2);

    // No responsive POD: the computed one enters the map; the area's PDEN uses the measured
    // size from now on.
    store->setDone(kMission, id, true);
    const StatusTable t = store->status(kMission);
    EXPECT_NEAR(t.rows[2].podCum, r.podComputed, 1e-12);
    EXPECT_NEAR(t.rows[2].pdenPerKm2, t.rows[2].currentPoa / (a / 1e6), 1e-12);

    // The positions read back from i309 in time order (the two timed fixes: one segment on the
    // same parallel) give the same length; measuring them replaces the sortie's figures.
    const AttachResult logged = store->measureLoggedTrack(kMission, id, outline);
    EXPECT_NEAR(logged.effort.insideM, l, 0.05);

    // A responsive POD typed later wins over the computed one; the track's figures stay.
    c.id = id;
    c.podResponsive = 0.7;
    store->saveAssignment(kMission, c);
    EXPECT_NEAR(store->status(kMission).rows[2].podCum, 0.7, 1e-12);
    EXPECT_NEAR(store->sortie(kMission, id)->podComputed, logged.podComputed, 1e-15);
}

TEST_P(SearchStoreTest, BadInputStoresNothing) {
    const qlonglong i204Before = count(QStringLiteral("SELECT count(*) FROM i204"));
    struct Case {
        AssignmentInput input;
        SearchStoreError::Kind kind;
    };
    const Case cases[] = {
        {{std::nullopt, QStringLiteral("T"), areaIds[0], {}, 0, std::nullopt, 1},
         SearchStoreError::Kind::Input},
        {{std::nullopt, QStringLiteral("T"), areaIds[0], {}, NAN, std::nullopt, 1},
         SearchStoreError::Kind::Input},
        {{std::nullopt, QStringLiteral("T"), areaIds[0], {}, 20, 1.5, 1},
         SearchStoreError::Kind::Input},
        {{std::nullopt, QStringLiteral("  "), areaIds[0], {}, 20, std::nullopt, 1},
         SearchStoreError::Kind::Input},
        {{std::nullopt, QString(61, QLatin1Char('x')), areaIds[0], {}, 20, std::nullopt, 1},
         SearchStoreError::Kind::Input},
        {{std::nullopt, QStringLiteral("T"), 99, {}, 20, std::nullopt, 1},
         SearchStoreError::Kind::NotFound},
    };
    for (const Case& c : cases) {
        try {
            store->saveAssignment(kMission, c.input);
            ADD_FAILURE() << "accepted " << c.input.name.toStdString();
        } catch (const SearchStoreError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i204")), i204Before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM search_sortie")), 0);

    // A track that never enters the area: refused, the positions it had stay.
    const int id = store->saveAssignment(
        kMission, {std::nullopt, QStringLiteral("Team D"), areaIds[2], {}, 20, std::nullopt, 1});
    AreaOutline outline;
    std::string error;
    ASSERT_TRUE(parseAreaWkt(kArea3Wkt, outline, error));
    TrackFile inside, outside;
    ASSERT_TRUE(readTrackFile(writeGpx("in.gpx", "<trkpt lat=\"50.005\" lon=\"10.005\"><time>"
                                                 "2024-05-01T08:00:00Z</time></trkpt>"
                                                 "<trkpt lat=\"50.006\" lon=\"10.006\"><time>"
                                                 "2024-05-01T08:01:00Z</time></trkpt>"),
                              inside, error));
    ASSERT_TRUE(readTrackFile(writeGpx("out.gpx", "<trkpt lat=\"51\" lon=\"11\"><time>"
                                                  "2024-05-01T08:00:00Z</time></trkpt>"
                                                  "<trkpt lat=\"51.1\" lon=\"11.1\"><time>"
                                                  "2024-05-01T08:01:00Z</time></trkpt>"),
                              outside, error));
    store->attachTrack(kMission, id, inside, outline);
    const Sortie before = *store->sortie(kMission, id);
    try {
        store->attachTrack(kMission, id, outside, outline);
        ADD_FAILURE() << "a track outside the area was attached";
    } catch (const SearchStoreError& e) {
        EXPECT_EQ(e.kind(), SearchStoreError::Kind::Input);
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("never enters")), -1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM i309 WHERE i204id = ?"), {id}), 2);
    EXPECT_EQ(store->sortie(kMission, id)->trackInsideM, before.trackInsideM);
    EXPECT_THROW(store->setDone(kMission, 999, true), SearchStoreError);
    EXPECT_THROW(store->setRowEstimatePercent(kMission, -1), SearchStoreError);
}

TEST_P(SearchStoreTest, SweepWidthDefaultsAreMarkedExamplesUntilEdited) {
    QList<SweepWidthDefault> widths = store->sweepWidthDefaults();
    ASSERT_EQ(widths.size(), 6);
    for (const SweepWidthDefault& w : widths)
        EXPECT_TRUE(w.example);
    store->setSweepWidthDefault({QStringLiteral("Dog team"), QStringLiteral("Open"), 120, false});
    // A second open of the same database keeps the edit and seeds nothing again.
    store.reset();
    store = SearchStore::open(scratch->location());
    widths = store->sweepWidthDefaults();
    ASSERT_EQ(widths.size(), 6);
    for (const SweepWidthDefault& w : widths)
        if (w.searcher == QStringLiteral("Dog team") && w.terrain == QStringLiteral("Open")) {
            EXPECT_EQ(w.sweepWidthM, 120);
            EXPECT_FALSE(w.example);
        }
    EXPECT_THROW(store->setSweepWidthDefault({QStringLiteral("X"), QStringLiteral("Y"), 0, false}),
                 SearchStoreError);
}

TEST_P(SearchStoreTest, CsvCarriesTheTableAtFullPrecision) {
    const int id = store->saveAssignment(
        kMission, {std::nullopt, QStringLiteral("Team \"A\", north"), areaIds[0], {}, 20, 0.6, 1});
    store->setDone(kMission, id, true);
    const StatusTable t = store->status(kMission);
    const QStringList lines = statusCsv(t).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6); // header, three areas, ROW, total
    EXPECT_EQ(lines[0], QStringLiteral("area_id,name,poa_initial,poa_current,pden_per_km2,"
                                       "\"pod Team \"\"A\"\", north\",pod_cumulative,pos"));
    // Area 1: current 0.12 / 0.82 at full precision.
    const QStringList area1 = lines[1].split(QLatin1Char(','));
    EXPECT_NEAR(area1[3].toDouble(), 0.12 / 0.82, 1e-15);
    EXPECT_EQ(area1[5].toDouble(), 0.6);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3,O'Neil's meadow,")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("0,ROW,")));
    EXPECT_NEAR(lines[5].split(QLatin1Char(',')).last().toDouble(), 0.18, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchStoreTest,
                         testing::Values(Backend::Sqlite, Backend::PostgreSql), backendParamName);

} // namespace
} // namespace fenmap::search::test

// The mission object classes, their collections and the shared module state.
#include "mission/collection.h"
#include "mission/missionobjects.h"
#include "mission/modulestate.h"
#include "scratchdb.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace fenmap;

namespace {

// Collection positions run from 1 to count().
TEST(CollectionTest, PositionsAreOneBasedAndCloseUpOnRemove) {
    Collection<QString> c;
    EXPECT_EQ(c.count(), 0);
    for (const char* s : {"a", "b", "c", "d"})
        c.add(QString::fromLatin1(s));
    EXPECT_EQ(c.item(1), QStringLiteral("a"));
    EXPECT_EQ(c.item(4), QStringLiteral("d"));
    // Removing position 2 ("b") leaves a, c, d.
    c.remove(2);
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.item(2), QStringLiteral("c")); // later elements move down one
    // Removing position 3 ("d") leaves a, c, so the last item is "c".
    c.remove(3);
    EXPECT_EQ(c.item(c.count()), QStringLiteral("c"));
    // 0 and -1 are below the range and 3 and 100 are above count() of 2. Both item and remove must
    // throw, and the count stays 2.
    for (int bad : {0, -1, 3, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(c.item(bad), CollectionError);
        EXPECT_THROW(c.remove(bad), CollectionError);
    }
    EXPECT_EQ(c.count(), 2);
}

TEST(MissionObjectTest, ObjectsLiveWhileAnyHolderKeepsThem) {
    auto areas = makeCollection<AreaPtr>();
    auto selection = std::make_shared<TempSelect>();
    // The weak_ptr watches the area without owning it, so expired() shows when the last owner lets
    // go.
    std::weak_ptr<clsArea> watch;
    {
        auto area = std::make_shared<clsArea>();
        watch = area;
        areas->add(area);
        selection->pArea = area;
        selection->TypeInt = qint16(SelectionType::MissionArea);
        selection->IndexInt = 1;
    }
    // The local shared_ptr is gone; the collection and the selection still keep the area alive.
    areas->item(1)->setAreaname(QStringLiteral("Gully"));
    EXPECT_EQ(selection->pArea->Areaname(), QStringLiteral("Gully")); // the same object
    // Removing the area from the collection drops just one of its two owners.
    areas->remove(1);
    EXPECT_FALSE(watch.expired()); // the selection still holds it
    selection->pArea.reset();
    EXPECT_TRUE(watch.expired());

    // Replacing a collection frees what only it held.
    auto trail = std::make_shared<clsTrail>();
    std::weak_ptr<clsTrail> watchTrail = trail;
    auto routes = makeCollection<TrailPtr>();
    routes->add(std::move(trail));
    // Assigning a new collection frees the old one, and with it the trail's only owner.
    routes = makeCollection<TrailPtr>();
    EXPECT_TRUE(watchTrail.expired());
}

TEST(MissionObjectTest, ShapesAreCreatedOnFirstReadOnlyWhereTheMemberSaysSo) {
    clsTrail trail;
    // BufferPoly creates an empty polygon on its first read and returns that same object
    // afterwards.
    const PolygonPtr buffer = trail.BufferPoly();
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->isEmpty());
    EXPECT_EQ(trail.BufferPoly(), buffer); // kept: the second read gives the same object
    EXPECT_FALSE(trail.AreaLine());

    clsBearing bearing;
    const PointPtr p1 = bearing.BearingPoint1();
    ASSERT_TRUE(p1);
    EXPECT_EQ(bearing.BearingPoint1(), p1);
    // Each bearing point is its own object, created on its own first read.
    EXPECT_NE(bearing.BearingPoint2(), p1);
    EXPECT_EQ(bearing.BearingPoint2(), bearing.BearingPoint2());

    ConRings rings;
    const EllipsePtr ring = rings.ConRing();
    ASSERT_TRUE(ring);
    EXPECT_EQ(rings.ConRing(), ring);

    // No such rule for these: they stay empty until set.
    EXPECT_FALSE(clsConRing().ConRing());
    EXPECT_FALSE(clsArea().AreaPolygon());
    EXPECT_FALSE(clsPntInt().MapPnt);
}

TEST(MissionObjectTest, AreaGridHoldsSharedLinesByOneBasedPosition) {
    clsArea area;
    EXPECT_EQ(area.GetGridCount(), 0);
    std::vector<LinePtr> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back(
            std::make_shared<Line>(std::vector<Points>{Points{{0, double(i)}, {1, double(i)}}}));
        // The area keeps the same shared_ptr it was given, which the identity checks below rely
        // on.
        area.AddGridLine(lines.back());
    }
    EXPECT_EQ(area.GetGridCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(area.GetGridLine(qint16(i + 1)), lines[std::size_t(i)]);
    // Positions 0 and 4 lie outside 1..3 and throw.
    EXPECT_THROW(area.GetGridLine(0), CollectionError);
    EXPECT_THROW(area.GetGridLine(4), CollectionError);
}

TEST(MissionObjectTest, SelectionRecordStartsEmptyAndReleaseClearsSelectedFlags) {
    TempSelect selection;
    EXPECT_EQ(selection.TypeInt, 0);
    EXPECT_EQ(selection.IndexInt, 0);
    EXPECT_FALSE(selection.pTrail || selection.pArea || selection.pPntInt || selection.pConRing);
    clearSelectedFlags(selection); // empty references are skipped

    // All four selected objects get Selected set, so the release must clear each of them.
    selection.pArea = std::make_shared<clsArea>();
    selection.pTrail = std::make_shared<clsTrail>();
    selection.pPntInt = std::make_shared<clsPntInt>();
    selection.pConRing = std::make_shared<clsConRing>();
    selection.pArea->Selected = selection.pTrail->Selected = selection.pPntInt->Selected =
        selection.pConRing->Selected = true;
    clearSelectedFlags(selection);
    EXPECT_FALSE(selection.pArea->Selected || selection.pTrail->Selected ||
                 selection.pPntInt->Selected || selection.pConRing->Selected);
}

// Pointers to all thirteen collections, to see which were replaced.
std::vector<const void*> collectionAddresses(const ModuleState& s) {
    // The order fixes the indexes used by replaced[] below, for example index 2 for mission areas
    // and 8 for bearings.
    return {s.colDefaultAreas.get(),     s.colDefaultRoutes.get(),    s.colMissionAreas.get(),
            s.colDrawnPolygons.get(),    s.colMissionRoutes.get(),    s.colDrawnLines.get(),
            s.colPointsOfInterest.get(), s.colTextLabels.get(),       s.colBearings.get(),
            s.colDistanceRings.get(),    s.colProbabilityRings.get(), s.colSectors.get(),
            s.colCallAssignments.get()};
}

TEST(ModuleStateTest, InitialisationAndDayChangeReplaceTheRightCollections) {
    ModuleState s;
    for (const void* p : collectionAddresses(s))
        EXPECT_NE(p, nullptr);
    EXPECT_EQ(s.MissionID, 1);
    EXPECT_EQ(s.DayID, 0);
    EXPECT_EQ(s.MapUnitsName, QStringLiteral("Unknown"));
    EXPECT_TRUE(s.MissionLoadPending);
    ASSERT_TRUE(s.CurrentSelection);

    s.colBearings->add(std::make_shared<clsBearing>());
    s.colDistanceRings->add(std::make_shared<clsConRing>());
    s.colMissionAreas->add(std::make_shared<clsArea>());
    s.colTextLabels->add(std::make_shared<clsPntInt>());

    // A change of day: areas, routes, points and labels start again; bearings,
    // rings, sectors, defaults and call assignments stay.
    const auto before = collectionAddresses(s);
    // Per replaced[], indexes 2 through 7 become new objects: mission areas, drawn polygons,
    // mission routes, drawn lines, points of interest and text labels. The others keep their
    // address.
    s.replaceDayCollections();
    const auto after = collectionAddresses(s);
    const bool replaced[13] = {false, false, true,  true,  true,  true, true,
                               true,  false, false, false, false, false};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(before[std::size_t(i)] != after[std::size_t(i)], replaced[i])
            << "collection " << i;
    // The kept collections still hold their items, while the new mission-area collection is empty.
    EXPECT_EQ(s.colBearings->count(), 1);
    EXPECT_EQ(s.colDistanceRings->count(), 1);
    EXPECT_EQ(s.colMissionAreas->count(), 0);

    // Changes these values so the test can see initialise reset them.
    s.MissionID = 12;
    s.MissionLoadPending = false;
    // initialise replaces all thirteen collections, including those a day change keeps.
    s.initialise();
    const auto fresh = collectionAddresses(s);
    for (int i = 0; i < 13; ++i)
        EXPECT_NE(fresh[std::size_t(i)], after[std::size_t(i)]) << "collection " << i;
    EXPECT_EQ(s.colBearings->count(), 0);
    EXPECT_EQ(s.MissionID, 1);
    EXPECT_TRUE(s.MissionLoadPending);
    // initialise also builds both coordinate systems: the UTM one is projected and the storage one
    // is not.
    ASSERT_TRUE(s.UtmCoordSys);
    ASSERT_TRUE(s.StorageCoordSys);
    EXPECT_TRUE(s.UtmCoordSys->isProjected());
    EXPECT_EQ(s.UtmCoordSys->typeCode(), 32210);
    EXPECT_FALSE(s.StorageCoordSys->isProjected());
    EXPECT_EQ(s.StorageCoordSys->typeCode(), 4008);

    // areasFor returns the state's own collection pointer, and null for a selection type that has
    // no areas.
    EXPECT_EQ(s.areasFor(SelectionType::DefaultArea), s.colDefaultAreas);
    EXPECT_EQ(s.routesFor(SelectionType::DrawnLine), s.colDrawnLines);
    EXPECT_FALSE(s.areasFor(SelectionType::PointOfInterest));
}

TEST(ModuleStateTest, CallAssignmentsLoadRedInvisibleWithPositionsInLoggingOrder) {
    test::ScratchDatabase scratch(test::Backend::Sqlite);
    auto db = scratch.open();
    // The trailing spaces here are expected to be trimmed on load.
    db->insertCallAssignment(2, 1, QStringLiteral("Dog team 3   "), 0, 0);
    db->insertCallAssignment(2, 2, QStringLiteral("Hasty 1"), 0, 0);
    const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The later position is inserted first, so the expected order is logging time, not insert
    // order.
    db->insertLoggedPosition(2, 1, {-122.5, 45.25}, t0.addSecs(120));
    db->insertLoggedPosition(2, 1, {-122.75, 45.5}, t0);

    // Only mission 2's two assignments are loaded.
    const CallAssCollectionPtr calls = loadCallAssignments(*db, 2);
    ASSERT_EQ(calls->count(), 2);
    for (const CallAssPtr& c : *calls) {
        EXPECT_EQ(c->CallColor, 255); // RGB(255, 0, 0), red in the low byte
        EXPECT_FALSE(c->Visible);
    }
    // The two assignments may come back in either order, so the dog team is picked by its trimmed
    // name.
    const CallAssPtr dog =
        calls->item(1)->CallName == QStringLiteral("Dog team 3") ? calls->item(1) : calls->item(2);
    ASSERT_EQ(dog->CallName, QStringLiteral("Dog team 3"));
    ASSERT_EQ(dog->CallPoints->count(), 2);
    // Position 1 is the earlier log at t0 (x = -122.75); position 2 is the later one at t0 + 120 s
    // (y = 45.25).
    EXPECT_EQ(dog->CallPoints->item(1)->x, -122.75);
    EXPECT_EQ(dog->CallPoints->item(2)->y, 45.25);

    // Missions 0 and 3 have no assignments, so each load gives an empty collection rather than
    // null.
    EXPECT_EQ(loadCallAssignments(*db, 0)->count(), 0);
    EXPECT_EQ(loadCallAssignments(*db, 3)->count(), 0);
}

} // namespace

// Selection, Delete and Change Color on the shared collections: the search order and its
// ties, the visibility rule, Delete twice and after a day change, Change Color of each kind.
#include "tools/selection.h"

#include <gtest/gtest.h>

using namespace fenmap;

namespace {

// Builds an axis-aligned square as a one-part polygon with its corner at (x0, y0) and side `size`;
// square(0, 0, 10) covers 0..10 on both axes, so a click at (20, 5) is 10 from its right edge.
PolygonPtr square(double x0, double y0, double size) {
    auto p = std::make_shared<Polygon>();
    p->addPart(Points{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    return p;
}

// A one-part, two-point line; the distance tests below rely on it being a single straight piece
// between the ends.
LinePtr segment(double x0, double y0, double x1, double y1) {
    auto l = std::make_shared<Line>();
    l->addPart(Points{{x0, y0}, {x1, y1}});
    return l;
}

// Wraps a shape in an area with the given visibility; the tests use `visible = false` to check
// that hidden objects are not picked.
AreaPtr area(PolygonPtr shape, bool visible = true) {
    auto a = std::make_shared<clsArea>();
    a->setAreaPolygon(std::move(shape));
    a->Visible = visible;
    return a;
}

// Same as area() for routes and drawn lines: the shape goes in as the trail's line.
TrailPtr trail(LinePtr shape, bool visible = true) {
    auto t = std::make_shared<clsTrail>();
    t->setAreaLine(std::move(shape));
    t->Visible = visible;
    return t;
}

// Each test starts from empty collections and a blank selection, so TypeInt reads 0 until
// SelectItem picks something.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.createCollections();
        state.CurrentSelection = std::make_shared<TempSelect>();
    }
    ModuleState state;
};

TEST_F(SelectionTest, EqualDistancesKeepTheObjectFoundFirst) {
    // A visible mission area and a default area at the same distance (both 10 away).
    AreaPtr mission = area(square(0, 0, 10));
    // The click at (20, 5) is 10 from the mission square's right edge (x = 10) and 10 from this
    // one's left edge (x = 30): an exact tie.
    AreaPtr fallback = area(square(30, 0, 10));
    state.colMissionAreas->add(mission);
    state.colDefaultAreas->add(fallback);
    SelectItem(state, Point(20, 5));
    EXPECT_EQ(state.CurrentSelection->TypeInt, 1);
    EXPECT_EQ(state.CurrentSelection->pArea, mission);
    EXPECT_TRUE(mission->Selected);
    EXPECT_FALSE(fallback->Selected);

    // Exactly between a default route and a mission route: the default route (code 4) first.
    state.colMissionAreas->remove(1);
    state.colDefaultAreas->remove(1);
    // Both routes are 5 from the click at x = 5. The mission route is added first, yet the default
    // route is expected, so the search order decides the tie, not the order of insertion.
    TrailPtr defaultRoute = trail(segment(0, 0, 0, 100));
    TrailPtr missionRoute = trail(segment(10, 0, 10, 100));
    state.colMissionRoutes->add(missionRoute);
    state.colDefaultRoutes->add(defaultRoute);
    SelectItem(state, Point(5, 50));
    EXPECT_EQ(state.CurrentSelection->TypeInt, 4);
    EXPECT_EQ(state.CurrentSelection->pTrail, defaultRoute);
    EXPECT_FALSE(mission->Selected) << "the earlier selection is released";
}

TEST_F(SelectionTest, NearestWinsAcrossKindsAndInvisibleAreasAreSkipped) {
    // The click at (5, 5) lies inside this hidden square, at distance 0, so the nearer visible
    // objects win only if hidden areas are skipped.
    state.colMissionAreas->add(area(square(0, 0, 10), /*visible=*/false)); // contains the click
    state.colDrawnLines->add(trail(segment(0, 30, 100, 30), /*visible=*/false)); // 25 away
    auto poi = std::make_shared<clsPntInt>();
    poi->MapPnt = std::make_shared<Point>(5, 13); // 8 away
    state.colPointsOfInterest->add(poi);
    auto ring = std::make_shared<clsConRing>();
    // The ring's top is at y = -10, so it is 15 below the click; the point of interest at 8 is
    // nearer and is picked.
    ring->setConRing(std::make_shared<Ellipse>(Ellipse::circle(Point(5, -20), 10))); // 15 away
    state.colDistanceRings->add(ring);
    SelectItem(state, Point(5, 5));
    EXPECT_EQ(state.CurrentSelection->TypeInt, 7);
    EXPECT_EQ(state.CurrentSelection->IndexInt, 1);
    EXPECT_EQ(state.CurrentSelection->pPntInt, poi);
    EXPECT_FALSE(state.CurrentSelection->pArea);
    EXPECT_TRUE(poi->Selected);

    // Inside the ring the distance is 0. The point of interest must lose its Selected flag when
    // the ring takes over.
    SelectItem(state, Point(5, -22)); // inside the ring
    EXPECT_EQ(state.CurrentSelection->TypeInt, 8);
    EXPECT_TRUE(ring->Selected);
    EXPECT_FALSE(poi->Selected);
}

TEST_F(SelectionTest, NothingEligibleSelectsNothing) {
    state.colMissionAreas->add(area(square(0, 0, 10), false));
    // A label created with no position set; together with the hidden area, the click finds nothing
    // to select.
    state.colTextLabels->add(std::make_shared<clsPntInt>());
    SelectItem(state, Point(5, 5));
    EXPECT_EQ(state.CurrentSelection->TypeInt, 0);
    EXPECT_FALSE(DeleteSelection(state));
    EXPECT_EQ(state.colMissionAreas->count(), 1);
}

TEST_F(SelectionTest, DeleteTwiceRemovesOnlyTheSelectedObject) {
    TrailPtr first = trail(segment(0, 0, 10, 0));
    TrailPtr second = trail(segment(0, 50, 10, 50));
    state.colDefaultRoutes->add(first);
    state.colDefaultRoutes->add(second);
    TrailPtr missionRoute = trail(segment(0, 500, 10, 500));
    state.colMissionRoutes->add(missionRoute);
    // The first route is 1 away, the second 49 and the mission route 499, so only the first is
    // picked.
    SelectItem(state, Point(5, 1));
    ASSERT_EQ(state.CurrentSelection->pTrail, first);
    EXPECT_TRUE(DeleteSelection(state));
    EXPECT_EQ(state.colDefaultRoutes->count(), 1);
    EXPECT_EQ(state.colDefaultRoutes->item(1), second);
    EXPECT_EQ(state.colMissionRoutes->count(), 1);
    EXPECT_EQ(state.CurrentSelection->TypeInt, 0) << "the selection is cleared";
    EXPECT_FALSE(first->Selected);
    // The second object now stands at position 1: a second Delete must not remove it.
    EXPECT_FALSE(DeleteSelection(state));
    EXPECT_EQ(state.colDefaultRoutes->count(), 1);
}

TEST_F(SelectionTest, DeleteAfterTheDayChangedRemovesNothing) {
    AreaPtr selected = area(square(0, 0, 10));
    state.colMissionAreas->add(selected);
    SelectItem(state, Point(5, 5));
    ASSERT_EQ(state.CurrentSelection->pArea, selected);
    // A new day replaces the collections; another area now stands at position 1.
    state.replaceDayCollections();
    AreaPtr otherDay = area(square(100, 100, 10));
    state.colMissionAreas->add(otherDay);
    EXPECT_FALSE(DeleteSelection(state));
    ASSERT_EQ(state.colMissionAreas->count(), 1);
    EXPECT_EQ(state.colMissionAreas->item(1), otherDay);
}

TEST_F(SelectionTest, ChangeColorOfEachKindReleasesIt) {
    auto poi = std::make_shared<clsPntInt>();
    poi->MapPnt = std::make_shared<Point>(0, 0);
    auto ring = std::make_shared<clsConRing>();
    ring->setConRing(std::make_shared<Ellipse>(Ellipse::circle(Point(1000, 0), 5)));
    AreaPtr drawn = area(square(0, 1000, 10));
    TrailPtr route = trail(segment(1000, 1000, 1010, 1000));
    state.colPointsOfInterest->add(poi);
    state.colDistanceRings->add(ring);
    state.colDrawnPolygons->add(drawn);
    state.colMissionRoutes->add(route);

    struct Case {
        Point click;
        std::function<qint32()> color;
        std::function<bool()> selected;
    };
    const Case cases[] = {
        {Point(0, 1), [&] { return poi->PntColor; }, [&] { return poi->Selected; }},
        {Point(1000, 2), [&] { return ring->AreaColor(); }, [&] { return ring->Selected; }},
        {Point(5, 1005), [&] { return drawn->AreaColor(); }, [&] { return drawn->Selected; }},
        {Point(1005, 1001), [&] { return route->AreaColor(); }, [&] { return route->Selected; }},
    };
    // Each pass pre-increments the colour, so the four objects get 0x123457 to 0x12345a in turn.
    // The point of interest keeps 0x123457, which the final check relies on.
    qint32 color = 0x123456;
    for (const Case& c : cases) {
        SelectItem(state, c.click);
        ASSERT_TRUE(c.selected());
        ChangeSelectionColor(state, ++color);
        EXPECT_EQ(c.color(), color);
        EXPECT_FALSE(c.selected());
    }
    // Nothing selected: nothing changes.
    state.CurrentSelection = std::make_shared<TempSelect>();
    ChangeSelectionColor(state, 1);
    EXPECT_EQ(poi->PntColor, 0x123457);
}

TEST(PointDistance, ShapesOfEveryKind) {
    const Point p(0, 0);
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, Point(3, 4)), 5);
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, *segment(-10, 2, 10, 2)), 2);
    // The perpendicular foot (0, 4) lies off the segment, so the nearest point is its end (3, 4),
    // at distance 5.
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, *segment(3, 4, 10, 4)), 5); // nearest is an end
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, *square(-1, -1, 2)), 0);
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, *square(2, -1, 2)), 2);
    // A hole: the point inside the hole is 1 away from the hole's edge.
    auto holed = square(-10, -10, 20);
    // A second part forms a hole of side 2 around the origin. The origin is then outside the
    // shape, 1 from the hole's edge, instead of 0.
    holed->addPart(Points{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, *holed), 1);
    // The distance runs from the centre 10 away, less the radius 4, giving 6.
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, Ellipse::circle(Point(10, 0), 4)), 6);
    EXPECT_DOUBLE_EQ(pointToShapeDistance(p, Ellipse(-4, 2, 4, -2)), 0);
    // The ellipse spans -4..4 by -2..2, so (0, 10) is 8 above its top, within 0.01.
    EXPECT_NEAR(pointToShapeDistance(Point(0, 10), Ellipse(-4, 2, 4, -2)), 8, 0.01);
    // A line with no parts has no distance: NaN, not 0 or infinity.
    EXPECT_TRUE(std::isnan(pointToShapeDistance(p, Line())));
}

} // namespace

// What the areas show of the search model: the label of each choice carries the number the
// status table prints, the shading strength its fraction (PDEN against the densest area), ROW
// stays off the map, and the design choice gives the areas their own labels back.
#include "host/searchlabels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fenmap {
namespace {

search::StatusTable table() {
    // Area 4: POA0 0.5 searched at POD 0.5 -> 0.25 / 0.75 = 1/3 left; 2 km2. Area 9: POA0 0.3,
    // unsearched -> 0.4; 0.5 km2. ROW: 0.2 -> 0.2666...
    search::StatusTable t;
    t.rows = {{4, QStringLiteral("Ridge"), 0.5, 1.0 / 3, 1.0 / 6, {0.5}, 0.5, 0.25},
              {9, QStringLiteral("Creek"), 0.3, 0.4, 0.8, {NAN}, 0.0, 0.0},
              {0, QStringLiteral("ROW"), 0.2, 0.8 / 3, NAN, {NAN}, 0.0, 0.0}};
    return t;
}

TEST(SearchLabels, EachChoiceLabelsAndShadesTheAreas) {
    const AreaDisplay poa = searchAreaDisplay(table(), AreaValues::CurrentPoa);
    ASSERT_EQ(poa.byArea.size(), 2u); // ROW has no area on the map
    EXPECT_EQ(poa.find(4)->label, QStringLiteral("POA now 33.33 %"));
    EXPECT_DOUBLE_EQ(poa.find(4)->shade, 1.0 / 3);
    EXPECT_EQ(poa.find(9)->label, QStringLiteral("POA now 40.00 %"));
    EXPECT_EQ(poa.find(0), nullptr);

    const AreaDisplay pden = searchAreaDisplay(table(), AreaValues::Pden);
    EXPECT_EQ(pden.find(4)->label, QStringLiteral("PDEN now 16.67 %/km2"));
    EXPECT_EQ(pden.find(9)->label, QStringLiteral("PDEN now 80.00 %/km2"));
    EXPECT_DOUBLE_EQ(pden.find(9)->shade, 1.0); // the densest area at full strength
    EXPECT_DOUBLE_EQ(pden.find(4)->shade, (1.0 / 6) / 0.8);

    const AreaDisplay pod = searchAreaDisplay(table(), AreaValues::CumulativePod);
    EXPECT_EQ(pod.find(4)->label, QStringLiteral("PODcum 50.00 %"));
    EXPECT_EQ(pod.find(9)->label, QStringLiteral("PODcum 0.00 %"));
    EXPECT_DOUBLE_EQ(pod.find(9)->shade, 0.0);

    EXPECT_TRUE(searchAreaDisplay(table(), AreaValues::Design).empty());
}

TEST(SearchLabels, NothingLeftAnywhereShowsADashUnshaded) {
    // Every probability searched at POD 1: the update has nothing to share out (NaN).
    search::StatusTable t = table();
    for (search::StatusRow& r : t.rows)
        r.currentPoa = r.pdenPerKm2 = NAN;
    const AreaDisplay d = searchAreaDisplay(t, AreaValues::CurrentPoa);
    EXPECT_EQ(d.find(4)->label, QStringLiteral("POA now - %"));
    EXPECT_EQ(d.find(4)->shade, 0.0);
    const AreaDisplay pden = searchAreaDisplay(t, AreaValues::Pden);
    EXPECT_EQ(pden.find(9)->shade, 0.0);
}

TEST(SearchLabels, NamesOfTheChoices) {
    for (AreaValues v :
         {AreaValues::Design, AreaValues::CurrentPoa, AreaValues::Pden, AreaValues::CumulativePod})
        EXPECT_EQ(areaValuesFromName(areaValuesName(v)), v);
    EXPECT_EQ(areaValuesFromName(QStringLiteral("currentPOA")), AreaValues::CurrentPoa);
    EXPECT_FALSE(areaValuesFromName(QStringLiteral("currentpoa")));
    EXPECT_FALSE(areaValuesFromName(QString()));
}

} // namespace
} // namespace fenmap

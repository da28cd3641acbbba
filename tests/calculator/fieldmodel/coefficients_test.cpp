// The compiled coefficient tables against the published tables in the shared data folder:
// every value, and the rows that identify each set.

#include "fieldmodel/coefficients.h"
#include "published_sets.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin::test {
namespace {

// Position of g(n,m) or h(n,m): blocks of degree n start at n*n - 1; within a block g(n,0),
// then g(n,m), h(n,m) for m = 1 ... n.
int positionOf(const PublishedValue& v) {
    const int block = v.n * v.n - 1;
    if (v.m == 0)
        return block;
    return block + 2 * v.m - (v.kind == 'g' ? 1 : 0);
}

// Each published value sits at its position as the nearest float, and every position of the
// compiled set is filled exactly once.
void expectSetEquals(std::span<const float> compiled, const std::vector<PublishedValue>& published,
                     int maxDegree, const std::string& what) {
    std::vector<int> seen(compiled.size(), 0);
    for (const auto& v : published) {
        if (v.n > maxDegree) {
            EXPECT_EQ(v.value, 0.0) << what << ": no value expected beyond degree " << maxDegree;
            continue;
        }
        const int i = positionOf(v);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, static_cast<int>(compiled.size())) << what;
        EXPECT_EQ(compiled[i], static_cast<float>(v.value))
            << what << " " << v.kind << "(" << v.n << "," << v.m << ")";
        ++seen[i];
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 1) << what << ": position " << i;
}

TEST(CoefficientTables, EveryValueEqualsThePublishedTables) {
    const PublishedSets sets = readPublishedSets(geomagFolder());
    ASSERT_EQ(sets.igrf.size(), static_cast<std::size_t>(kReferenceSetCount));
    for (int e = 0; e < kReferenceSetCount; ++e) {
        ASSERT_EQ(sets.igrf[e].size(), 120u);
        expectSetEquals(referenceFieldSet(e), sets.igrf[e], 10,
                        "IGRF " + std::to_string(1900 + 5 * e));
    }
    ASSERT_EQ(sets.wmmMain.size(), 168u);
    expectSetEquals(wmm2000MainField(), sets.wmmMain, 12, "WMM2000 main field");
    expectSetEquals(wmm2000SecularVariation(), sets.wmmSecular, 8, "WMM2000 secular variation");
}

// The current models: IGRF-14 (26 sets to degree 13, the sets up to 1995 with zeros beyond
// degree 10, and its secular variation) and WMM2025 (main field and secular variation to
// degree 12), read from the published files igrf14.txt and wmm2025.txt.
TEST(CoefficientTables, CurrentModelsEqualThePublishedFiles) {
    const PublishedSets sets = readPublishedSets(geomagFolder());
    ASSERT_EQ(sets.igrf14.size(), static_cast<std::size_t>(kIgrf14SetCount));
    for (int e = 0; e < kIgrf14SetCount; ++e) {
        ASSERT_EQ(sets.igrf14[e].size(), 195u);
        expectSetEquals(igrf14Set(e), sets.igrf14[e], 13,
                        "IGRF-14 " + std::to_string(1900 + 5 * e));
    }
    expectSetEquals(igrf14SecularVariation(), sets.igrf14Secular, 13, "IGRF-14 secular variation");
    ASSERT_EQ(sets.wmm2025Main.size(), 168u);
    expectSetEquals(wmm2025MainField(), sets.wmm2025Main, 12, "WMM2025 main field");
    expectSetEquals(wmm2025SecularVariation(), sets.wmm2025Secular, 12,
                    "WMM2025 secular variation");
    // Telling rows: g(1,0) of IGRF-14 1995 (the definitive set, not IGRF-8's -29682) and 2025,
    // g(1,0) and the secular variation of g(1,0) of WMM2025 (README of the data folder, and the
    // first rows of the files).
    EXPECT_EQ(igrf14Set(19)[0], -29692.0f);
    EXPECT_EQ(igrf14Set(25)[0], -29350.0f);
    EXPECT_EQ(wmm2025MainField()[0], -29351.8f);
    EXPECT_EQ(wmm2025SecularVariation()[0], 12.0f);
}

enum class Table { Igrf, WmmMain, WmmSecular };

struct TellingRow {
    Table table;
    int epoch; // IGRF epoch; unused otherwise
    int index;
    float expected;
};

class TellingRows : public testing::TestWithParam<TellingRow> {};

// Identifying values of each set, from the published IGRF-8 and WMM2000 tables.
TEST_P(TellingRows, HoldThePublishedValue) {
    const TellingRow r = GetParam();
    float actual = 0;
    switch (r.table) {
    case Table::Igrf:
        actual = referenceFieldSet((r.epoch - 1900) / 5)[r.index];
        break;
    case Table::WmmMain:
        actual = wmm2000MainField()[r.index];
        break;
    case Table::WmmSecular:
        actual = wmm2000SecularVariation()[r.index];
        break;
    }
    EXPECT_EQ(actual, r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    PublishedFigures, TellingRows,
    testing::Values(
        // g(1,0), g(1,1), h(1,1) at indices 0, 1, 2
        TellingRow{Table::Igrf, 1900, 0, -31543}, TellingRow{Table::Igrf, 1900, 1, -2298},
        TellingRow{Table::Igrf, 1900, 2, 5922}, TellingRow{Table::Igrf, 1945, 0, -30594},
        TellingRow{Table::Igrf, 1945, 1, -2285}, TellingRow{Table::Igrf, 1945, 2, 5810},
        TellingRow{Table::Igrf, 1990, 0, -29775}, TellingRow{Table::Igrf, 1990, 1, -1848},
        TellingRow{Table::Igrf, 1990, 2, 5406}, TellingRow{Table::Igrf, 1995, 0, -29682},
        TellingRow{Table::Igrf, 1995, 1, -1789}, TellingRow{Table::Igrf, 1995, 2, 5318},
        TellingRow{Table::Igrf, 2000, 0, -29615}, TellingRow{Table::Igrf, 2000, 1, -1728},
        TellingRow{Table::Igrf, 2000, 2, 5186},
        // h(10,9), g(10,10), h(10,10) of 1900: the last three of 120
        TellingRow{Table::Igrf, 1900, 117, 0}, TellingRow{Table::Igrf, 1900, 118, 0},
        TellingRow{Table::Igrf, 1900, 119, -6},
        // WMM2000 main field: g(1,0), g(1,1), h(1,1), g(2,0), and h(12,12) last of 168
        TellingRow{Table::WmmMain, 0, 0, -29616.0f}, TellingRow{Table::WmmMain, 0, 1, -1722.7f},
        TellingRow{Table::WmmMain, 0, 2, 5194.5f}, TellingRow{Table::WmmMain, 0, 3, -2266.7f},
        TellingRow{Table::WmmMain, 0, 167, 1.0f},
        // WMM2000 secular variation: g(1,0), g(1,1), h(1,1), and h(8,8) last of 80
        TellingRow{Table::WmmSecular, 0, 0, 14.7f}, TellingRow{Table::WmmSecular, 0, 1, 11.1f},
        TellingRow{Table::WmmSecular, 0, 2, -20.4f}, TellingRow{Table::WmmSecular, 0, 79, 0.2f}));

} // namespace
} // namespace kestrin::test

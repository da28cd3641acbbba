// The search model's formulas against cases worked by hand; each case shows its derivation.
#include "search/searchmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace fenmap::search {
namespace {

TEST(SearchMath, CoverageOneGivesPodOneMinusOneOverE) {
    // Koopman's random search: POD = 1 - e^-C. W 20 m x L 5000 m / A 100000 m2 = C 1, and
    // 1 - e^-1 = 0.6321205588285577 (e = 2.718281828459045).
    const double c = coverage(20, 5000, 100000);
    EXPECT_DOUBLE_EQ(c, 1.0);
    EXPECT_NEAR(podFromCoverage(c), 0.6321205588285577, 1e-15);
    EXPECT_NEAR(podFromCoverage(c), 0.632, 5e-4);
    // C = ln 2 finds half; C = 0 finds nothing.
    EXPECT_NEAR(podFromCoverage(std::log(2.0)), 0.5, 1e-15);
    EXPECT_EQ(podFromCoverage(0), 0.0);
    // A short track: C = 1e-12 gives POD = C - C^2/2 + ... = 1e-12 - 5e-25 to full precision
    // (1 - exp(-C) would keep only about four of its digits).
    EXPECT_NEAR(podFromCoverage(1e-12), 1e-12 - 5e-25, 1e-27);
}

struct BadCoverage {
    double w, l, a;
};
class SearchMathBadCoverage : public testing::TestWithParam<BadCoverage> {};
TEST_P(SearchMathBadCoverage, IsNaN) {
    const BadCoverage& c = GetParam();
    EXPECT_TRUE(std::isnan(coverage(c.w, c.l, c.a)));
    EXPECT_TRUE(std::isnan(podFromCoverage(coverage(c.w, c.l, c.a))));
}
INSTANTIATE_TEST_SUITE_P(Cases, SearchMathBadCoverage,
                         testing::Values(BadCoverage{0, 100, 1000}, BadCoverage{-5, 100, 1000},
                                         BadCoverage{NAN, 100, 1000}, BadCoverage{20, -1, 1000},
                                         BadCoverage{20, 100, 0}, BadCoverage{20, 100, NAN},
                                         BadCoverage{INFINITY, 100, 1000}));

TEST(SearchMath, CumulativePodOfTwoHalvesIsThreeQuarters) {
    // 1 - (1 - 0.5)(1 - 0.5) = 1 - 0.25 = 0.75.
    const std::vector<double> pods{0.5, 0.5};
    EXPECT_DOUBLE_EQ(cumulativePod(pods), 0.75);
    // Three: 1 - 0.5^3 = 0.875; none: 0; one certain sortie: 1.
    EXPECT_DOUBLE_EQ(cumulativePod(std::vector<double>{0.5, 0.5, 0.5}), 0.875);
    EXPECT_EQ(cumulativePod(std::vector<double>{}), 0.0);
    EXPECT_EQ(cumulativePod(std::vector<double>{0.3, 1.0}), 1.0);
    EXPECT_TRUE(std::isnan(cumulativePod(std::vector<double>{0.3, 1.2})));
}

TEST(SearchMath, ConsensusIsTheMeanOfTheEvaluationsGiven) {
    // 40, 0 (not given), 50, 0, 30, NaN (blank): (40 + 50 + 30) / 3 = 40.
    const std::vector<double> evals{40, 0, 50, 0, 30, NAN};
    EXPECT_DOUBLE_EQ(consensusPoaPercent(evals), 40.0);
    EXPECT_EQ(consensusPoaPercent(std::vector<double>(6, 0.0)), 0.0);
    EXPECT_DOUBLE_EQ(consensusPoaPercent(std::vector<double>{25}), 25.0);
}

TEST(SearchMath, NormalisationWithRow) {
    // Areas 30, 50, 40 per cent and ROW 80: total 200, so 0.15, 0.25, 0.20 and ROW 0.40.
    std::vector<double> poa;
    ASSERT_TRUE(normalisedPoa(std::vector<double>{30, 50, 40}, 80, poa));
    ASSERT_EQ(poa.size(), 4u);
    EXPECT_DOUBLE_EQ(poa[0], 0.15);
    EXPECT_DOUBLE_EQ(poa[1], 0.25);
    EXPECT_DOUBLE_EQ(poa[2], 0.20);
    EXPECT_DOUBLE_EQ(poa[3], 0.40);
    // No estimate at all: the subject may be anywhere, ROW holds it all.
    ASSERT_TRUE(normalisedPoa(std::vector<double>{0, 0}, 0, poa));
    EXPECT_EQ(poa, (std::vector<double>{0, 0, 1}));
    // A negative estimate is refused and the output left alone.
    EXPECT_FALSE(normalisedPoa(std::vector<double>{10, -1}, 0, poa));
    EXPECT_EQ(poa, (std::vector<double>{0, 0, 1}));
}

TEST(SearchMath, BayesUpdateOfThreeAreasAndRow) {
    // POA  A 0.30  B 0.25  C 0.20  ROW 0.25;  POD  A 0.60  B 0.40  C 0  ROW 0.
    // Found with the sortie: 0.30 x 0.60 + 0.25 x 0.40 = 0.18 + 0.10 = 0.28; left 0.72.
    // A' = 0.30 x 0.40 / 0.72 = 0.12 / 0.72 = 1/6
    // B' = 0.25 x 0.60 / 0.72 = 0.15 / 0.72 = 5/24
    // C' = 0.20 / 0.72 = 5/18,  ROW' = 0.25 / 0.72 = 25/72;  1/6 + 5/24 + 5/18 + 25/72 = 1.
    std::vector<double> poa{0.30, 0.25, 0.20, 0.25};
    const std::vector<double> pod{0.60, 0.40, 0.0, 0.0};
    EXPECT_NEAR(overallPos(poa, pod), 0.28, 1e-15);
    ASSERT_TRUE(bayesUpdate(poa, pod));
    EXPECT_NEAR(poa[0], 1.0 / 6, 1e-12);
    EXPECT_NEAR(poa[1], 5.0 / 24, 1e-12);
    EXPECT_NEAR(poa[2], 5.0 / 18, 1e-12);
    EXPECT_NEAR(poa[3], 25.0 / 72, 1e-12);
    EXPECT_NEAR(std::accumulate(poa.begin(), poa.end(), 0.0), 1.0, 1e-12);

    // A second sortie, C at 0.5: found 5/18 x 1/2 = 5/36, left 31/36.
    // A'' = (1/6) / (31/36) = 6/31, B'' = (5/24)(36/31) = 15/62, C'' = (5/36)(36/31) = 5/31,
    // ROW'' = (25/72)(36/31) = 25/62; the sum is (12 + 15 + 10 + 25) / 62 = 1.
    ASSERT_TRUE(bayesUpdate(poa, std::vector<double>{0, 0, 0.5, 0}));
    EXPECT_NEAR(poa[0], 6.0 / 31, 1e-12);
    EXPECT_NEAR(poa[1], 15.0 / 62, 1e-12);
    EXPECT_NEAR(poa[2], 5.0 / 31, 1e-12);
    EXPECT_NEAR(poa[3], 25.0 / 62, 1e-12);
    EXPECT_NEAR(std::accumulate(poa.begin(), poa.end(), 0.0), 1.0, 1e-12);

    // The closed form from the initial map and the cumulative PODs gives the same map.
    std::vector<double> direct;
    ASSERT_TRUE(currentPoa(std::vector<double>{0.30, 0.25, 0.20, 0.25},
                           std::vector<double>{0.60, 0.40, 0.5, 0}, direct));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(direct[i], poa[i], 1e-12);
}

TEST(SearchMath, BayesUpdateRefusesWhatCannotBeUpdated) {
    std::vector<double> poa{1.0, 0.0};
    // Everything searched with certainty: nothing is left to spread.
    EXPECT_FALSE(bayesUpdate(poa, std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(poa, (std::vector<double>{1.0, 0.0}));
    EXPECT_FALSE(bayesUpdate(poa, std::vector<double>{0.5}));
    EXPECT_FALSE(bayesUpdate(poa, std::vector<double>{-0.1, 0}));
    EXPECT_FALSE(bayesUpdate(poa, std::vector<double>{NAN, 0}));
}

TEST(SearchMath, CumulativeOverallPosIsNotTheSumOfTheSortiesPos) {
    // One area of POA 0.9 (ROW 0.1) searched three times at POD 0.5.
    // Sortie 1: POS = 0.9 x 0.5 = 0.45;     POA' = 0.45 / 0.55 = 9/11
    // Sortie 2: POS = 9/11 x 0.5 = 9/22;    POA'' = (9/22) / (13/22) = 9/13
    // Sortie 3: POS = 9/13 x 0.5 = 9/26.
    // Their sum 0.45 + 0.40909 + 0.34615 = 1.20524 passes 1: each POS is on a renormalised
    // map. The cumulative overall POS is POA0 x PODcum = 0.9 x (1 - 0.5^3) = 0.9 x 0.875
    // = 0.7875, the same as 1 - (1 - 0.45)(1 - 9/22)(1 - 9/26) = 1 - 0.55 x 13/22 x 17/26.
    std::vector<double> poa{0.9, 0.1};
    const std::vector<double> pod{0.5, 0.0};
    double sumOfPos = 0, miss = 1;
    for (int k = 0; k < 3; ++k) {
        const double ops = overallPos(poa, pod);
        sumOfPos += ops;
        miss *= 1 - ops;
        ASSERT_TRUE(bayesUpdate(poa, pod));
    }
    EXPECT_NEAR(sumOfPos, 0.45 + 9.0 / 22 + 9.0 / 26, 1e-12);
    EXPECT_NEAR(sumOfPos, 1.205, 5e-4);
    const double podCum = cumulativePod(std::vector<double>{0.5, 0.5, 0.5});
    const double cumulative =
        cumulativeOverallPos(std::vector<double>{0.9, 0.1}, std::vector<double>{podCum, 0});
    EXPECT_NEAR(cumulative, 0.7875, 1e-12);
    EXPECT_NEAR(1 - miss, 0.7875, 1e-12);
    // What is left: area 0.9 x 0.125 / (1 - 0.7875) = 0.1125 / 0.2125 = 9/17, ROW 0.1 / 0.2125.
    EXPECT_NEAR(poa[0], 9.0 / 17, 1e-12);
    EXPECT_NEAR(poa[1], 8.0 / 17, 1e-12);
}

} // namespace
} // namespace fenmap::search

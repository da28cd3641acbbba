// GetFirstToken on a table of cases, and the frame's legend and map sizes for control sizes.
#include "frame/framelayout.h"
#include "frame/gettoken.h"

#include <gtest/gtest.h>

namespace fenmap {
namespace {

struct TokenCase {
    const char* in;
    const char* delim;
    const char* token;   // answer
    const char* trimmed; // what the caller's variable holds afterwards
};

class GetFirstTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(GetFirstTokenTest, AnswersTokenAndTrimsTheCallersText) {
    const TokenCase& c = GetParam();
    QString text = QString::fromUtf8(c.in);
    EXPECT_EQ(GetFirstToken(text, QString::fromUtf8(c.delim)), QString::fromUtf8(c.token));
    EXPECT_EQ(text, QString::fromUtf8(c.trimmed));
}

// Rows: the worked example of the control's interface (blanks around roads.shp), a delimiter
// that does not occur, the delimiter first, a multi-character delimiter, case sensitivity,
// blanks inside the token, an empty delimiter and an empty input.
INSTANTIATE_TEST_SUITE_P(
    Table, GetFirstTokenTest,
    ::testing::Values(TokenCase{"  roads.shp  ", ".", "roads", "roads.shp"},
                      TokenCase{" roads ", ".", "roads", "roads"},
                      TokenCase{".shp", ".", "", ".shp"}, TokenCase{"a.b.shp", ".", "a", "a.b.shp"},
                      TokenCase{"Mission12ply", "ply", "Mission12", "Mission12ply"},
                      TokenCase{"AbcXdef", "x", "AbcXdef", "AbcXdef"},
                      TokenCase{" north  ,  south ", ",", "north", "north  ,  south"},
                      TokenCase{"abc", "", "abc", "abc"}, TokenCase{"   ", ".", "", ""}));

struct LayoutCase {
    int width;
    int height;
    FrameLayout expected;
};

class FrameLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FrameLayoutTest, LegendAndMapSizes) {
    const LayoutCase& c = GetParam();
    const FrameLayout got = frameLayoutFor(c.width, c.height);
    EXPECT_EQ(got.legendWidthTwips, c.expected.legendWidthTwips);
    EXPECT_EQ(got.mapWidthTwips, c.expected.mapWidthTwips);
    EXPECT_EQ(got.mapHeightTwips, c.expected.mapHeightTwips);
}

// The design size 11955 x 8145, the boundary at exactly 2000 twips (legend hidden) and one
// pixel (15 twips) above it, and a control smaller than the bars.
INSTANTIATE_TEST_SUITE_P(Table, FrameLayoutTest,
                         ::testing::Values(LayoutCase{11955, 8145, {2000, 9955, 7545}},
                                           LayoutCase{2000, 3000, {0, 2000, 2400}},
                                           LayoutCase{2015, 3000, {2000, 15, 2400}},
                                           LayoutCase{300, 400, {0, 300, 0}}));

} // namespace
} // namespace fenmap

// The command-line scan, the rebuilt command line and the start text.
#include "app/frame/commandline.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <optional>

namespace kestrin {
namespace {

struct ScanCase {
    const char* line;
    bool unregister;
    const char* startText; // nullptr: none
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << '[' << c.line << ']';
}

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, SwitchesAndStartText) {
    const ScanCase& c = GetParam();
    const CommandLineScan scan = scanCommandLine(QString::fromUtf8(c.line));
    EXPECT_EQ(scan.unregister, c.unregister);
    if (c.startText) {
        ASSERT_TRUE(scan.startText.has_value());
        EXPECT_EQ(scan.startText->toStdString(), c.startText);
    } else {
        EXPECT_FALSE(scan.startText.has_value()) << scan.startText->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ScanTest,
    ::testing::Values(
        // Nothing, or only switches and values.
        ScanCase{"", false, nullptr}, ScanCase{" \t ", false, nullptr},
        ScanCase{"-x /y =z -", false, nullptr}, ScanCase{"/", false, nullptr},
        // The program's documented examples.
        ScanCase{"\"-90 45 Base camp\"", false, "-90 45 Base camp"},
        ScanCase{"12.5 47.25", false, "12.5 47.25"}, ScanCase{"-u", true, nullptr},
        // Unquoted, "-90" is a switch and the start text begins at "45".
        ScanCase{"-90 45", false, "45"},
        // Every non-empty prefix of "unregister", in any case, after "-" or "/".
        ScanCase{"-unr", true, nullptr}, ScanCase{"/UNREGISTER", true, nullptr},
        ScanCase{"/Unreg", true, nullptr}, ScanCase{"-unregister", true, nullptr},
        ScanCase{"-uNrEgIs", true, nullptr},
        // Not prefixes: longer, other letters, empty name.
        ScanCase{"-unregistered", false, nullptr}, ScanCase{"-unx", false, nullptr},
        ScanCase{"-= u", false, "u"},
        // The name ends at "=" or "/", which begin the next token.
        ScanCase{"-u=yes", true, nullptr}, ScanCase{"-x/u", true, nullptr},
        ScanCase{"/unr/x", true, nullptr},
        // Unregister ends the scan and drops a start text found before it.
        ScanCase{"12 47 -u", true, nullptr}, ScanCase{"Camp /U Base", true, nullptr},
        ScanCase{"-u 12 47", true, nullptr},
        // The start text is the rest of the raw line, tabs and spaces kept.
        ScanCase{"\t12\t47  Hut 4", false, "12\t47  Hut 4"},
        ScanCase{"-x =5 Base -y", false, "Base -y"}, ScanCase{"=value 10 20", false, "10 20"},
        // A quoted negative longitude, with tabs and a caption.
        ScanCase{"\"-71.5\t-33.25 Cerro\"", false, "-71.5\t-33.25 Cerro"},
        // Quote stripping drops the first and the last character, whatever
        // the last one is, and stays safe on a lone quote.
        ScanCase{"\"Camp\" extra", false, "Camp\" extr"}, ScanCase{"\"", false, ""},
        ScanCase{"\"\"", false, ""}));

TEST(CommandLine, ArgumentsAreRejoinedAsAWindowsShellPassesThem) {
    struct Case {
        QStringList arguments;
        const char* line;
        const char* startText;
    };
    const Case cases[] = {
        {{"-90 45 Base camp"}, "\"-90 45 Base camp\"", "-90 45 Base camp"},
        {{"12.5", "47.25"}, "12.5 47.25", "12.5 47.25"},
        {{"-90", "45"}, "-90 45", "45"},
        {{"-u", "12"}, "-u 12", nullptr},
        // The quote rule drops the first and the last character of the whole
        // rest, so a quoted argument followed by others loses their end.
        {{"a\tb", "c"}, "\"a\tb\" c", "a\tb\" "},
        // A Windows shell passes an empty argument as "" too; the quote rule then
        // leaves the text between the outer characters.
        {{"", "x"}, "\"\" x", "\" "},
        {{}, "", nullptr},
    };
    for (const Case& c : cases) {
        const QString line = joinArguments(c.arguments);
        EXPECT_EQ(line.toStdString(), c.line);
        const CommandLineScan scan = scanCommandLine(line);
        if (c.startText)
            EXPECT_EQ(scan.startText.value_or("<none>").toStdString(), c.startText) << c.line;
        else
            EXPECT_FALSE(scan.startText.has_value()) << c.line;
    }
}

struct StartCase {
    const char* text;
    bool hasCoordinates;
    double longitudeDeg;
    double latitudeDeg;
    const char* caption; // nullptr: caption unchanged
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << '[' << c.text << ']';
}

class StartTextTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTextTest, Position) {
    const StartCase& c = GetParam();
    const StartTextPosition p = parseStartText(QString::fromUtf8(c.text));
    EXPECT_EQ(p.hasCoordinates, c.hasCoordinates);
    if (c.hasCoordinates) {
        EXPECT_NEAR(p.longitudeRad, c.longitudeDeg * M_PI / 180, 1e-15);
        EXPECT_NEAR(p.latitudeRad, c.latitudeDeg * M_PI / 180, 1e-15);
    }
    if (c.caption) {
        ASSERT_TRUE(p.caption.has_value());
        EXPECT_EQ(p.caption->toStdString(), c.caption);
    } else {
        EXPECT_FALSE(p.caption.has_value()) << p.caption->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, StartTextTest,
    ::testing::Values(
        // The documented examples: caption keeps its leading space.
        StartCase{"-90 45 Base camp", true, -90, 45, " Base camp"},
        StartCase{"12.5 47.25", true, 12.5, 47.25, nullptr}, StartCase{"45", true, 45, 0, nullptr},
        // No number first: the whole text, without leading spaces, is the caption.
        StartCase{"   Base camp", false, 0, 0, "Base camp"},
        StartCase{"nan 45", false, 0, 0, "nan 45"}, StartCase{"", false, 0, 0, ""},
        // Spaces before and between; everything after the latitude is caption.
        StartCase{"  +7.5   -33.25   Hut 4 ", true, 7.5, -33.25, "   Hut 4 "},
        StartCase{"1e1 25E-1 x", true, 10, 2.5, " x"}, StartCase{"10 abc def", true, 10, 0, " def"},
        StartCase{"-", true, 0, 0, nullptr},
        // "inf" and hexadecimal forms are no numbers here.
        StartCase{"-inf 45", true, 0, 45, nullptr}, StartCase{"0x10 20", true, 0, 20, nullptr},
        // Out of range or not finite: no coordinates, the caption still applies.
        StartCase{"200 45 Camp", false, 0, 0, " Camp"}, StartCase{"10 95", false, 0, 0, nullptr},
        StartCase{"1e400 5", false, 0, 0, nullptr},
        StartCase{"-180 -90", true, -180, -90, nullptr}));

TEST(CommandLine, HundredThousandCharactersAreHandledInLinearTime) {
    const QString filler(100000, u'A');
    QElapsedTimer timer;
    timer.start();

    // One long plain word after a switch.
    const CommandLineScan word = scanCommandLine("-x \"12 34 " + filler + "\"");
    ASSERT_TRUE(word.startText.has_value());
    EXPECT_EQ(word.startText->size(), 100006);
    const StartTextPosition p = parseStartText(*word.startText);
    EXPECT_TRUE(p.hasCoordinates);
    EXPECT_EQ(p.caption.value_or(QString()).size(), 100001);

    // Fifty thousand switches, then the unregister switch at the very end.
    QString switches;
    for (int i = 0; i < 50000; ++i)
        switches += "-x";
    const CommandLineScan many = scanCommandLine(switches + " /unregister");
    EXPECT_TRUE(many.unregister);

    // Fifty thousand short words: only the first one starts the text.
    QString words;
    for (int i = 0; i < 50000; ++i)
        words += "a ";
    EXPECT_EQ(scanCommandLine(words).startText->size(), 100000);

    // A 100,000-digit number is one number, not finite: no coordinates.
    const StartTextPosition digits = parseStartText(QString(100000, u'9') + " 5 camp");
    EXPECT_FALSE(digits.hasCoordinates);
    EXPECT_EQ(digits.caption.value_or(QString()).toStdString(), " camp");

    EXPECT_LT(timer.elapsed(), 2000) << "the scan must not be quadratic";
}

} // namespace
} // namespace kestrin

// The location report, the date arithmetic behind it and the Info text.
#include "app/frame/report.h"

#include "app/calculatormodel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace kestrin {
namespace {

constexpr double degree = 0.017453292519943295;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString golden(const char* name) {
    return QStringLiteral(KESTRIN_FRAME_TEST_DATA) + "/" + QString::fromLatin1(name);
}

struct GoldenCase {
    const char* file;
    ReportValues values;
};

// The golden files were written by hand from the line formats (printf
// widths, CRLF line ends), not produced by the code under test.
const GoldenCase goldenCases[] = {
    // 2000.5 is day 182; 90 degrees 30 minutes west; the position of the
    // North American 1927 worked example, zone 16.
    {"report_90w30.txt",
     {2000.5f, -1.84 * degree, 0.25, -(90 + 30.0 / 60) * degree, 45.25 * degree, false, true,
      "North American 1927", 263546.993, 4987112.443, 16, 2.1242 * degree}},
    // A southern, eastern position on a negative zone; 2000.0 is day 0.
    {"report_sydney.txt",
     {2000.0f, 11.0512 * degree, -0.005, 151.2093 * degree, -33.8688 * degree, true, false,
      "WGS 1984", 334368.6349, 6250948.3456, -56, -1.0078 * degree}},
};

TEST(Report, MatchesTheGoldenFilesByteForByte) {
    QTemporaryDir dir;
    for (const GoldenCase& c : goldenCases) {
        const QByteArray expected = readFile(golden(c.file));
        ASSERT_FALSE(expected.isEmpty()) << c.file;
        EXPECT_EQ(QByteArray::fromStdString(reportText(c.values)), expected) << c.file;

        // Written over a longer file of the same name, which it replaces.
        const QString path = dir.filePath(c.file);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
        old.close();
        ASSERT_TRUE(writeReport(path, c.values));
        EXPECT_EQ(readFile(path), expected) << c.file;
    }
}

TEST(Report, FirstLineGivesDayAndYearOfTheDecimalDate) {
    struct Case {
        float date;
        const char* line;
    };
    const Case cases[] = {
        {2000.5f, "Kestrin Calculator, 182 day of 2000"},
        {2000.0f, "Kestrin Calculator, 0 day of 2000"},
        // 1985 + 364/365 as a float (1985.99731) is day 364, the last one.
        {float(1985 + 364 / 365.0), "Kestrin Calculator, 364 day of 1985"},
        // The value saved after an invalid date.
        {0.0f, "Kestrin Calculator, 0 day of 0"},
        // Beyond 32 bits: no undefined conversion, year and day 0.
        {3e10f, "Kestrin Calculator, 0 day of 0"},
        {std::numeric_limits<float>::quiet_NaN(), "Kestrin Calculator, 0 day of 0"},
        // Dates set by Today come back as their own day, although the float
        // lands below the day's start: 2026 + 363/365 is 2026.99451, which
        // is day 362.995; 2026 + 100/365 is 2026.27393, day 99.983.
        {float(2026 + 363 / 365.0), "Kestrin Calculator, 363 day of 2026"},
        {float(2026 + 100 / 365.0), "Kestrin Calculator, 100 day of 2026"},
    };
    for (const Case& c : cases) {
        ReportValues values;
        values.decimalDate = c.date;
        const std::string text = reportText(values);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.line) << c.date;
    }
}

TEST(Report, AFileThatCannotBeOpenedIsNeitherWrittenNorReported) {
    QTemporaryDir dir;
    const ReportValues values;
    for (const QString& path : {dir.path(), dir.filePath("missing/folder/report.txt"), QString()})
        EXPECT_FALSE(writeReport(path, values)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(Report, TodayIsTheYearPlusTheDayFromZeroOver365) {
    // The test program runs with TZ=UTC. Expected values: the year plus the
    // day of the year (from 0) divided by 365, rounded to float.
    struct Case {
        std::time_t moment;
        float date;
    };
    const Case cases[] = {
        {946684800, 2000.0f},                    // 2000-01-01 00:00
        {962409599, float(2000 + 181 / 365.0)},  // 2000-06-30 23:59:59
        {962409600, float(2000 + 182 / 365.0)},  // 2000-07-01 00:00
        {978220800, 2001.0f},                    // 2000-12-31: day 365 of a leap year
        {1798588800, float(2026 + 363 / 365.0)}, // 2026-12-30
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimalDateOf(c.moment), c.date) << c.moment;
        // The report names the same day again.
        std::tm utc{};
        gmtime_r(&c.moment, &utc);
        int year = 0;
        int day = 0;
        splitDecimalDate(decimalDateOf(c.moment), year, day);
        if (utc.tm_yday < 365) {
            EXPECT_EQ(year, 1900 + utc.tm_year);
            EXPECT_EQ(day, utc.tm_yday) << c.moment;
        }
    }
    // Every day of a year survives the round trip.
    for (int d = 0; d < 365; ++d) {
        int year = 0;
        int day = 0;
        splitDecimalDate(decimalDateOf(std::time_t(1767225600) + std::time_t(d) * 86400), year,
                         day);
        EXPECT_EQ(year, 2026);
        EXPECT_EQ(day, d);
    }
}

TEST(Report, InfoTextAppendsTheModelLineToTheProjectionReport) {
    const std::string report = "\nUNIVERSAL TRANSVERSE MERCATOR (UTM) PROJECTION PARAMETERS:\n\n";
    EXPECT_EQ(projectionInfoText(report, "WMM2000"), report + "   Magenetic model: WMM2000\n");
    // The buffers of 1024 and 256 characters bound both parts.
    const std::string longReport(5000, 'r');
    const std::string text = projectionInfoText(longReport, std::string(1000, 'm'));
    EXPECT_EQ(text.size(), 1023u + 255u);
    EXPECT_EQ(text.substr(1023, 20), "   Magenetic model: ");
}

} // namespace
} // namespace kestrin

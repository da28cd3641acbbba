// The saved settings: keys, value types, defaults, bad values, the program
// start with its command line, and the start position.
#include "app/frame/programframe.h"
#include "settings_fixture.h"
#include "app/frame/settingsstore.h"

#include <QFileInfo>
#include <QSettings>

#include <bit>
#include <cmath>
#include <limits>
#include <string_view>

namespace kestrin {
namespace {

using test::SettingsFixture;

// One degree in radians (pi/180); settingsFromWindow, saveOnClose and startPosition all take or
// give radians.
constexpr double degree = 0.017453292519943295;

// Each test gets the fixture's fresh user and system folders, so it starts with no settings file.
class Settings : public SettingsFixture {};

TEST_F(Settings, CloseValuesAreStoredAsThirtyTwoBitIntegersUnderTheVersionKey) {
    {
        // The store lives in its own block, so it is gone before the file is read and read again
        // by a new store.
        SettingsStore store;
        store.writeProgramPath("/opt/kestrin/bin/kestrin");
        // 90 degrees 30 minutes west, 45.99 north, 1.2345 km, mid-2000, NAD27.
        store.save(settingsFromWindow(-90.5 * degree, 45.99 * degree, 1.2345, 2000.5f, 7));
    }
    // The file as another reader sees it: the 2000.5 float is 0x44FA1000
    // (sign 0, exponent 137, mantissa 0x7A1000).
    const QString text = QString::fromUtf8(readUserFile());
    EXPECT_TRUE(text.contains("[2.0.0.0]")) << text.toStdString();
    // Angles keep only whole degrees (-90.5 gives -90, 45.99 gives 45), elevation becomes whole
    // metres (1.2345 km gives 1234), and the date is written as the 32-bit integer that holds the
    // float's bits.
    for (const char* line : {"DefaultIcon=/opt/kestrin/bin/kestrin", "Lon=-90", "Lat=45",
                             "Elv=1234", "Dat=1157238784", "Dtm=7"})
        EXPECT_TRUE(text.contains(line)) << line << " missing in\n" << text.toStdString();

    SettingsStore next;
    // 1999.0 is the date used when Dat is missing; it goes unused here because Dat was saved.
    const SavedSettings loaded = next.load(1999.0f);
    EXPECT_EQ(loaded.lon, -90);
    EXPECT_EQ(loaded.lat, 45);
    EXPECT_EQ(loaded.elv, 1234);
    // The date comes back exactly, because its bits were stored and not a rounded decimal.
    EXPECT_EQ(loaded.dat, 2000.5f);
    EXPECT_EQ(loaded.dtm, 7);
}

TEST_F(Settings, WholePartsAreTakenTowardZeroAndSaturated) {
    struct Case {
        double lonDeg, latDeg, elevationKm;
        qint32 lon, lat, elv;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole parts are taken toward zero: -0.99 gives 0, not -1, and -0.0009 km is -0.9 m, which
    // gives 0. NaN gives 0, and values past the qint32 range are held at its max or min, so 1e30
    // km becomes 2147483647.
    const Case cases[] = {
        {-90.5, 45.99, 1.2345, -90, 45, 1234},
        {-0.99, 0.99, -0.0009, 0, 0, 0},
        {179.999, -89.999, -1.0, 179, -89, -1000},
        {nan, nan, nan, 0, 0, 0},
        {1e300, -1e300, 1e30, std::numeric_limits<qint32>::max(),
         std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()},
    };
    for (const Case& c : cases) {
        // Only the whole parts are checked, so date 0 and datum 13 are just filler.
        const SavedSettings s =
            settingsFromWindow(c.lonDeg * degree, c.latDeg * degree, c.elevationKm, 0.0f, 13);
        EXPECT_EQ(s.lon, c.lon) << c.lonDeg;
        EXPECT_EQ(s.lat, c.lat) << c.latDeg;
        EXPECT_EQ(s.elv, c.elv) << c.elevationKm;
    }
}

TEST_F(Settings, MissingValuesTakeTheirDefaults) {
    SettingsStore store;
    // No file exists in the fresh folder, so every field takes its default: -90, 45, 0, the date
    // passed in, and datum 13.
    const SavedSettings loaded = store.load(2026.5f);
    EXPECT_EQ(loaded.lon, -90);
    EXPECT_EQ(loaded.lat, 45);
    EXPECT_EQ(loaded.elv, 0);
    EXPECT_EQ(loaded.dat, 2026.5f);
    EXPECT_EQ(loaded.dtm, 13);
}

TEST_F(Settings, AnInvalidDateSavedAsZeroComesBackAsZero) {
    // A saved 0 comes back as 0, not as the date passed to load, unlike the NaN and infinity rows
    // below.
    SettingsStore().save(settingsFromWindow(0, 0, 0, 0.0f, 13));
    EXPECT_EQ(SettingsStore().load(2026.5f).dat, 0.0f);
}

// Each row writes a raw file. Any value with a wrong type, a fraction, more than 32 bits or a
// range the code rejects gets that field's default, while the other fields in the same file still
// load.
TEST_F(Settings, WrongTypesAndGarbageGiveSaneValues) {
    struct Case {
        std::string_view file;
        SavedSettings expected; // with dat = the default date unless stated
    };
    using namespace std::string_view_literals;
    const float today = 2026.25f;
    // The -180, -90, smallest-qint32 and datum 22 row shows those range ends are accepted, while
    // 500, -91, -1 and 999 are not. -1.0f is accepted written as signed or as unsigned, but NaN
    // and infinity fall back to today.
    const Case cases[] = {
        {"[2.0.0.0]\nDtm=999\n"sv, {-90, 45, 0, today, 13}},
        {"[2.0.0.0]\nDtm=-1\nLon=12\n"sv, {12, 45, 0, today, 13}},
        // NaN (0x7FC00000) and infinity (0x7F800000) bit patterns.
        {"[2.0.0.0]\nDat=2143289344\n"sv, {-90, 45, 0, today, 13}},
        {"[2.0.0.0]\nDat=2139095040\n"sv, {-90, 45, 0, today, 13}},
        // -1.0f as a signed and as an unsigned 32-bit value (0xBF800000).
        {"[2.0.0.0]\nDat=-1082130432\n"sv, {-90, 45, 0, -1.0f, 13}},
        {"[2.0.0.0]\nDat=3212836864\n"sv, {-90, 45, 0, -1.0f, 13}},
        // Text, fractions, lists, values beyond 32 bits or beyond the globe.
        {"[2.0.0.0]\nLon=west\nLat=12.5\nElv=99999999999\nDat=2000.5\n"sv, {-90, 45, 0, today, 13}},
        {"[2.0.0.0]\nLon=500\nLat=-91\nDtm=1, 2\n"sv, {-90, 45, 0, today, 13}},
        {"[2.0.0.0]\nLon=-180\nLat=-90\nElv=-2147483648\nDtm=22\n",
         {-180, -90, std::numeric_limits<qint32>::min(), today, 22}},
        {"[2.0.0.0]\nLon=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x2)\nDtm=@ByteArray(x)\n",
         {-90, 45, 0, today, 13}},
        // Binary junk, and values outside the version group.
        {"\x01\xff\xfe[[[=\n\0\0garbage"sv, {-90, 45, 0, today, 13}},
        {"[General]\nLon=10\n[1.0.0.0]\nLat=10\n"sv, {-90, 45, 0, today, 13}},
    };
    // Rows are counted from 1 to name the failing case in messages.
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        QTemporaryDir dir;
        // Each row gets its own folder in place of the fixture's user path, so no row sees the
        // file left by the one before.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QDir().mkpath(dir.path() + "/Brantel");
        QFile file(dir.path() + "/Brantel/Kestrin.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is passed explicitly so the NUL bytes in the binary row are written too.
        file.write(c.file.data(), qint64(c.file.size()));
        file.close();
        // A new store reads the file just written; today fills any rejected date.
        const SavedSettings s = SettingsStore().load(today);
        EXPECT_EQ(s.lon, c.expected.lon) << "row " << row;
        EXPECT_EQ(s.lat, c.expected.lat) << "row " << row;
        EXPECT_EQ(s.elv, c.expected.elv) << "row " << row;
        EXPECT_EQ(s.dat, c.expected.dat) << "row " << row;
        EXPECT_EQ(s.dtm, c.expected.dtm) << "row " << row;
    }
}

TEST_F(Settings, TheMachineKeyIsCreatedEmptyAndItsFailureIgnored) {
    { SettingsStore store; }
    // Making a store creates the system-scope file even though it stores nothing there.
    const QString machine = systemDir() + "/Brantel/Kestrin.conf";
    ASSERT_TRUE(QFileInfo::exists(machine));
    // Read directly as an INI file to confirm it holds no keys.
    QSettings check(machine, QSettings::IniFormat);
    EXPECT_TRUE(check.allKeys().isEmpty());

    // A system folder that cannot be made (a file stands in its way).
    QFile blocker(mDir.path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The system path now names an existing plain file, so no Brantel folder can be made under it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, blocker.fileName());
    SettingsStore store;
    // Saving and loading in the user scope still work, as datum 3 coming back shows.
    store.save(settingsFromWindow(0.5, 0.5, 0, 2000.0f, 3));
    EXPECT_EQ(store.load(0).dtm, 3);
}

// Frame tests build a ProgramFrame from a program path and a raw command line, with the same
// temporary settings.
class Frame : public SettingsFixture {};

TEST_F(Frame, UnregisterDeletesOnlyTheDuvrelKey) {
    writeUserFile("[General]\nInstalled=1\n", "Duvrel");
    // All three spellings count as the switch; the Kestrin file is rewritten each round so Lon=33
    // is always there to read back.
    for (const char* line : {"12 47 -unr", "/U", "-unregister=1"}) {
        writeUserFile("[2.0.0.0]\nLon=33\n");
        writeUserFile("[General]\nInstalled=1\n", "Duvrel");
        // Building the frame alone removes the Duvrel file, and no start text is kept, not even
        // the "12 47" in front of the switch.
        const ProgramFrame frame("/usr/bin/kestrin", line);
        EXPECT_FALSE(QFileInfo::exists(userFile("Duvrel"))) << line;
        EXPECT_FALSE(frame.startText().has_value()) << line;
        // The program then starts normally, from its saved settings.
        EXPECT_EQ(frame.startPosition(2000.0f).longitudeRad, 33 * degree) << line;
    }
    // Without the switch the key stays.
    writeUserFile("[General]\nInstalled=1\n", "Duvrel");
    // "-unregistered" is not taken as the switch, so the Duvrel file stays.
    const ProgramFrame frame("/usr/bin/kestrin", "-unregistered");
    EXPECT_TRUE(QFileInfo::exists(userFile("Duvrel")));
}

TEST_F(Frame, StartPositionComesFromTheStartTextOrTheSavedSettings) {
    // Dat holds the bits of 2000.5, so rows that come from settings must give that date, 1.5 km
    // and datum 4.
    writeUserFile("[2.0.0.0]\nLon=10\nLat=-20\nElv=1500\nDat=1157238784\nDtm=4\n");
    struct Case {
        const char* commandLine;
        bool fromSettings;
        double lonDeg, latDeg;
        const char* caption;
    };
    // Quoted text keeps everything after the two numbers, including the leading space, as the
    // caption. Text with no numbers, or a longitude of 500, takes the position from settings but
    // still keeps its caption.
    const Case cases[] = {
        {"\"-90 45 Base camp\"", false, -90, 45, " Base camp"},
        {"12.5 47.25", false, 12.5, 47.25, nullptr},
        {"-90 45", false, 45, 0, nullptr},
        {"\"Base camp\"", true, 10, -20, "Base camp"},
        {"", true, 10, -20, nullptr},
        {"-u", true, 10, -20, nullptr},
        {"\"500 45 Far away\"", true, 10, -20, " Far away"},
    };
    for (const Case& c : cases) {
        const ProgramFrame frame("/usr/bin/kestrin", c.commandLine);
        // ProgramFrame::current() points at the frame that is alive; after the loop no frame is
        // left and it is nullptr.
        EXPECT_EQ(ProgramFrame::current(), &frame);
        // Read anew at every activation: the same answer twice.
        for (int activation = 0; activation < 2; ++activation) {
            // 2026.0 is the fallback date, which goes unused here because Dat is saved.
            const StartPosition p = frame.startPosition(2026.0f);
            EXPECT_EQ(p.fromSettings, c.fromSettings) << c.commandLine;
            EXPECT_NEAR(p.longitudeRad, c.lonDeg * degree, 1e-15) << c.commandLine;
            EXPECT_NEAR(p.latitudeRad, c.latDeg * degree, 1e-15) << c.commandLine;
            // Elevation, date and datum are checked only for rows that come from settings.
            if (c.fromSettings) {
                EXPECT_DOUBLE_EQ(p.elevationKm, 1.5);
                EXPECT_EQ(p.decimalDate, 2000.5f);
                EXPECT_EQ(p.datum, 4);
            }
            // Whether a caption is present must match the row exactly; nullptr means there is
            // none.
            EXPECT_EQ(p.caption.has_value(), c.caption != nullptr) << c.commandLine;
            if (c.caption && p.caption) {
                EXPECT_EQ(p.caption->toStdString(), c.caption);
            }
        }
    }
    EXPECT_EQ(ProgramFrame::current(), nullptr);
}

TEST_F(Frame, CloseThenRestartResumesAtWholeDegrees) {
    {
        // saveOnClose writes the file; first is destroyed before second reads it.
        ProgramFrame first("/usr/bin/kestrin", "");
        // 90 degrees 30 minutes west, 45 degrees 50 minutes north.
        first.saveOnClose(-(90 + 30.0 / 60) * degree, (45 + 50.0 / 60) * degree, 0.8, 1995.25f, 2);
    }
    const ProgramFrame second("/usr/bin/kestrin", "");
    const StartPosition p = second.startPosition(2026.0f);
    EXPECT_TRUE(p.fromSettings);
    // The 30 and 50 minutes are lost because whole parts are cut toward zero: 45 degrees 50
    // minutes gives 45, not 46.
    EXPECT_EQ(p.longitudeRad, -90 * degree);
    EXPECT_EQ(p.latitudeRad, 45 * degree);
    // 0.8 km is stored as 800 whole metres and comes back as 0.8.
    EXPECT_DOUBLE_EQ(p.elevationKm, 0.8);
    EXPECT_EQ(p.decimalDate, 1995.25f);
    EXPECT_EQ(p.datum, 2);
    // The program path given to the frame is saved as DefaultIcon in the version group.
    QSettings check(userFile(), QSettings::IniFormat);
    EXPECT_EQ(check.value("2.0.0.0/DefaultIcon").toString(), "/usr/bin/kestrin");
}

} // namespace
} // namespace kestrin

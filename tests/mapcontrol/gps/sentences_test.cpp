// Tables of valid and invalid sentences for CParseUtils and the four strict sentence classes,
// in the manner of minmea's tests: each class with and without checksum, empty fields, every
// error number.
#include "gps/parseutils.h"
#include "gps/sentences.h"

#include <gtest/gtest.h>

#include <string>

namespace fenmap {
namespace {

using CParseUtils::CountFields;
using CParseUtils::GetField;
using CParseUtils::isNumeric;

// One row of the CountFields table: the text, the delimiter string passed as given, and the count
// the row expects.
struct CountCase {
    const char* text;
    const char* delimiter;
    int expected;
};

class CountFieldsTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountFieldsTest, Counts) {
    // The text is streamed into the failure message so that a failing row can be told apart from
    // the others in the parameterised run.
    EXPECT_EQ(CountFields(GetParam().text, GetParam().delimiter), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountFieldsTest,
    testing::Values(CountCase{"", ",", 0},         // empty text
                    CountCase{"$GPGGA", ",", 0},   // no delimiter counts 0, not 1
                    CountCase{"a,b", ",", 2},      // one comma
                    CountCase{"a,b,", ",", 3},     // two commas, the last at the end
                    CountCase{",", ",", 2},        // only the delimiter
                    CountCase{"a.b.c", ".", 3},    // another delimiter
                    CountCase{"a,b", "", 2},       // empty delimiter means ","
                    CountCase{"12.5", ".", 2},     // NMEAToDegrees' test of one point
                    CountCase{"a;b,c", ";,", 2})); // only the first character counts

// 254 commas give 255 fields, the largest count allowed; 255 commas would give 256, which must
// raise NmeaError with kOverflowError instead of a count.
TEST(CountFieldsTest, MoreThan254DelimitersOverflow) {
    const std::string ok(254, ',');
    EXPECT_EQ(CountFields(ok, ","), 255);
    try {
        CountFields(std::string(255, ','), ",");
        FAIL() << "no overflow";
    } catch (const NmeaError& e) {
        EXPECT_EQ(e.number(), kOverflowError);
    }
}

struct FieldCase {
    const char* text;
    // Field numbers start at 1; the rows with 0, -1 and numbers beyond the last piece expect an
    // empty string rather than an error.
    int n;
    const char* delimiter;
    const char* expected;
};

class GetFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldTest, Extracts) {
    const FieldCase& c = GetParam();
    // The table holds n as int, and it is narrowed to std::int16_t for the call; every row's n
    // fits that range.
    EXPECT_EQ(GetField(c.text, static_cast<std::int16_t>(c.n), c.delimiter), c.expected)
        << c.text << " field " << c.n;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetFieldTest,
    testing::Values(FieldCase{"a,,b", 2, ",", ""},       // adjacent commas: empty piece
                    FieldCase{"a,b", 3, ",", ""},        // beyond the last piece
                    FieldCase{"a,b", 0, ",", ""},        // field 0
                    FieldCase{"a,b", -1, ",", ""},       // negative
                    FieldCase{"whole", 1, ",", "whole"}, // no delimiter: the whole text
                    FieldCase{"whole", 2, ",", ""},      //
                    FieldCase{"a,b,", 3, ",", ""},       // empty last piece
                    FieldCase{"a,b,c", 3, ",", "c"},     // last piece
                    FieldCase{"a,b,c", 1, "", "a"},      // empty delimiter means ","
                    FieldCase{"M*47", 2, "*", "47"},     // checksum split
                    FieldCase{"", 1, ",", ""}));         // empty text

TEST(IsNumericTest, Table) {
    // The accepted texts allow blanks or tabs around the number, a sign, a bare leading or
    // trailing point and an exponent. The rejected ones include a lone sign or point, a comma,
    // hexadecimal, an exponent without digits and a blank inside the number.
    for (const char* yes :
         {"0", "12", "-3", "+4.5", "3747.0873", ".5", "5.", " 7 ", "1e3", "1.5E-2", "\t2\t"}) {
        EXPECT_TRUE(isNumeric(yes)) << yes;
    }
    for (const char* no :
         {"", " ", ".", "-", "N", "1,5", "1e", "1.2.3", "12a", "0x1F", "e5", "1 2", "--1"}) {
        EXPECT_FALSE(isNumeric(no)) << no;
    }
}

// Expects `action` to throw NmeaError with this number, source and description.
template <typename F>
void expectError(F action, std::uint32_t number, const std::string& source,
                 const std::string& description) {
    try {
        action();
        // ADD_FAILURE records the failure without returning, so the caller's state checks after
        // expectError still run. Exceptions of any other type are not caught and fail the test on
        // their own.
        ADD_FAILURE() << "no error; expected " << source;
    } catch (const NmeaError& e) {
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.source(), source);
        EXPECT_EQ(e.description(), description);
    }
}

// ---- GPGGA

const char* kGga = "$GPGGA,081412.000,5541.1956,N,03737.2877,E,1,5,4.87,66.2,M,14.5,M,2.5,0042*6A";

// kGga splits into exactly 15 comma fields; the last one, "0042*6A", is cut at "*" into the
// station and the checksum.
TEST(GPGGATest, AcceptsAndStoresEveryField) {
    GPGGA g;
    g.setSentence(kGga);
    EXPECT_EQ(g.Sentence(), kGga);
    EXPECT_EQ(g.UTC(), "081412.000");
    EXPECT_EQ(g.Latitude(), "5541.1956");
    EXPECT_EQ(g.LatHemis(), "N");
    EXPECT_EQ(g.Longitude(), "03737.2877");
    EXPECT_EQ(g.LonHemis(), "E");
    EXPECT_EQ(g.Quality(), "1");
    EXPECT_EQ(g.SatsInUse(), "5");
    EXPECT_EQ(g.HDOP(), "4.87");
    EXPECT_EQ(g.Altitude(), "66.2");
    EXPECT_EQ(g.AltitudeUnits(), "M");
    EXPECT_EQ(g.Separation(), "14.5");
    EXPECT_EQ(g.SeparationUnits(), "M");
    EXPECT_EQ(g.DiffAge(), "2.5");
    EXPECT_EQ(g.StationID(), "0042");
    EXPECT_EQ(g.Checksum(), "6A");
}

// Without "*" the whole last field is the station and the checksum becomes empty.
TEST(GPGGATest, WithoutChecksumTheLastFieldIsTheStation) {
    GPGGA g;
    g.setSentence("$GPGGA,113258,3238.9148,N,10822.4466,W,2,08,1.1,1577.4,M,-24.6,M,,0001");
    EXPECT_EQ(g.StationID(), "0001");
    EXPECT_EQ(g.Checksum(), "");
    EXPECT_EQ(g.Separation(), "-24.6");
}

// The checksum is kept as its text; "ZZ" is accepted because it is never compared with the
// sentence's characters.
TEST(GPGGATest, WrongChecksumIsStoredNotChecked) {
    GPGGA g;
    g.setSentence("$GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*ZZ");
    EXPECT_EQ(g.Checksum(), "ZZ");
}

// Two kinds of field show here. Checked fields (time, position, hemispheres, quality, age) are
// only overwritten by a value that passes their check: an empty field, lower-case "n" or "w", or
// "x" for the quality leaves the old value. Unit, station and checksum fields are copied as they
// come.
TEST(GPGGATest, FailedFieldsKeepThePreviousValues) {
    GPGGA g;
    g.setSentence(kGga);
    const char* noFix = "$GPGGA,,,n,,w,x,,,,,,,,*00";
    g.setSentence(noFix);
    EXPECT_EQ(g.Sentence(), noFix);
    EXPECT_EQ(g.UTC(), "081412.000");
    EXPECT_EQ(g.Latitude(), "5541.1956");
    EXPECT_EQ(g.LatHemis(), "N"); // lower-case n is not a hemisphere
    EXPECT_EQ(g.LonHemis(), "E");
    EXPECT_EQ(g.Quality(), "1");
    EXPECT_EQ(g.DiffAge(), "2.5");
    // "always" fields follow the sentence, the empty text included.
    EXPECT_EQ(g.AltitudeUnits(), "");
    EXPECT_EQ(g.SeparationUnits(), "");
    EXPECT_EQ(g.StationID(), "");
    EXPECT_EQ(g.Checksum(), "00");
}

// A new object reports "0" for DiffAge, and an empty age field does not replace it.
TEST(GPGGATest, DiffAgeStartsAtZero) {
    GPGGA g;
    EXPECT_EQ(g.DiffAge(), "0");
    g.setSentence("$GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*00");
    EXPECT_EQ(g.DiffAge(), "0");
}

// ---- Rejections of every class: the object stays exactly as it was.

struct RejectCase {
    const char* sentence;
    const char* why;
};

class GPGGARejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(GPGGARejectTest, RaisesAndChangesNothing) {
    GPGGA g;
    g.setSentence(kGga);
    // A rejected sentence raises 0x80040201 from GPGGA::Sentence and leaves the stored sentence
    // and fields untouched; Latitude and StationID stand for the parsed fields.
    expectError([&] { g.setSentence(GetParam().sentence); }, 0x80040201u, "GPGGA::Sentence",
                "Invalid or corrupt GPGGA sentence.");
    EXPECT_EQ(g.Sentence(), kGga);
    EXPECT_EQ(g.Latitude(), "5541.1956");
    EXPECT_EQ(g.StationID(), "0042");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GPGGARejectTest,
    testing::Values(RejectCase{"$GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,*00", "14 fields"},
                    RejectCase{"$GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,,*00", "16 fields"},
                    RejectCase{"$gpgga,1,2,N,3,E,1,5,1,1,M,1,M,,*00", "lower-case tag"},
                    RejectCase{"GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*00", "no $"},
                    RejectCase{" $GPGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*00", "leading blank"},
                    RejectCase{"$GNGGA,1,2,N,3,E,1,5,1,1,M,1,M,,*00", "other talker"},
                    RejectCase{"$GPGGA", "no comma at all"}, RejectCase{"", "empty"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- GPGSA

TEST(GPGSATest, CollectsTheUsedSatellites) {
    GPGSA a;
    // PosFixIDs keeps only the non-empty satellite fields, in their order, so eight filled and
    // four empty fields give eight IDs.
    a.setSentence("$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33");
    EXPECT_EQ(a.Mode(), "A");
    EXPECT_EQ(a.FixStatus(), "3");
    EXPECT_EQ(a.PosFixIDs(),
              (std::vector<std::string>{"17", "28", "06", "01", "30", "20", "26", "13"}));
    EXPECT_EQ(a.PDOP(), "1.8");
    EXPECT_EQ(a.HDOP(), "1.1");
    EXPECT_EQ(a.VDOP(), "1.5");
    EXPECT_EQ(a.Checksum(), "33");

    // "x" is not numeric and the VDOP field is empty, so both keep their earlier values. Mode is
    // replaced, and with no "*" the checksum becomes empty.
    a.setSentence("$GPGSA,M,x,03,19,27,,,,,,,,,,,,");
    EXPECT_EQ(a.PosFixIDs(), (std::vector<std::string>{"03", "19", "27"}));
    EXPECT_EQ(a.Mode(), "M");
    EXPECT_EQ(a.FixStatus(), "3"); // not numeric: kept
    EXPECT_EQ(a.VDOP(), "1.5");    // empty: kept
    EXPECT_EQ(a.Checksum(), "");

    // Twelve empty satellite fields give an empty list, not a list of empty strings.
    a.setSentence("$GPGSA,A,1,,,,,,,,,,,,,,,*1E");
    EXPECT_TRUE(a.PosFixIDs().empty());
}

TEST(GPGSATest, RejectsAndKeepsState) {
    GPGSA a;
    a.setSentence("$GPGSA,A,3,17,28,,,,,,,,,,,1.8,1.1,1.5*33");
    // The last two rejected sentences differ from the accepted one only in the number of empty
    // satellite fields. The first has the right shape but the GN talker.
    for (const char* bad : {"$GNGSA,A,3,03,19,27,13,,,,,,,,,2.75,2.56,1.00*10",
                            "$GPGSA,A,3,17,28,,,,,,,,,,1.8,1.1,1.5*33",
                            "$GPGSA,A,3,17,28,,,,,,,,,,,,1.8,1.1,1.5*33"}) {
        expectError([&] { a.setSentence(bad); }, 0x80040202u, "GPGSA::Sentence",
                    "Invalid or corrupt GPGSA sentence.");
    }
    // Two IDs remain from the accepted sentence, so none of the three rejections touched the list.
    EXPECT_EQ(a.PosFixIDs().size(), 2u);
    EXPECT_EQ(a.PDOP(), "1.8");
}

// ---- GPGSV

const char* kGsv = "$GPGSV,3,1,11,02,60,319,36,05,77,132,,11,29,052,29,12,,186,27*74";

// Satellite i (0..3) takes fields 5+4i to 8+4i as PRN, elevation, azimuth and SNR. Item 3's SNR is
// field 20, "27*74", read up to the "*".
TEST(GPGSVTest, SatellitesOfTheMessage) {
    GPGSV v;
    v.setSentence(kGsv);
    EXPECT_EQ(v.MessageCount(), "3");
    EXPECT_EQ(v.MessageNumber(), "1");
    EXPECT_EQ(v.SatsInView(), "11");
    EXPECT_EQ(v.Checksum(), "74");
    EXPECT_EQ(v.PRN(0), "02");
    EXPECT_EQ(v.Elevation(0), "60");
    EXPECT_EQ(v.Azimuth(0), "319");
    EXPECT_EQ(v.SNR(0), "36");
    EXPECT_EQ(v.PRN(3), "12");
    EXPECT_EQ(v.SNR(3), "27"); // the part of field 20 before "*"
}

// Elevation(3) is asked for again after Elevation(2) returned "29", to show that an empty field
// never hands back a value read by an earlier call.
TEST(GPGSVTest, EmptyFieldsReportNothingNotAnotherSatellitesValue) {
    GPGSV v;
    v.setSentence(kGsv);
    EXPECT_EQ(v.SNR(0), "36");
    EXPECT_EQ(v.SNR(1), ""); // empty SNR of satellite 05
    EXPECT_EQ(v.Elevation(3), "");
    EXPECT_EQ(v.Elevation(2), "29");
    EXPECT_EQ(v.Elevation(3), "");
}

// Each accessor raises its own number (SNR 0x80040205 through PRN 0x80040208) for any item outside
// 0..3, 4 and -1 alike.
TEST(GPGSVTest, ItemOutOfRangeRaisesItsPropertysError) {
    GPGSV v;
    v.setSentence(kGsv);
    expectError([&] { v.SNR(4); }, 0x80040205u, "GPGSV::SNR", "SNR 'Item' parameter must be 0..3");
    expectError([&] { v.Azimuth(-1); }, 0x80040206u, "GPGSV::Azimuth",
                "Azimuth 'Item' parameter must be 0..3");
    expectError([&] { v.Elevation(4); }, 0x80040207u, "GPGSV::Elevation",
                "Elevation 'Item' parameter must be 0..3");
    expectError([&] { v.PRN(-1); }, 0x80040208u, "GPGSV::PRN", "PRN 'Item' parameter must be 0..3");
}

TEST(GPGSVTest, AMessageOfFewerThanFourSatellitesIsRejected) {
    GPGSV v;
    v.setSentence(kGsv);
    // A last message with three satellites splits into 16 fields instead of 20, so it is refused
    // with 0x80040204 and the earlier message's satellites stay.
    expectError([&] { v.setSentence("$GPGSV,3,3,11,04,07,250,09,07,13,306,37,08,12,175,15*70"); },
                0x80040204u, "GPGSV::Sentence", "Invalid or corrupt GPGSV sentence.");
    EXPECT_EQ(v.Sentence(), kGsv);
    EXPECT_EQ(v.PRN(3), "12");
}

// ---- GPRMC

const char* kRmc = "$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6B";

// kRmc splits into 12 fields, the last being "E*6B".
TEST(GPRMCTest, AcceptsAndStoresEveryField) {
    GPRMC r;
    r.setSentence(kRmc);
    EXPECT_EQ(r.UTC(), "113258");
    EXPECT_EQ(r.Status(), "A");
    EXPECT_EQ(r.Latitude(), "3238.9148");
    EXPECT_EQ(r.LatHemis(), "N");
    EXPECT_EQ(r.Longitude(), "10822.4466");
    EXPECT_EQ(r.LonHemis(), "W");
    EXPECT_EQ(r.Speed(), "005.3");
    EXPECT_EQ(r.TrackMadeGood(), "247.1");
    EXPECT_EQ(r.UTDate(), "181022");
    EXPECT_EQ(r.MagneticVariation(), "009.3");
    EXPECT_EQ(r.MagDeviation(), "E");
    EXPECT_EQ(r.Checksum(), "6B");
}

TEST(GPRMCTest, LowerCaseHemisphereAndEmptyPositionKeepTheOldValues) {
    GPRMC r;
    r.setSentence(kRmc);
    // The sentence has no "*": Status and UTC change, empty and lower-case position fields keep
    // their values, and MagDeviation and the checksum become empty.
    r.setSentence("$GPRMC,113300,V,,n,,w,,,181022,,");
    EXPECT_EQ(r.Status(), "V");
    EXPECT_EQ(r.UTC(), "113300");
    EXPECT_EQ(r.Latitude(), "3238.9148");
    EXPECT_EQ(r.LatHemis(), "N");
    EXPECT_EQ(r.LonHemis(), "W");
    EXPECT_EQ(r.MagDeviation(), "");
    EXPECT_EQ(r.Checksum(), "");
}

TEST(GPRMCTest, OnlyTwelveFieldGPSentencesAreAccepted) {
    GPRMC r;
    r.setSentence(kRmc);
    // The rows have 13, 11 and 14 fields, or the GN talker; only 12-field sentences tagged
    // "$GPRMC" pass.
    for (const char* bad :
         {"$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D", // 2.3
          "$GNRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,009.3,E*6B", // GN
          "$GPRMC,113258,A,3238.9148,N,10822.4466,W,005.3,247.1,181022,E*6B",       // 11
          "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A,V*7D"}) {
        expectError([&] { r.setSentence(bad); }, 0x80040203u, "GPRMC::Sentence",
                    "Invalid or corrupt GPRMC sentence.");
    }
    EXPECT_EQ(r.Sentence(), kRmc);
}

TEST(SentenceTest, AnOverlongSentencePassesTheOverflowOn) {
    GPRMC r;
    try {
        // 300 commas exceed CountFields' limit, so its kOverflowError reaches the caller in place
        // of GPRMC's own number. The sentence stays at its initial empty value.
        r.setSentence("$GPRMC" + std::string(300, ','));
        FAIL();
    } catch (const NmeaError& e) {
        EXPECT_EQ(e.number(), kOverflowError);
    }
    EXPECT_EQ(r.Sentence(), "");
}

} // namespace
} // namespace fenmap

// Strict NMEA sentence readers: tag and field-count checks, then per-field storage rules.
#include "gps/sentences.h"

#include "gps/parseutils.h"

#include <charconv>

namespace fenmap {

using CParseUtils::CountFields;
using CParseUtils::GetField;
using CParseUtils::isNumeric;

namespace {

// Fields of one sentence, split once; field n (1-based) is at index n - 1.
struct Fields {
    std::vector<std::string> all;
    const std::string& operator[](int n) const { return all[static_cast<std::size_t>(n - 1)]; }
};

// The fields of an accepted sentence: tag and count checked. False when rejected (nothing
// split). `overflow` tells a sentence of more than 254 commas, whose 8-bit count overflows.
bool split(std::string_view sentence, const char* tag, int count, Fields& f, bool& overflow) {
    overflow = false;
    std::size_t commas = 0;
    for (char c : sentence) {
        commas += c == ',' ? 1 : 0;
    }
    // The overflow test runs before the tag and count tests, so a very long sentence is reported
    // as an overflow even when its tag is wrong.
    if (commas > 254) {
        overflow = true;
        return false;
    }
    // A count of n fields means n - 1 commas, so GPGGA needs 14 commas for its 15 fields. Any
    // other number of commas, or a first field that is not exactly the tag, rejects the sentence
    // before f is touched.
    if (commas + 1 != static_cast<std::size_t>(count) || GetField(sentence, 1, ",") != tag) {
        return false;
    }
    f.all.reserve(static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (int n = 1; n <= count; ++n) {
        const std::size_t comma = sentence.find(',', start);
        // Each field runs up to the next comma. The last field has no comma after it, so find
        // gives npos and the substring takes the rest of the text, checksum included.
        f.all.emplace_back(sentence.substr(start, comma == std::string_view::npos ? sentence.npos
                                                                                  : comma - start));
        start = comma + 1;
    }
    return true;
}

// Runs `accept` and turns a rejection into the class's error (or the count's overflow).
template <typename Object>
void acceptOrThrow(Object& object, std::string_view sentence, const char* tag, int count,
                   std::uint32_t number, const char* source, const char* description) {
    // accept either changes nothing or stores the whole sentence, so a throw below leaves the
    // object as it was.
    if (!object.accept(sentence)) {
        Fields probe;
        bool overflow = false;
        // accept's bool does not say why the sentence was refused, so the sentence is split again
        // only to learn whether the comma count overflowed.
        split(sentence, tag, count, probe, overflow);
        if (overflow) {
            throw NmeaError(kOverflowError, "CParseUtils::CountFields", "Overflow");
        }
        throw NmeaError(number, source, description);
    }
}

void storeNumeric(std::string& member, const std::string& text) {
    if (isNumeric(text)) {
        member = text;
    }
}

void storeNorthSouth(std::string& member, const std::string& text) {
    if (text == "N" || text == "S") {
        member = text;
    }
}

void storeEastWest(std::string& member, const std::string& text) {
    if (text == "E" || text == "W") {
        member = text;
    }
}

// The data part and checksum of the last field.
void splitLast(const std::string& last, std::string& data, std::string& checksum) {
    // The last field holds its data and the checksum joined by "*": "0000*47" gives data "0000"
    // and checksum "47".
    data = GetField(last, 1, "*");
    checksum = GetField(last, 2, "*");
}

} // namespace

void GPGGA::setSentence(std::string_view GGA_Sentence) {
    acceptOrThrow(*this, GGA_Sentence, "$GPGGA", 15, kGgaSentenceError, "GPGGA::Sentence",
                  "Invalid or corrupt GPGGA sentence.");
}

bool GPGGA::accept(std::string_view GGA_Sentence) noexcept {
    Fields f;
    bool overflow = false;
    if (!split(GGA_Sentence, "$GPGGA", 15, f, overflow)) {
        return false;
    }
    // This runs only after split succeeded, so a rejected sentence reaches none of the members.
    mSentence = GGA_Sentence;
    storeNumeric(mUTC, f[2]);
    storeNumeric(mLatitude, f[3]);
    storeNorthSouth(mLatHemis, f[4]);
    storeNumeric(mLongitude, f[5]);
    storeEastWest(mLonHemis, f[6]);
    storeNumeric(mQuality, f[7]);
    storeNumeric(mSatsInUse, f[8]);
    storeNumeric(mHDOP, f[9]);
    storeNumeric(mAltitude, f[10]);
    // Unit fields are taken as they stand, so an empty unit replaces an earlier one.
    mAltitudeUnits = f[11];
    storeNumeric(mSeparation, f[12]);
    mSeparationUnits = f[13];
    double diffAge = 0;
    // The age is parsed into a number rather than kept as text. When the field does not parse, the
    // float keeps its previous value (0 at start).
    if (CParseUtils::toNumber(f[14], diffAge)) {
        mDiffAge = static_cast<float>(diffAge);
    }
    splitLast(f[15], mStationID, mChecksum);
    return true;
}

std::string GPGGA::DiffAge() const {
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back as the same float, so 1.5
    // prints as "1.5" and 0 as "0".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, mDiffAge);
    return std::string(buffer, result.ptr);
}

void GPGSA::setSentence(std::string_view GSA_Sentence) {
    acceptOrThrow(*this, GSA_Sentence, "$GPGSA", 18, kGsaSentenceError, "GPGSA::Sentence",
                  "Invalid or corrupt GPGSA sentence.");
}

bool GPGSA::accept(std::string_view GSA_Sentence) noexcept {
    Fields f;
    bool overflow = false;
    if (!split(GSA_Sentence, "$GPGSA", 18, f, overflow)) {
        return false;
    }
    mSentence = GSA_Sentence;
    mMode = f[2];
    storeNumeric(mFixStatus, f[3]);
    std::vector<std::string> ids;
    // Fields 4 to 15 are the twelve satellite slots. The list is rebuilt from empty on each
    // accepted sentence, so, unlike the other members, no ID from an earlier sentence survives,
    // and empty slots leave no gap.
    for (int n = 4; n <= 15; ++n) {
        if (!f[n].empty()) {
            ids.push_back(f[n]);
        }
    }
    mPosFixIDs = std::move(ids);
    storeNumeric(mPDOP, f[16]);
    storeNumeric(mHDOP, f[17]);
    std::string vdop;
    // The last field carries VDOP before "*". It goes through a local so that it passes the same
    // numeric test as the other dilutions.
    splitLast(f[18], vdop, mChecksum);
    storeNumeric(mVDOP, vdop);
    return true;
}

void GPGSV::setSentence(std::string_view GSV_Sentence) {
    acceptOrThrow(*this, GSV_Sentence, "$GPGSV", 20, kGsvSentenceError, "GPGSV::Sentence",
                  "Invalid or corrupt GPGSV sentence.");
}

bool GPGSV::accept(std::string_view GSV_Sentence) noexcept {
    Fields f;
    bool overflow = false;
    if (!split(GSV_Sentence, "$GPGSV", 20, f, overflow)) {
        return false;
    }
    mSentence = GSV_Sentence;
    storeNumeric(mMessageCount, f[2]);
    storeNumeric(mMessageNumber, f[3]);
    storeNumeric(mSatsInView, f[4]);
    // Only the checksum is taken from field 20. The satellite data in fields 5 to 20 stay in
    // mSentence and are read on demand by satelliteField.
    mChecksum = GetField(f[20], 2, "*");
    return true;
}

// Field 5 + 4 * item + offset of the stored sentence (offset 0 PRN ... 3 SNR), without the
// checksum when it is the last field.
std::string GPGSV::satelliteField(std::int16_t item, int offset) const {
    // Each satellite has four fields, starting at field 5. Item 2, offset 1 is field 5 + 8 + 1 =
    // 14. Item 3, offset 3 is field 20, the last one.
    const int n = 5 + 4 * item + offset;
    std::string text = GetField(mSentence, static_cast<std::int16_t>(n), ",");
    if (n == 20) {
        // Field 20 ends in "*" and the checksum, which is cut off here.
        text = GetField(text, 1, "*");
    }
    return text;
}

std::string GPGSV::PRN(std::int16_t Item) const {
    if (!(Item >= 0 && Item <= 3)) {
        throw NmeaError(kGsvPrnError, "GPGSV::PRN", "PRN 'Item' parameter must be 0..3");
    }
    return satelliteField(Item, 0);
}

std::string GPGSV::Elevation(std::int16_t Item) const {
    if (!(Item >= 0 && Item <= 3)) {
        throw NmeaError(kGsvElevationError, "GPGSV::Elevation",
                        "Elevation 'Item' parameter must be 0..3");
    }
    std::string text = satelliteField(Item, 1);
    return isNumeric(text) ? text : std::string();
}

std::string GPGSV::Azimuth(std::int16_t Item) const {
    if (!(Item >= 0 && Item <= 3)) {
        throw NmeaError(kGsvAzimuthError, "GPGSV::Azimuth",
                        "Azimuth 'Item' parameter must be 0..3");
    }
    std::string text = satelliteField(Item, 2);
    return isNumeric(text) ? text : std::string();
}

std::string GPGSV::SNR(std::int16_t Item) const {
    if (!(Item >= 0 && Item <= 3)) {
        throw NmeaError(kGsvSnrError, "GPGSV::SNR", "SNR 'Item' parameter must be 0..3");
    }
    std::string text = satelliteField(Item, 3);
    return isNumeric(text) ? text : std::string();
}

void GPRMC::setSentence(std::string_view RMC_Sentence) {
    acceptOrThrow(*this, RMC_Sentence, "$GPRMC", 12, kRmcSentenceError, "GPRMC::Sentence",
                  "Invalid or corrupt GPRMC sentence.");
}

bool GPRMC::accept(std::string_view RMC_Sentence) noexcept {
    Fields f;
    bool overflow = false;
    if (!split(RMC_Sentence, "$GPRMC", 12, f, overflow)) {
        return false;
    }
    mSentence = RMC_Sentence;
    storeNumeric(mUTC, f[2]);
    mStatus = f[3];
    storeNumeric(mLatitude, f[4]);
    storeNorthSouth(mLatHemis, f[5]);
    storeNumeric(mLongitude, f[6]);
    storeEastWest(mLonHemis, f[7]);
    storeNumeric(mSpeed, f[8]);
    storeNumeric(mTrackMadeGood, f[9]);
    storeNumeric(mUTDate, f[10]);
    storeNumeric(mMagneticVariation, f[11]);
    // Field 12 carries the magnetic deviation text before "*" and the checksum after it; neither
    // part is tested.
    splitLast(f[12], mMagDeviation, mChecksum);
    return true;
}

} // namespace fenmap

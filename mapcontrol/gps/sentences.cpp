// Strict NMEA sentence readers: tag and field-count checks, then per-field storage rules.
#include "sentences.h"

#include "parseutils.h"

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

// Checks tag and count; throws the class's error without touching anything.
Fields acceptOrThrow(std::string_view sentence, const char* tag, int count,
                     std::uint32_t number, const char* source, const char* description) {
    if (GetField(sentence, 1, ",") != tag || CountFields(sentence, ",") != count) {
        throw NmeaError(number, source, description);
    }
    Fields f;
    f.all.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        f.all.push_back(GetField(sentence, static_cast<std::int16_t>(n), ","));
    }
    return f;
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
    data = GetField(last, 1, "*");
    checksum = GetField(last, 2, "*");
}

} // namespace

void GPGGA::setSentence(std::string_view GGA_Sentence) {
    const Fields f = acceptOrThrow(GGA_Sentence, "$GPGGA", 15, kGgaSentenceError,
                                   "GPGGA::Sentence", "Invalid or corrupt GPGGA sentence.");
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
    mAltitudeUnits = f[11];
    storeNumeric(mSeparation, f[12]);
    mSeparationUnits = f[13];
    double diffAge = 0;
    if (CParseUtils::toNumber(f[14], diffAge)) {
        mDiffAge = static_cast<float>(diffAge);
    }
    splitLast(f[15], mStationID, mChecksum);
}

std::string GPGGA::DiffAge() const {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, mDiffAge);
    return std::string(buffer, result.ptr);
}

void GPGSA::setSentence(std::string_view GSA_Sentence) {
    const Fields f = acceptOrThrow(GSA_Sentence, "$GPGSA", 18, kGsaSentenceError,
                                   "GPGSA::Sentence", "Invalid or corrupt GPGSA sentence.");
    mSentence = GSA_Sentence;
    mMode = f[2];
    storeNumeric(mFixStatus, f[3]);
    std::vector<std::string> ids;
    for (int n = 4; n <= 15; ++n) {
        if (!f[n].empty()) {
            ids.push_back(f[n]);
        }
    }
    mPosFixIDs = std::move(ids);
    storeNumeric(mPDOP, f[16]);
    storeNumeric(mHDOP, f[17]);
    std::string vdop;
    splitLast(f[18], vdop, mChecksum);
    storeNumeric(mVDOP, vdop);
}

void GPGSV::setSentence(std::string_view GSV_Sentence) {
    const Fields f = acceptOrThrow(GSV_Sentence, "$GPGSV", 20, kGsvSentenceError,
                                   "GPGSV::Sentence", "Invalid or corrupt GPGSV sentence.");
    mSentence = GSV_Sentence;
    storeNumeric(mMessageCount, f[2]);
    storeNumeric(mMessageNumber, f[3]);
    storeNumeric(mSatsInView, f[4]);
    mChecksum = GetField(f[20], 2, "*");
}

// Field 5 + 4 * item + offset of the stored sentence (offset 0 PRN ... 3 SNR), without the
// checksum when it is the last field.
std::string GPGSV::satelliteField(std::int16_t item, int offset) const {
    const int n = 5 + 4 * item + offset;
    std::string text = GetField(mSentence, static_cast<std::int16_t>(n), ",");
    if (n == 20) {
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
    const Fields f = acceptOrThrow(RMC_Sentence, "$GPRMC", 12, kRmcSentenceError,
                                   "GPRMC::Sentence", "Invalid or corrupt GPRMC sentence.");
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
    splitLast(f[12], mMagDeviation, mChecksum);
}

} // namespace fenmap

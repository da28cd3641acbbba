// Strict readers of four NMEA 0183 sentences: GPGGA (fix data), GPGSA (dilution of precision
// and active satellites), GPGSV (satellites in view) and GPRMC (recommended minimum data).
//
// A caller makes one object per sentence type and hands it whole sentences (one log line
// without its line end) through setSentence. A sentence is accepted on two tests only: its
// first comma field is exactly the tag ("$GPGGA" ... case-sensitive, no leading blank) and it
// has exactly the class's field count (GGA 15, GSA 18, GSV 20, RMC 12). The checksum after
// "*" is kept as text and never verified. A rejected sentence throws NmeaError with the
// class's number, source and description and leaves the object exactly as it was; a
// sentence of more than 254 commas throws kOverflowError instead, as the 8-bit field count
// overflows. accept() is the same test without exceptions, for callers that expect rejections
// often (a log of mixed sentences).
//
// Every property is the field's text. On an accepted sentence each field is stored by its
// rule: "numeric" fields only when the text is numeric (CParseUtils::isNumeric), hemisphere
// fields only when exactly "N"/"S" or "E"/"W", the others always (the empty text included).
// A field that fails its test keeps the previous value, so an object fed sentence after
// sentence holds the last good value of each field. Objects start with every text empty.
//
// These classes take only the "GP" talker and RMC with 12 fields; the log reader
// (nmealog.h) is the tolerant path for receivers that send other talkers or NMEA 2.3/4.1 RMC.
#pragma once

#include "gps/nmeaerror.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fenmap {

class GPGGA {
public:
    // Throws NmeaError 0x80040201 "GPGGA::Sentence" "Invalid or corrupt GPGGA sentence."
    void setSentence(std::string_view GGA_Sentence);
    // The same without an exception: false, and nothing changed, when rejected.
    bool accept(std::string_view GGA_Sentence) noexcept;
    const std::string& Sentence() const { return mSentence; }

    const std::string& UTC() const { return mUTC; }
    const std::string& Latitude() const { return mLatitude; }
    const std::string& LatHemis() const { return mLatHemis; }
    const std::string& Longitude() const { return mLongitude; }
    const std::string& LonHemis() const { return mLonHemis; }
    const std::string& Quality() const { return mQuality; }
    const std::string& SatsInUse() const { return mSatsInUse; }
    const std::string& HDOP() const { return mHDOP; }
    const std::string& Altitude() const { return mAltitude; }
    const std::string& AltitudeUnits() const { return mAltitudeUnits; }
    const std::string& Separation() const { return mSeparation; }
    const std::string& SeparationUnits() const { return mSeparationUnits; }
    // The age of the differential correction, held as a single-precision number (start 0),
    // as its shortest text ("0", "1.5").
    std::string DiffAge() const;
    const std::string& StationID() const { return mStationID; }
    const std::string& Checksum() const { return mChecksum; }

private:
    std::string mSentence, mUTC, mLatitude, mLatHemis, mLongitude, mLonHemis, mQuality, mSatsInUse,
        mHDOP, mAltitude, mAltitudeUnits, mSeparation, mSeparationUnits, mStationID, mChecksum;
    float mDiffAge = 0.0f;
};

class GPGSA {
public:
    // Throws NmeaError 0x80040202 "GPGSA::Sentence" "Invalid or corrupt GPGSA sentence."
    void setSentence(std::string_view GSA_Sentence);
    // The same without an exception: false, and nothing changed, when rejected.
    bool accept(std::string_view GSA_Sentence) noexcept;
    const std::string& Sentence() const { return mSentence; }

    const std::string& Mode() const { return mMode; }
    const std::string& FixStatus() const { return mFixStatus; }
    // The non-empty texts of fields 4 to 15 of the last accepted sentence, in field order.
    const std::vector<std::string>& PosFixIDs() const { return mPosFixIDs; }
    const std::string& PDOP() const { return mPDOP; }
    const std::string& HDOP() const { return mHDOP; }
    const std::string& VDOP() const { return mVDOP; }
    const std::string& Checksum() const { return mChecksum; }

private:
    std::string mSentence, mMode, mFixStatus, mPDOP, mHDOP, mVDOP, mChecksum;
    std::vector<std::string> mPosFixIDs;
};

class GPGSV {
public:
    // Throws NmeaError 0x80040204 "GPGSV::Sentence" "Invalid or corrupt GPGSV sentence."
    void setSentence(std::string_view GSV_Sentence);
    // The same without an exception: false, and nothing changed, when rejected.
    bool accept(std::string_view GSV_Sentence) noexcept;
    const std::string& Sentence() const { return mSentence; }

    const std::string& MessageCount() const { return mMessageCount; }
    const std::string& MessageNumber() const { return mMessageNumber; }
    const std::string& SatsInView() const { return mSatsInView; }
    const std::string& Checksum() const { return mChecksum; }

    // The four satellites of the stored message, Item 0 to 3, read from the stored sentence.
    // PRN answers the field as it stands. Elevation, Azimuth and SNR answer the field when it
    // is numeric and the empty text otherwise: an empty field never reports another
    // satellite's value. An Item outside 0..3 throws NmeaError 0x80040208 "GPGSV::PRN",
    // 0x80040207 "GPGSV::Elevation", 0x80040206 "GPGSV::Azimuth" or 0x80040205 "GPGSV::SNR"
    // with "<name> 'Item' parameter must be 0..3".
    std::string PRN(std::int16_t Item) const;
    std::string Elevation(std::int16_t Item) const;
    std::string Azimuth(std::int16_t Item) const;
    std::string SNR(std::int16_t Item) const;

private:
    std::string satelliteField(std::int16_t item, int offset) const;
    std::string mSentence, mMessageCount, mMessageNumber, mSatsInView, mChecksum;
};

class GPRMC {
public:
    // Throws NmeaError 0x80040203 "GPRMC::Sentence" "Invalid or corrupt GPRMC sentence."
    void setSentence(std::string_view RMC_Sentence);
    // The same without an exception: false, and nothing changed, when rejected.
    bool accept(std::string_view RMC_Sentence) noexcept;
    const std::string& Sentence() const { return mSentence; }

    const std::string& UTC() const { return mUTC; }
    const std::string& Status() const { return mStatus; }
    const std::string& Latitude() const { return mLatitude; }
    const std::string& LatHemis() const { return mLatHemis; }
    const std::string& Longitude() const { return mLongitude; }
    const std::string& LonHemis() const { return mLonHemis; }
    const std::string& Speed() const { return mSpeed; }
    const std::string& TrackMadeGood() const { return mTrackMadeGood; }
    const std::string& UTDate() const { return mUTDate; }
    const std::string& MagneticVariation() const { return mMagneticVariation; }
    const std::string& MagDeviation() const { return mMagDeviation; }
    const std::string& Checksum() const { return mChecksum; }

private:
    std::string mSentence, mUTC, mStatus, mLatitude, mLatHemis, mLongitude, mLonHemis, mSpeed,
        mTrackMadeGood, mUTDate, mMagneticVariation, mMagDeviation, mChecksum;
};

} // namespace fenmap

// The error the NMEA sentence classes raise: a number, a source and a description, as
// automation errors carry them. Numbers are the object-error base 0x80040000 plus 513 to 520.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fenmap {

constexpr std::uint32_t kObjectErrorBase = 0x80040000u;
constexpr std::uint32_t kGgaSentenceError = kObjectErrorBase + 513;  // 0x80040201
constexpr std::uint32_t kGsaSentenceError = kObjectErrorBase + 514;  // 0x80040202
constexpr std::uint32_t kRmcSentenceError = kObjectErrorBase + 515;  // 0x80040203
constexpr std::uint32_t kGsvSentenceError = kObjectErrorBase + 516;  // 0x80040204
constexpr std::uint32_t kGsvSnrError = kObjectErrorBase + 517;       // 0x80040205
constexpr std::uint32_t kGsvAzimuthError = kObjectErrorBase + 518;   // 0x80040206
constexpr std::uint32_t kGsvElevationError = kObjectErrorBase + 519; // 0x80040207
constexpr std::uint32_t kGsvPrnError = kObjectErrorBase + 520;       // 0x80040208
// The runtime's arithmetic overflow (an 8-bit field count above 255).
constexpr std::uint32_t kOverflowError = 6;

class NmeaError : public std::runtime_error {
public:
    NmeaError(std::uint32_t number, std::string source, const std::string& description)
        : std::runtime_error(description), mNumber(number), mSource(std::move(source)) {}
    std::uint32_t number() const { return mNumber; }
    const std::string& source() const { return mSource; }
    std::string description() const { return what(); }

private:
    std::uint32_t mNumber;
    std::string mSource;
};

} // namespace fenmap

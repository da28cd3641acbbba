// The program's version block.
//
// Linux executables carry no version resource, so the calculator builds the
// same structure that a Windows version resource holds (VS_VERSIONINFO: a
// tree of nodes, each a length, a value length, a type, a UTF-16 key and a
// value, aligned to 32 bits; see "VS_VERSIONINFO structure" in the Windows
// SDK documentation) and keeps it in its own ELF section, named by
// versionSectionName. TProjectRCVersion reads it back from the file.
//
// A program gets the block by linking the CMake target kestrin_version_block,
// which compiles versionblock.cpp into the program itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrin::versionblock {

inline constexpr const char* versionSectionName = "kestrin_version";

// Strings of the block, UTF-16 as the resource keeps them.
inline constexpr std::u16string_view productName = u"Kestrin";
inline constexpr std::u16string_view productVersion = u"2.1.0.0";
inline constexpr std::u16string_view fileVersion = u"2.1.0.0";
inline constexpr std::u16string_view companyName = u"Brantel";
inline constexpr std::u16string_view fileDescription = u"Kestrin";
inline constexpr std::u16string_view legalCopyright =
    u"Copyright \u00A9 2001-2026 Brantel. Free for search and rescue use.";
// U.S. English (0x0409) with the Windows Latin-1 code page 1252 (0x04E4).
inline constexpr std::uint16_t language = 0x0409;
inline constexpr std::uint16_t codePage = 0x04E4;

namespace detail {

constexpr void putWord(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(std::uint8_t(w & 0xFF));
    out.push_back(std::uint8_t(w >> 8));
}
constexpr void putDword(std::vector<std::uint8_t>& out, std::uint32_t d) {
    putWord(out, std::uint16_t(d & 0xFFFF));
    putWord(out, std::uint16_t(d >> 16));
}
constexpr void align4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4 != 0)
        out.push_back(0);
}
constexpr void putText(std::vector<std::uint8_t>& out, std::u16string_view text) {
    for (char16_t c : text)
        putWord(out, std::uint16_t(c));
    putWord(out, 0);
}

// One node: header, key, value, children. `textValue` tells whether the value
// is text (length counted in UTF-16 units with the terminating zero) or binary
// (length in bytes). Children are whole nodes, each starting 32-bit aligned.
constexpr std::vector<std::uint8_t> node(std::u16string_view key, bool textValue,
                                         const std::vector<std::uint8_t>& value,
                                         const std::vector<std::vector<std::uint8_t>>& children) {
    std::vector<std::uint8_t> out;
    putWord(out, 0); // length, patched below
    const std::size_t valueLength = textValue ? value.size() / 2 : value.size();
    putWord(out, std::uint16_t(valueLength));
    putWord(out, textValue ? 1 : 0);
    putText(out, key);
    align4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const auto& child : children) {
        align4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    out[0] = std::uint8_t(out.size() & 0xFF);
    out[1] = std::uint8_t(out.size() >> 8);
    return out;
}

constexpr std::vector<std::uint8_t> text(std::u16string_view s) {
    std::vector<std::uint8_t> out;
    putText(out, s);
    return out;
}

constexpr std::vector<std::uint8_t> stringEntry(std::u16string_view key,
                                                std::u16string_view value) {
    return node(key, true, text(value), {});
}

constexpr std::vector<std::uint8_t> build() {
    // VS_FIXEDFILEINFO: signature, structure version, file and product
    // versions as two 32-bit halves each, flags mask, flags, operating system,
    // file type (VFT_APP), subtype, date.
    std::vector<std::uint8_t> fixed;
    putDword(fixed, 0xFEEF04BD);
    putDword(fixed, 0x00010000);
    putDword(fixed, (2u << 16) | 1u); // 2.1
    putDword(fixed, (0u << 16) | 0u); // .0.0
    putDword(fixed, (2u << 16) | 1u);
    putDword(fixed, (0u << 16) | 0u);
    putDword(fixed, 0x3F);
    putDword(fixed, 0);
    putDword(fixed, 0); // VOS_UNKNOWN: not a Windows file
    putDword(fixed, 1); // VFT_APP
    putDword(fixed, 0);
    putDword(fixed, 0);
    putDword(fixed, 0);

    const std::vector<std::uint8_t> table = node(
        u"040904E4", true, {},
        {stringEntry(u"CompanyName", companyName), stringEntry(u"FileDescription", fileDescription),
         stringEntry(u"FileVersion", fileVersion), stringEntry(u"LegalCopyright", legalCopyright),
         stringEntry(u"ProductName", productName), stringEntry(u"ProductVersion", productVersion)});
    std::vector<std::uint8_t> translation;
    putWord(translation, language);
    putWord(translation, codePage);
    return node(u"VS_VERSION_INFO", false, fixed,
                {node(u"StringFileInfo", true, {}, {table}),
                 node(u"VarFileInfo", true, {}, {node(u"Translation", false, translation, {})})});
}

} // namespace detail

inline constexpr std::size_t blockSize = detail::build().size();

// The block as bytes, ready to be placed in the section.
constexpr std::array<std::uint8_t, blockSize> bytes() {
    std::array<std::uint8_t, blockSize> out{};
    const auto built = detail::build();
    for (std::size_t i = 0; i < blockSize; ++i)
        out[i] = built[i];
    return out;
}

} // namespace kestrin::versionblock

// The version block in the program file and its reader.
#include "app/frame/projectrcversion.h"
#include "app/frame/versionblock.h"

#include "support/referencetools.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kestrin {
namespace {

// This test program links the version block, as the calculator does.
QString self() {
    return QCoreApplication::applicationFilePath();
}

// Returns an empty array both when the file cannot be opened and when it is empty, so callers that
// need content assert it is non-empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when every byte was written; for an empty array write returns 0, which equals the
// size, so success then rests on open alone.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Shared by the linked-program test and the hand-built ELF test, so both sources must yield the
// same strings; the ASSERTs here return only from this helper, not from the calling test.
void expectProgramStrings(const QString& path) {
    const TProjectRCVersion version(path);
    QString name, number, notice;
    ASSERT_TRUE(version.GetProductName(name)) << path.toStdString();
    ASSERT_TRUE(version.GetProductVersion(number));
    ASSERT_TRUE(version.GetLegalNotice(notice));
    EXPECT_EQ(name, "Kestrin");
    EXPECT_EQ(number, "2.1.0.0");
    EXPECT_EQ(notice, QString::fromStdU16String(std::u16string(versionblock::legalCopyright)));
    // High word 0x0409 and low word 0x04E4 are the same hex digits as the "040904e4" string-table
    // key, and are stored as the little-endian bytes 09 04 E4 04 checked in the layout test.
    EXPECT_EQ(version.translation(), 0x040904E4u);
    // The other strings of the block, through the same query shape.
    const struct {
        const char* key;
        const char* value;
    } entries[] = {
        {"CompanyName", "Brantel"}, {"FileDescription", "Kestrin"}, {"FileVersion", "2.1.0.0"}};
    for (const auto& entry : entries) {
        QString text;
        EXPECT_TRUE(version.GetString(entry.key, text)) << entry.key;
        EXPECT_EQ(text, entry.value);
    }
    // A key absent from the block returns false and leaves the output argument as it was.
    QString untouched = "keep";
    EXPECT_FALSE(version.GetString("Comments", untouched));
    EXPECT_EQ(untouched, "keep");
}

TEST(VersionBlock, StringsAreReadBackFromTheProgramFile) {
    expectProgramStrings(self());
}

TEST(VersionBlock, BlockFollowsTheWindowsVersionInfoLayout) {
    const TProjectRCVersion version(self());
    // The fixed part opens with the signature 0xFEEF04BD and carries 2.1.0.0.
    const QByteArray fixed = version.QueryValue("\\");
    // Thirteen 32-bit fields; bytes 8 to 15 are two little-endian words, 01 00 02 00 read as
    // 0x00020001 (high half 2, low half 1), then zero, giving 2.1.0.0.
    ASSERT_EQ(fixed.size(), 52);
    EXPECT_EQ(fixed.left(4), QByteArray("\xBD\x04\xEF\xFE", 4));
    EXPECT_EQ(fixed.mid(8, 8), QByteArray("\x01\x00\x02\x00\x00\x00\x00\x00", 8));
    // Keys compare without regard to case, as the Windows query does.
    EXPECT_EQ(version.QueryValue("\\varfileinfo\\TRANSLATION"), QByteArray("\x09\x04\xE4\x04", 4));
    // The value is UTF-16LE with its terminator: seven characters plus a null is 16 bytes.
    EXPECT_EQ(version.QueryValue("\\StringFileInfo\\040904e4\\ProductName"),
              QByteArray("K\0e\0s\0t\0r\0i\0n\0\0\0", 16));
    // A translation the block does not list yields an empty array rather than an error.
    EXPECT_TRUE(version.QueryValue("\\StringFileInfo\\04070000\\ProductName").isEmpty());
}

TEST(VersionBlock, SectionMatchesWhatObjcopyExtracts) {
    REQUIRE_TOOL("objcopy");
    QTemporaryDir dir;
    const QString dumped = dir.filePath("section.bin");
    // objcopy needs an output file, so it writes a throwaway copy beside the dumped section.
    ASSERT_TRUE(testsupport::runTool(
        "objcopy", {"--dump-section", QString(versionblock::versionSectionName) + "=" + dumped,
                    self(), dir.filePath("copy")}));
    const QByteArray section = readFile(dumped);
    // The section may be longer than the block, so only its leading bytes are compared with
    // bytes().
    ASSERT_GE(section.size(), qsizetype(versionblock::blockSize));
    EXPECT_EQ(section, readElfSection(self(), versionblock::versionSectionName));
    const auto bytes = versionblock::bytes();
    EXPECT_EQ(section.left(qsizetype(bytes.size())),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

TEST(VersionBlock, AFailedReadLeavesEveryQueryFailing) {
    QTemporaryDir dir;
    const QByteArray program = readFile(self());
    ASSERT_FALSE(program.isEmpty());
    const auto bytes = versionblock::bytes();
    const QByteArray block(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // The block is found by content so that later patches can target its own offsets.
    const qsizetype at = program.indexOf(block);
    ASSERT_GE(at, 0);

    // Replacing with the same length keeps the file size and every other offset unchanged.
    auto patched = [&](qsizetype offset, const QByteArray& with) {
        QByteArray copy = program;
        copy.replace(offset, with.size(), with);
        return copy;
    };
    // e_shoff is at 0x28 of a 64-bit ELF header.
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {
        {"empty", QByteArray()},
        {"text", "DefaultIcon=kestrin\n"},
        {"truncated header", program.left(40)},
        {"truncated before the sections", program.left(program.size() / 2)},
        {"sections beyond the end", patched(0x28, QByteArray("\xff\xff\xff\x7f\0\0\0\0", 8))},
        {"big-endian mark", patched(5, QByteArray("\x02", 1))},
        {"section renamed",
         [&] {
             QByteArray copy = program;
             // replace changes every occurrence of the name, so no section is found under it.
             return copy.replace(versionblock::versionSectionName, "Xestrin_version");
         }()},
        {"root length beyond the block", patched(at, QByteArray("\xff\xff", 2))},
        {"no translation",
         [&] {
             QByteArray copy = program;
             // Nine bytes are "Trans" in UTF-16LE; searching from the block's offset hits its
             // Translation key, and altering its first byte makes the lookup miss, so every string
             // query then fails.
             const QByteArray key("T\0r\0a\0n\0s", 9);
             copy[copy.indexOf(key, at)] = 'X';
             return copy;
         }()},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath("program");
        // Each case overwrites the same path; the empty case is accepted whatever the write
        // reports.
        ASSERT_TRUE(writeFile(path, f.content) || f.content.isEmpty());
        const TProjectRCVersion version(path);
        QString text = "keep";
        EXPECT_FALSE(version.GetProductName(text)) << f.name;
        EXPECT_FALSE(version.GetProductVersion(text)) << f.name;
        EXPECT_FALSE(version.GetLegalNotice(text)) << f.name;
        EXPECT_EQ(text, "keep") << f.name;
        EXPECT_EQ(version.translation(), 0u) << f.name;
    }
    QString text;
    // A file that does not exist fails the same way.
    EXPECT_FALSE(TProjectRCVersion(dir.filePath("missing")).GetProductName(text));
}

// A minimal little-endian ELF64 file: header, the section-name table and one
// section "kestrin_version" holding `section`.
QByteArray makeElf(const QByteArray& section) {
    // Emits value in size little-endian bytes, e.g. le(0x3E, 2) gives 3E 00.
    auto le = [](quint64 value, int size) {
        QByteArray out;
        for (int i = 0; i < size; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    // 27 bytes: a null at 0, ".shstrtab" at 1, "kestrin_version" at 11; those offsets are the
    // names given to header() below.
    const QByteArray names = QByteArray("\0.shstrtab\0kestrin_version\0", 27);
    const quint64 namesAt = 64;
    // 64 + 27 + 1 = 92: the section follows the name table after one pad byte.
    const quint64 sectionAt = namesAt + quint64(names.size() + 1);
    // Rounds up to a multiple of 8, e.g. a section ending at 193 puts the headers at 200.
    const quint64 headersAt = (sectionAt + quint64(section.size()) + 7) & ~quint64(7);
    QByteArray elf("\x7f"
                   "ELF\x02\x01\x01",
                   7);
    elf += QByteArray(9, '\0');
    // ELF type 2, machine 0x3E, version 1, no entry or program headers, section headers at
    // headersAt.
    elf += le(2, 2) + le(0x3E, 2) + le(1, 4) + le(0, 8) + le(0, 8) + le(headersAt, 8);
    // Header size 64, no program headers, 64-byte section headers, three of them, names in section
    // 1.
    elf += le(0, 4) + le(64, 2) + le(0, 2) + le(0, 2) + le(64, 2) + le(3, 2) + le(1, 2);
    elf += names + QByteArray(1, '\0') + section;
    elf += QByteArray(qsizetype(headersAt) - elf.size(), '\0');
    auto header = [&](quint64 name, quint64 type, quint64 offset, quint64 size) {
        // Flags 2 (allocated), address 0, the given offset and size, alignment 4.
        return le(name, 4) + le(type, 4) + le(2, 8) + le(0, 8) + le(offset, 8) + le(size, 8) +
               le(0, 4) + le(0, 4) + le(4, 8) + le(0, 8);
    };
    // Section header 0 is the all-zero null entry the ELF format reserves.
    elf += QByteArray(64, '\0');
    elf += header(1, 3, namesAt, quint64(names.size()));
    elf += header(11, 1, sectionAt, quint64(section.size()));
    return elf;
}

TEST(VersionBlock, AMinimalElfFileWithTheSectionIsRead) {
    const auto bytes = versionblock::bytes();
    QTemporaryDir dir;
    const QString path = dir.filePath("minimal");
    ASSERT_TRUE(writeFile(path, makeElf(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                   qsizetype(bytes.size())))));
    expectProgramStrings(path);
}

TEST(VersionBlock, DamagedBlocksNeverReadOutsideThemselves) {
    // Random bytes over the block: queries may fail or find text, but every
    // read stays inside the section (checked under AddressSanitizer).
    const auto bytes = versionblock::bytes();
    const QByteArray block(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QTemporaryDir dir;
    const QString path = dir.filePath("program");
    // A fixed seed makes every round reproducible.
    QRandomGenerator random(20010907);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = block;
        // Each round changes between one and eight bytes.
        for (int k = 0; k < 1 + round % 8; ++k)
            damaged[qsizetype(random.bounded(quint32(block.size())))] = char(random.bounded(256));
        // Some rounds also cut the block short.
        if (round % 5 == 0)
            damaged.truncate(qsizetype(random.bounded(quint32(block.size()))));
        // The section's size follows the damaged length, so a cut block gives a shorter section,
        // not trailing bytes.
        ASSERT_TRUE(writeFile(path, makeElf(damaged)));
        const TProjectRCVersion version(path);
        QString text;
        // Results are ignored: only reads past the section matter here.
        version.GetProductName(text);
        version.GetLegalNotice(text);
        version.QueryValue("\\StringFileInfo\\040904E4\\ProductVersion");
    }
}

} // namespace
} // namespace kestrin

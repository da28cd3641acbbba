// Reading the version block from the program file's ELF section and querying its strings.
#include "app/frame/projectrcversion.h"

#include "app/frame/versionblock.h"

#include <QFile>
#include <QStringList>

#include <cstring>

namespace kestrin {

namespace {

// The bytes are assembled little-endian, starting from the highest, so bytes 34 12 give 0x1234.
// Callers must keep offset + size within data, since nothing here checks it.
quint64 readLe(const QByteArray& data, qint64 offset, int size) {
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[offset + i]);
    return value;
}

// Reads `size` bytes at `offset`; an empty array when they are not all there.
QByteArray readAt(QFile& file, quint64 offset, quint64 size) {
    // Checking offset first and then size against fileSize - offset means a huge offset plus size
    // cannot wrap around. A zero size also returns empty.
    if (size == 0 || offset > quint64(file.size()) || size > quint64(file.size()) - offset)
        return {};
    if (!file.seek(qint64(offset)))
        return {};
    QByteArray data = file.read(qint64(size));
    return quint64(data.size()) == size ? data : QByteArray();
}

// One node of the version tree, located by its byte offsets in the block.
struct Node {
    qint64 begin = 0;
    qint64 end = 0; // begin + wLength
    QString key;
    qint64 valueBegin = 0;
    qint64 valueSize = 0; // bytes
    qint64 childrenBegin = 0;
};

// This rounds up to a multiple of 4: 5, 6 and 7 become 8, and 8 stays 8.
qint64 align4(qint64 offset) {
    return (offset + 3) & ~qint64(3);
}

// Parses the node at `begin` within [begin, limit); false on any
// inconsistency, so a damaged block fails the query instead of reading
// beyond its end.
bool parseNode(const QByteArray& block, qint64 begin, qint64 limit, Node& node) {
    // A node holds a 16-bit total length, a 16-bit value length and a 16-bit type, then a
    // zero-terminated UTF-16 key. The value starts at the next 4-byte boundary, and the children
    // start at the boundary after the value.
    if (begin < 0 || begin + 6 > limit)
        return false;
    const qint64 length = qint64(readLe(block, begin, 2));
    const qint64 valueLength = qint64(readLe(block, begin + 2, 2));
    const quint64 type = readLe(block, begin + 4, 2);
    // A length below the 6-byte header, or one reaching past limit, rejects the node. This also
    // keeps every child inside its parent.
    if (length < 6 || begin + length > limit)
        return false;
    node.begin = begin;
    node.end = begin + length;
    qint64 pos = begin + 6;
    node.key.clear();
    for (;;) {
        if (pos + 2 > node.end)
            return false;
        const char16_t c = char16_t(readLe(block, pos, 2));
        pos += 2;
        if (c == 0)
            break;
        node.key += QChar(c);
    }
    node.valueBegin = align4(pos);
    // Type 1 counts the value in 16-bit units and other types count it in bytes, so a value length
    // of 5 with type 1 means 10 bytes.
    node.valueSize = type == 1 ? valueLength * 2 : valueLength;
    if (node.valueBegin + node.valueSize > node.end) {
        // A node without a value may end right after its key.
        if (node.valueSize != 0)
            return false;
        // The value is then empty at the node's end, which puts childrenBegin there too, so the
        // node has no children.
        node.valueBegin = node.end;
    }
    node.childrenBegin = align4(node.valueBegin + node.valueSize);
    return true;
}

} // namespace

QByteArray readElfSection(const QString& path, const QByteArray& sectionName) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first 64 bytes hold the header fields read below, and the first four must be the ELF
    // magic.
    const QByteArray ident = readAt(file, 0, 64);
    if (ident.size() < 52 || std::memcmp(ident.constData(),
                                         "\x7f"
                                         "ELF",
                                         4) != 0)
        return {};
    const int elfClass = ident[4];
    if (ident[5] != 1 || (elfClass != 1 && elfClass != 2))
        return {}; // only little-endian files
    const bool is64 = elfClass == 2;
    // These read the section-header table offset, entry size, entry count and section-name table
    // index, at their positions for the 32- or 64-bit class.
    const quint64 shoff = is64 ? readLe(ident, 0x28, 8) : readLe(ident, 0x20, 4);
    const quint64 shentsize = readLe(ident, is64 ? 0x3A : 0x2E, 2);
    const quint64 shnum = readLe(ident, is64 ? 0x3C : 0x30, 2);
    const quint64 shstrndx = readLe(ident, is64 ? 0x3E : 0x32, 2);
    const quint64 minEntry = is64 ? 64 : 40;
    // An entry must be at least the standard size for its class. A larger entry is allowed, and
    // indexing by shentsize skips its extra bytes.
    if (shentsize < minEntry || shnum == 0 || shstrndx >= shnum)
        return {};
    const QByteArray headers = readAt(file, shoff, shnum * shentsize);
    if (headers.isEmpty())
        return {};
    struct Section {
        quint64 name, type, offset, size;
    };
    auto section = [&](quint64 index) {
        const qint64 at = qint64(index * shentsize);
        Section s;
        s.name = readLe(headers, at, 4);
        s.type = readLe(headers, at + 4, 4);
        s.offset = is64 ? readLe(headers, at + 0x18, 8) : readLe(headers, at + 0x10, 4);
        s.size = is64 ? readLe(headers, at + 0x20, 8) : readLe(headers, at + 0x14, 4);
        return s;
    };
    const Section names = section(shstrndx);
    // The name table is capped at 1 << 24 bytes (16 MiB) before it is read.
    if (names.size > (1u << 24))
        return {};
    const QByteArray nameTable = readAt(file, names.offset, names.size);
    if (nameTable.isEmpty())
        return {};
    constexpr quint64 noBits = 8; // SHT_NOBITS: no bytes in the file
    for (quint64 i = 0; i < shnum; ++i) {
        const Section s = section(i);
        // A name offset past the table, or a section with no bytes in the file, cannot match.
        if (s.name >= quint64(nameTable.size()) || s.type == noBits)
            continue;
        const char* name = nameTable.constData() + s.name;
        const qsizetype room = nameTable.size() - qsizetype(s.name);
        if (qstrnlen(name, uint(room)) == uint(room))
            continue; // name not terminated within the table
        // The comparison runs up to the name's terminator. The first section with that name is
        // returned, provided it is at most 1 MiB.
        if (sectionName == name) {
            if (s.size > (1u << 20))
                return {};
            return readAt(file, s.offset, s.size);
        }
    }
    return {};
}

TProjectRCVersion::TProjectRCVersion(const QString& path) {
    mBlock = readElfSection(path, versionblock::versionSectionName);
    if (mBlock.isEmpty())
        return;
    // Without a translation the block is cleared, so every query and getter then fails.
    const QByteArray translation = QueryValue(QStringLiteral("\\VarFileInfo\\Translation"));
    if (translation.size() < 4) {
        mBlock.clear();
        return;
    }
    // The first entry: language, then code page, each a 16-bit word.
    const quint32 language = quint32(readLe(translation, 0, 2));
    const quint32 codePage = quint32(readLe(translation, 2, 2));
    // The language goes in the high half and the code page in the low half, so words 0x0001 and
    // 0x0002 give 0x00010002.
    mTranslation = (language << 16) | codePage;
}

QByteArray TProjectRCVersion::QueryValue(const QString& subBlock) const {
    if (mBlock.isEmpty())
        return {};
    Node current;
    if (!parseNode(mBlock, 0, mBlock.size(), current))
        return {};
    // Empty parts are dropped, so "\VarFileInfo\Translation" walks VarFileInfo and then
    // Translation. An empty path returns the root's value.
    const QStringList parts = subBlock.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool found = false;
        qint64 pos = current.childrenBegin;
        // Siblings are scanned in order, each at the 4-byte boundary after the previous child's
        // end. The first key that matches without regard to case is followed.
        while (pos < current.end) {
            Node child;
            if (!parseNode(mBlock, pos, current.end, child))
                return {};
            if (child.key.compare(part, Qt::CaseInsensitive) == 0) {
                current = child;
                found = true;
                break;
            }
            pos = align4(child.end);
        }
        // A missing step, like any damaged child, ends the query with an empty result.
        if (!found)
            return {};
    }
    return mBlock.mid(current.valueBegin, current.valueSize);
}

bool TProjectRCVersion::GetString(const QString& key, QString& text) const {
    if (mBlock.isEmpty())
        return false;
    // The string table is named by the translation in eight lowercase hex digits. 0x00010002 with
    // "ProductName" gives \StringFileInfo\00010002\ProductName.
    const QString query =
        QString::asprintf("\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(mTranslation),
                          key.toUtf8().constData());
    const QByteArray value = QueryValue(query);
    // An absent string and a string stored with no bytes both report false.
    if (value.isEmpty())
        return false;
    QString result;
    // The value is decoded as UTF-16 little-endian up to the first zero unit, and a trailing odd
    // byte is ignored.
    for (qsizetype i = 0; i + 1 < value.size(); i += 2) {
        const char16_t c = char16_t(readLe(value, i, 2));
        if (c == 0)
            break;
        result += QChar(c);
    }
    text = result;
    return true;
}

bool TProjectRCVersion::GetProductName(QString& text) const {
    return GetString(QStringLiteral("ProductName"), text);
}

bool TProjectRCVersion::GetProductVersion(QString& text) const {
    return GetString(QStringLiteral("ProductVersion"), text);
}

bool TProjectRCVersion::GetLegalNotice(QString& text) const {
    return GetString(QStringLiteral("LegalCopyright"), text);
}

} // namespace kestrin

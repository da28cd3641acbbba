// Reader of a program's version block (see versionblock.h).
#pragma once

#include <QByteArray>
#include <QString>

namespace kestrin {

class TProjectRCVersion {
public:
    // Reads the version block of the program file at `path`: the ELF section
    // "kestrin_version" holding a VS_VERSIONINFO tree. When the file cannot
    // be read, is no ELF file, has no such section or the tree lacks the
    // "\VarFileInfo\Translation" entry, the object stays empty and every
    // query fails.
    explicit TProjectRCVersion(const QString& path);

    // Each returns true and sets `text` when the entry exists; false leaves
    // `text` untouched.
    bool GetProductName(QString& text) const;
    bool GetProductVersion(QString& text) const;
    bool GetLegalNotice(QString& text) const; // the "LegalCopyright" entry

    // Looks up "\StringFileInfo\<language and code page, %08lx>\<key>".
    bool GetString(const QString& key, QString& text) const;

    // A query path in the form of the Windows version API, e.g.
    // "\VarFileInfo\Translation": the raw value bytes of that node, or an
    // empty array when there is none. Key comparison ignores case.
    QByteArray QueryValue(const QString& subBlock) const;

    // Language in the high 16 bits, code page in the low 16 bits; 0 when
    // the object is empty.
    quint32 translation() const { return mTranslation; }

private:
    QByteArray mBlock;
    quint32 mTranslation = 0;
};

// Reads the bytes of the named section from an ELF file (32 or 64 bit,
// little-endian). Returns an empty array on any fault: unreadable file, bad
// header, offsets beyond the file, a section that is absent.
QByteArray readElfSection(const QString& path, const QByteArray& sectionName);

} // namespace kestrin

// ShapeRecords: a shapefile's point, multipoint and line records and its .qix index, read
// straight from the files.
#include "mapcomponent/mapwindow/shaperecords.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenmap::detail {

namespace {

// Copies the eight bytes into a local double before converting, so `p` may sit at any alignment
// inside a record.
double leDouble(const unsigned char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

std::int32_t leInt(const unsigned char* p) {
    return qFromLittleEndian<qint32>(p);
}

std::int32_t beInt(const unsigned char* p) {
    return qFromBigEndian<qint32>(p);
}

// The point type codes this reader accepts; the record must carry the file's own type, so only one
// of the three is in play for a given file.
bool isPoint(int t) {
    return t == 1 || t == 11 || t == 21;
}
bool isMultiPoint(int t) {
    return t == 8 || t == 18 || t == 28;
}
bool isLine(int t) {
    return t == 3 || t == 13 || t == 23;
}
// The three types whose points are followed by a z block, which parseShapeRecord reads and
// hasZ-less records fill with 0.
bool hasZ(int t) {
    return t == 11 || t == 18 || t == 13;
}

// The sibling of a .shp with another extension, in the .shp's case.
QString sibling(const QString& shp, const char* lower) {
    // The extension is upper-cased only for an exact ".SHP" ending. "roads.SHP" with "shx" gives
    // "roads.SHX", and "roads.shp" gives "roads.shx". Any other mix of case gets the lower-case
    // extension.
    QString ext = QString::fromLatin1(lower);
    if (shp.endsWith(QLatin1String(".SHP"))) {
        ext = ext.toUpper();
    }
    // Drops only the three letters of the extension and keeps the dot.
    return shp.left(shp.size() - 3) + ext;
}

// Points [from, to) of `points` (x, y pairs) as one part, z from `zs` (null: 0).
void takePoints(const unsigned char* points, const unsigned char* zs, std::size_t from,
                std::size_t to, ShapeGeometry& out) {
    // Points take 16 bytes each (x then y) and z values 8 each, indexed from the same base, so
    // `from` and `to` are point numbers, not byte offsets.
    for (std::size_t i = from; i < to; ++i) {
        out.x.push_back(leDouble(points + 16 * i));
        out.y.push_back(leDouble(points + 16 * i + 8));
        out.z.push_back(zs ? leDouble(zs + 8 * i) : 0.0);
    }
    // partEnd is cumulative over the whole geometry. If out.x already holds 3 points and this call
    // adds points 2 to 4, it pushes 6.
    out.partEnd.push_back(static_cast<std::uint32_t>(out.x.size()));
}

// Node of a .qix: the bytes its children take (4), its box (32), shape count (4), the shape
// ids, child count (4), then the children.
bool searchNode(ByteSource& qix, std::int64_t& pos, bool swap, const double box[4], int depth,
                std::vector<std::int32_t>& ids) {
    // The fixed 40-byte head holds the children's byte length, the box and the shape count. `pos`
    // is shared by reference through the recursion, so each node starts where the previous subtree
    // ended.
    const unsigned char* h = qix.at(pos, 40);
    if (!h) {
        return false;
    }
    auto u32 = [swap](const unsigned char* p) {
        return swap ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    };
    auto f64 = [swap](const unsigned char* p) {
        double v;
        if (swap) {
            const quint64 bits = qFromBigEndian<quint64>(p);
            std::memcpy(&v, &bits, sizeof v);
        } else {
            v = leDouble(p);
        }
        return v;
    };
    // Used only to jump over a whole subtree that misses the box.
    const std::int64_t below = u32(h);
    const double minX = f64(h + 4), minY = f64(h + 12), maxX = f64(h + 20), maxY = f64(h + 28);
    const std::int64_t shapes = u32(h + 36);
    pos += 40;
    // Rejects a count that could not fit in the rest of the file before any loop runs on it. A
    // damaged count therefore fails at once instead of driving millions of reads.
    if (shapes > (qix.size() - pos) / 4) {
        return false;
    }
    // Clear of the box: past the ids, the child count and the children. Bounds that are not
    // numbers (a header without an extent) are searched, as shapelib searches them.
    if (maxX < box[0] || box[2] < minX || maxY < box[1] || box[3] < minY) {
        // The jump covers the ids, the child count and the children's bytes. Landing past the end
        // counts as a damaged index.
        pos += 4 * shapes + 4 + below;
        return pos <= qix.size();
    }
    for (std::int64_t i = 0; i < shapes; ++i) {
        const unsigned char* p = qix.at(pos, 4);
        if (!p) {
            return false;
        }
        ids.push_back(static_cast<std::int32_t>(u32(p)));
        pos += 4;
    }
    const unsigned char* c = qix.at(pos, 4);
    if (!c) {
        return false;
    }
    const std::int64_t children = u32(c);
    pos += 4;
    // Caps recursion at 32 levels, so a self-nesting or corrupt index cannot exhaust the stack. A
    // leaf at that depth is still accepted.
    if (children > 0 && depth >= 32) {
        return false;
    }
    for (std::int64_t i = 0; i < children; ++i) {
        if (!searchNode(qix, pos, swap, box, depth + 1, ids)) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Byte sources

const unsigned char* MemoryBytes::at(std::int64_t offset, std::int64_t length) {
    // The test is written as `length > size() - offset` rather than `offset + length > size()`, so
    // huge arguments cannot overflow the sum.
    if (offset < 0 || length < 0 || offset > size() || length > size() - offset) {
        return nullptr;
    }
    return mData + offset;
}

std::unique_ptr<FileBytes> FileBytes::open(const QString& path, std::int64_t chunk) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // Only regular files are taken, because st_size must be the real length for the range checks
    // in `at`.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Built with `new` because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<FileBytes>(new FileBytes(fd, st.st_size, chunk));
}

FileBytes::~FileBytes() {
    ::close(mFd);
}

const unsigned char* FileBytes::at(std::int64_t offset, std::int64_t length) {
    if (offset < 0 || length < 0 || offset > mSize || length > mSize - offset) {
        return nullptr;
    }
    // This is a cache hit when the whole request lies inside the bytes actually held. mHeld, not
    // the buffer's size, is used because a short read may have filled only part of it.
    if (mStart >= 0 && offset >= mStart && offset - mStart <= mHeld - length) {
        return mBuffer.data() + (offset - mStart);
    }
    // Reads at least a chunk, or the whole request if it is larger, but never past the end of the
    // file. With chunk 512, offset 1000, length 20 and a 1200-byte file, want is 200.
    const std::int64_t want = std::min(std::max(mChunk, length), mSize - offset);
    // Resizing may move the buffer, so pointers returned by earlier calls are no longer valid
    // after a miss.
    mBuffer.resize(static_cast<std::size_t>(want));
    std::int64_t got = 0;
    // pread may return fewer bytes than asked, so the loop keeps reading from where it stopped.
    while (got < want) {
        const ssize_t r = ::pread(mFd, mBuffer.data() + got, static_cast<std::size_t>(want - got),
                                  static_cast<off_t>(offset + got));
        if (r <= 0) {
            break; // the file shrank under us, or cannot be read
        }
        got += r;
    }
    // The buffer is recorded even after a short read, so later requests that fit inside what was
    // read still hit.
    mStart = offset;
    mHeld = got;
    return got >= length ? mBuffer.data() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Records

bool parseShapeRecord(const unsigned char* p, std::size_t n, int fileType, ShapeGeometry& out) {
    // The output is reset first, so a false return never leaves the previous record's points
    // behind.
    out.null = false;
    out.x.clear();
    out.y.clear();
    out.z.clear();
    out.partEnd.clear();
    if (n < 4) {
        return false;
    }
    const int type = leInt(p);
    if (type == 0) {
        out.null = true;
        return true;
    }
    if (type != fileType) {
        return false;
    }
    if (isPoint(type)) {
        // Covers the type and x, y, plus the z at offset 20 for the z-carrying point type.
        const std::size_t need = type == 11 ? 28 : 20;
        if (n < need) {
            return false;
        }
        const double x = leDouble(p + 4), y = leDouble(p + 12);
        if (std::isnan(x) || std::isnan(y)) {
            return false; // OGR's empty point
        }
        out.minX = out.maxX = x;
        out.minY = out.maxY = y;
        takePoints(p + 4, type == 11 ? p + 20 : nullptr, 0, 1, out);
        return true;
    }
    // Multipoint and line records both start with the type, a 32-byte box and a count ending at
    // byte 40.
    if (n < 40) {
        return false;
    }
    out.minX = leDouble(p + 4);
    out.minY = leDouble(p + 12);
    out.maxX = leDouble(p + 20);
    out.maxY = leDouble(p + 28);
    const std::int64_t available = static_cast<std::int64_t>(n);
    if (isMultiPoint(type)) {
        const std::int64_t count = leInt(p + 36);
        // The division form avoids overflow. With n = 100, at most (100-40)/16 = 3 points fit.
        if (count <= 0 || count > (available - 40) / 16) {
            return false;
        }
        const unsigned char* points = p + 40;
        const unsigned char* zs = nullptr;
        if (hasZ(type)) {
            // The z block follows the points after a 16-byte z range. For 3 points zAt is 40+48+16
            // = 104, so n must be at least 128.
            const std::int64_t zAt = 40 + 16 * count + 16;
            if (zAt > available || count > (available - zAt) / 8) {
                return false;
            }
            zs = p + zAt;
        }
        // Each point of a multipoint becomes its own part.
        for (std::int64_t i = 0; i < count; ++i) {
            takePoints(points, zs, static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1),
                       out);
        }
        return true;
    }
    if (!isLine(type) || n < 44) {
        return false;
    }
    const std::int64_t parts = leInt(p + 36), count = leInt(p + 40);
    // Part start indexes begin at byte 44, 4 bytes each. The points follow them.
    if (parts <= 0 || count <= 0 || parts > (available - 44) / 4) {
        return false;
    }
    // With 2 parts pointsAt is 52, and 5 points then need n of at least 132.
    const std::int64_t pointsAt = 44 + 4 * parts;
    if (count > (available - pointsAt) / 16) {
        return false;
    }
    const unsigned char* zs = nullptr;
    if (hasZ(type)) {
        const std::int64_t zAt = pointsAt + 16 * count + 16;
        if (zAt > available || count > (available - zAt) / 8) {
            return false;
        }
        zs = p + zAt;
    }
    // Parts start at 0 and ascend strictly within the points, as OGR takes them.
    std::int64_t previous = -1;
    for (std::int64_t i = 0; i < parts; ++i) {
        const std::int64_t start = leInt(p + 44 + 4 * i);
        // Strictly rising starts below `count` mean every part has at least one point.
        if ((i == 0 && start != 0) || start <= previous || start >= count) {
            return false;
        }
        previous = start;
    }
    out.x.reserve(static_cast<std::size_t>(count));
    out.y.reserve(static_cast<std::size_t>(count));
    out.z.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < parts; ++i) {
        const std::int64_t from = leInt(p + 44 + 4 * i);
        // Each part runs to the next part's start, and the last runs to count. Starts {0, 3} with
        // count 5 give parts [0,3) and [3,5) and partEnd {3, 5}.
        const std::int64_t to = i + 1 < parts ? leInt(p + 44 + 4 * (i + 1)) : count;
        takePoints(p + pointsAt, zs, static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                   out);
    }
    return true;
}

bool searchQix(ByteSource& qix, double minX, double minY, double maxX, double maxY,
               std::vector<std::int32_t>& ids) {
    ids.clear();
    const unsigned char* h = qix.at(0, 16);
    // "SQT", byte order (1 little-endian, 2 big-endian), version 1, three reserved bytes,
    // shape count, depth.
    if (!h || std::memcmp(h, "SQT", 3) != 0 || (h[3] != 1 && h[3] != 2) || h[4] != 1) {
        return false;
    }
    // The byte order in the header sets how every node field is read.
    const bool swap = h[3] == 2;
    const double box[4] = {minX, minY, maxX, maxY};
    std::int64_t pos = 16;
    if (!searchNode(qix, pos, swap, box, 0, ids)) {
        // Partial ids from a failed walk are discarded, so false always comes with an empty list.
        ids.clear();
        return false;
    }
    // Nodes may list the same id more than once, so the ids are sorted and made unique.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Record boxes

bool readRecordBoxes(const QString& shpPath, std::vector<float>& boxes) {
    if (!shpPath.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) {
        return false;
    }
    // The .shx is read as a run of 8-byte entries, hence the large chunk.
    const std::unique_ptr<FileBytes> shx = FileBytes::open(sibling(shpPath, "shx"), 65536);
    // Small records follow each other closely: read in large chunks (one buffer, filled
    // again). Past a few kilobytes a record (a country's outline) costs more to copy than a
    // read of its head alone.
    const std::unique_ptr<FileBytes> shp = FileBytes::open(shpPath, 1 << 20);
    if (!shx || !shp || shx->size() < 100) {
        return false;
    }
    // The entry count comes from the file size after the 100-byte header, so a trailing partial
    // entry is ignored.
    const std::int64_t count = (shx->size() - 100) / 8;
    // An average above 4 KiB per record switches to 64-byte reads of each head. For example, a 10
    // MB .shp with 1000 records averages about 10 KB per record.
    if (count > 0 && shp->size() / count > 4096) {
        shp->setChunk(64);
    }
    // Every box starts as NaN, so records skipped below keep NaN.
    boxes.assign(static_cast<std::size_t>(count) * 4, std::numeric_limits<float>::quiet_NaN());
    // The float cast rounds to the nearest value, which may fall inside the double box. Stepping
    // one float further out guarantees that the float box contains it.
    auto down = [](double v) { return std::nextafter(static_cast<float>(v), -INFINITY); };
    auto up = [](double v) { return std::nextafter(static_cast<float>(v), INFINITY); };
    for (std::int64_t i = 0; i < count; ++i) {
        const unsigned char* entry = shx->at(100 + 8 * i, 8);
        if (!entry) {
            // A missing entry ends the scan, leaving the remaining boxes NaN.
            break;
        }
        // The offset is stored in 16-bit words, hence the doubling. The record's type is not
        // checked against the file's here.
        const std::int64_t offset = 2 * static_cast<std::int64_t>(qFromBigEndian<quint32>(entry));
        // The record's type, and its point or box, after the 8-byte record header.
        const unsigned char* head = shp->at(offset + 8, 4);
        if (!head) {
            continue;
        }
        const int type = leInt(head);
        double x0, y0, x1, y1;
        if (isPoint(type)) {
            const unsigned char* p = shp->at(offset + 8, 20);
            if (!p) {
                continue;
            }
            x0 = x1 = leDouble(p + 4);
            y0 = y1 = leDouble(p + 12);
        } else if (type != 0) {
            const unsigned char* p = shp->at(offset + 8, 36);
            if (!p) {
                continue;
            }
            x0 = leDouble(p + 4);
            y0 = leDouble(p + 12);
            x1 = leDouble(p + 20);
            y1 = leDouble(p + 28);
        } else {
            continue;
        }
        float* b = boxes.data() + 4 * i;
        b[0] = down(x0);
        b[1] = down(y0);
        b[2] = up(x1);
        b[3] = up(y1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ShapeRecords

std::unique_ptr<ShapeRecords> ShapeRecords::open(const QString& shpPath) {
    if (!shpPath.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) {
        return nullptr;
    }
    std::unique_ptr<ShapeRecords> r(new ShapeRecords);
    // A window's records lie scattered over the .shp: each is read alone. Its index entries
    // and deletion flags are small and read in large chunks, most of them once.
    r->mShp = FileBytes::open(shpPath, 512); // setSequential() has the same
    r->mShx = FileBytes::open(sibling(shpPath, "shx"), 65536);
    r->mDbf = FileBytes::open(sibling(shpPath, "dbf"), 65536);
    if (!r->mShp || !r->mShx || !r->mDbf) {
        return nullptr;
    }
    const unsigned char* shpHead = r->mShp->at(0, 100);
    const unsigned char* shxHead = shpHead ? r->mShx->at(0, 100) : nullptr;
    // Both headers must begin with the big-endian value 9994 before anything else is trusted. The
    // .shx is opened only once the .shp header has been read.
    if (!shxHead || beInt(shxHead) != 9994 || beInt(shpHead) != 9994) {
        return nullptr;
    }
    // The file's shape type sits little-endian at byte 32 of the .shp header. Every record read
    // later must carry this same type.
    r->mType = leInt(shpHead + 32);
    if (!isPoint(r->mType) && !isMultiPoint(r->mType) && !isLine(r->mType)) {
        return nullptr;
    }
    // The .shx's length (16-bit words) says how many records there are; a file of another
    // length than it says is left to OGR's own repairs.
    const std::int64_t shxBytes = 2 * static_cast<std::int64_t>(beInt(shxHead + 24));
    if (shxBytes < 100 || shxBytes != r->mShx->size()) {
        return nullptr;
    }
    // Each .shx entry is 8 bytes after the 100-byte header.
    r->mCount = (shxBytes - 100) / 8;
    const unsigned char* dbfHead = r->mDbf->at(0, 32);
    if (!dbfHead) {
        return nullptr;
    }
    // The .dbf header gives the record count at byte 4, the header length at 8 and the record
    // length at 10. A record count that differs from the .shx's is refused.
    const std::int64_t dbfCount = qFromLittleEndian<quint32>(dbfHead + 4);
    r->mDbfHeader = qFromLittleEndian<quint16>(dbfHead + 8);
    r->mDbfRecord = qFromLittleEndian<quint16>(dbfHead + 10);
    if (dbfCount != r->mCount || r->mDbfRecord < 1 || r->mDbfHeader < 32) {
        return nullptr;
    }
    // The .qix is optional. Failing to open it leaves mQix null, so hasIndex is false and
    // candidates returns false.
    r->mQix = FileBytes::open(sibling(shpPath, "qix"), 65536);
    return r;
}

ShapeRecords::~ShapeRecords() = default;

void ShapeRecords::setSequential(bool sequential) {
    // 1 MiB chunks for a whole-layer pass, and back to the 512 bytes that open uses.
    mShp->setChunk(sequential ? std::int64_t(1) << 20 : 512);
}

bool ShapeRecords::candidates(double minX, double minY, double maxX, double maxY,
                              std::vector<std::int32_t>& ids) {
    return mQix && searchQix(*mQix, minX, minY, maxX, maxY, ids);
}

ShapeRecords::Read ShapeRecords::read(std::int64_t id, ShapeGeometry& out) {
    if (id < 0 || id >= mCount) {
        return Read::Unreadable;
    }
    // The first byte of each .dbf record is its deletion flag. It is checked before the .shp is
    // touched, so a deleted record costs no geometry read.
    const unsigned char* flag = mDbf->at(mDbfHeader + id * mDbfRecord, 1);
    if (!flag) {
        return Read::Unreadable;
    }
    if (*flag == '*') {
        return Read::Deleted;
    }
    const unsigned char* entry = mShx->at(100 + 8 * id, 8);
    if (!entry) {
        return Read::Unreadable;
    }
    // Both values are in 16-bit words. An entry of offset 50 and length 10 means the 8-byte header
    // at byte 100 followed by 20 bytes of content.
    const std::int64_t offset = 2 * static_cast<std::int64_t>(beInt(entry));
    const std::int64_t length = 2 * static_cast<std::int64_t>(beInt(entry + 4));
    if (offset < 100 || length < 4) {
        return Read::Unreadable;
    }
    // The returned pointer stays valid only until the next `at` on mShp, and parseShapeRecord
    // finishes with it before any such call.
    const unsigned char* record = mShp->at(offset, 8 + length);
    // The record's own header must say what the index says.
    if (!record || 2 * static_cast<std::int64_t>(beInt(record + 4)) != length) {
        return Read::Unreadable;
    }
    return parseShapeRecord(record + 8, static_cast<std::size_t>(length), mType, out)
               ? Read::Ok
               : Read::Unreadable;
}

} // namespace fenmap::detail

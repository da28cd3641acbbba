// ShapeRecords: a shapefile's point, multipoint and line records read straight from its files,
// a window's candidates from its .qix index, and the records' boxes for an index in memory: the
// drawing's reads of a layer, by window or whole. OGR makes a feature object per record and
// reads each through a seek and a read of the .shp and another of the .dbf; this reads each
// record of a window with one positioned read (index entries and deletion flags in large
// chunks), and a whole layer in large chunks. What it does not read as OGR does (polygons, whose
// rings OGR regroups; a damaged record; files that do not agree) is left to OGR.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace fenmap::detail {

// Bytes of a file or of memory: `at` gives `length` bytes from `offset`, null past the end.
// The pointer holds until the next call.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual const unsigned char* at(std::int64_t offset, std::int64_t length) = 0;
    virtual std::int64_t size() const = 0;
};

class MemoryBytes final : public ByteSource {
public:
    MemoryBytes(const unsigned char* data, std::size_t size) : mData(data), mSize(size) {}
    const unsigned char* at(std::int64_t offset, std::int64_t length) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(mSize); }

private:
    const unsigned char* mData;
    std::size_t mSize;
};

// A file read by positioned reads of at least `chunk` bytes, one buffer kept.
class FileBytes final : public ByteSource {
public:
    static std::unique_ptr<FileBytes> open(const QString& path, std::int64_t chunk);
    ~FileBytes() override;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    const unsigned char* at(std::int64_t offset, std::int64_t length) override;
    std::int64_t size() const override { return mSize; }
    void setChunk(std::int64_t chunk) { mChunk = chunk; }

private:
    FileBytes(int fd, std::int64_t size, std::int64_t chunk)
        : mFd(fd), mSize(size), mChunk(chunk) {}
    int mFd;
    std::int64_t mSize;
    std::int64_t mChunk;
    std::vector<unsigned char> mBuffer;
    std::int64_t mStart = -1; // file offset of mBuffer[0]
    std::int64_t mHeld = 0;   // bytes held from mStart
};

// One record's geometry as OGR gives it to the drawing: its non-empty parts one after the
// other, z 0 where the record has none (M values are not read).
struct ShapeGeometry {
    bool null = false;                             // a null shape: no geometry, no box
    double minX = 0, minY = 0, maxX = 0, maxY = 0; // the record's box
    std::vector<double> x, y, z;
    std::vector<std::uint32_t> partEnd; // end of each part in x, y and z
};

// Parses a record's content (after its 8-byte header) in a file of `fileType`. False when
// the record is not one read here as OGR reads it: another type than the file's, too short
// for what it says it holds, parts out of order, no points, a point that is not a number.
bool parseShapeRecord(const unsigned char* p, std::size_t n, int fileType, ShapeGeometry& out);

// The shape ids kept at the nodes of a .qix index that meet the box, ascending and each once.
// False when the index cannot be read (another format, cut short, nested too deep).
bool searchQix(ByteSource& qix, double minX, double minY, double maxX, double maxY,
               std::vector<std::int32_t>& ids);

// Extents of a shapefile's records, of any type, from its .shx and the records' heads: the
// in-memory index of a shapefile without a spatial index of its own. Four floats per record
// (min x, min y, max x, max y, rounded outwards), NaN for a null shape or one that cannot be
// read; record i is OGR feature i. False when the files cannot be read. Nothing is written.
bool readRecordBoxes(const QString& shpPath, std::vector<float>& boxes);

class ShapeRecords {
public:
    // Null when the shapefile is not of points, multipoints or lines, or its .shx or .dbf is
    // missing or does not agree with it on the number of records.
    static std::unique_ptr<ShapeRecords> open(const QString& shpPath);
    ~ShapeRecords();

    int shapeType() const { return mType; }
    std::int64_t count() const { return mCount; }
    bool hasIndex() const { return mQix != nullptr; }
    // The ids whose index nodes meet the box (layer system); false without a readable index.
    bool candidates(double minX, double minY, double maxX, double maxY,
                    std::vector<std::int32_t>& ids);

    // Reading every record in order: the .shp in large chunks rather than record by record.
    void setSequential(bool sequential);

    enum class Read { Ok, Deleted, Unreadable };
    // Record `id` (0-based). Deleted: marked deleted in the .dbf, as OGR skips it.
    // Unreadable: out of range or not read here as OGR reads it; the caller asks OGR.
    Read read(std::int64_t id, ShapeGeometry& out);

private:
    ShapeRecords() = default;
    int mType = 0;
    std::int64_t mCount = 0;
    std::int64_t mDbfHeader = 0, mDbfRecord = 0;
    std::unique_ptr<FileBytes> mShp, mShx, mDbf, mQix;
};

} // namespace fenmap::detail

// Record sets of a vector layer: a cursor over its features with their fields, on GDAL/OGR.
//
// Fields of a record set, in this order: "Shape" (the geometry, type 21, 22, 23 or 24),
// "FeatureId" (the feature's number, long, read only), then the attribute fields of the
// table. Field names are matched without regard to case ("IdRec" finds "IDRec").
// Values: text fields give QString, long fields qlonglong, double fields double, boolean
// fields bool, date fields QDate. An empty (null) attribute gives a null QVariant, whose
// toInt()/toDouble() is 0 and toString() empty, so an unset number reads as 0.
// Shapes read from a record are new objects owned by the caller; they stay valid after the
// record set moves on or is destroyed.
// Editing: addNew() (edit mode 2) or edit() (edit mode 1) opens a record for writing;
// update() writes it into the file at once; stopEditing() ends the edit (edit mode 0) and
// flushes the file. Nothing here throws: failures answer false, null or empty.
#pragma once

#include "mapcomponent/shapes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace fenmap {

// Field type codes as the map component reports them.
enum class FieldType : int {
    Long = 3,
    Double = 5,
    Date = 7,
    String = 8,
    Boolean = 11,
    Point = 21,
    Line = 22,
    Polygon = 23,
    MultiPoint = 24,
};

// One attribute field of a table description.
struct FieldDesc {
    QString name;
    FieldType type = FieldType::String;
    int length = 0;    // text width in characters; digits for numbers (0: the format's default)
    int precision = 0; // decimals of a double field
};

// The attribute layout of a dataset (without the Shape and FeatureId fields).
class TableDesc {
public:
    int fieldCount() const { return static_cast<int>(mFields.size()); }
    // Grows or shrinks the list; new fields are text fields without a name.
    void setFieldCount(int n) { mFields.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    // Indexes are 0-based; out-of-range reads give an empty description, writes are ignored.
    FieldDesc field(int index) const;
    void setField(int index, const FieldDesc& desc);
    QString fieldName(int index) const { return field(index).name; }
    FieldType fieldType(int index) const { return field(index).type; }
    int fieldLength(int index) const { return field(index).length; }
    void setFieldName(int index, const QString& name);
    void setFieldType(int index, FieldType type);
    void setFieldLength(int index, int length);
    void add(const FieldDesc& desc) { mFields.push_back(desc); }
    // Index of a field by name ignoring case; -1 when absent.
    int indexOf(const QString& name) const;
    const std::vector<FieldDesc>& fields() const { return mFields; }

private:
    std::vector<FieldDesc> mFields;
};

// Statistics of a numeric field over the records of a record set (null values skipped).
struct FieldStatistics {
    int count = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double sum = 0.0;
    double mean = 0.0;
    double stdDev = 0.0; // population standard deviation
};

enum class EditMode : int { None = 0, InProgress = 1, Add = 2 };

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

// A field of the current record. Owned by its record set; valid as long as it.
class Field {
public:
    QString name() const;
    FieldType type() const;
    int length() const;
    // Value of the current record (null QVariant at the end of the set or for an empty
    // value). For the Shape field, use shape().
    QVariant value() const;
    // The value as text: numbers in their shortest decimal form, booleans "True"/"False",
    // shapes "Point", "Line" or "Polygon".
    QString valueAsString() const;
    // The current record's shape, a new object; null at the end or for a record without one.
    ShapePtr shape() const;
    // Writes into the record being edited; false when not editing, the field is read-only or
    // the value does not convert to the field's type. A text is refused when the file's
    // character set (UTF-8 for files this component creates) lacks one of its characters,
    // and cut after the last whole character that fits a field too narrow for it; lastError()
    // says which.
    bool setValue(const QVariant& value);
    bool setShape(const Shape& shape);

private:
    friend class Recordset;
    Field(Recordset* owner, int index) : mOwner(owner), mIndex(index) {}
    Recordset* mOwner;
    int mIndex;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Cursor. A new record set stands on its first record.
    bool eof() const;
    void moveFirst();
    void moveNext();
    // Number of records in the set (a scan for filtered sets); 0 when unreadable.
    int recordCount() const;

    int fieldCount() const;
    Field* field(int index);           // null when out of range
    Field* field(const QString& name); // ignoring case; null when absent
    // The attribute layout (without Shape and FeatureId).
    TableDesc tableDesc() const;
    ShapeType shapeType() const;

    // True when the records can be written (a shapefile whose files are writable). The file
    // is opened for writing only from addNew() or edit() until stopEditing().
    bool updatable() const;
    EditMode editMode() const;
    bool edit();   // open the current record for changes
    bool addNew(); // start a new, empty record
    bool update(); // write the record being edited into the file
    void cancelUpdate();
    bool stopEditing(); // end editing and flush the file

    // Over all records of the set: statistics of a numeric field (nullopt when the field is
    // absent, not numeric or has no values) and the distinct texts of any field in the order
    // first met. Both leave the cursor where it was.
    std::optional<FieldStatistics> calculateStatistics(const QString& fieldName) const;
    QStringList distinctValues(const QString& fieldName) const;

    // Text of the last failure (empty when none).
    QString lastError() const;

    struct Impl;
    // Internal: record sets are made by MapLayer.
    explicit Recordset(std::unique_ptr<Impl> impl);
    Impl* impl() const { return mImpl.get(); }

private:
    std::unique_ptr<Impl> mImpl;
    std::vector<Field> mFields;
};

} // namespace fenmap

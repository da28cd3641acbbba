// TableDesc, Recordset and Field on GDAL/OGR: table layout, cursor moves, and reading and
// writing field values and shapes.
#include "mapcomponent/records.h"

#include "mapcomponent/recordsetimpl.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <limits>

namespace fenmap {

using detail::QuietErrors;

namespace {

// Column numbers of a Recordset: 0 is the shape, 1 the feature id, and the table's attributes
// start at 2. TableDesc numbers attributes from 0, so Field subtracts kFirstAttribute before
// asking it.
constexpr int kShapeField = 0;
constexpr int kFeatureIdField = 1;
constexpr int kFirstAttribute = 2;

} // namespace

// ---------------------------------------------------------------------------------------------
// TableDesc

FieldDesc TableDesc::field(int index) const {
    // An index out of range gives a default FieldDesc, not an error.
    if (index < 0 || index >= fieldCount()) {
        return {};
    }
    return mFields[static_cast<std::size_t>(index)];
}

// The setters ignore an index out of range; they never grow the field list.
void TableDesc::setField(int index, const FieldDesc& desc) {
    if (index >= 0 && index < fieldCount()) {
        mFields[static_cast<std::size_t>(index)] = desc;
    }
}

void TableDesc::setFieldName(int index, const QString& name) {
    if (index >= 0 && index < fieldCount()) {
        mFields[static_cast<std::size_t>(index)].name = name;
    }
}

void TableDesc::setFieldType(int index, FieldType type) {
    if (index >= 0 && index < fieldCount()) {
        mFields[static_cast<std::size_t>(index)].type = type;
    }
}

void TableDesc::setFieldLength(int index, int length) {
    if (index >= 0 && index < fieldCount()) {
        mFields[static_cast<std::size_t>(index)].length = length;
    }
}

// Compares names without case, so with duplicate names the first one wins; -1 when none matches.
// The result is an attribute index (from 0), not a Recordset field number.
int TableDesc::indexOf(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i) {
        if (mFields[static_cast<std::size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Recordset::Impl

std::unique_ptr<Recordset::Impl> Recordset::Impl::open(GeoDatasetPtr dataset, const QString& filter,
                                                       std::optional<std::vector<GIntBig>> fids) {
    // A null dataset, or a layer that cannot be opened for reading, gives null.
    if (!dataset) {
        return nullptr;
    }
    auto opened = detail::openLayer(*dataset, false);
    if (!opened) {
        return nullptr;
    }
    QuietErrors quiet;
    auto impl = std::make_unique<Impl>();
    impl->dataset = std::move(dataset);
    impl->opened = std::move(*opened);
    // Only the ability to write is recorded here; the writing handle is opened later, on the first
    // edit, by ensureWriter.
    impl->canWrite = impl->dataset->updatable();
    impl->filter = filter.trimmed();
    impl->fids = std::move(fids);
    OGRLayer* layer = impl->opened.layer;
    // The filter is trimmed, so blanks alone mean no filter. A filter the driver rejects fails the
    // whole open instead of giving an unfiltered recordset.
    if (!impl->filter.isEmpty() &&
        layer->SetAttributeFilter(impl->filter.toUtf8().constData()) != OGRERR_NONE) {
        return nullptr;
    }
    impl->table = detail::tableDescOf(*layer->GetLayerDefn(), impl->opened.logical);
    impl->geomType = layer->GetGeomType();
    // A new recordset is already on its first record, or at eof when there is none.
    impl->moveFirst();
    return impl;
}

// Skips ids that give no feature and stops on the first that does; eof once fidPos passes the
// list. Example: fids {3, 99, 5} with 99 missing: moveFirst loads 3, moveNext tries 99, fails, and
// lands on 5 at fidPos 2.
void Recordset::Impl::loadFid() {
    QuietErrors quiet;
    current.reset();
    while (fidPos < fids->size()) {
        OGRFeatureUniquePtr f(opened.layer->GetFeature((*fids)[fidPos]));
        if (f) {
            current = std::move(f);
            eof = false;
            return;
        }
        ++fidPos;
    }
    eof = true;
}

// Skips features that acceptsFeature rejects. current is cleared first, so at eof it stays null.
void Recordset::Impl::readNext() {
    QuietErrors quiet;
    current.reset();
    while (OGRFeature* raw = opened.layer->GetNextFeature()) {
        OGRFeatureUniquePtr f(raw);
        if (detail::acceptsFeature(*dataset, *f)) {
            current = std::move(f);
            eof = false;
            return;
        }
    }
    eof = true;
}

// With a fid list the records come in the list's order, otherwise in the layer's reading order.
void Recordset::Impl::moveFirst() {
    if (fids) {
        fidPos = 0;
        loadFid();
    } else {
        opened.layer->ResetReading();
        readNext();
    }
}

// Opens a second, updatable handle on the first edit and keeps it. A dataset that is not updatable
// fails with no error text; a handle that cannot be opened for writing sets one.
bool Recordset::Impl::ensureWriter() {
    if (writer) {
        return true;
    }
    if (!canWrite) {
        return false;
    }
    auto w = detail::openLayer(*dataset, true);
    if (!w || !w->updatable) {
        error = QStringLiteral("The file cannot be opened for writing");
        return false;
    }
    writer = std::move(*w);
    return true;
}

// Syncs and drops the writer, then replaces the reading handle with a new one so reads see the
// written data. Returns the sync result; when the reopen fails it returns false and keeps the old
// handle.
bool Recordset::Impl::finishWriting() {
    if (!writer) {
        return true;
    }
    QuietErrors quiet;
    const bool synced = writer->layer->SyncToDisk() == OGRERR_NONE;
    writer.reset();
    auto reader = detail::openLayer(*dataset, false);
    if (!reader) {
        return false;
    }
    OGRLayer* layer = reader->layer;
    // The filter is applied again, but a failure here is not reported.
    if (!filter.isEmpty()) {
        layer->SetAttributeFilter(filter.toUtf8().constData());
    }
    // Without a fid list the new reader continues after the current record: a current fid of 4
    // sets the next read to index 5. This only holds where fids are places in the file.
    if (!fids && current && current->GetFID() != OGRNullFID) {
        // Shapefile features are numbered by their place in the file.
        layer->SetNextByIndex(current->GetFID() + 1);
    }
    opened = std::move(*reader);
    // Writes may have changed the number of records, so the cached count is dropped.
    count.reset();
    return synced;
}

// At eof nothing moves.
void Recordset::Impl::moveNext() {
    if (eof) {
        return;
    }
    if (fids) {
        ++fidPos;
        loadFid();
    } else {
        readNext();
    }
}

// Reads through its own handle, so the recordset's cursor is left where it is. For shapefiles and
// coverages geometry reading is skipped when not wanted.
void Recordset::Impl::forEach(const std::function<void(const OGRFeature&)>& visit,
                              bool geometry) const {
    auto second = detail::openLayer(*dataset, false);
    if (!second) {
        return;
    }
    QuietErrors quiet;
    OGRLayer* layer = second->layer;
    if (!geometry &&
        (dataset->kind() == DatasetKind::Shapefile || dataset->kind() == DatasetKind::Coverage)) {
        const char* ignored[] = {"OGR_GEOMETRY", nullptr};
        layer->SetIgnoredFields(ignored);
    }
    // A fid list is visited in its order, with ids that give no feature skipped; the filter is not
    // applied on this path.
    if (fids) {
        for (GIntBig fid : *fids) {
            OGRFeatureUniquePtr f(layer->GetFeature(fid));
            if (f) {
                visit(*f);
            }
        }
        return;
    }
    // A rejected filter visits nothing, with no error.
    if (!filter.isEmpty() &&
        layer->SetAttributeFilter(filter.toUtf8().constData()) != OGRERR_NONE) {
        return;
    }
    for (auto& f : *layer) {
        if (detail::acceptsFeature(*dataset, *f)) {
            visit(*f);
        }
    }
}

namespace detail {

// Null for the shape column, a missing feature id, an index out of range, or an unset or null
// field. dBASE logical columns are decoded from their text, the boolean subtype gives a bool,
// other integers a qlonglong.
QVariant fieldValue(const OGRFeature& f, int index, const std::vector<bool>& logical) {
    if (index == kShapeField) {
        return {};
    }
    if (index == kFeatureIdField) {
        return f.GetFID() == OGRNullFID ? QVariant() : QVariant(qlonglong(f.GetFID()));
    }
    const int i = index - kFirstAttribute;
    if (i < 0 || i >= f.GetFieldCount() || !f.IsFieldSetAndNotNull(i)) {
        return {};
    }
    if (static_cast<std::size_t>(i) < logical.size() && logical[i]) {
        return dbaseLogicalValue(f.GetFieldAsString(i));
    }
    const OGRFieldDefn* defn = f.GetFieldDefnRef(i);
    switch (defn->GetType()) {
    case OFTInteger:
        if (defn->GetSubType() == OFSTBoolean) {
            return QVariant(f.GetFieldAsInteger(i) != 0);
        }
        return QVariant(qlonglong(f.GetFieldAsInteger(i)));
    case OFTInteger64:
        return QVariant(qlonglong(f.GetFieldAsInteger64(i)));
    case OFTReal:
        return QVariant(f.GetFieldAsDouble(i));
    case OFTDate:
    case OFTDateTime: {
        // The time parts are read but dropped; an invalid date, such as one of all zeros, gives
        // null.
        int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
        float ss = 0;
        f.GetFieldAsDateTime(i, &y, &m, &d, &hh, &mm, &ss, &tz);
        const QDate date(y, m, d);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    default:
        return QVariant(QString::fromUtf8(f.GetFieldAsString(i)));
    }
}

// The text form used by valueAsString and distinctValues: "True"/"False", doubles in their
// shortest round-trip form (0.1 gives "0.1"), dates as yyyy-MM-dd. A null value becomes an empty
// string.
QString valueText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Field

QString Field::name() const {
    // The two fixed columns have fixed names, and field(name) finds them first, so an attribute
    // named "Shape" or "FeatureId" cannot be reached by name.
    if (mIndex == kShapeField) {
        return QStringLiteral("Shape");
    }
    if (mIndex == kFeatureIdField) {
        return QStringLiteral("FeatureId");
    }
    return mOwner->impl()->table.fieldName(mIndex - kFirstAttribute);
}

// Any geometry type other than point, multipoint or line, unknown and none included, is reported
// as Polygon.
FieldType Field::type() const {
    if (mIndex == kShapeField) {
        switch (detail::shapeTypeOf(mOwner->impl()->geomType)) {
        case ShapeType::Point:
            return FieldType::Point;
        case ShapeType::MultiPoint:
            return FieldType::MultiPoint;
        case ShapeType::Line:
            return FieldType::Line;
        default:
            return FieldType::Polygon;
        }
    }
    if (mIndex == kFeatureIdField) {
        return FieldType::Long;
    }
    return mOwner->impl()->table.fieldType(mIndex - kFirstAttribute);
}

// The fixed columns have length 0.
int Field::length() const {
    if (mIndex < kFirstAttribute) {
        return 0;
    }
    return mOwner->impl()->table.fieldLength(mIndex - kFirstAttribute);
}

// With no feature shown the value is null.
QVariant Field::value() const {
    const OGRFeature* f = mOwner->impl()->shown();
    return f ? detail::fieldValue(*f, mIndex, mOwner->impl()->opened.logical) : QVariant();
}

// The shape column's text is the name of its kind, never the geometry itself.
QString Field::valueAsString() const {
    if (mIndex == kShapeField) {
        switch (type()) {
        case FieldType::Point:
        case FieldType::MultiPoint:
            return QStringLiteral("Point");
        case FieldType::Line:
            return QStringLiteral("Line");
        default:
            return QStringLiteral("Polygon");
        }
    }
    return detail::valueText(value());
}

// Only column 0 gives a shape; null for other columns or when no feature is shown.
ShapePtr Field::shape() const {
    const OGRFeature* f = mOwner->impl()->shown();
    if (mIndex != kShapeField || !f) {
        return nullptr;
    }
    return detail::shapeFromOgr(f->GetGeometryRef());
}

// Only during edit or addNew. The feature id is never written, and the shape column takes only
// null, which clears the geometry.
bool Field::setValue(const QVariant& value) {
    Recordset::Impl* impl = mOwner->impl();
    if (!impl->editing || mIndex < kFirstAttribute) {
        if (mIndex == kShapeField && impl->editing && value.isNull()) {
            impl->editing->SetGeometryDirectly(nullptr);
            return true;
        }
        return false;
    }
    OGRFeature* f = impl->editing.get();
    const int i = mIndex - kFirstAttribute;
    if (i >= f->GetFieldCount()) {
        return false;
    }
    // A null value makes the field null, whatever its type.
    if (value.isNull()) {
        f->SetFieldNull(i);
        return true;
    }
    const auto& logical = impl->opened.logical;
    if (static_cast<std::size_t>(i) < logical.size() && logical[i]) {
        // dBASE logical columns are stored as "T" or "F".
        f->SetField(i, value.toBool() ? "T" : "F");
        return true;
    }
    const OGRFieldDefn* defn = f->GetFieldDefnRef(i);
    bool ok = true;
    switch (defn->GetType()) {
    case OFTInteger:
        if (defn->GetSubType() == OFSTBoolean) {
            f->SetField(i, value.toBool() ? 1 : 0);
        } else {
            // The value must convert and fit 32 bits: 3000000000 fails and the field keeps its old
            // value.
            const qlonglong v = value.toLongLong(&ok);
            ok = ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
            if (ok) {
                f->SetField(i, static_cast<int>(v));
            }
        }
        break;
    case OFTInteger64: {
        const qlonglong v = value.toLongLong(&ok);
        if (ok) {
            f->SetField(i, static_cast<GIntBig>(v));
        }
        break;
    }
    case OFTReal: {
        // NaN and infinities are refused.
        const double v = value.toDouble(&ok);
        ok = ok && std::isfinite(v);
        if (ok) {
            f->SetField(i, v);
        }
        break;
    }
    case OFTDate:
    case OFTDateTime: {
        // Only the date part is stored, even in a date-time column.
        const QDate d = value.toDate();
        ok = d.isValid();
        if (ok) {
            f->SetField(i, d.year(), d.month(), d.day());
        }
        break;
    }
    default: {
        // The width of a dBASE text counts bytes of the file's character set: a text is
        // refused when that set lacks one of its characters and otherwise cut between
        // characters, not inside one as the driver would.
        QString problem;
        // With a writer the text is fitted to the layer's encoding and the column width. A problem
        // is kept in the error text even when a cut text is still stored; no text at all means
        // refused.
        const std::optional<QString> stored =
            impl->writer ? detail::storableText(value.toString(),
                                                detail::layerEncoding(*impl->writer->layer),
                                                defn->GetWidth(), problem)
                         : std::optional<QString>(value.toString());
        if (!problem.isEmpty()) {
            impl->error = problem;
        }
        ok = stored.has_value();
        if (ok) {
            f->SetField(i, stored->toUtf8().constData());
        }
        break;
    }
    }
    return ok;
}

// Only column 0, and only during an edit. The shape is converted to the layer's geometry type; a
// failed conversion leaves the geometry unchanged. The feature takes ownership of the new
// geometry.
bool Field::setShape(const Shape& shape) {
    Recordset::Impl* impl = mOwner->impl();
    if (!impl->editing || mIndex != kShapeField) {
        return false;
    }
    std::unique_ptr<OGRGeometry> g = detail::shapeToOgr(shape, impl->geomType);
    if (!g) {
        return false;
    }
    impl->editing->SetGeometryDirectly(g.release());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {
    // One Field for each column, the two fixed ones included; the vector is never resized
    // afterwards, so the pointers field() returns stay valid.
    const int n = kFirstAttribute + mImpl->table.fieldCount();
    mFields.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        mFields.push_back(Field(this, i));
    }
}

// Pending writes are synced, errors ignored; the reading handle is not reopened.
Recordset::~Recordset() {
    if (mImpl && mImpl->writer) {
        QuietErrors quiet;
        mImpl->writer->layer->SyncToDisk();
    }
}

bool Recordset::eof() const {
    return mImpl->eof;
}

void Recordset::moveFirst() {
    mImpl->moveFirst();
}

void Recordset::moveNext() {
    mImpl->moveNext();
}

// The count is cached until a write clears it. With a fid list it is the list's length, missing
// features included. Shapefiles and coverages ask the driver (a negative answer counts as 0);
// other kinds count by reading every record, filter and acceptsFeature applied.
int Recordset::recordCount() const {
    if (mImpl->count) {
        return *mImpl->count;
    }
    QuietErrors quiet;
    int n = 0;
    const DatasetKind kind = mImpl->dataset->kind();
    if (mImpl->fids) {
        n = static_cast<int>(mImpl->fids->size());
    } else if (kind == DatasetKind::Shapefile || kind == DatasetKind::Coverage) {
        n = static_cast<int>(std::max<GIntBig>(0, mImpl->opened.layer->GetFeatureCount(TRUE)));
    } else {
        mImpl->forEach([&n](const OGRFeature&) { ++n; });
    }
    mImpl->count = n;
    return n;
}

int Recordset::fieldCount() const {
    return static_cast<int>(mFields.size());
}

Field* Recordset::field(int index) {
    if (index < 0 || index >= fieldCount()) {
        return nullptr;
    }
    return &mFields[static_cast<std::size_t>(index)];
}

// The name is trimmed and compared without case; the first match wins.
Field* Recordset::field(const QString& name) {
    const QString wanted = name.trimmed();
    for (Field& f : mFields) {
        if (f.name().compare(wanted, Qt::CaseInsensitive) == 0) {
            return &f;
        }
    }
    return nullptr;
}

TableDesc Recordset::tableDesc() const {
    return mImpl->table;
}

ShapeType Recordset::shapeType() const {
    return detail::shapeTypeOf(mImpl->geomType);
}

bool Recordset::updatable() const {
    return mImpl->canWrite;
}

EditMode Recordset::editMode() const {
    return mImpl->mode;
}

// Fails during another edit, at eof or without a record. The edit works on a copy; the current
// record stays as it was until update.
bool Recordset::edit() {
    if (!updatable() || mImpl->eof || !mImpl->current || mImpl->editing || !mImpl->ensureWriter()) {
        return false;
    }
    mImpl->editing.reset(mImpl->current->Clone());
    mImpl->mode = EditMode::InProgress;
    return true;
}

// Needs no current record, so it works at eof too. The blank feature follows the writing handle's
// layout.
bool Recordset::addNew() {
    if (!updatable() || mImpl->editing || !mImpl->ensureWriter()) {
        return false;
    }
    mImpl->editing.reset(new OGRFeature(mImpl->writer->layer->GetLayerDefn()));
    mImpl->mode = EditMode::Add;
    return true;
}

// CreateFeature for a new record, SetFeature for an edited one. The error state is reset first so
// the message kept on failure comes from this write.
bool Recordset::update() {
    if (!mImpl->editing || !mImpl->writer) {
        mImpl->error = QStringLiteral("No record is being edited");
        return false;
    }
    QuietErrors quiet;
    CPLErrorReset();
    OGRLayer* layer = mImpl->writer->layer;
    const OGRErr err = mImpl->mode == EditMode::Add ? layer->CreateFeature(mImpl->editing.get())
                                                    : layer->SetFeature(mImpl->editing.get());
    if (err != OGRERR_NONE) {
        mImpl->error = QString::fromUtf8(CPLGetLastErrorMsg());
        return false;
    }
    // Written through at once, so other readers of the file (and ogrinfo) see the record.
    layer->SyncToDisk();
    // On success the written feature becomes the current record and the mode returns to
    // InProgress, so another update after addNew goes through SetFeature.
    mImpl->wroteInSession = true;
    mImpl->current = std::move(mImpl->editing);
    mImpl->eof = false;
    mImpl->mode = EditMode::InProgress;
    mImpl->count.reset();
    return true;
}

// Drops the edit. When nothing was written in this session the writer is closed as well, so the
// reader needs no reopening.
void Recordset::cancelUpdate() {
    mImpl->editing.reset();
    if (mImpl->wroteInSession) {
        mImpl->mode = EditMode::InProgress;
    } else {
        mImpl->mode = EditMode::None;
        mImpl->writer.reset();
    }
}

// Always ends the session; the result is that of finishWriting.
bool Recordset::stopEditing() {
    mImpl->editing.reset();
    mImpl->mode = EditMode::None;
    mImpl->wroteInSession = false;
    return mImpl->finishWriting();
}

// Only for Long and Double fields, over all records read without geometry; null values are
// skipped. Example 2, 4, 6: mean 4, m2 ends at 8, stdDev sqrt(8/3), about 1.633 (divided by the
// count, not count - 1).
std::optional<FieldStatistics> Recordset::calculateStatistics(const QString& fieldName) const {
    auto* self = const_cast<Recordset*>(this);
    const Field* f = self->field(fieldName);
    if (!f || !(f->type() == FieldType::Long || f->type() == FieldType::Double)) {
        return std::nullopt;
    }
    const int index = f->mIndex;
    FieldStatistics s;
    double m2 = 0.0;
    s.minimum = std::numeric_limits<double>::infinity();
    s.maximum = -std::numeric_limits<double>::infinity();
    mImpl->forEach(
        [&](const OGRFeature& feature) {
            const QVariant v = detail::fieldValue(feature, index, mImpl->opened.logical);
            if (v.isNull()) {
                return;
            }
            const double x = v.toDouble();
            ++s.count;
            s.sum += x;
            s.minimum = std::min(s.minimum, x);
            s.maximum = std::max(s.maximum, x);
            // Welford's running variance (Knuth, TAOCP vol. 2, 3rd ed., 4.2.2, p. 232).
            const double delta = x - s.mean;
            s.mean += delta / s.count;
            m2 += delta * (x - s.mean);
        },
        false);
    // No non-null value gives no statistics, not infinite minimum and maximum.
    if (s.count == 0) {
        return std::nullopt;
    }
    s.stdDev = std::sqrt(m2 / s.count);
    return s;
}

// Compared by their text form, in first-seen order; nulls appear as one empty string. The shape
// column gives an empty list; the feature id column is allowed.
QStringList Recordset::distinctValues(const QString& fieldName) const {
    auto* self = const_cast<Recordset*>(this);
    const Field* f = self->field(fieldName);
    QStringList values;
    if (!f || f->mIndex == kShapeField) {
        return values;
    }
    const int index = f->mIndex;
    QSet<QString> seen;
    mImpl->forEach(
        [&](const OGRFeature& feature) {
            const QString text =
                detail::valueText(detail::fieldValue(feature, index, mImpl->opened.logical));
            if (!seen.contains(text)) {
                seen.insert(text);
                values << text;
            }
        },
        false);
    return values;
}

// The methods above only ever set this text, on a failure.
QString Recordset::lastError() const {
    return mImpl->error;
}

} // namespace fenmap

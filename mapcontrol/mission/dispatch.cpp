// The dispatch ids of the mission classes, member registration and lookup, and calls by id
// through the objects' meta-object calls.
#include "mission/dispatch.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <vector>

namespace fenmap {

namespace {

// Field members take get and put by value; kProperty below grants the same two kinds, so rows of
// the two sorts differ only in the id range they use.
constexpr unsigned kField = DispatchGet | DispatchPut;
// Object-valued fields take get and put by reference but not put by value, so invoke rejects
// DispatchPut on them with a "has no put accessor" error.
constexpr unsigned kObjectField = DispatchGet | DispatchPutRef;
constexpr unsigned kProperty = DispatchGet | DispatchPut;
// Object-valued properties accept both put kinds; both reach the same property write in invoke.
constexpr unsigned kObjectProperty = DispatchGet | DispatchPut | DispatchPutRef;

// One registration row; kinds is a mask of DispatchKind flags, e.g. kObjectProperty is 1 | 2 | 4 =
// 7.
struct Row {
    const char* className;
    const char* member;
    std::int32_t id;
    unsigned kinds;
};

// The dispatch ids of the type library Fenlow 1.0 for the mission classes.
// Fields are 0x4003xxxx, properties 0x6803xxxx, methods 0x6003xxxx.
const Row kMissionMembers[] = {
    {"clsArea", "Visible", 0x40030005, kField},
    {"clsArea", "POA", 0x40030007, kField},
    {"clsArea", "POD", 0x40030008, kField},
    {"clsArea", "POS", 0x40030009, kField},
    {"clsArea", "PDEN", 0x4003000A, kField},
    {"clsArea", "ShadeValue", 0x4003000B, kField},
    {"clsArea", "ShadeColor", 0x4003000C, kField},
    {"clsArea", "ShadeBool", 0x4003000D, kField},
    {"clsArea", "Selected", 0x4003000E, kField},
    {"clsArea", "AreaColor", 0x68030003, kProperty},
    {"clsArea", "AreaPolygon", 0x68030002, kObjectProperty},
    {"clsArea", "Areaname", 0x68030001, kProperty},
    {"clsArea", "AreaID", 0x68030000, kProperty},
    {"clsArea", "AddGridLine", 0x60030005, DispatchMethod},
    {"clsArea", "GetGridCount", 0x60030006, DispatchMethod},
    {"clsArea", "GetGridLine", 0x60030007, DispatchMethod},

    {"clsTrail", "StartElevation", 0x40030006, kField},
    {"clsTrail", "EndElevation", 0x40030007, kField},
    {"clsTrail", "DescElevation", 0x40030008, kField},
    {"clsTrail", "AscElevation", 0x40030009, kField},
    {"clsTrail", "Selected", 0x4003000A, kField},
    {"clsTrail", "Visible", 0x4003000B, kField},
    {"clsTrail", "TrailName", 0x68030005, kProperty},
    {"clsTrail", "AreaColor", 0x68030004, kProperty},
    {"clsTrail", "AreaLine", 0x68030003, kObjectProperty},
    {"clsTrail", "BufferPoly", 0x68030002, DispatchGet | DispatchPutRef},
    {"clsTrail", "BufferColor", 0x68030001, kProperty},
    {"clsTrail", "TrailId", 0x68030000, kProperty},

    {"clsConRing", "Selected", 0x40030002, kField},
    {"clsConRing", "ConRing", 0x68030001, DispatchGet | DispatchPutRef},
    {"clsConRing", "AreaColor", 0x68030000, kProperty},

    {"ConRings", "ConRing", 0x40030000, kObjectField},
    {"ConRings", "ConType", 0x40030001, kField},

    {"clsBearing", "BearingColor", 0x68030003, kProperty},
    {"clsBearing", "BearingPoint1", 0x68030002, kProperty},
    {"clsBearing", "BearingPoint2", 0x68030001, kProperty},
    {"clsBearing", "BearingAngle", 0x68030000, kProperty},

    {"clsPntInt", "MapPnt", 0x40030000, kObjectField},
    {"clsPntInt", "PntName", 0x40030001, kField},
    {"clsPntInt", "PntColor", 0x40030002, kField},
    {"clsPntInt", "Selected", 0x40030003, kField},

    {"clsSecA", "SectorLines", 0x40030000, kObjectField},
    {"clsSecA", "SecColor", 0x40030001, kField},
    {"clsSecA", "SectorAngles", 0x40030002, kObjectField},

    {"clsCallPoint", "x", 0x40030000, kField},
    {"clsCallPoint", "y", 0x40030001, kField},

    {"clsCallAss", "CallPoints", 0x40030000, kObjectField},
    {"clsCallAss", "CallColor", 0x40030001, kField},
    {"clsCallAss", "CallName", 0x40030002, kField},
    {"clsCallAss", "Visible", 0x40030003, kField},

    {"TempSelect", "TypeInt", 0x40030000, kField},
    {"TempSelect", "IndexInt", 0x40030001, kField},
    {"TempSelect", "pTrail", 0x40030002, kObjectField},
    {"TempSelect", "pArea", 0x40030003, kObjectField},
    {"TempSelect", "pPntInt", 0x40030004, kObjectField},
    {"TempSelect", "pConRing", 0x40030005, kObjectField},
};

// Formats an id as eight uppercase hex digits, zero-padded: 0x4003000A gives "4003000A". The cast
// to quint32 keeps a negative id from printing with a minus sign.
QString hexId(std::int32_t id) {
    return QStringLiteral("%1").arg(quint32(id), 8, 16, QLatin1Char('0')).toUpper();
}

// Names a single accessor kind for messages; a value that is not exactly one flag falls through to
// "?".
const char* kindName(DispatchKind kind) {
    switch (kind) {
    case DispatchGet:
        return "get";
    case DispatchPut:
        return "put";
    case DispatchPutRef:
        return "put by reference";
    case DispatchMethod:
        return "call";
    }
    return "?";
}

// Converts an argument to the member's type; an invalid argument becomes the
// type's empty value.
QVariant convertArgument(const QVariant& arg, QMetaType type, const QString& what) {
    // An invalid argument becomes a default-constructed value of the member's type, so a put with
    // no value empties the member.
    if (!arg.isValid())
        return QVariant(type);
    // An argument already of exactly the target type is passed on without a conversion attempt.
    if (arg.metaType() == type)
        return arg;
    QVariant v = arg;
    // QVariant::convert works on the copy; when it fails, the message names both the wanted type
    // and the given one.
    if (!v.convert(type))
        throw DispatchError(
            QStringLiteral("%1 takes %2; the %3 given does not convert.")
                .arg(what, QString::fromLatin1(type.name()), QString::fromLatin1(arg.typeName()))
                .toStdString());
    return v;
}

} // namespace

// Each row of kMissionMembers goes through registerMember, so a row that clashes with an earlier
// one throws DispatchError out of the first instance() call.
DispatchTable::DispatchTable() {
    for (const Row& r : kMissionMembers)
        registerMember(r.className, r.member, r.id, r.kinds);
}

DispatchTable& DispatchTable::instance() {
    // Function-local static: built once, on the first call, with its initialisation made
    // thread-safe by the language.
    static DispatchTable table;
    return table;
}

void DispatchTable::registerMember(const QByteArray& className, const QByteArray& member,
                                   std::int32_t id, unsigned kinds) {
    // Every read and write of both maps holds mMutex; the two maps must hold the same set of
    // members at all times.
    QMutexLocker lock(&mMutex);
    const auto byName = mByName.find({className, member});
    if (byName != mByName.end()) {
        // Registering the identical id and kinds again is accepted silently; e.g. registering
        // clsArea.POA with 0x40030007 and kField a second time returns here.
        if (byName->second.id == id && byName->second.kinds == kinds)
            return;
        throw DispatchError(QStringLiteral("%1.%2 already has dispatch id %3.")
                                .arg(QString::fromLatin1(className), QString::fromLatin1(member),
                                     hexId(byName->second.id))
                                .toStdString());
    }
    // Ids are unique per class only: clsArea and clsTrail both use 0x68030000, because the key
    // pairs the class name with the id.
    const auto byId = mById.find({className, id});
    if (byId != mById.end())
        throw DispatchError(QStringLiteral("Dispatch id %1 of %2 already names %3.")
                                .arg(hexId(id), QString::fromLatin1(className),
                                     QString::fromLatin1(byId->second.member))
                                .toStdString());
    // The same record is stored in both maps, keyed once by name and once by id.
    const DispatchMember m{className, member, id, kinds};
    mByName.emplace(std::make_pair(className, member), m);
    mById.emplace(std::make_pair(className, id), m);
}

std::optional<std::int32_t> DispatchTable::dispatchId(const QByteArray& className,
                                                      const QByteArray& member) const {
    QMutexLocker lock(&mMutex);
    // Lookup is an exact byte match of class and member; case matters, so "areaid" does not find
    // "AreaID".
    const auto it = mByName.find({className, member});
    if (it == mByName.end())
        return std::nullopt;
    return it->second.id;
}

std::optional<DispatchMember> DispatchTable::member(const QByteArray& className,
                                                    std::int32_t id) const {
    QMutexLocker lock(&mMutex);
    const auto it = mById.find({className, id});
    if (it == mById.end())
        return std::nullopt;
    // A copy of the record is returned, so the caller holds no reference into the map once the
    // lock is released.
    return it->second;
}

QList<DispatchMember> DispatchTable::members(const QByteArray& className) const {
    QMutexLocker lock(&mMutex);
    QList<DispatchMember> result;
    // Both keys order by class, then id; starting at the smallest int32 for the class and walking
    // until the class changes visits its members by increasing id, e.g. for clsArea the 0x4003
    // fields, then the 0x6003 methods, then the 0x6803 properties.
    for (auto it = mById.lower_bound({className, INT32_MIN});
         it != mById.end() && it->first.first == className; ++it)
        result.append(it->second);
    return result;
}

QByteArray DispatchTable::automationClassName(const QObject* object) {
    // Example: a Qt class named "fenmap::clsArea" yields "clsArea"; a name without "::" is
    // returned whole.
    QByteArray name = object->metaObject()->className();
    const qsizetype colons = name.lastIndexOf("::");
    return colons < 0 ? name : name.mid(colons + 2);
}

// Calls go through the object's own qt_metacall rather than QMetaProperty and
// QMetaMethod, so that an exception raised by a member (a collection's range
// error) passes only through code built with exceptions on its way back.
QVariant DispatchTable::invoke(QObject* target, std::int32_t id, DispatchKind kind,
                               const QVariantList& args) const {
    // A null target is rejected before any lookup.
    if (!target)
        throw DispatchError("A dispatch call needs an object.");
    // The member is found under the object's unqualified Qt class name, so the Qt class must bear
    // the type library's class name.
    const QByteArray className = automationClassName(target);
    const std::optional<DispatchMember> m = member(className, id);
    if (!m)
        throw DispatchError(QStringLiteral("%1 has no member with dispatch id %2.")
                                .arg(QString::fromLatin1(className), hexId(id))
                                .toStdString());
    const QString what =
        QStringLiteral("%1.%2").arg(QString::fromLatin1(className), QString::fromLatin1(m->member));
    // The requested kind must be one of the registered flags; e.g. DispatchMethod on clsArea.POA,
    // a kField member, throws.
    if (!(m->kinds & kind))
        throw DispatchError(QStringLiteral("%1 has no %2 accessor.")
                                .arg(what, QString::fromLatin1(kindName(kind)))
                                .toStdString());
    const QMetaObject* mo = target->metaObject();

    if (kind == DispatchMethod) {
        // Only methods declared by the object's own class are searched, from methodOffset on;
        // those of base classes are not found. The first method with the member's name is taken,
        // and a wrong argument count throws rather than trying another overload.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod method = mo->method(i);
            if (method.name() != m->member)
                continue;
            if (method.parameterCount() != args.size())
                throw DispatchError(QStringLiteral("%1 takes %2 argument(s), not %3.")
                                        .arg(what)
                                        .arg(method.parameterCount())
                                        .arg(args.size())
                                        .toStdString());
            // All converted values are built before any pointer into them is taken; reserve keeps
            // push_back from reallocating, and argv is filled only afterwards, so its pointers
            // stay valid during the call.
            std::vector<QVariant> converted;
            converted.reserve(std::size_t(args.size()));
            for (int p = 0; p < args.size(); ++p)
                converted.push_back(convertArgument(args[p], method.parameterMetaType(p), what));
            QVariant result;
            std::vector<void*> argv(std::size_t(args.size()) + 1, nullptr);
            // Slot 0 of argv receives the return value; for a void method it stays null and result
            // stays an invalid QVariant.
            if (method.returnMetaType().isValid() &&
                method.returnMetaType().id() != QMetaType::Void) {
                result = QVariant(method.returnMetaType());
                argv[0] = result.data();
            }
            for (std::size_t p = 0; p < converted.size(); ++p)
                argv[p + 1] = converted[p].data();
            // The absolute method index is passed, as the class's generated qt_metacall expects.
            target->qt_metacall(QMetaObject::InvokeMetaMethod, i, argv.data());
            return result;
        }
        throw DispatchError(
            QStringLiteral("%1 is not an invokable method of the object.").arg(what).toStdString());
    }

    // indexOfProperty searches base classes too, so inherited properties are reachable, unlike
    // methods.
    const int index = mo->indexOfProperty(m->member.constData());
    if (index < 0)
        throw DispatchError(
            QStringLiteral("%1 is not a property of the object.").arg(what).toStdString());
    const QMetaProperty property = mo->property(index);
    if (kind == DispatchGet) {
        // The value is default-constructed in the property's type so ReadProperty has storage of
        // that type to write into.
        QVariant value(property.metaType());
        void* argv[] = {value.data(), nullptr};
        target->qt_metacall(QMetaObject::ReadProperty, index, argv);
        return value;
    }
    // Both put kinds take exactly one value; zero or two arguments throw.
    if (args.size() != 1)
        throw DispatchError(QStringLiteral("%1 takes one value to %2.")
                                .arg(what, QString::fromLatin1(kindName(kind)))
                                .toStdString());
    QVariant value = convertArgument(args.first(), property.metaType(), what);
    int status = -1;
    int flags = 0;
    // The four slots follow the layout a property write uses: the value's storage, the QVariant
    // itself, a status and flags. Put by value and put by reference take this same path.
    void* argv[] = {value.data(), &value, &status, &flags};
    target->qt_metacall(QMetaObject::WriteProperty, index, argv);
    // A put returns an invalid QVariant.
    return {};
}

} // namespace fenmap

// The dispatch table of the automation classes and calls by dispatch id.
#pragma once
// Dispatch identifiers of the automation classes, and calls by identifier.
//
// Each class of the type library gives each member a fixed dispatch id; a
// host that binds late looks the id up by class and member name once and
// then calls by id with an accessor kind (get, put, put-by-reference, method).
// The table starts with the ten mission classes; other parts of the library
// (the control frame) register their own classes with registerMember.
// Calls reach the object's Qt properties and invokable methods of the same
// name.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QVariant>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>

class QObject;

namespace fenmap {

// Accessor kinds, combined as bit flags in DispatchMember::kinds.
enum DispatchKind : unsigned {
    DispatchGet = 1,    // property get
    DispatchPut = 2,    // property put (by value)
    DispatchPutRef = 4, // property put by reference (object values)
    DispatchMethod = 8, // method call
};

struct DispatchMember {
    QByteArray className; // automation class name, without namespace ("clsArea")
    QByteArray member;    // member name as the type library spells it ("AreaPolygon")
    std::int32_t id = 0;  // dispatch id (0x68030002)
    unsigned kinds = 0;   // DispatchKind flags that exist
};

// A failed lookup or call: unknown class, member or id, an accessor kind the
// member lacks, or an argument that does not convert to the member's type.
class DispatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DispatchTable {
public:
    // The process's table, holding the mission classes from the start.
    static DispatchTable& instance();

    // Adds a member. Registering the same member with the same id and kinds
    // again is harmless; a different id for a registered member, or a
    // registered id for another member of the class, throws DispatchError.
    void registerMember(const QByteArray& className, const QByteArray& member, std::int32_t id,
                        unsigned kinds);

    std::optional<std::int32_t> dispatchId(const QByteArray& className,
                                           const QByteArray& member) const;
    std::optional<DispatchMember> member(const QByteArray& className, std::int32_t id) const;
    // Every member of a class, by increasing id.
    QList<DispatchMember> members(const QByteArray& className) const;

    // Calls member `id` of the object's class with the accessor kind. Get
    // returns the value; put and put-by-reference take one argument (an
    // invalid QVariant stores an empty value, such as a null shape); a method
    // takes its arguments in order and returns its result (invalid for none).
    // Arguments are converted to the member's types. Errors of the member
    // itself (such as CollectionError) reach the caller unchanged.
    QVariant invoke(QObject* target, std::int32_t id, DispatchKind kind,
                    const QVariantList& args = {}) const;

    // The automation class name of an object: its Qt class name without namespace.
    static QByteArray automationClassName(const QObject* object);

private:
    DispatchTable();
    mutable QMutex mMutex;
    std::map<std::pair<QByteArray, QByteArray>, DispatchMember> mByName;
    std::map<std::pair<QByteArray, std::int32_t>, DispatchMember> mById;
};

} // namespace fenmap

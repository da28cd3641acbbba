// Automation of the mission classes: members by name and dispatch id, and
// calls by id as a late-binding host makes them.
#include "mission/dispatch.h"
#include "mission/missionobjects.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

#include <functional>

using namespace fenmap;

namespace {

std::unique_ptr<QObject> create(const QByteArray& className) {
    static const std::map<QByteArray, std::function<QObject*()>> factories = {
        {"clsArea", [] { return new clsArea; }},
        {"clsTrail", [] { return new clsTrail; }},
        {"clsConRing", [] { return new clsConRing; }},
        {"ConRings", [] { return new ConRings; }},
        {"clsBearing", [] { return new clsBearing; }},
        {"clsPntInt", [] { return new clsPntInt; }},
        {"clsSecA", [] { return new clsSecA; }},
        {"clsCallPoint", [] { return new clsCallPoint; }},
        {"clsCallAss", [] { return new clsCallAss; }},
        {"TempSelect", [] { return new TempSelect; }},
    };
    return std::unique_ptr<QObject>(factories.at(className)());
}

const QByteArray kClasses[] = {"clsArea",   "clsTrail", "clsConRing",   "ConRings",   "clsBearing",
                               "clsPntInt", "clsSecA",  "clsCallPoint", "clsCallAss", "TempSelect"};

// Every member of the table exists on its class as a property (or method) of
// the same name, and every property of a class is in the table: a misspelt
// name on either side would leave a host unable to reach the member.
TEST(DispatchTest, TableAndClassesAgreeMemberForMember) {
    const DispatchTable& table = DispatchTable::instance();
    for (const QByteArray& cls : kClasses) {
        SCOPED_TRACE(cls.toStdString());
        const auto object = create(cls);
        EXPECT_EQ(DispatchTable::automationClassName(object.get()), cls);
        const QMetaObject* mo = object->metaObject();
        const QList<DispatchMember> members = table.members(cls);
        ASSERT_FALSE(members.isEmpty());
        for (const DispatchMember& m : members) {
            SCOPED_TRACE(m.member.toStdString());
            if (m.kinds & DispatchMethod) {
                bool found = false;
                for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
                    found = found || mo->method(i).name() == m.member;
                EXPECT_TRUE(found);
            } else {
                const int index = mo->indexOfProperty(m.member.constData());
                ASSERT_GE(index, mo->propertyOffset());
                EXPECT_TRUE(mo->property(index).isWritable());
                // Reading every member of a fresh object works.
                EXPECT_NO_THROW(table.invoke(object.get(), m.id, DispatchGet));
            }
        }
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            EXPECT_TRUE(table.dispatchId(cls, mo->property(i).name()).has_value())
                << mo->property(i).name();
    }
}

TEST(DispatchTest, IdsAreThoseOfTheTypeLibrary) {
    struct Case {
        const char* cls;
        const char* member;
        std::int32_t id;
    } cases[] = {
        {"clsArea", "Visible", 0x40030005},         {"clsArea", "Selected", 0x4003000E},
        {"clsArea", "AreaID", 0x68030000},          {"clsArea", "GetGridLine", 0x60030007},
        {"clsTrail", "BufferPoly", 0x68030002},     {"clsTrail", "Visible", 0x4003000B},
        {"clsConRing", "Selected", 0x40030002},     {"ConRings", "ConType", 0x40030001},
        {"clsBearing", "BearingAngle", 0x68030000}, {"clsPntInt", "Selected", 0x40030003},
        {"clsSecA", "SectorAngles", 0x40030002},    {"clsCallPoint", "y", 0x40030001},
        {"clsCallAss", "Visible", 0x40030003},      {"TempSelect", "pConRing", 0x40030005},
    };
    const DispatchTable& table = DispatchTable::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.member);
        EXPECT_EQ(table.dispatchId(c.cls, c.member), c.id);
        const auto m = table.member(c.cls, c.id);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->member, QByteArray(c.member));
    }
    // Names are exact and case-sensitive; ids belong to their class.
    EXPECT_FALSE(table.dispatchId("clsArea", "AreaName"));
    EXPECT_FALSE(table.dispatchId("clsArea", "visible"));
    EXPECT_FALSE(table.member("clsCallPoint", 0x68030000));
}

TEST(DispatchTest, FreshObjectsReadTheirInitialValuesThroughDispatch) {
    const DispatchTable& table = DispatchTable::instance();
    clsArea area;
    clsTrail trail;
    clsCallAss call;
    TempSelect sel;
    struct Case {
        QObject* object;
        std::int32_t id;
        QVariant expected;
    } cases[] = {
        {&area, 0x40030005, false},                          // Visible
        {&area, 0x40030007, 0.0f},                           // POA
        {&area, 0x4003000B, QVariant::fromValue(quint8(0))}, // ShadeValue
        {&area, 0x68030000, QVariant::fromValue(qint16(0))}, // AreaID
        {&area, 0x68030001, QString()},                      // Areaname
        {&trail, 0x4003000B, false},                         // Visible
        {&trail, 0x68030000, qint32(0)},                     // TrailId
        {&call, 0x40030003, false},                          // Visible
        {&sel, 0x40030000, QVariant::fromValue(qint16(0))},  // TypeInt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DispatchTable::automationClassName(c.object).constData()
                                        << " " << std::hex << c.id);
        const QVariant v = table.invoke(c.object, c.id, DispatchGet);
        EXPECT_EQ(v.metaType(), c.expected.metaType()) << v.typeName();
        EXPECT_EQ(v, c.expected);
    }
    EXPECT_FALSE(table.invoke(&sel, 0x40030003, DispatchGet).value<AreaPtr>());
    EXPECT_FALSE(table.invoke(&area, 0x68030002, DispatchGet).value<PolygonPtr>());
}

TEST(DispatchTest, PutAndPutByReferenceStoreTheSameShapeObject) {
    const DispatchTable& table = DispatchTable::instance();
    clsArea area;
    auto polygon = std::make_shared<Polygon>(std::vector<Points>{Points{{0, 0}, {0, 1}, {1, 1}}});
    table.invoke(&area, 0x68030002, DispatchPut, {QVariant::fromValue(polygon)});
    EXPECT_EQ(area.AreaPolygon(), polygon);
    auto other = std::make_shared<Polygon>();
    table.invoke(&area, 0x68030002, DispatchPutRef, {QVariant::fromValue(other)});
    EXPECT_EQ(area.AreaPolygon(), other);
    EXPECT_EQ(table.invoke(&area, 0x68030002, DispatchGet).value<PolygonPtr>(), other);
    // A change made through the caller's reference is seen through the area.
    other->addPart(Points{{5, 5}, {6, 6}, {5, 6}});
    EXPECT_FALSE(area.AreaPolygon()->isEmpty());
    // Nothing (an invalid value) by reference empties it.
    table.invoke(&area, 0x68030002, DispatchPutRef, {QVariant()});
    EXPECT_FALSE(area.AreaPolygon());

    // BufferPoly has get and putref only; reading creates and keeps one polygon.
    clsTrail trail;
    const auto created = table.invoke(&trail, 0x68030002, DispatchGet).value<PolygonPtr>();
    ASSERT_TRUE(created);
    EXPECT_EQ(table.invoke(&trail, 0x68030002, DispatchGet).value<PolygonPtr>(), created);
    EXPECT_THROW(table.invoke(&trail, 0x68030002, DispatchPut, {QVariant::fromValue(polygon)}),
                 DispatchError);
    table.invoke(&trail, 0x68030002, DispatchPutRef, {QVariant::fromValue(polygon)});
    EXPECT_EQ(trail.BufferPoly(), polygon);

    // The selection record takes objects by reference.
    TempSelect sel;
    auto selected = std::make_shared<clsArea>();
    table.invoke(&sel, 0x40030003, DispatchPutRef, {QVariant::fromValue(selected)});
    EXPECT_EQ(sel.pArea, selected);
    EXPECT_THROW(table.invoke(&sel, 0x40030003, DispatchPut, {QVariant::fromValue(selected)}),
                 DispatchError);
}

TEST(DispatchTest, ValuesConvertToTheMemberTypeOrAreRefused) {
    const DispatchTable& table = DispatchTable::instance();
    clsArea area;
    table.invoke(&area, 0x68030000, DispatchPut, {QVariant(17)}); // Long to Integer
    EXPECT_EQ(area.AreaID(), 17);
    table.invoke(&area, 0x68030001, DispatchPut, {QStringLiteral("O'Brien's gully")});
    EXPECT_EQ(area.Areaname(), QStringLiteral("O'Brien's gully"));
    table.invoke(&area, 0x40030007, DispatchPut, {0.25}); // Double to Single
    EXPECT_FLOAT_EQ(area.POA, 0.25f);
    table.invoke(&area, 0x40030005, DispatchPut, {true});
    EXPECT_TRUE(area.Visible);

    struct Bad {
        std::int32_t id;
        DispatchKind kind;
        QVariantList args;
        const char* says;
    } bad[] = {
        {0x68030000, DispatchPut, {QStringLiteral("twelve")}, "does not convert"},
        {0x68030002,
         DispatchPut,
         {QVariant::fromValue(std::make_shared<Line>())},
         "does not convert"},
        {0x68030000, DispatchPut, {}, "one value"},
        {0x68030000, DispatchMethod, {}, "no call accessor"},
        {0x40030005, DispatchPutRef, {true}, "no put by reference accessor"},
        {0x7fffffff, DispatchGet, {}, "no member with dispatch id 7FFFFFFF"},
        {0x60030007, DispatchMethod, {}, "takes 1 argument(s), not 0"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.says);
        try {
            table.invoke(&area, b.id, b.kind, b.args);
            ADD_FAILURE() << "accepted";
        } catch (const DispatchError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(area.AreaID(), 17);
}

TEST(DispatchTest, MethodsRunByIdAndRangeErrorsReachTheCaller) {
    const DispatchTable& table = DispatchTable::instance();
    clsArea area;
    EXPECT_EQ(table.invoke(&area, 0x60030006, DispatchMethod).value<qint16>(), 0);
    auto line = std::make_shared<Line>(std::vector<Points>{Points{{0, 0}, {1, 1}}});
    table.invoke(&area, 0x60030005, DispatchMethod, {QVariant::fromValue(line)});
    EXPECT_EQ(table.invoke(&area, 0x60030006, DispatchMethod).value<qint16>(), 1);
    EXPECT_EQ(table.invoke(&area, 0x60030007, DispatchMethod, {1}).value<LinePtr>(), line);
    EXPECT_THROW(table.invoke(&area, 0x60030007, DispatchMethod, {2}), CollectionError);
}

// A class of another part of the library joins the same table.
class HostControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint16 MissionID MEMBER MissionID)

public:
    qint16 MissionID = 1;
    QString lastTask;
    Q_INVOKABLE void doTask(const QString& buttonKey) { lastTask = buttonKey; }
};

TEST(DispatchTest, OtherClassesRegisterTheirOwnIds) {
    DispatchTable& table = DispatchTable::instance();
    table.registerMember("HostControl", "MissionID", 0x68030001, DispatchGet | DispatchPut);
    table.registerMember("HostControl", "doTask", 0x6003001B, DispatchMethod);
    table.registerMember("HostControl", "doTask", 0x6003001B, DispatchMethod); // again: harmless
    EXPECT_THROW(table.registerMember("HostControl", "doTask", 0x60030005, DispatchMethod),
                 DispatchError);
    EXPECT_THROW(table.registerMember("HostControl", "AddFile", 0x6003001B, DispatchMethod),
                 DispatchError);
    // The same id in another class is that class's business.
    EXPECT_EQ(table.dispatchId("clsArea", "Areaname"), 0x68030001);

    HostControl control;
    table.invoke(&control, 0x68030001, DispatchPut, {12});
    EXPECT_EQ(control.MissionID, 12);
    table.invoke(&control, 0x6003001B, DispatchMethod, {QStringLiteral("AddArea")});
    EXPECT_EQ(control.lastTask, QStringLiteral("AddArea"));
}

} // namespace

#include "test_dispatch.moc"

// Every statement of the incident database against SQLite and, when
// FENMAP_TEST_PG names a server, PostgreSQL.
#include "mission/incidentdb.h"
#include "scratchdb.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

using namespace fenmap;
using namespace fenmap::test;
using Kind = IncidentDbError::Kind;

namespace {

class IncidentDbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::PostgreSql && testServer().isEmpty())
            GTEST_SKIP() << "FENMAP_TEST_PG is not set; ./test.sh starts a throw-away "
                            "PostgreSQL server and sets it";
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        db = scratch->open();
    }

    qlonglong count(const char* table) const {
        return scratch->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }

    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<IncidentDatabase> db;
};

std::string paramName(const ::testing::TestParamInfo<Backend>& info) {
    return backendName(info.param).toStdString();
}

// Expects the call to throw IncidentDbError of the kind, with every fragment
// in its message.
template <class Fn>
void expectError(Fn&& fn, Kind kind, std::initializer_list<const char*> fragments) {
    try {
        fn();
        ADD_FAILURE() << "no error";
    } catch (const IncidentDbError& e) {
        EXPECT_EQ(int(e.kind()), int(kind)) << e.what();
        for (const char* f : fragments)
            EXPECT_NE(std::string(e.what()).find(f), std::string::npos)
                << "\"" << f << "\" not in: " << e.what();
    }
}

// Compares a stored value with the expected one by the expected value's type
// (drivers report integers, reals and dates with different variant types).
void expectStored(const QVariant& stored, const QVariant& expected, const QString& column) {
    SCOPED_TRACE(column.toStdString());
    switch (expected.typeId()) {
    case QMetaType::Double:
        EXPECT_DOUBLE_EQ(stored.toDouble(), expected.toDouble());
        break;
    case QMetaType::Int:
        EXPECT_EQ(stored.toLongLong(), expected.toLongLong());
        break;
    case QMetaType::QDate: {
        // The database's own date; a test run across midnight may see either day.
        const qint64 days = expected.toDate().daysTo(stored.toDate());
        EXPECT_TRUE(days == 0 || days == 1) << stored.toString().toStdString();
        break;
    }
    default:
        EXPECT_EQ(stored.toString().toStdString(), expected.toString().toStdString());
    }
}

using ColumnValues = QList<QPair<QString, QVariant>>;

void expectRow(const ScratchDatabase& scratch, const QString& table, const QString& where,
               const QVariantList& binds, const ColumnValues& expected) {
    QStringList columns;
    for (const auto& [c, v] : expected)
        columns << c;
    const auto rows = scratch.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                        .arg(columns.join(QStringLiteral(", ")), table, where),
                                    binds);
    ASSERT_EQ(rows.size(), 1);
    for (int i = 0; i < expected.size(); ++i)
        expectStored(rows[0][i], expected[i].second, expected[i].first);
}

// The table's columns, for checking that a row test names every one of them.
QStringList tableColumns(const ScratchDatabase& scratch, Backend backend, const QString& table) {
    const auto rows = scratch.query(
        backend == Backend::Sqlite
            ? QStringLiteral("SELECT name FROM pragma_table_info(?)")
            : QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                             "table_name = ? AND table_schema = current_schema()"),
        {table});
    QStringList names;
    for (const auto& r : rows)
        names << r[0].toString().toLower();
    return names;
}

// Every column but the id must have an expected value.
void expectEveryColumnNamed(const QStringList& columns, const QString& idColumn,
                            const ColumnValues& expected) {
    ASSERT_FALSE(columns.isEmpty());
    for (const QString& c : columns) {
        if (c == idColumn)
            continue;
        const bool named = std::any_of(expected.begin(), expected.end(),
                                       [&](const auto& e) { return e.first == c; });
        EXPECT_TRUE(named) << "no expected value for column " << c.toStdString();
    }
}

MissionAreaInput sampleArea(const QString& name) {
    MissionAreaInput a;
    a.areaName = name;
    a.sizeKm2 = 2.5;
    a.accessHours = 0.75;
    a.exitHours = 1.25;
    a.baselineDesc = {QStringLiteral("river"), QStringLiteral("ridge"), QStringLiteral("road"),
                      QStringLiteral("fence")};
    a.baselineLength = {1.5, 2.5, 3.5, 4.5};
    a.consensusPoa = {10, 20, 30, 40, 50, 60};
    return a;
}

MissionRouteInput sampleRoute(const QString& name) {
    MissionRouteInput r;
    r.trailName = name;
    r.conditions = QStringLiteral("muddy");
    r.direction = QStringLiteral("north");
    r.lengthKm = 3.25;
    r.startElevation = 410;
    r.endElevation = 980;
    r.ascentElevation = 640;
    r.descentElevation = 70;
    r.accessHours = 0.5;
    r.exitHours = 1.5;
    r.taskHours = 4;
    r.consensusPoa = {1, 2, 3, 4, 5, 6};
    r.weightingFactor = 0.25;
    return r;
}

TEST_P(IncidentDbTest, EmptyTablesGiveTheFirstIdsAndIdsCountPerMissionOrPerTable) {
    // Route ids and default ids start at 0, area ids and route numbers at 1.
    EXPECT_EQ(db->nextMissionAreaId(5), 1);
    EXPECT_EQ(db->nextRouteNumber(5), 1);
    EXPECT_EQ(db->nextRouteId(), 0);
    EXPECT_EQ(db->nextDefaultAreaId(), 0);
    EXPECT_EQ(db->nextDefaultRouteId(), 0);

    EXPECT_EQ(db->insertMissionArea(5, sampleArea(QStringLiteral("A"))), 1);
    EXPECT_EQ(db->insertMissionArea(5, sampleArea(QStringLiteral("B"))), 2);
    EXPECT_EQ(db->insertMissionArea(6, sampleArea(QStringLiteral("C"))), 1);
    EXPECT_EQ(db->nextMissionAreaId(5), 3);

    const NewRoute r1 = db->insertMissionRoute(5, sampleRoute(QStringLiteral("R1")));
    const NewRoute r2 = db->insertMissionRoute(5, sampleRoute(QStringLiteral("R2")));
    const NewRoute r3 = db->insertMissionRoute(6, sampleRoute(QStringLiteral("R3")));
    EXPECT_EQ(r1.routeId, 0);
    EXPECT_EQ(r1.routeNumber, 1);
    EXPECT_EQ(r2.routeId, 1);
    EXPECT_EQ(r2.routeNumber, 2);
    EXPECT_EQ(r3.routeId, 2);     // ids run over the whole table,
    EXPECT_EQ(r3.routeNumber, 1); // numbers per mission

    EXPECT_EQ(db->insertDefaultArea({}), 0);
    EXPECT_EQ(db->insertDefaultArea({}), 1);
    EXPECT_EQ(db->insertDefaultRoute({}), 0);
    EXPECT_EQ(db->insertDefaultRoute({}), 1);

    const auto areas =
        scratch->query(QStringLiteral("SELECT imissid, imsareaid FROM ms_area ORDER BY 1, 2"));
    ASSERT_EQ(areas.size(), 3);
    EXPECT_EQ(areas[2][0].toInt(), 6);
    EXPECT_EQ(areas[2][1].toInt(), 1);
}

TEST_P(IncidentDbTest, InsertsStoreEveryColumn) {
    const QDate today = QDate::currentDate();
    const auto check = [&](const QString& table, const QString& idColumn, int id,
                           const ColumnValues& expected) {
        SCOPED_TRACE(table.toStdString());
        expectEveryColumnNamed(tableColumns(*scratch, GetParam(), table), idColumn, expected);
        expectRow(*scratch, table, idColumn + QStringLiteral(" = ?"), {id}, expected);
    };
    const std::int16_t areaId = db->insertMissionArea(7, sampleArea(QStringLiteral("Creek bed")));
    check(QStringLiteral("ms_area"), QStringLiteral("imsareaid"), areaId,
          {{"imissid", 7},
           {"iparentid", 0},
           {"tsegmented", today},
           {"iarea_number", 0},
           {"carea_name", "Creek bed"},
           {"nsize", 2.5},
           {"naccess_hours", 0.75},
           {"nexit_hours", 1.25},
           {"cbaseline_desc1", "river"},
           {"cbaseline_desc2", "ridge"},
           {"cbaseline_desc3", "road"},
           {"cbaseline_desc4", "fence"},
           {"nbaseline_length1", 1.5},
           {"nbaseline_length2", 2.5},
           {"nbaseline_length3", 3.5},
           {"nbaseline_length4", 4.5},
           {"nconsensus_poa_1", 10.0},
           {"nconsensus_poa_2", 20.0},
           {"nconsensus_poa_3", 30.0},
           {"nconsensus_poa_4", 40.0},
           {"nconsensus_poa_5", 50.0},
           {"nconsensus_poa_6", 60.0},
           {"mphoto", " "},
           {"mcomments", " "},
           {"iinitpoa", 0},
           {"icurrpoa", 0}});

    const NewRoute route = db->insertMissionRoute(7, sampleRoute(QStringLiteral("Old mill path")));
    check(QStringLiteral("ms_trail"), QStringLiteral("imstrailid"), route.routeId,
          {{"imissid", 7},
           {"itrail_number", 1},
           {"ctrail_name", "Old mill path"},
           {"cconditions", "muddy"},
           {"cdirection", "north"},
           {"nlength", 3.25},
           {"nstart_elevation", 410.0},
           {"nend_elevation", 980.0},
           {"nelevation_ascent", 640.0},
           {"nelevation_descent", 70.0},
           {"naccess_hours", 0.5},
           {"nexit_hours", 1.5},
           {"ntask_hours", 4.0},
           {"mcomments", " "},
           {"nconsensus_poa_1", 1.0},
           {"nconsensus_poa_2", 2.0},
           {"nconsensus_poa_3", 3.0},
           {"nconsensus_poa_4", 4.0},
           {"nconsensus_poa_5", 5.0},
           {"nconsensus_poa_6", 6.0},
           {"nweighting_factor", 0.25},
           {"mphoto", " "}});

    DefaultAreaInput da;
    da.areaName = QStringLiteral("Quarry");
    da.sizeKm2 = 0.5;
    da.accessHours = 2;
    da.exitHours = 3;
    da.baselineDesc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d")};
    da.baselineLength = {5, 6, 7, 8};
    da.comments = QStringLiteral("steep sides\nno fence");
    const std::int16_t daId = db->insertDefaultArea(da);
    check(QStringLiteral("dfltarea"), QStringLiteral("idfareaid"), daId,
          {{"carea_name", "Quarry"},
           {"nsize", 0.5},
           {"naccess_hours", 2.0},
           {"nexit_hours", 3.0},
           {"cbaseline_desc1", "a"},
           {"cbaseline_desc2", "b"},
           {"cbaseline_desc3", "c"},
           {"cbaseline_desc4", "d"},
           {"nbaseline_length1", 5.0},
           {"nbaseline_length2", 6.0},
           {"nbaseline_length3", 7.0},
           {"nbaseline_length4", 8.0},
           {"mcomments", "steep sides\nno fence"},
           {"mphoto", " "}});

    DefaultRouteInput dr;
    dr.trailName = QStringLiteral("Fire road");
    dr.conditions = QStringLiteral("dry");
    dr.direction = QStringLiteral("east");
    dr.lengthKm = 12.5;
    dr.startElevation = 100;
    dr.endElevation = 200;
    dr.ascentElevation = 300;
    dr.descentElevation = 400;
    dr.accessHours = 1;
    dr.exitHours = 2;
    dr.taskHours = 5;
    dr.comments = QStringLiteral("gate locked at night");
    const std::int16_t drId = db->insertDefaultRoute(dr);
    check(QStringLiteral("dfltrail"), QStringLiteral("idftrailid"), drId,
          {{"ctrail_name", "Fire road"},
           {"cconditions", "dry"},
           {"cdirection", "east"},
           {"nlength", 12.5},
           {"nstart_elevation", 100.0},
           {"nend_elevation", 200.0},
           {"nelevation_ascent", 300.0},
           {"nelevation_descent", 400.0},
           {"naccess_hours", 1.0},
           {"nexit_hours", 2.0},
           {"ntask_hours", 5.0},
           {"mcomments", "gate locked at night"},
           {"mphoto", " "}});
}

TEST_P(IncidentDbTest, CallAssignmentsComeBackTrimmedWithPositionsInLoggingOrder) {
    db->insertCallAssignment(3, 11, QStringLiteral("Team Alpha      "), 1, 0.5);
    db->insertCallAssignment(3, 12, QStringLiteral("Team Bravo"), 2, 0.5);
    db->insertCallAssignment(4, 11, QStringLiteral("Other mission"), 1, 0.5);

    // Logged at minute k, inserted in shuffled order; x carries k.
    std::vector<int> minutes(40);
    for (int k = 0; k < 40; ++k)
        minutes[k] = k;
    std::shuffle(minutes.begin(), minutes.end(), std::mt19937(42));
    const QDateTime start(QDate(2026, 7, 3), QTime(23, 50), Qt::UTC); // crosses midnight
    for (int k : minutes)
        db->insertLoggedPosition(3, 11, {double(k), 45.0 + k / 100.0}, start.addSecs(60 * k));
    db->insertLoggedPosition(4, 11, {999, 999}, start);

    const auto rows = db->callAssignments(3);
    ASSERT_EQ(rows.size(), 2);
    QStringList names{rows[0].name, rows[1].name};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Team Alpha"), QStringLiteral("Team Bravo")}));

    const QList<LoggedPosition> positions = db->loggedPositions(3, 11);
    ASSERT_EQ(positions.size(), 40);
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(positions[k].x, k);
        EXPECT_DOUBLE_EQ(positions[k].y, 45.0 + k / 100.0);
    }
    EXPECT_TRUE(db->loggedPositions(3, 12).isEmpty()); // an assignment without positions

    const QList<CallAssignmentTrack> tracks = db->callAssignmentTracks(3);
    ASSERT_EQ(tracks.size(), 2);
    for (const CallAssignmentTrack& t : tracks) {
        EXPECT_EQ(t.positions.size(), t.id == 11 ? 40 : 0);
        if (t.id == 11) {
            EXPECT_EQ(t.positions.last().x, 39);
        }
    }
    EXPECT_TRUE(db->callAssignmentTracks(9).isEmpty()); // a mission without assignments
}

TEST_P(IncidentDbTest, ProbabilityOfDetectionIsZeroWithoutAMatchingRow) {
    db->insertCallAssignment(3, 1, QStringLiteral("T1"), 2, 0.75);
    db->insertCallAssignment(3, 2, QStringLiteral("T2"), 5, 0.0);
    scratch->query(QStringLiteral(
        "INSERT INTO i204 (imissid, i204id, cassignment_name, imsareaid) VALUES (3, 3, 'T3', 6)"));
    struct Case {
        std::int16_t mission, area;
        float pod;
    } cases[] = {
        {3, 2, 0.75f}, // the assignment's value
        {3, 9, 0.0f},  // no assignment for the area
        {4, 2, 0.0f},  // the area id of another mission
        {3, 6, 0.0f},  // an assignment without a value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mission << "/" << c.area);
        EXPECT_FLOAT_EQ(db->probabilityOfDetection(c.mission, c.area), c.pod);
    }
}

TEST_P(IncidentDbTest, SubjectProfilesComeBackInTableOrder) {
    const SubjectProfile rows[] = {
        {QStringLiteral("Hiker"), 1.1, 3.1, 5.8, 0, 10, 20, 30},
        {QStringLiteral("Child 1-3"), 0.3, 0.7, 1.2, 5, 15, 25, 35},
        {QStringLiteral("Dementia"), 0.5, 1.2, 2.0, 1, 2, 3, 4},
    };
    for (const SubjectProfile& p : rows)
        db->insertSubjectProfile(p);
    const QList<SubjectProfile> back = db->subjectProfiles();
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].iorder, rows[i].iorder);
        EXPECT_DOUBLE_EQ(back[i].npoa25, rows[i].npoa25);
        EXPECT_DOUBLE_EQ(back[i].npoa50, rows[i].npoa50);
        EXPECT_DOUBLE_EQ(back[i].npoa75, rows[i].npoa75);
        EXPECT_DOUBLE_EQ(back[i].navgsecahi, rows[i].navgsecahi);
        EXPECT_DOUBLE_EQ(back[i].navgseca75, rows[i].navgseca75);
        EXPECT_DOUBLE_EQ(back[i].navgseca50, rows[i].navgseca50);
        EXPECT_DOUBLE_EQ(back[i].navgseca25, rows[i].navgseca25);
    }
}

// Texts a planner may type: stored exactly as typed, or refused with the
// column's width; never executed.
TEST_P(IncidentDbTest, TypedTextsAreStoredUnchangedOrRefusedByWidth) {
    const QString mountain = QString::fromUtf8("\xF0\x9F\x8F\x94"); // outside the BMP
    struct Case {
        QString text;
        bool stored;
    } cases[] = {
        {QStringLiteral("O'Brien's ridge"), true},
        {QStringLiteral("\"quoted\" and 'single'"), true},
        {QStringLiteral("a; DROP TABLE ms_area; --"), true},
        {QStringLiteral("x'); DELETE FROM ms_trail; --"), true},
        {QStringLiteral("' OR '1'='1"), true},
        {QStringLiteral("SELECT * FROM i204 UNION SELECT"), true},
        {QString::fromUtf8("Zo\xC3\xAB \xE2\x80\x93 R\xC3\xBC"
                           "cken, \xE5\x8C\x97\xE5\x9D\xA1 ") +
             mountain,
         true},
        {QStringLiteral("  padded  "), true},
        {QString(), true},
        {QStringLiteral("\\x00 backslash \\ and %_ wildcards"), true},
        {mountain.repeated(60), true}, // 60 characters, 120 UTF-16 units: fits
        {QString(60, QLatin1Char('w')), true},
        {QString(61, QLatin1Char('w')), false},
        {QString(10000, QLatin1Char('w')), false},
    };
    std::int16_t mission = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        const qlonglong areasBefore = count("ms_area");
        const qlonglong routesBefore = count("ms_trail");
        if (c.stored) {
            const std::int16_t id = db->insertMissionArea(mission, sampleArea(c.text));
            EXPECT_EQ(scratch
                          ->scalar(QStringLiteral("SELECT carea_name FROM ms_area WHERE imissid = "
                                                  "? AND imsareaid = ?"),
                                   {mission, id})
                          .toString(),
                      c.text);
            const NewRoute r = db->insertMissionRoute(mission, sampleRoute(c.text));
            EXPECT_EQ(scratch
                          ->scalar(QStringLiteral("SELECT ctrail_name FROM ms_trail WHERE "
                                                  "imstrailid = ?"),
                                   {r.routeId})
                          .toString(),
                      c.text);
            EXPECT_EQ(count("ms_area"), areasBefore + 1);
        } else {
            expectError([&] { db->insertMissionArea(mission, sampleArea(c.text)); }, Kind::TooLong,
                        {"\"Area Name\"", "at most 60", "carea_name", "Nothing was stored"});
            expectError([&] { db->insertMissionRoute(mission, sampleRoute(c.text)); },
                        Kind::TooLong, {"\"Trail Name\"", "at most 60"});
            EXPECT_EQ(count("ms_area"), areasBefore);
            EXPECT_EQ(count("ms_trail"), routesBefore);
        }
        ++mission;
    }
    // Comments are memo columns: long texts are kept whole.
    DefaultAreaInput da;
    da.comments = QStringLiteral("it's; DROP TABLE dfltarea; ") + QString(10000, QLatin1Char('c'));
    const std::int16_t id = db->insertDefaultArea(da);
    EXPECT_EQ(
        scratch->scalar(QStringLiteral("SELECT mcomments FROM dfltarea WHERE idfareaid = ?"), {id})
            .toString(),
        da.comments);
    // Every table is still there.
    for (const char* t :
         {"i204", "i309", "ms_area", "ms_trail", "dfltarea", "dfltrail", "subjprof"})
        EXPECT_GE(count(t), 0) << t;
}

// Ids are 16-bit: an allocation past 32767 fails and writes nothing.
TEST_P(IncidentDbTest, IdsPastTheSixteenBitRangeAreRefused) {
    struct Case {
        const char* name;
        const char* seed; // rows already in the database
        const char* table;
        std::function<int(IncidentDatabase&)> insert;
        int expectedId; // -1: refused with IdRange, -2: refused with NegativeId
    };
    const Case cases[] = {
        {"area id at the limit", "INSERT INTO ms_area (imsareaid, imissid) VALUES (32766, 2)",
         "ms_area", [](IncidentDatabase& d) { return int(d.insertMissionArea(2, {})); }, 32767},
        {"area id past the limit", "INSERT INTO ms_area (imsareaid, imissid) VALUES (32767, 2)",
         "ms_area", [](IncidentDatabase& d) { return int(d.insertMissionArea(2, {})); }, -1},
        {"area ids count per mission", "INSERT INTO ms_area (imsareaid, imissid) VALUES (32767, 2)",
         "ms_area", [](IncidentDatabase& d) { return int(d.insertMissionArea(3, {})); }, 1},
        {"route id past the limit",
         "INSERT INTO ms_trail (imstrailid, imissid, itrail_number) VALUES (32767, 9, 1)",
         "ms_trail", [](IncidentDatabase& d) { return int(d.insertMissionRoute(2, {}).routeId); },
         -1},
        {"route number past the limit",
         "INSERT INTO ms_trail (imstrailid, imissid, itrail_number) VALUES (4, 2, 32767)",
         "ms_trail",
         [](IncidentDatabase& d) { return int(d.insertMissionRoute(2, {}).routeNumber); }, -1},
        {"negative route number",
         "INSERT INTO ms_trail (imstrailid, imissid, itrail_number) VALUES (4, 2, -5)", "ms_trail",
         [](IncidentDatabase& d) { return int(d.insertMissionRoute(2, {}).routeNumber); }, -2},
        {"default area id past the limit", "INSERT INTO dfltarea (idfareaid) VALUES (32767)",
         "dfltarea", [](IncidentDatabase& d) { return int(d.insertDefaultArea({})); }, -1},
        {"default route id past the limit", "INSERT INTO dfltrail (idftrailid) VALUES (32767)",
         "dfltrail", [](IncidentDatabase& d) { return int(d.insertDefaultRoute({})); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase fresh(GetParam());
        fresh.query(QString::fromLatin1(c.seed));
        auto d = fresh.open();
        const QString countText = QStringLiteral("SELECT count(*) FROM %1").arg(c.table);
        if (c.expectedId >= 0) {
            EXPECT_EQ(c.insert(*d), c.expectedId);
            EXPECT_EQ(fresh.scalar(countText).toInt(), 2);
        } else if (c.expectedId == -1) {
            expectError([&] { c.insert(*d); }, Kind::IdRange,
                        {"32768", "32767", "Nothing was stored"});
            EXPECT_EQ(fresh.scalar(countText).toInt(), 1);
        } else {
            // The fixed text alone: its kind tells that nothing was written.
            try {
                c.insert(*d);
                ADD_FAILURE() << "no error";
            } catch (const IncidentDbError& e) {
                EXPECT_EQ(int(e.kind()), int(Kind::NegativeId));
                EXPECT_EQ(e.message(), QStringLiteral("Could not access Quorl Trail Table."));
            }
            EXPECT_EQ(fresh.scalar(countText).toInt(), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, IncidentDbTest,
                         ::testing::Values(Backend::Sqlite, Backend::PostgreSql), paramName);

} // namespace

namespace {

// The widths the layer checks before a write are the widths the table
// scripts declare, in both dialects; and every text column the layer writes
// has one.
TEST(IncidentSchemaTest, ScriptsDeclareTheWidthsTheLayerChecks) {
    const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+)"));
    const QRegularExpression column(QStringLiteral("^\\s*(\\w+) varchar\\((\\d+)\\)"),
                                    QRegularExpression::MultilineOption);
    for (auto dialect :
         {IncidentDatabase::Dialect::Sqlite, IncidentDatabase::Dialect::PostgreSql}) {
        SCOPED_TRACE(int(dialect));
        QStringList tables;
        int textColumns = 0;
        for (const QString& statement : IncidentDatabase::schemaStatements(dialect)) {
            const auto t = table.match(statement);
            if (!t.hasMatch())
                continue;
            tables << t.captured(1);
            for (auto it = column.globalMatch(statement); it.hasNext();) {
                const auto c = it.next();
                ++textColumns;
                EXPECT_EQ(IncidentDatabase::columnWidth(t.captured(1), c.captured(1)),
                          c.captured(2).toInt())
                    << t.captured(1).toStdString() << "." << c.captured(1).toStdString();
            }
        }
        EXPECT_EQ(tables, (QStringList{"i204", "i309", "ms_area", "ms_trail", "dfltarea",
                                       "dfltrail", "subjprof"}));
        EXPECT_EQ(textColumns, 18);
    }
}

} // namespace

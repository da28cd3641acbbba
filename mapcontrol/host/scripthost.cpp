// The host's script objects: answers queued for prompts, dialogs driven by widget names, and
// the calls that read and steer the control and the map for scripts and the console.
#include "host/scripthost.h"

#include "host/hostsearch.h"
#include "host/hostwindow.h"
#include "mission/modulestate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fenmap {

// ---- DialogProxy

QWidget* DialogProxy::find(const QString& name) const {
    // Gives null when the proxy has no dialog. The lookup takes the first match in this order:
    // object name (searched through all descendants), then a button's caption, then a label's
    // exact text.
    if (!mDialog)
        return nullptr;
    if (auto* w = mDialog->findChild<QWidget*>(name))
        return w;
    // Widgets without a name are found by their caption.
    for (QAbstractButton* b : mDialog->findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')) == name)
            return b;
    for (QLabel* l : mDialog->findChildren<QLabel*>())
        if (l->text() == name)
            return l;
    return nullptr;
}

QString DialogProxy::title() const {
    return mDialog ? mDialog->windowTitle() : QString();
}

QString DialogProxy::text(const QString& name) const {
    // The widget types are tried in this order. A name that finds nothing, or a widget of any
    // other type, gives an empty string.
    QWidget* w = find(name);
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->value());
    // A table with header "Area", "POA" and one row "1", "0.3" reads as "Area\tPOA\n1\t0.3". An
    // empty cell or header gives an empty field.
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
        // The header, then each row: cells separated by tabs, rows by line ends.
        QStringList lines;
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QString());
        lines << cells.join(QLatin1Char('\t'));
        for (int r = 0; r < t->rowCount(); ++r) {
            cells.clear();
            for (int c = 0; c < t->columnCount(); ++c)
                cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
            lines << cells.join(QLatin1Char('\t'));
        }
        return lines.join(QLatin1Char('\n'));
    }
    return {};
}

// Returns true when the widget's type is one this method handles and the value was applied.
bool DialogProxy::set(const QString& name, const QJSValue& value) {
    QWidget* w = find(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(value.toString());
        return true;
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(value.toString());
        return true;
    }
    if (auto* r = qobject_cast<QRadioButton*>(w)) {
        // Turning a radio button on goes through click(), so its clicked and toggled signals fire
        // as they would for a person. A button that is already checked only gets setChecked.
        if (value.toBool() && !r->isChecked())
            r->click();
        else
            r->setChecked(value.toBool());
        return true;
    }
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(value.toBool());
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A JavaScript number selects by index. Text must match an item exactly; otherwise an
        // editable box takes it as its edit text, and a fixed box returns false. The string "2" is
        // looked up as text, not as index 2.
        if (value.isNumber()) {
            c->setCurrentIndex(value.toInt());
        } else {
            const int index = c->findText(value.toString());
            if (index >= 0)
                c->setCurrentIndex(index);
            else if (c->isEditable())
                c->setEditText(value.toString());
            else
                return false;
        }
        return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->setCurrentRow(value.toInt());
        return true;
    }
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(value.toInt());
        return true;
    }
    return false;
}

bool DialogProxy::click(const QString& name) {
    // Only buttons can be clicked. click() emits pressed, released and clicked as a real press
    // does.
    if (auto* b = qobject_cast<QAbstractButton*>(find(name))) {
        b->click();
        return true;
    }
    return false;
}

// ---- ScriptHost

ScriptHost::ScriptHost(HostWindow& window) : mWindow(window) {
    // The console extension gives scripts console.log and its kin.
    mEngine.installExtensions(QJSEngine::ConsoleExtension);
    mEngine.globalObject().setProperty(QStringLiteral("host"), mEngine.newQObject(this));
    // C++ ownership keeps the engine's garbage collector from ever deleting the ScriptHost it
    // exposes as host.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    // The filter sees every event of the application, so modal dialogs opened by any widget reach
    // eventFilter and handleDialog.
    qApp->installEventFilter(this);
    // The helpers every script may use (check, count, names, gisFolder, setSystem).
    QFile prelude(QStringLiteral(":/fenmap/host/prelude.js"));
    // Scripts rely on the prelude's helpers; when it fails or is missing, only a warning is
    // written and the engine still starts.
    if (prelude.open(QIODevice::ReadOnly)) {
        const QJSValue result =
            mEngine.evaluate(QString::fromUtf8(prelude.readAll()), QStringLiteral("prelude.js"));
        if (result.isError())
            qWarning("fenmap-host: prelude.js: %s", qPrintable(result.toString()));
    } else {
        qWarning("fenmap-host: the script prelude is missing from the program");
    }
}

void ScriptHost::bindControl() {
    // Needs a control to exist, so it can only take effect after the control is created. The
    // control stays owned by C++ and the engine must never collect it.
    if (UserControl1* c = mWindow.control()) {
        QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
        mEngine.globalObject().setProperty(QStringLiteral("control"), mEngine.newQObject(c));
    }
}

QString ScriptHost::evaluate(const QString& program, const QString& fileName) {
    // The name is kept for dialog handlers, whose errors name the script that was running.
    mScriptFile = fileName.isEmpty() ? QStringLiteral("script") : fileName;
    const QJSValue result = mEngine.evaluate(program, fileName);
    // quit() and handler errors interrupt the engine. Clearing the flag lets the next evaluation,
    // such as the console's next line, run again.
    mEngine.setInterrupted(false);
    // A dialog handler that threw stopped the script; its error is the script's.
    if (!mHandlerError.isEmpty())
        return std::exchange(mHandlerError, QString());
    // host.quit() stopped the script where it stood: not an error.
    if (mQuit)
        return {};
    // Errors read as "file:line: message", for example "run.js:12: ReferenceError: x is not
    // defined".
    if (result.isError())
        return QStringLiteral("%1:%2: %3")
            .arg(fileName.isEmpty() ? QStringLiteral("script") : fileName)
            .arg(result.property(QStringLiteral("lineNumber")).toInt())
            .arg(result.toString());
    // A value the program ends with is kept in output, so the console shows it.
    if (!result.isUndefined())
        output << result.toString();
    return {};
}

void ScriptHost::answerFile(const QString& path) {
    // The file, colour, choice and text answers are queued with the window's services. Button
    // answers stay here and are used by handleDialog.
    mWindow.services().queueFile(path);
}
void ScriptHost::answerColor(int bgr) {
    mWindow.services().queueColor(bgr);
}
void ScriptHost::answerChoice(int index) {
    mWindow.services().queueChoice(index);
}
void ScriptHost::answerText(const QString& text) {
    mWindow.services().queueText(text);
}
void ScriptHost::answerButton(const QString& name) {
    mButtonAnswers.push_back(name);
}
QStringList ScriptHost::messages() const {
    return mWindow.services().messages();
}

void ScriptHost::track(const QJSValue& points) {
    // Expects an array of [x, y] pairs. A missing coordinate becomes NaN, since that is what
    // undefined converts to as a number.
    std::vector<Point> list;
    const int n = points.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) {
        const QJSValue p = points.property(static_cast<quint32>(i));
        list.emplace_back(p.property(0).toNumber(), p.property(1).toNumber());
    }
    mWindow.tracker().queue(std::move(list));
}

bool ScriptHost::click(double x, double y, int button) {
    UserControl1* c = mWindow.control();
    if (!c)
        return false;
    MapWindow* map = c->Map1();
    // Map coordinates are turned into the map widget's pixels. A point outside the widget's
    // rectangle sends no event and returns false.
    const QPointF at = map->fromMapPoint(Point(x, y));
    if (!map->rect().contains(at.toPoint()))
        return false;
    // Button 2 is the right button, 4 the middle one, and any other value the left one.
    const Qt::MouseButton b = button == 2   ? Qt::RightButton
                              : button == 4 ? Qt::MiddleButton
                                            : Qt::LeftButton;
    // Press and release are delivered at once, not queued, so the click has taken effect when this
    // returns. The release reports no button still held.
    QMouseEvent press(QEvent::MouseButtonPress, at, map->mapToGlobal(at), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(map, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, map->mapToGlobal(at), b, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(map, &release);
    return true;
}

bool ScriptHost::press(const QString& name) {
    UserControl1* c = mWindow.control();
    if (!c)
        return false;
    // Buttons are looked up before actions, searching through all descendants. A disabled button
    // or action returns false without being triggered.
    if (auto* button = c->findChild<QAbstractButton*>(name)) {
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
    if (auto* action = c->findChild<QAction*>(name)) {
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    return false;
}

QString ScriptHost::text(const QString& name) const {
    UserControl1* c = mWindow.control();
    if (!c)
        return {};
    // A line edit is tried before a label, and a label before a button. The first one found by
    // that name gives the text.
    if (auto* edit = c->findChild<QLineEdit*>(name))
        return edit->text();
    if (auto* label = c->findChild<QLabel*>(name))
        return label->text();
    if (auto* button = c->findChild<QAbstractButton*>(name))
        return button->text();
    return {};
}

bool ScriptHost::move(double x, double y) {
    UserControl1* c = mWindow.control();
    if (!c)
        return false;
    MapWindow* map = c->Map1();
    // The same conversion and bounds check as click(), but a move holds no button.
    const QPointF at = map->fromMapPoint(Point(x, y));
    if (!map->rect().contains(at.toPoint()))
        return false;
    QMouseEvent moveEvent(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(map, &moveEvent);
    return true;
}

bool ScriptHost::menu(const QString& path) {
    return mWindow.triggerMenu(path);
}

bool ScriptHost::saveSessionAs(const QString& path) {
    return mWindow.saveSessionAs(path);
}

bool ScriptHost::openSession(const QString& path) {
    return mWindow.openSession(path);
}

bool ScriptHost::goTo(const QString& text) {
    return mWindow.goTo(text);
}

QJSValue ScriptHost::goToMark() {
    // The mark comes back as [x, y], or null when there is none.
    const std::optional<Point> p = mWindow.goToMark();
    if (!p)
        return QJSValue(QJSValue::NullValue);
    QJSValue a = mEngine.newArray(2);
    a.setProperty(0, p->x());
    a.setProperty(1, p->y());
    return a;
}

QString ScriptHost::title() const {
    return mWindow.windowTitle();
}

QJSValue ScriptHost::missions() {
    // Each mission becomes {id, name, days}, with the days as a JavaScript array in the catalog's
    // order.
    QJSValue list = mEngine.newArray();
    quint32 i = 0;
    for (const MissionSummary& m : mWindow.missions()) {
        QJSValue entry = mEngine.newObject();
        entry.setProperty(QStringLiteral("id"), m.id);
        entry.setProperty(QStringLiteral("name"), m.name);
        QJSValue days = mEngine.newArray();
        for (int d = 0; d < m.days.size(); ++d)
            days.setProperty(static_cast<quint32>(d), m.days[d]);
        entry.setProperty(QStringLiteral("days"), days);
        list.setProperty(i++, entry);
    }
    return list;
}

bool ScriptHost::chooseMission(int missionId, int dayId) {
    return mWindow.chooseMission(missionId, dayId);
}

bool ScriptHost::setMissionName(int missionId, const QString& name) {
    return mWindow.setMissionName(missionId, name);
}

bool ScriptHost::switchDatabase(const QString& location) {
    return mWindow.switchDatabase(location);
}

QString ScriptHost::statusText(int n) const {
    UserControl1* c = mWindow.control();
    return c ? c->statusText(n) : QString();
}

QStringList ScriptHost::visibleMenu() {
    // Lets pending events run first, so a popup opened by the previous click is visible by now.
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || !menu->isVisible())
            continue;
        // The first entry is the menu's object name, followed by its entries' texts. The menu is
        // closed, so a popup left open does not catch the script's next input.
        QStringList entries{menu->objectName()};
        for (QAction* a : menu->actions())
            entries << a->text();
        menu->close();
        return entries;
    }
    return {};
}

namespace {

Points pointsOf(const QJSValue& list) {
    // Same rule as track(): an array of [x, y] pairs, with a missing coordinate read as NaN.
    Points points;
    const int n = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) {
        const QJSValue p = list.property(static_cast<quint32>(i));
        points.add(p.property(0).toNumber(), p.property(1).toNumber());
    }
    return points;
}

LinePtr lineOf(const QJSValue& list) {
    // The line and the polygon below are each built from one part.
    return std::make_shared<Line>(std::vector<Points>{pointsOf(list)});
}

PolygonPtr polygonOf(const QJSValue& list) {
    return std::make_shared<Polygon>(std::vector<Points>{pointsOf(list)});
}

// The fields of a plain object that describes a mission object (see the README).
class ObjectFields {
public:
    // Reads the plain JavaScript object that addObject passes. flag() falls back to its default
    // only when the key is absent, and the colour always comes from the "color" key.
    explicit ObjectFields(const QJSValue& fields) : mFields(fields) {}
    bool has(const char* key) const { return mFields.hasProperty(QString::fromLatin1(key)); }
    QJSValue value(const char* key) const { return mFields.property(QString::fromLatin1(key)); }
    double num(const char* key) const { return value(key).toNumber(); }
    QString text(const char* key) const { return value(key).toString(); }
    bool flag(const char* key, bool otherwise) const {
        return has(key) ? value(key).toBool() : otherwise;
    }
    qint32 colour() const { return static_cast<qint32>(value("color").toInt()); }

private:
    QJSValue mFields;
};

AreaPtr makeArea(const ObjectFields& f) {
    auto a = std::make_shared<clsArea>();
    a->setAreaPolygon(polygonOf(f.value("points")));
    a->setAreaname(f.text("name"));
    a->setAreaColor(f.colour());
    a->Visible = f.flag("visible", true);
    a->Selected = f.flag("selected", false);
    a->POA = static_cast<float>(f.num("poa"));
    a->POD = static_cast<float>(f.num("pod"));
    a->PDEN = static_cast<float>(f.num("pden"));
    a->POS = static_cast<float>(f.num("pos"));
    a->ShadeBool = f.flag("shade", false);
    a->ShadeValue = static_cast<quint8>(f.num("shadeValue"));
    a->ShadeColor = static_cast<quint8>(f.num("shadeColor"));
    // Each entry of "grid" is one line of points, added in the array's order. A missing grid adds
    // none.
    const QJSValue grid = f.value("grid");
    for (int i = 0; i < grid.property(QStringLiteral("length")).toInt(); ++i)
        a->AddGridLine(lineOf(grid.property(static_cast<quint32>(i))));
    return a;
}

TrailPtr makeTrail(const ObjectFields& f) {
    auto t = std::make_shared<clsTrail>();
    t->setAreaLine(lineOf(f.value("points")));
    t->setTrailName(f.text("name"));
    t->setAreaColor(f.colour());
    t->Visible = f.flag("visible", true);
    t->Selected = f.flag("selected", false);
    // The buffer and its colour are set only when the object has a "buffer" key.
    if (f.has("buffer")) {
        t->setBufferPoly(polygonOf(f.value("buffer")));
        t->setBufferColor(static_cast<qint32>(f.num("bufferColor")));
    }
    return t;
}

PntIntPtr makePoint(const ObjectFields& f) {
    auto p = std::make_shared<clsPntInt>();
    p->MapPnt = std::make_shared<Point>(f.num("x"), f.num("y"));
    p->PntName = f.text("name");
    p->PntColor = f.colour();
    p->Selected = f.flag("selected", false);
    return p;
}

ConRingPtr makeRing(const ObjectFields& f) {
    auto r = std::make_shared<clsConRing>();
    r->setConRing(
        std::make_shared<Ellipse>(Ellipse::circle(Point(f.num("x"), f.num("y")), f.num("radius"))));
    r->setAreaColor(f.colour());
    r->Selected = f.flag("selected", false);
    return r;
}

BearingPtr makeBearing(const ObjectFields& f) {
    auto b = std::make_shared<clsBearing>();
    const Points ends = pointsOf(f.value("points"));
    // The two ends are set only when exactly two points are given. Otherwise the bearing keeps the
    // ends it was made with.
    if (ends.count() == 2) {
        b->setBearingPoint1(std::make_shared<Point>(ends.item(0)));
        b->setBearingPoint2(std::make_shared<Point>(ends.item(1)));
    }
    b->setBearingAngle(static_cast<float>(f.num("angle")));
    b->setBearingColor(f.colour());
    return b;
}

SecAPtr makeSector(const ObjectFields& f) {
    auto sector = std::make_shared<clsSecA>();
    sector->SecColor = f.colour();
    const QJSValue lines = f.value("lines");
    const QJSValue angles = f.value("angles");
    // Lines and angles are paired by index, and the number of lines sets the count. Angles are
    // stored as text, so 45 becomes "45".
    for (int i = 0; i < lines.property(QStringLiteral("length")).toInt(); ++i) {
        sector->SectorLines->add(lineOf(lines.property(static_cast<quint32>(i))));
        sector->SectorAngles->add(angles.property(static_cast<quint32>(i)).toString());
    }
    return sector;
}

CallAssPtr makeCall(const ObjectFields& f) {
    auto call = std::make_shared<clsCallAss>();
    call->CallName = f.text("name");
    call->CallColor = f.colour();
    call->Visible = f.flag("visible", true);
    // Each point of "points" becomes one call point, in order.
    for (const Point& p : pointsOf(f.value("points")))
        call->CallPoints->add(std::make_shared<clsCallPoint>(p.x(), p.y()));
    return call;
}

// One shared collection as scripts reach it: its objects, and adding one made from fields.
struct ScriptCollection {
    const char* name;
    // Objects come back as QObject pointers, so collection() can hand every type to the engine the
    // same way. add returns the collection's count after the object is added.
    std::function<std::vector<std::shared_ptr<QObject>>(ModuleState&)> items;
    std::function<int(ModuleState&, const ObjectFields&)> add;
};

// member selects a collection of ModuleState, and make builds an Item from the fields. items
// yields nothing when the member holds no collection.
template <class Item, class Make>
ScriptCollection scriptCollection(const char* name,
                                  std::shared_ptr<Collection<Item>> ModuleState::*member,
                                  Make make) {
    return {name,
            [member](ModuleState& s) {
                std::vector<std::shared_ptr<QObject>> out;
                if (const auto& c = s.*member)
                    for (const auto& item : *c)
                        out.push_back(item);
                return out;
            },
            [member, make](ModuleState& s, const ObjectFields& f) {
                (s.*member)->add(make(f));
                return (s.*member)->count();
            }};
}

// The thirteen collections by the names hosts know them by, and which object each takes.
const std::vector<ScriptCollection>& scriptCollections() {
    // Built once, on first use. The names must match those that positions() compares with.
    static const std::vector<ScriptCollection> table = {
        scriptCollection("colDefaultAreas", &ModuleState::colDefaultAreas, makeArea),
        scriptCollection("colDefaultRoutes", &ModuleState::colDefaultRoutes, makeTrail),
        scriptCollection("colMissionAreas", &ModuleState::colMissionAreas, makeArea),
        scriptCollection("colDrawnPolygons", &ModuleState::colDrawnPolygons, makeArea),
        scriptCollection("colMissionRoutes", &ModuleState::colMissionRoutes, makeTrail),
        scriptCollection("colDrawnLines", &ModuleState::colDrawnLines, makeTrail),
        scriptCollection("colPointsOfInterest", &ModuleState::colPointsOfInterest, makePoint),
        scriptCollection("colTextLabels", &ModuleState::colTextLabels, makePoint),
        scriptCollection("colBearings", &ModuleState::colBearings, makeBearing),
        scriptCollection("colDistanceRings", &ModuleState::colDistanceRings, makeRing),
        scriptCollection("colProbabilityRings", &ModuleState::colProbabilityRings, makeRing),
        scriptCollection("colSectors", &ModuleState::colSectors, makeSector),
        scriptCollection("colCallAssignments", &ModuleState::colCallAssignments, makeCall),
    };
    return table;
}

const ScriptCollection* findScriptCollection(const QString& name) {
    // Exact, case-sensitive match of the name; an unknown name gives null.
    for (const ScriptCollection& c : scriptCollections())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace

QJSValue ScriptHost::collection(const QString& name) {
    QJSValue array = mEngine.newArray();
    const ScriptCollection* c = findScriptCollection(name);
    // An unknown name raises a JavaScript error in the script and returns an empty array.
    if (!c) {
        mEngine.throwError(QStringLiteral("There is no collection called \"%1\".").arg(name));
        return array;
    }
    quint32 i = 0;
    for (const std::shared_ptr<QObject>& item : c->items(moduleState())) {
        // mKeepAlive holds a shared_ptr to every object handed out, so a JavaScript wrapper never
        // outlives its object, even after the object leaves the collection.
        mKeepAlive.push_back(item);
        // C++ ownership stops the garbage collector from deleting objects that shared pointers
        // own.
        QJSEngine::setObjectOwnership(item.get(), QJSEngine::CppOwnership);
        array.setProperty(i++, mEngine.newQObject(item.get()));
    }
    return array;
}

QJSValue ScriptHost::positions(const QString& name) {
    // Each position is one flat entry [part, x, y], for example ["shape", 512300, 6701200]. The
    // part names what the point belongs to: shape, grid, buffer, ring, bearing or sector.
    QJSValue list = mEngine.newArray();
    quint32 n = 0;
    auto add = [&](const char* part, const Point& p) {
        QJSValue entry = mEngine.newArray(3);
        entry.setProperty(0, QString::fromLatin1(part));
        entry.setProperty(1, p.x());
        entry.setProperty(2, p.y());
        list.setProperty(n++, entry);
    };
    auto addParts = [&](const char* part, const std::vector<Points>& parts) {
        for (const Points& ps : parts)
            for (const Point& p : ps)
                add(part, p);
    };
    auto addPolygon = [&](const char* part, const Polygon& polygon) {
        for (int i = 0; i < polygon.partCount(); ++i)
            for (const Point& p : polygon.part(i))
                add(part, p);
    };
    auto areas = [&](const AreaCollectionPtr& c) {
        for (const AreaPtr& a : *c) {
            if (a->AreaPolygon())
                addPolygon("shape", *a->AreaPolygon());
            // Grid lines are numbered from 1, up to GetGridCount().
            for (qint16 i = 1; i <= a->GetGridCount(); ++i)
                addParts("grid", a->GetGridLine(i)->parts());
        }
    };
    auto routes = [&](const TrailCollectionPtr& c) {
        for (const TrailPtr& t : *c) {
            if (t->AreaLine())
                addParts("shape", t->AreaLine()->parts());
            addPolygon("buffer", *t->BufferPoly());
        }
    };
    auto points = [&](const PntIntCollectionPtr& c) {
        for (const PntIntPtr& p : *c)
            if (p->MapPnt)
                add("shape", *p->MapPnt);
    };
    auto rings = [&](const ConRingCollectionPtr& c) {
        for (const ConRingPtr& r : *c)
            if (const EllipsePtr e = r->ConRing()) {
                // A ring is given by three points: its centre, the point above it at its top, and
                // the point beside it at its right edge.
                add("ring", e->center());
                add("ring", Point(e->center().x(), e->top()));
                add("ring", Point(e->right(), e->center().y()));
            }
    };
    const ModuleState& s = moduleState();
    if (name == QLatin1String("colDefaultAreas"))
        areas(s.colDefaultAreas);
    else if (name == QLatin1String("colMissionAreas"))
        areas(s.colMissionAreas);
    else if (name == QLatin1String("colDrawnPolygons"))
        areas(s.colDrawnPolygons);
    else if (name == QLatin1String("colDefaultRoutes"))
        routes(s.colDefaultRoutes);
    else if (name == QLatin1String("colMissionRoutes"))
        routes(s.colMissionRoutes);
    else if (name == QLatin1String("colDrawnLines"))
        routes(s.colDrawnLines);
    else if (name == QLatin1String("colPointsOfInterest"))
        points(s.colPointsOfInterest);
    else if (name == QLatin1String("colTextLabels"))
        points(s.colTextLabels);
    else if (name == QLatin1String("colDistanceRings"))
        rings(s.colDistanceRings);
    else if (name == QLatin1String("colProbabilityRings"))
        rings(s.colProbabilityRings);
    else if (name == QLatin1String("colBearings")) {
        // A bearing gives its two end points in order.
        for (const BearingPtr& b : *s.colBearings) {
            add("bearing", *b->BearingPoint1());
            add("bearing", *b->BearingPoint2());
        }
    } else if (name == QLatin1String("colSectors")) {
        // Each ray of a sector gives every point of every part.
        for (const SecAPtr& sector : *s.colSectors)
            for (const LinePtr& ray : *sector->SectorLines)
                addParts("sector", ray->parts());
    } else
        mEngine.throwError(
            QStringLiteral("There is no collection of shapes called \"%1\".").arg(name));
    return list;
}

int ScriptHost::addObject(const QString& name, const QJSValue& fields) {
    ModuleState& s = moduleState();
    int count = -1;
    // GPSTrackPoints is no collection of the table and is handled first. Its count is the number
    // of track points after the new ones are added.
    if (name == QLatin1String("GPSTrackPoints")) {
        for (const Point& p : pointsOf(fields.property(QStringLiteral("points"))))
            s.GPSTrackPoints.push_back({p.x(), p.y()});
        count = static_cast<int>(s.GPSTrackPoints.size());
    } else if (const ScriptCollection* c = findScriptCollection(name)) {
        count = c->add(s, ObjectFields(fields));
    } else {
        // An unknown name throws in the script and returns -1 without redrawing.
        mEngine.throwError(QStringLiteral("There is no collection called \"%1\".").arg(name));
        return -1;
    }
    // The map is redrawn so the new object shows.
    if (UserControl1* c = mWindow.control())
        c->Map1()->refresh();
    return count;
}

void ScriptHost::onNextDialog(const QJSValue& handler) {
    // Handlers are used one per modal dialog, in the order the dialogs appear.
    mDialogHandlers.push_back(handler);
}

int ScriptHost::layerCount() const {
    return mWindow.control() ? mWindow.control()->Map1()->layerCount() : 0;
}

bool ScriptHost::setExtent(double left, double top, double right, double bottom) {
    UserControl1* c = mWindow.control();
    return c && c->Map1()->setExtent(Rectangle(left, top, right, bottom));
}

QJSValue ScriptHost::layers() {
    QJSValue list = mEngine.newArray();
    if (UserControl1* c = mWindow.control()) {
        // Each layer becomes {name, file, visible, color}, with color -1 when the layer has no
        // symbol.
        for (int i = 0; i < c->Map1()->layerCount(); ++i) {
            const LayerPtr layer = c->Map1()->layer(i);
            QJSValue entry = mEngine.newObject();
            entry.setProperty(QStringLiteral("name"), layer ? layer->name() : QString());
            entry.setProperty(QStringLiteral("file"), c->layerSourceFile(i));
            entry.setProperty(QStringLiteral("visible"), layer && layer->visible());
            const Symbol* symbol = c->Map1()->view().symbolOf(i);
            entry.setProperty(QStringLiteral("color"),
                              symbol ? static_cast<int>(symbol->color()) : -1);
            list.setProperty(static_cast<quint32>(i), entry);
        }
    }
    return list;
}

bool ScriptHost::setLayerVisible(int index, bool visible) {
    UserControl1* c = mWindow.control();
    // An index with no layer, or no control, returns false and changes nothing.
    const LayerPtr layer = c ? c->Map1()->layer(index) : nullptr;
    if (!layer)
        return false;
    layer->setVisible(visible);
    // The legend is refreshed before the map, so both show the new state.
    c->legend1()->refresh(true);
    c->Map1()->refresh();
    return true;
}

bool ScriptHost::setLayerColor(int index, int bgr) {
    UserControl1* c = mWindow.control();
    Symbol* symbol = c ? c->Map1()->view().layerSymbol(index) : nullptr;
    if (!symbol)
        return false;
    // The colour is taken as a BGR integer, as it is stored, without conversion.
    symbol->setColor(static_cast<OleColor>(bgr));
    c->legend1()->refresh(true);
    c->Map1()->refresh();
    return true;
}

QJSValue ScriptHost::extent() {
    QJSValue edges = mEngine.newArray();
    UserControl1* c = mWindow.control();
    // Empty array when there is no control or the extent is empty. Otherwise [left, top, right,
    // bottom].
    if (!c || c->Map1()->extent().isEmpty())
        return edges;
    const Rectangle r = c->Map1()->extent();
    const double values[] = {r.left(), r.top(), r.right(), r.bottom()};
    for (quint32 i = 0; i < 4; ++i)
        edges.setProperty(i, values[i]);
    return edges;
}

QJSValue ScriptHost::coordSys() {
    UserControl1* c = mWindow.control();
    const CoordSysPtr cs = c ? c->Map1()->coordinateSystem() : nullptr;
    if (!cs)
        return QJSValue(QJSValue::NullValue);
    QJSValue v = mEngine.newObject();
    v.setProperty(QStringLiteral("code"), cs->typeCode());
    v.setProperty(QStringLiteral("name"), cs->name());
    v.setProperty(QStringLiteral("projected"), cs->isProjected());
    return v;
}

int ScriptHost::createAssignment(const QJSValue& fields) {
    auto text = [&](const char* name) {
        const QJSValue v = fields.property(QString::fromLatin1(name));
        // A missing or null field is sent as empty text rather than "undefined". Every value is
        // passed as text, so numbers such as the sweep width are converted by the search.
        return v.isUndefined() || v.isNull() ? QString() : v.toString();
    };
    search::AssignmentFields f;
    f.id = text("id");
    f.name = text("name");
    f.areaId = text("area");
    f.searcher = text("searcher");
    f.sweepWidthM = text("sweepWidth");
    f.podPercent = text("pod");
    return mWindow.search().saveAssignment(f);
}

bool ScriptHost::attachTrack(int assignment, const QString& file) {
    return mWindow.search().attachTrack(assignment, file);
}

bool ScriptHost::markSortieDone(int assignment, bool done) {
    return mWindow.search().setDone(assignment, done);
}

bool ScriptHost::applyUpdate(int day) {
    UserControl1* c = mWindow.control();
    // A negative day means the control's current day. Without a control nothing is applied.
    return c && mWindow.search().applyUpdate(day < 0 ? c->DayID() : day);
}

bool ScriptHost::setRowEstimate(double percent) {
    return mWindow.search().setRowEstimate(percent);
}

QJSValue ScriptHost::searchStatus() {
    const std::optional<search::StatusTable> table = mWindow.search().status();
    // Null when the search has no status table.
    if (!table)
        return QJSValue(QJSValue::NullValue);
    QJSValue rows = mEngine.newArray(static_cast<uint>(table->rows.size()));
    for (std::size_t i = 0; i < table->rows.size(); ++i) {
        const search::StatusRow& r = table->rows[i];
        QJSValue row = mEngine.newObject();
        row.setProperty(QStringLiteral("areaId"), r.areaId);
        row.setProperty(QStringLiteral("name"), r.name);
        row.setProperty(QStringLiteral("initialPoa"), r.initialPoa);
        row.setProperty(QStringLiteral("currentPoa"), r.currentPoa);
        row.setProperty(QStringLiteral("pden"), r.pdenPerKm2);
        QJSValue pods = mEngine.newArray(static_cast<uint>(r.sortiePods.size()));
        for (std::size_t k = 0; k < r.sortiePods.size(); ++k)
            pods.setProperty(static_cast<quint32>(k), r.sortiePods[k]);
        row.setProperty(QStringLiteral("pods"), pods);
        row.setProperty(QStringLiteral("podCum"), r.podCum);
        row.setProperty(QStringLiteral("pos"), r.pos);
        rows.setProperty(static_cast<quint32>(i), row);
    }
    return rows;
}

bool ScriptHost::setAreaLabels(const QString& values) {
    const std::optional<AreaValues> chosen = areaValuesFromName(values);
    // A name that areaValuesFromName does not know returns false without calling the search.
    return chosen && mWindow.search().setAreaValues(*chosen);
}

QJSValue ScriptHost::areaLabels() {
    QJSValue labels = mEngine.newObject();
    // The labels form an object keyed by the area id as a string: {"4": "..."}.
    if (UserControl1* c = mWindow.control())
        for (const auto& [id, text] : c->missionAreaLabels())
            labels.setProperty(QString::number(id), text);
    return labels;
}

void ScriptHost::newSession() {
    mWindow.newSession();
}

bool ScriptHost::exportGpx(const QString& path) {
    return mWindow.exportGpx(path);
}

int ScriptHost::importGpx(const QString& path) {
    return mWindow.importGpx(path);
}

QJSValue ScriptHost::window(const QString& name) {
    // Only a visible dialog whose object name matches is returned, the first found. Null
    // otherwise.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->objectName() == name && dialog->isVisible())
            return mEngine.newQObject(new DialogProxy(dialog));
    }
    return QJSValue(QJSValue::NullValue);
}

bool ScriptHost::waitFor(const QJSValue& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QJSValue test = condition;
        // The condition is called on every pass. If it throws, the error is raised in the script
        // and the wait ends with false.
        const QJSValue met = test.call();
        if (met.isError()) {
            mEngine.throwError(met.toString());
            return false;
        }
        if (met.toBool())
            return true;
        // The condition is tried at least once, even with a timeout of 0.
        if (clock.elapsed() >= timeoutMs)
            return false;
        // Waits up to 20 ms for events, so timers, drawing and dialogs move on between tests.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

bool ScriptHost::waitDrawn(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        UserControl1* c = mWindow.control();
        // Without a control there is nothing to wait for, so the map counts as drawn.
        if (!c || c->Map1()->isDrawn())
            return true;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        // The drawing thread posts its end as an event, which wakes this loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        static_cast<int>(std::min<qint64>(left, 50)));
    }
}

int ScriptHost::trackCount() const {
    return static_cast<int>(moduleState().GPSTrackPoints.size());
}

bool ScriptHost::consoleVisible() const {
    return mWindow.console() && mWindow.console()->isVisible();
}

bool ScriptHost::screenshot(const QString& path) {
    // The screenshot is taken even if the drawing times out after 10 s.
    waitDrawn(10000); // the picture shows the whole map
    // Runs the pending paint events so the grab shows the finished map. The image format follows
    // the file's suffix.
    QCoreApplication::processEvents();
    return mWindow.grab().save(path);
}

void ScriptHost::quit(int code) {
    // main returns mExitCode when a quit was requested, whatever the event loop returns.
    mQuit = true;
    mExitCode = code;
    // The script ends here: the engine stops before the next statement.
    mEngine.setInterrupted(true);
    // Ends the event loop once control returns to it. Called before app.exec(), as from a --script
    // run, it only stops the script.
    QCoreApplication::exit(code);
}

void ScriptHost::print(const QString& text) {
    // Text goes to the console's output and to stdout, one line per call.
    output << text;
    QTextStream(stdout) << text << Qt::endl;
}

QString ScriptHost::env(const QString& name) const {
    return qEnvironmentVariable(name.toUtf8().constData());
}

bool ScriptHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Only modal dialogs other than the main window are handled.
        if (dialog && dialog->isModal() && dialog != mWindow.window()) {
            QPointer<QDialog> guard(dialog);
            // Deferred until the dialog's own event loop runs, so the handler sees the dialog
            // fully shown. The guard drops a dialog that was deleted or closed in the meantime.
            QTimer::singleShot(0, this, [this, guard] {
                if (guard && guard->isVisible())
                    handleDialog(guard);
            });
        }
    }
    // The event is passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void ScriptHost::handleDialog(QDialog* dialog) {
    // The handler may close or delete the dialog, so its state is checked through the guard
    // afterwards.
    QPointer<QDialog> guard(dialog);
    if (!mDialogHandlers.empty()) {
        // A queued handler goes before a queued button answer. The button answer then waits for a
        // later dialog.
        QJSValue handler = mDialogHandlers.front();
        mDialogHandlers.pop_front();
        auto* proxy = new DialogProxy(dialog);
        const QJSValue result = handler.call({mEngine.newQObject(proxy)});
        // Only the first handler error is kept, and none after quit(). Interrupting the engine
        // stops the main script, and evaluate() then returns this message.
        if (result.isError() && mHandlerError.isEmpty() && !mQuit) {
            // The handler's error ends the script, which fails with the handler's message and
            // line: the rest of the script would only run on a wrong premise.
            mHandlerError = QStringLiteral("%1:%2: in a dialog handler: %3")
                                .arg(mScriptFile)
                                .arg(result.property(QStringLiteral("lineNumber")).toInt())
                                .arg(result.toString());
            output << mHandlerError;
            mEngine.setInterrupted(true);
        }
    } else if (!mButtonAnswers.empty()) {
        // Without a handler, the oldest button answer is clicked by caption or object name. An
        // answer naming no button is used up all the same.
        const QString name = mButtonAnswers.front();
        mButtonAnswers.pop_front();
        DialogProxy(dialog).click(name);
    }
    // A scripted run never waits for a person: a dialog left open is cancelled.
    if (guard && guard->isVisible() && mWindow.services().scripted())
        guard->reject();
}

} // namespace fenmap

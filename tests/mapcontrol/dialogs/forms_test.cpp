// The dialogs' Qt forms, offscreen, driven with QTest on the real widgets: names and captions,
// a failed check keeps the form open with what was typed, confirmed forms fill their models.
#include "dialogs/forms/displayforms.h"
#include "dialogs/forms/recordforms.h"
#include "frame/recordingsink.h"
#include "scratchdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace fenmap {
namespace {

// Finds a widget by type and object name, reporting the missing name. It uses EXPECT rather than
// ASSERT because gtest's ASSERT macros only compile in functions returning void.
template <class W> W* child(QWidget& form, const QString& name) {
    W* w = form.findChild<W*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

// Clears the box, then types key by key so the widget's own limits such as maxLength apply as for
// a user. Widgets that are neither kind of edit box are found but left untouched.
void typeInto(QWidget& form, const QString& name, const QString& text) {
    QWidget* w = form.findChild<QWidget*>(name);
    ASSERT_TRUE(w) << name.toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->clear();
        QTest::keyClicks(e, text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->clear();
        QTest::keyClicks(p, text);
    }
}

// Clicks a button; check boxes and option buttons on their indicator.
void click(QWidget& form, const QString& name) {
    auto* b = form.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(b) << name.toStdString();
    // Buttons are clicked at their centre. A 20 px high check box is clicked at (6, 10).
    const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {},
                      indicator ? QPoint(6, b->height() / 2) : b->rect().center());
}

TEST(RecordForms, DefaultRouteStaysOpenOnEveryFailedCheckAndKeepsTheTyping) {
    // A real SQLite scratch database backs the model, so MaxId comes from stored rows.
    test::ScratchDatabase scratch(test::Backend::Sqlite);
    auto db = scratch.open();
    DefaultRouteInput existing;
    existing.trailName = "old";
    db->insertDefaultRoute(existing); // id 0: the next is 1
    RecordingSink sink;
    DTDataModel model(db.get());
    DTData form(model, sink);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Default Route ");
    EXPECT_EQ(child<QLabel>(form, "lblTrailName")->text(), "Trail Name");
    EXPECT_EQ(child<QLabel>(form, "lblUnitLength")->text(), "Km");
    EXPECT_TRUE(child<QLineEdit>(form, "txtLength")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(form, "txtDirection")->maxLength(), 30);

    // Each press of OK reports only the first failed check. The blank form gives the trail name
    // message; after typing, the non-numeric start elevation gives the second.
    click(form, "cmdOK");
    typeInto(form, "txtTrailName", "Ridge walk");
    typeInto(form, "txtConditions", "dry");
    typeInto(form, "txtDirection", "north");
    typeInto(form, "txtStartElevation", "high");
    click(form, "cmdOK");
    EXPECT_EQ(sink.texts(),
              QStringList({"The Trail Name must filled be in.",
                           "The Start Elevation must be filled with a numerical value"}));
    // A failed check keeps the dialog open with everything typed, and UpdateTrail stays false.
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(model.UpdateTrail);
    EXPECT_EQ(child<QLineEdit>(form, "txtTrailName")->text(), "Ridge walk");

    // Correcting only the elevation is enough, because the other boxes kept their text.
    typeInto(form, "txtStartElevation", "1200");
    click(form, "cmdOK");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(model.UpdateTrail);
    // The stored route has id 0, so the next id is 1.
    EXPECT_EQ(model.MaxId, 1);
    EXPECT_EQ(model.routeInput().startElevation, 1200);
    EXPECT_EQ(model.routeInput().trailName, "Ridge walk");
}

TEST(RecordForms, CaptionsFramesAndBoxesOfTheMissionDialogs) {
    RecordingSink sink;
    TrailDataModel trail;
    TrailData trailForm(trail, sink);
    EXPECT_EQ(trailForm.windowTitle(), "New Trails ");
    QStringList frames;
    // Group boxes come back in creation order, with titles spelled exactly as the form shows them.
    for (QGroupBox* g : trailForm.findChildren<QGroupBox*>())
        frames << g->title();
    EXPECT_EQ(frames, QStringList({"Mission Infromation ", "Physical Data", "Elevation Data",
                                   "Relative POA", "Access Hours ", "Other "}));
    EXPECT_EQ(child<QLineEdit>(trailForm, "txtPOAEval3")->text(), "0");
    EXPECT_EQ(child<QLabel>(trailForm, "lblEndElevation")->text(), "End Elevation ");

    AreaDataModel area;
    // Text set on the model before the form is built appears in it, leading space included.
    area.setText("txtAreaSize", " 2.5");
    AreaData areaForm(area, sink);
    EXPECT_EQ(areaForm.windowTitle(), "Mission Areas");
    EXPECT_EQ(child<QLineEdit>(areaForm, "txtAreaSize")->text(), " 2.5");
    EXPECT_EQ(child<QLabel>(areaForm, "lblUnitAreaSize")->text(), "Sq. Km");
    areaForm.show();
    // Cancel closes the form and leaves ProcessContinue false.
    click(areaForm, "cmdCancel");
    EXPECT_FALSE(area.ProcessContinue);

    DTAreaModel dtArea;
    DTArea dtAreaForm(dtArea, sink);
    EXPECT_EQ(dtAreaForm.windowTitle(), "Default Route");
    EXPECT_TRUE(child<QPlainTextEdit>(dtAreaForm, "txtComments"));
}

TEST(RecordForms, NamePromptAlwaysOpensEmptyAndChooserCancelLeavesBool1False) {
    frmTrailName prompt;
    prompt.setWindowTitle("Enter Text");
    // The text set here is wiped by show(), so the prompt always opens empty.
    prompt.Text1()->setText("left over");
    prompt.show();
    EXPECT_EQ(prompt.text(), "");
    QTest::keyClicks(prompt.Text1(), "Base camp");
    click(prompt, "Command1");
    EXPECT_EQ(prompt.text(), "Base camp");

    frmArea chooser;
    EXPECT_EQ(chooser.windowTitle(), "Choose Area the Grid Generated for");
    // Items placed on the model reach the combo box only through fillList.
    chooser.model().items = {"1", "2"};
    chooser.fillList();
    chooser.show();
    chooser.Combo1()->setCurrentIndex(1);
    // Command2 cancels: bool1 stays false even though index 1 was selected.
    click(chooser, "Command2");
    EXPECT_FALSE(chooser.bool1());
    chooser.show();
    // Command1 confirms, and the index selected before the cancel is still there.
    click(chooser, "Command1");
    EXPECT_TRUE(chooser.bool1());
    EXPECT_EQ(chooser.listIndex(), 1);
}

TEST(DisplayForms, ShadingOptionsFollowTheBox) {
    ShadingModel model;
    frmShadingMA form(model);
    form.show();
    auto* poa = child<QRadioButton>(form, "optValue(0)");
    EXPECT_EQ(poa->text(), "POA");
    EXPECT_FALSE(poa->isEnabled());
    // Ticking the box enables the options and selects the first of each group.
    click(form, "chkShading");
    EXPECT_TRUE(poa->isEnabled() && poa->isChecked());
    EXPECT_TRUE(child<QRadioButton>(form, "optColor(0)")->isChecked());
    // The model table gives 4 for display index 3 and 3 for colour index 2; the named constants
    // are checked against these same selections.
    click(form, "optValue(3)");
    click(form, "optColor(2)");
    click(form, "cmdOK");
    EXPECT_TRUE(model.ForwardPro);
    EXPECT_EQ(model.ValueByte, kShadePOS);
    EXPECT_EQ(model.ColorByte, kShadeBlue);
}

TEST(DisplayForms, BufferFormEnablesItsControlsForAChosenRoute) {
    auto trails = makeCollection<TrailPtr>();
    auto t = std::make_shared<clsTrail>();
    t->setTrailName("North ridge");
    t->setAreaLine(std::make_shared<Line>(std::vector<Points>{Points{{0, 0}, {2000, 0}}}));
    trails->add(t);
    BufferTrailsModel model;
    model.GetTrails(trails);
    frmBufferTrails form(model);
    form.UpdateValues();
    form.show();
    auto* buffer = child<QPushButton>(form, "cmdBuffer");
    EXPECT_FALSE(buffer->isEnabled());
    auto* list = child<QComboBox>(form, "cboTrails");
    EXPECT_EQ(list->itemText(0), "1 North ridge");
    list->setCurrentIndex(0);
    // setCurrentIndex does not emit activated in Qt, which fires only for user choices, so the
    // test emits it to act as the planner.
    emit list->activated(0);
    EXPECT_TRUE(buffer->isEnabled());
    click(form, "chkShowBuffer");
    typeInto(form, "txtWidth", "1");
    // Pressing Buffer closes the form; the buffer is stored later by the model's apply.
    click(form, "cmdBuffer");
    EXPECT_FALSE(form.isVisible());
    model.apply(nullptr);
    // The buffer is larger than the 2000 × 1000 rectangle because of its round ends.
    EXPECT_GT(t->BufferPoly()->area(), 2000.0 * 1000.0);
}

TEST(DisplayForms, DataConsoleHidesRowsItDoesNotNeed) {
    DataConModel model;
    for (int i = 1; i <= 2; ++i) {
        auto a = std::make_shared<clsArea>();
        a->setAreaname(QStringLiteral("Area %1").arg(i));
        model.pDefArea->add(a);
    }
    RecordingSink sink;
    frmDataCon form(model, sink, nullptr);
    form.Setup();
    form.show();
    EXPECT_EQ(form.windowTitle(), "Data  Console ");
    child<QTabWidget>(form, "SSTab1")->setCurrentIndex(1); // "Default Areas"
    // Widgets on a hidden tab page report not visible; processing events lets the page switch take
    // effect first.
    QApplication::processEvents();
    // With two areas only rows 0 and 1 are shown. Row names carry the same index as the model's
    // areaRows.
    EXPECT_TRUE(child<QCheckBox>(form, "chkArea(1)")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(form, "chkArea(2)")->isVisible());
    EXPECT_FALSE(child<QScrollBar>(form, "VScrollArea")->isVisible());
    // Row 1 is Area 2; ticking it sets that area's Visible flag without any message to the sink.
    click(form, "chkArea(1)");
    EXPECT_TRUE(child<QCheckBox>(form, "chkArea(1)")->isChecked());
    EXPECT_TRUE(model.pDefArea->item(2)->Visible);
    EXPECT_TRUE(sink.texts().isEmpty());
}

} // namespace
} // namespace fenmap

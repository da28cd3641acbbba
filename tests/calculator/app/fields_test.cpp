// The field layer (program writes, up-down steps) and the number reader.
#include "app/fields.h"
#include "app/numbertext.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using kestrin::EditField;
using kestrin::UpDown;

namespace {

// Counts the change events of a field.
struct ChangeCounter {
    explicit ChangeCounter(EditField& f) {
        QObject::connect(&f, &EditField::change, [this] { ++count; });
    }
    int count = 0;
};

struct WriteCase {
    const char* before;
    QString written;
    QString expectedText;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << '"' << c.before << "\" <- \"" << c.written.left(20).toStdString() << '"';
}

class ProgramWrite : public ::testing::TestWithParam<WriteCase> {};

// Every program write raises exactly one change, whether the text changes or not; this is what
// lets a handler set a suppress flag before a write and rely on the write to clear it.
TEST_P(ProgramWrite, RaisesExactlyOneChange) {
    const WriteCase& c = GetParam();
    EditField field;
    field.setText(c.before);
    ChangeCounter changes(field);
    field.writeText(c.written);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(field.text(), c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(Fields, ProgramWrite,
                         ::testing::Values(WriteCase{"12", "13", "13"}, // new text
                                           WriteCase{"12", "12", "12"}, // unchanged text
                                           WriteCase{"", "", ""},       // clearing an empty field
                                           WriteCase{"12", "", ""},     // clearing
                                           WriteCase{"", QString(10000, u'7'),
                                                     QString(63, u'7')})); // cut to 63

// A suppress flag, set before a program write of the text the field already shows, must be
// cleared by that write; with QLineEdit::setText alone it would stay set and swallow the user's
// next keystroke.
TEST(Fields, SuppressFlagIsConsumedByUnchangedWrite) {
    EditField field;
    field.setText("45");
    bool skip = false;
    QStringList handled;
    QObject::connect(&field, &EditField::change, [&] {
        if (!skip)
            handled << field.text();
        skip = false;
    });
    skip = true;
    field.writeText("45");
    EXPECT_FALSE(skip);
    EXPECT_TRUE(handled.isEmpty());
    field.setFocus();
    field.setCursorPosition(2);
    QTest::keyClick(&field, Qt::Key_6);
    EXPECT_EQ(handled, QStringList{"456"});
}

// Typing, deleting and pasting are user edits: one change each.
TEST(Fields, UserEditsRaiseOneChangeEach) {
    EditField field;
    ChangeCounter changes(field);
    QTest::keyClicks(&field, "12.5");
    EXPECT_EQ(changes.count, 4);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(changes.count, 5);
    field.insert(QString(10000, u'x')); // a paste: cut to what fits
    EXPECT_EQ(changes.count, 6);
    EXPECT_EQ(field.text().size(), EditField::MaxTextLength);
}

struct StepCase {
    const char* name;
    int minimum, maximum;
    bool wrap;
    int positionSetByHandler; // what the changing handler reads from the field
    int delta;
    const char* expectedText;
};

class UpDownStep : public ::testing::TestWithParam<StepCase> {};

// The changing handler runs before the step (it still sees the old text and sets the position
// the step starts from); then the new position is written as a plain integer.
TEST_P(UpDownStep, HandlerThenStepThenWrite) {
    const StepCase& c = GetParam();
    EditField field;
    field.setText("old");
    UpDown upDown(&field, c.minimum, c.maximum, c.wrap);
    QStringList seenByHandler;
    QObject::connect(&upDown, &UpDown::changing, [&] {
        seenByHandler << field.text();
        upDown.setPosition(c.positionSetByHandler);
    });
    ChangeCounter changes(field);
    upDown.step(c.delta);
    EXPECT_EQ(seenByHandler, QStringList{"old"});
    EXPECT_EQ(field.text(), c.expectedText);
    EXPECT_EQ(changes.count, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UpDownStep,
    ::testing::Values(StepCase{"Up", 0, 179, true, 10, 1, "11"},
                      StepCase{"WrapsAtTop", 0, 179, true, 179, 1, "0"},
                      StepCase{"WrapsAtBottom", 0, 59, true, 0, -1, "59"},
                      StepCase{"StopsAtTop", 1900, 2005, false, 2005, 1, "2005"},
                      StepCase{"StopsAtBottom", -60, 60, false, -60, -1, "-60"},
                      StepCase{"HandlerValueClampedIntoRange", 0, 89, true, 500, -1, "88"},
                      StepCase{"NoGroupSeparator", 0, 10000, false, 9999, 1, "10000"},
                      StepCase{"Negative", -1000, 5000, false, -500, -1, "-501"}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrow buttons and the Up and Down keys in the field both step.
TEST(Fields, ArrowButtonsAndKeysStep) {
    EditField field;
    UpDown upDown(&field, 0, 59, true);
    upDown.resize(16, 22);
    QObject::connect(&upDown, &UpDown::changing, [&] { upDown.setPosition(field.text().toInt()); });
    field.writeText("58");
    QTest::mouseClick(upDown.upButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), "59");
    QTest::mouseClick(upDown.upButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), "0");
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), "59");
    QTest::mouseClick(upDown.downButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), "58");
}

struct NumberCase {
    QString text;
    double expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text.left(30).toStdString() << '"';
}

class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};

// Expected values as C's atof reads the same texts, except for the forms it takes and a field
// must not ("inf", "nan", hexadecimal).
TEST_P(LeadingNumber, ReadsLikeAtof) {
    const NumberCase& c = GetParam();
    const double v = kestrin::leadingNumber(c.text);
    if (std::isinf(c.expected))
        EXPECT_EQ(v, c.expected);
    else
        EXPECT_DOUBLE_EQ(v, c.expected) << c.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LeadingNumber,
    ::testing::Values(NumberCase{"45", 45}, NumberCase{"  -12.5", -12.5}, NumberCase{"\t+7", 7},
                      NumberCase{"1.", 1}, NumberCase{".5", 0.5}, NumberCase{"2003.50", 2003.5},
                      NumberCase{"1.5.3", 1.5}, NumberCase{"--5", 0}, NumberCase{"-", 0},
                      NumberCase{".", 0}, NumberCase{"", 0}, NumberCase{"abc", 0},
                      NumberCase{"12abc", 12}, NumberCase{"1e3", 1000}, NumberCase{"1e", 1},
                      NumberCase{"1e+", 1}, NumberCase{"2E-2x", 0.02},
                      NumberCase{"0.000123", 0.000123},
                      NumberCase{"1e999", std::numeric_limits<double>::infinity()},
                      NumberCase{"-1e999", -std::numeric_limits<double>::infinity()},
                      NumberCase{"1e-999", 0}, NumberCase{"inf", 0}, NumberCase{"nan", 0},
                      NumberCase{"0x1F", 0}, NumberCase{QString::fromUtf8("١٢٣"), 0},
                      NumberCase{QString::fromUtf8("12°30'"), 12},
                      NumberCase{QString(10000, u'9'), std::numeric_limits<double>::infinity()},
                      NumberCase{"0." + QString(10000, u'0') + "1", 0},
                      NumberCase{"123456789012345678901234567890123456789012345678901234567890",
                                 1.2345678901234568e59}));

} // namespace

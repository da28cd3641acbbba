// Arbitrary text pasted into every field: no crash, no hang, no suppress flag left set, the
// field never longer than the value reader's buffer, the position always a finite number.
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace kestrin::testing {
namespace {

const QString Pastes[] = {
    "abc",
    QString(10000, u'8'),
    QString(10000, u'x'),
    "--5..3--",
    "-.-.-",
    "1.2.3.4",
    QString::fromUtf8("４５°３０′ 北"),
    QString::fromUtf8("é\u0000ß\U0001F600"),
    "1e999",
    "-1e999",
    "nan",
    "inf",
    "0x7fffffff",
    "99999999999999999999",
    "100000.0000001",
    "   ",
    "77",
    "0",
};

const char* const Fields[] = {"LonEdit",  "LonEditMinutes", "LatEdit", "LatEditMinutes",
                              "XEdit",    "XEditMeters",    "YEdit",   "YEditMeters",
                              "ZoneEdit", "DateEdit",       "ElevEdit"};

using BadInput = WindowTest;

TEST_F(BadInput, PastedIntoEveryField) {
    open();
    for (const char* name : Fields) {
        auto* field = form->findChild<EditField*>(name);
        ASSERT_NE(field, nullptr) << name;
        for (const QString& paste : Pastes) {
            field->setFocus();
            field->selectAll();
            field->insert(paste); // what a paste does
            const std::string what = std::string(name) + " <- " + paste.left(20).toStdString();
            ASSERT_TRUE(form->NoSkipFlagSet()) << what;
            ASSERT_LE(field->text().size(), EditField::MaxTextLength) << what;
            ASSERT_TRUE(std::isfinite(form->Longitude) && std::isfinite(form->Latitude)) << what;
            ASSERT_TRUE(std::isfinite(form->Easting) && std::isfinite(form->Northing)) << what;
            ASSERT_TRUE(std::isfinite(form->Elevation) && std::isfinite(form->DecimalDate)) << what;
            // An arrow step on whatever the field holds works as well.
            if (UpDown* upDown = field->upDown())
                upDown->step(1);
            ASSERT_TRUE(form->NoSkipFlagSet()) << what << " then stepped";
        }
    }
    // Degree and kilometre fields took out what they do not allow, with one message each time.
    for (const auto& [caption, text] : sink.messages) {
        EXPECT_EQ(caption, "Zizerezevi Vezizide Vadaduzor");
        EXPECT_TRUE(text == "Decimal values not allowed in this field" ||
                    text == "Negitive values not allowed in this field");
    }
    EXPECT_FALSE(sink.messages.empty());
}

// Through the clipboard and the keyboard, as a user pastes: the text is cut to fit.
TEST_F(BadInput, ClipboardPasteIsCut) {
    open();
    QGuiApplication::clipboard()->setText(QString(10000, u'7'));
    form->ElevEdit->setFocus();
    form->ElevEdit->selectAll();
    QTest::keyClick(form->ElevEdit, Qt::Key_V, Qt::ControlModifier);
    if (QGuiApplication::clipboard()->text().isEmpty())
        GTEST_SKIP() << "no clipboard on this platform";
    EXPECT_EQ(form->ElevEdit->text(), QString(EditField::MaxTextLength, u'7'));
    EXPECT_EQ(form->Elevation, 0.0); // beyond the +/-100000 clamp
    EXPECT_TRUE(form->NoSkipFlagSet());
}

} // namespace
} // namespace kestrin::testing

// A calculator window on the offscreen platform, started at a chosen position, with its
// message boxes recorded.
#pragma once

#include "app/mainform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace kestrin::testing {

inline constexpr double DegToRad = 0.017453292519943295;
inline constexpr double RadToDeg = 57.29577951308232;

// The signed value of an angle shown with its side, "2.71° W" -> -2.71; `negative` is the letter
// of the negative side. Sets *ok to false for any other text.
inline double signedDegrees(const QString& text, bool* ok = nullptr, QChar negative = u'W') {
    const QStringList parts = text.split(u' ');
    bool good = parts.size() == 2 && parts[0].endsWith(u'°') && parts[1].size() == 1;
    const double magnitude = good ? parts[0].chopped(1).toDouble(&good) : 0.0;
    if (ok)
        *ok = good;
    return parts.size() == 2 && parts[1] == negative ? -magnitude : magnitude;
}

class RecordingSink : public MessageSink {
public:
    void message(const QString& caption, const QString& text) override {
        messages.emplace_back(caption, text);
    }
    std::vector<std::pair<QString, QString>> messages;
};

struct Start {
    double lonDeg = -90;
    double latDeg = 45;
    float date = 2003.5f;
    double elevationKm = 0;
    int datum = 13;
};

// Replaces a field's text by typing, one keystroke (and one recomputation) per character.
inline void type(EditField* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Picks a list item the way a user does: open the list, click the item.
inline void choose(QComboBox* list, int index) {
    list->showPopup();
    QAbstractItemView* view = list->view();
    const QRect r = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

class WindowTest : public ::testing::Test {
protected:
    // Builds the window, shows it and runs its activation with `start` as the start position.
    void open(const Start& start = Start{}) {
        form = std::make_unique<TMainForm>();
        form->setMessageSink(&sink);
        form->StartPositionSource = [start](TMainForm& f) {
            f.Longitude = start.lonDeg * DegToRad;
            f.Latitude = start.latDeg * DegToRad;
            f.Elevation = start.elevationKm;
            f.DecimalDate = start.date;
            f.Datum = start.datum;
        };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The first activation runs FormActivate by itself where the platform activates the
        // window; it is run here too, for platforms without window activation.
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get(), 1000);
        form->FormActivate();
        ASSERT_TRUE(form->NoSkipFlagSet());
    }

    QString text(const char* objectName) const {
        if (auto* e = form->findChild<QLineEdit*>(objectName))
            return e->text();
        if (auto* l = form->findChild<QLabel*>(objectName))
            return l->text();
        if (auto* c = form->findChild<QComboBox*>(objectName))
            return c->currentText();
        ADD_FAILURE() << "no control " << objectName;
        return {};
    }

    RecordingSink sink;
    std::unique_ptr<TMainForm> form;
};

} // namespace kestrin::testing

// The About box, the menu, the Info box and the help window, on the real
// widgets (offscreen).
#include "app/frame/about_form.h"
#include "app/frame/framemenu.h"
#include "app/frame/helpwindow.h"
#include "app/frame/versionblock.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace kestrin {
namespace {

// Runs `check` on the modal window once it shows, then closes it.
void onNextModal(std::function<void(QWidget*)> check) {
    // The zero-delay timer fires on the next turn of the event loop, which is the modal loop the
    // caller starts right after this call, so the check sees the window already shown.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        // On failure this returns from the lambda only, so neither `check` nor the accept below
        // runs.
        ASSERT_NE(modal, nullptr);
        check(modal);
        // QMessageBox derives from QDialog, so the message boxes in the Menu and Application tests
        // are closed here too.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
}

QString legalNotice() {
    return QString::fromStdU16String(std::u16string(versionblock::legalCopyright));
}

void expectAboutTexts(const QString& program, const QString& version, const QString& notice) {
    TAbout_form box(nullptr, program);
    EXPECT_EQ(box.windowTitle(), "About Kestrin");
    EXPECT_EQ(box.size(), QSize(408, 130));
    // Each child is looked up by object name, and a missing one is reported by that name.
    for (const char* name : {"Image1", "TitleLabel", "Version", "copyrightCtrl", "OK"})
        EXPECT_NE(box.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(box.TitleLabel->text(), "Kestrin - declination and UTM calculator");
    EXPECT_EQ(box.Version->text(), version) << program.toStdString();
    EXPECT_EQ(box.copyrightCtrl->text(), notice);
    EXPECT_TRUE(box.OK->isDefault());
    EXPECT_TRUE(box.font().bold());
    EXPECT_EQ(box.font().pixelSize(), 13);
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    for (QLabel* label : {box.TitleLabel, box.Version, box.copyrightCtrl}) {
        EXPECT_TRUE(label->wordWrap());
        // Alignment is a set of flags, so only the horizontal-centre bit is tested and any
        // vertical alignment passes.
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    }
}

TEST(AboutBox, ShowsTheVersionBlockOfTheProgramFile) {
    // This test program carries the block, as the calculator does.
    expectAboutTexts(QCoreApplication::applicationFilePath(), "Kestrin Version 2.1.0.0",
                     legalNotice());
#ifdef KESTRIN_PROGRAM
    // When the build defines KESTRIN_PROGRAM, the file it names must give the same version and
    // notice.
    expectAboutTexts(KESTRIN_PROGRAM, "Kestrin Version 2.1.0.0", legalNotice());
#endif
}

// Covers a readable file that holds no version block, here a one-line shell script, and a path
// that does not exist.
TEST(AboutBox, AProgramWithoutTheBlockKeepsTheBareCaptions) {
    QTemporaryDir dir;
    QFile text(dir.filePath("notaprogram"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("#!/bin/sh\n");
    text.close();
    // In both cases the Version label keeps its bare caption and the notice stays empty.
    expectAboutTexts(text.fileName(), "Version", QString());
    expectAboutTexts(dir.filePath("missing"), "Version", QString());
}

TEST(AboutBox, OkClosesTheModalBox) {
    TAbout_form box(nullptr, QCoreApplication::applicationFilePath());
    // The click is queued before exec, so it runs inside the modal loop; exec returns Accepted
    // only if OK accepts the box.
    QTimer::singleShot(0, [&box] { QTest::mouseClick(box.OK, Qt::LeftButton); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    // The default button answers Enter too.
    QTimer::singleShot(0, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
    // The same box is shown a second time after the first accept, this time closed by Return
    // through the default button.
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

// Checks the three top-level menus, then each item: that it is the same action object as the
// FrameMenu member, its caption, and that the status tip and tool tip both carry the hint.
TEST(Menu, ItemsCarryTheirCaptionsAndHintsInOrder) {
    QMenuBar bar;
    const FrameMenu menu = createFrameMenu(&bar);
    const QList<QAction*> top = bar.actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), "&File");
    EXPECT_EQ(top[1]->text(), "&Options");
    EXPECT_EQ(top[2]->text(), "&Help");

    struct Item {
        const char* caption; // nullptr: separator
        const char* hint;
        QAction* action;
    };
    const Item file[] = {{"&Save", "Save location to text file", menu.FileSave},
                         {"&Today", "Set date to Today", menu.Today},
                         {"E&xit", "Exit this application", menu.FileExit}};
    const Item help[] = {
        {"&Contents", "Display the help contents screen", menu.HelpContents},
        {"&Search for Help On...", "Search help file for a topic", menu.HelpSearch},
        {"&How to Use Help", "Help on using the help system", menu.HelpHowToUse},
        {nullptr, nullptr, nullptr},
        {"&About...", "Show program information", menu.HelpAbout},
        {"&Info", "Show information about map projection", menu.ProjectionInfo}};
    // The count is asserted first so the loop never indexes past the real actions. A null caption
    // marks a position that must be a separator, and identity and text are not checked there.
    auto check = [](QMenu* list, const Item* items, int count) {
        const QList<QAction*> actions = list->actions();
        // On failure this returns from the lambda only, so the later calls to `check` still run.
        ASSERT_EQ(actions.size(), count);
        for (int i = 0; i < count; ++i) {
            if (!items[i].caption) {
                EXPECT_TRUE(actions[i]->isSeparator()) << i;
                continue;
            }
            EXPECT_EQ(actions[i], items[i].action) << items[i].caption;
            EXPECT_EQ(actions[i]->text(), items[i].caption);
            EXPECT_EQ(actions[i]->statusTip(), items[i].hint);
            EXPECT_EQ(actions[i]->toolTip(), items[i].hint);
        }
    };
    const Item options[] = {{"&Latest models for past dates",
                             "Use IGRF-14 for every date from 1900 to 2025 instead of the older "
                             "models",
                             menu.LatestModels}};
    check(top[0]->menu(), file, 3);
    check(top[1]->menu(), options, 1);
    check(top[2]->menu(), help, 6);
    // The models option is a toggle and starts off on a freshly built menu.
    EXPECT_TRUE(menu.LatestModels->isCheckable());
    EXPECT_FALSE(menu.LatestModels->isChecked());
}

TEST(Menu, InfoBoxHasItsCaptionAndOneOkButton) {
    bool seen = false;
    // `seen` proves that the box actually appeared and that the queued check ran inside the box's
    // own modal loop.
    onNextModal([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Kestrin Calucator");
        EXPECT_EQ(box->text(), "\nUTM\n   Magenetic model: WMM2000\n");
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        seen = true;
    });
    // This blocks until the box closes, which happens when onNextModal accepts it.
    showProjectionInfo(nullptr, "\nUTM\n   Magenetic model: WMM2000\n");
    EXPECT_TRUE(seen);
}

TEST(Application, AnExceptionFromAnEventHandlerIsShownAndTheProgramGoesOn) {
    // The test program runs on KestrinApplication.
    ASSERT_NE(dynamic_cast<KestrinApplication*>(QCoreApplication::instance()), nullptr);
    // Throws only for QEvent::User; every other event goes to the base handler.
    struct Thrower : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User)
                throw std::runtime_error("Datum table missing");
            return QObject::event(e);
        }
    } thrower;
    QString caption, text;
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
    });
    // sendEvent delivers at once on this thread, so the throw happens inside this call and the box
    // opens before it returns.
    QEvent event(QEvent::User);
    // The test expects the application to catch the exception, show it in a critical box, and
    // report the event as not handled (false) instead of ending the program.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    // The caption is the program title, and the text is the exception's message unchanged.
    EXPECT_EQ(caption, "Kestrin - declination and UTM calculator");
    EXPECT_EQ(text, "Datum table missing");
}

TEST(Help, OpensAtContentsSearchAndHowToUse) {
    // The contents command opens the window on the contents page, in the first tab.
    HelpWindow* window = openHelpContents();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->browser->source().toString(), "qrc:/kestrin/help/contents.html");
    EXPECT_TRUE(window->browser->toPlainText().contains("magnetic declination"));
    EXPECT_EQ(window->tabs->currentIndex(), 0);

    // The same window serves every command.
    EXPECT_EQ(openHelpHowToUse(), window);
    EXPECT_EQ(window->browser->source().toString(), "qrc:/kestrin/help/howtouse.html");

    EXPECT_EQ(openHelpSearch(), window);
    EXPECT_EQ(window->tabs->currentIndex(), 1);
    EXPECT_TRUE(window->searchEdit->text().isEmpty());
    // `all` is the size of the unfiltered index, used for later comparisons.
    const int all = window->keywordList->count();
    EXPECT_GE(all, 30);

    // Typing narrows the list to the words that begin with the letters;
    // Enter opens the first of them.
    QTest::keyClicks(window->searchEdit, "conv");
    ASSERT_GE(window->keywordList->count(), 1);
    EXPECT_LT(window->keywordList->count(), all);
    for (int i = 0; i < window->keywordList->count(); ++i)
        EXPECT_TRUE(window->keywordList->item(i)->text().startsWith("conv", Qt::CaseInsensitive));
    // Return opens the first remaining keyword, at its anchor within the page.
    QTest::keyClick(window->searchEdit, Qt::Key_Return);
    EXPECT_EQ(window->browser->source().toString(),
              "qrc:/kestrin/help/convergence.html#convergence");
    EXPECT_TRUE(window->browser->toPlainText().contains("grid north"));

    // A search opened again starts from an empty box and the whole index.
    openHelpSearch();
    EXPECT_EQ(window->keywordList->count(), all);
    window->close();
}

} // namespace
} // namespace kestrin

// The help viewer window: contents, key-word index and search, and the shared instance.
#include "app/frame/helpwindow.h"

#include "app/frame/frameresources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kestrin {

namespace {

struct ContentsEntry {
    const char* title;
    const char* page;
};
// The order matters. showContents selects row 0 and showHowToUse selects the last row, so the
// contents page must stay first and the how-to-use page last.
const ContentsEntry contentsEntries[] = {
    {"Kestrin help", "contents.html"},
    {"Magnetic declination", "declination.html"},
    {"Grid convergence", "convergence.html"},
    {"Reading and typing the fields", "fields.html"},
    {"Picking on the world map", "map.html"},
    {"Report, Today and Info", "report.html"},
    {"Start position and settings", "startup.html"},
    {"How to use help", "howtouse.html"},
};

// This item data role holds each list item's page URL, which is read back when the item is opened.
constexpr int urlRole = Qt::UserRole;

} // namespace

// Qt::Window keeps this a separate top-level window even when a parent is given.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kestrin Help"));
    setWindowIcon(programIcon());
    resize(820, 560);

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("HelpTabs"));
    contentsList = new QListWidget;
    contentsList->setObjectName(QStringLiteral("HelpContentsList"));
    for (const ContentsEntry& entry : contentsEntries) {
        auto* item = new QListWidgetItem(QString::fromLatin1(entry.title), contentsList);
        item->setData(urlRole, helpPage(QString::fromLatin1(entry.page)));
    }
    tabs->addTab(contentsList, QStringLiteral("Contents"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    searchEdit = new QLineEdit;
    searchEdit->setObjectName(QStringLiteral("HelpSearchEdit"));
    searchEdit->setPlaceholderText(QStringLiteral("Type the first letters of a word"));
    searchEdit->setClearButtonEnabled(true);
    keywordList = new QListWidget;
    keywordList->setObjectName(QStringLiteral("HelpKeywordList"));
    indexLayout->addWidget(searchEdit);
    indexLayout->addWidget(keywordList);
    tabs->addTab(indexPage, QStringLiteral("Index"));

    browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    // External links open through the desktop's handler instead of inside the viewer.
    browser->setOpenExternalLinks(true);

    auto* back = new QPushButton(QStringLiteral("&Back"));
    auto* forward = new QPushButton(QStringLiteral("&Forward"));
    auto* home = new QPushButton(QStringLiteral("&Contents"));
    // Both buttons start disabled. The browser's history signals below enable them once there is a
    // page to go back or forward to.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(home);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(browser);
    // Only the browser gets a stretch factor, so it takes the width gained on resizing.
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter);

    // Both activation and a single click open the page, so the mouse and the keyboard behave
    // alike.
    connect(contentsList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { browser->setSource(item->data(urlRole).toUrl()); });
    connect(contentsList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { browser->setSource(item->data(urlRole).toUrl()); });
    // Each keystroke rebuilds the keyword list from the index.
    connect(searchEdit, &QLineEdit::textChanged, this, &HelpWindow::filterKeywords);
    // Enter opens the current keyword, which filterKeywords sets to the first match.
    connect(searchEdit, &QLineEdit::returnPressed, this, &HelpWindow::openSelectedKeyword);
    connect(keywordList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem*) { openSelectedKeyword(); });
    // This fills the list with every keyword before any text is typed.
    filterKeywords(QString());
}

void HelpWindow::filterKeywords(const QString& prefix) {
    // The list is rebuilt from scratch each time. With no match no row is current, and
    // openSelectedKeyword then does nothing. For example, typing "con" lists "Contents" and
    // "convergence" in index order and selects "Contents".
    keywordList->clear();
    for (const HelpKeyword& entry : mIndex.matching(prefix)) {
        auto* item = new QListWidgetItem(entry.keyword, keywordList);
        item->setData(urlRole, entry.page);
    }
    if (keywordList->count() > 0)
        keywordList->setCurrentRow(0);
}

void HelpWindow::openSelectedKeyword() {
    if (QListWidgetItem* item = keywordList->currentItem())
        browser->setSource(item->data(urlRole).toUrl());
}

void HelpWindow::showContents() {
    tabs->setCurrentIndex(0);
    contentsList->setCurrentRow(0);
    browser->setSource(helpPage(QStringLiteral("contents.html")));
}

void HelpWindow::showSearch() {
    tabs->setCurrentIndex(1);
    // If the box held text, clearing it emits textChanged, so the list returns to every keyword.
    searchEdit->clear();
    searchEdit->setFocus();
    // A page that is already shown is kept, so searching does not lose the reader's place. Only an
    // empty browser gets the contents page.
    if (browser->source().isEmpty())
        browser->setSource(helpPage(QStringLiteral("contents.html")));
}

void HelpWindow::showHowToUse() {
    tabs->setCurrentIndex(0);
    // This relies on the how-to-use entry being the last one in contentsEntries.
    contentsList->setCurrentRow(contentsList->count() - 1);
    browser->setSource(helpPage(QStringLiteral("howtouse.html")));
}

namespace {

HelpWindow* helpWindow() {
    // The QPointer turns null once WA_DeleteOnClose has deleted a closed window, so the next
    // request builds a fresh window with a freshly loaded index.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The help window neither keeps the program running once the main
        // window has closed nor outlives it.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        // Deleting on aboutToQuit removes the window even if it was never closed. Because the
        // window is the context object, the connection goes away if the window is deleted first.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { delete window; });
    }
    return window;
}

// show makes the window visible, raise lifts it above other windows, and activateWindow asks for
// keyboard focus.
HelpWindow* bringToFront(HelpWindow* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

HelpWindow* openHelpContents() {
    HelpWindow* window = helpWindow();
    window->showContents();
    return bringToFront(window);
}

HelpWindow* openHelpSearch() {
    HelpWindow* window = helpWindow();
    window->showSearch();
    return bringToFront(window);
}

HelpWindow* openHelpHowToUse() {
    HelpWindow* window = helpWindow();
    window->showHowToUse();
    return bringToFront(window);
}

} // namespace kestrin

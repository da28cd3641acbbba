// The calculator's help viewer: the bundled help pages in a browser with a
// contents tab and a key-word index with a search box.
#pragma once

#include "app/frame/helpindex.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace kestrin {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Opens the contents page, the index with an empty search box, or the
    // page on using help.
    void showContents();
    void showSearch();
    void showHowToUse();

    QTabWidget* tabs = nullptr;
    QListWidget* contentsList = nullptr;
    QLineEdit* searchEdit = nullptr;
    QListWidget* keywordList = nullptr;
    QTextBrowser* browser = nullptr;

private:
    void filterKeywords(const QString& prefix);
    void openSelectedKeyword();

    HelpIndex mIndex;
};

// Help > Contents, Help > Search for Help On... and Help > How to Use Help:
// each shows the one help window of the program (made on first use) at its
// place and brings it to the front. Returns the window.
HelpWindow* openHelpContents();
HelpWindow* openHelpSearch();
HelpWindow* openHelpHowToUse();

} // namespace kestrin

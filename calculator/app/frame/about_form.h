// The calculator's About box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kestrin {

class TAbout_form : public QDialog {
    Q_OBJECT
public:
    // Builds the box and fills it from the version block of the program file
    // at `programPath` (the running program when empty): `Version` shows
    // "<product name> Version <product version>" when both can be read,
    // `copyrightCtrl` the legal notice when it can be read; otherwise they
    // keep "Version" and an empty text.
    explicit TAbout_form(QWidget* parent = nullptr, const QString& programPath = QString());

    QLabel* Image1 = nullptr;
    QLabel* TitleLabel = nullptr;
    QLabel* Version = nullptr;
    QLabel* copyrightCtrl = nullptr;
    QPushButton* OK = nullptr;
};

// Help > About: shows a new About box modally over `parent` and deletes it
// when it closes.
void showAboutBox(QWidget* parent);

} // namespace kestrin

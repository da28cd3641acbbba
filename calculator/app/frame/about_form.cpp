// The About box: its controls, the version texts of the program file, and showAboutBox.
#include "app/frame/about_form.h"

#include "app/frame/frameresources.h"
#include "app/frame/projectrcversion.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kestrin {

TAbout_form::TAbout_form(QWidget* parent, const QString& programPath) : QDialog(parent) {
    setObjectName(QStringLiteral("About_form"));
    setWindowTitle(QStringLiteral("About Kestrin"));
    // The fixed-size hint and the missing minimise and maximise flags keep the box at one size
    // with only a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // All geometries below are in pixels within this 408 by 130 box.
    setFixedSize(408, 130);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 32, 32);
    Image1->setPixmap(programIcon().pixmap(32, 32));

    // Each label is centred, wraps long text, and is parented to the dialog, which deletes it with
    // itself.
    auto makeLabel = [this](const char* name, const QString& text, QRect where) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setGeometry(where);
        return label;
    };
    TitleLabel = makeLabel("TitleLabel", QStringLiteral("Kestrin - declination and UTM calculator"),
                           QRect(48, 8, 352, 20));
    Version = makeLabel("Version", QStringLiteral("Version"), QRect(48, 32, 352, 20));
    // Stays empty unless a legal notice is read below.
    copyrightCtrl = makeLabel("copyrightCtrl", QString(), QRect(48, 56, 352, 34));

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(166, 96, 75, 25);
    // As the default button, OK is pressed by Enter.
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);

    // An empty path means the running program's own file.
    const QString path =
        programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    const TProjectRCVersion version(path);
    QString name;
    QString number;
    if (version.GetProductName(name) && version.GetProductVersion(number)) {
        // The label's own caption is read back and placed between the two,
        // as a translated caption would be; 127 characters fill the buffer.
        const QString caption = Version->text().left(127);
        Version->setText(QStringLiteral("%1 %2 %3").arg(name, caption, number));
    }
    QString notice;
    if (version.GetLegalNotice(notice))
        copyrightCtrl->setText(notice);

    // Centres the box in the primary screen's available area; with no screen the position is left
    // as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The box lives on the stack, so it is destroyed as soon as exec() returns.
void showAboutBox(QWidget* parent) {
    TAbout_form box(parent);
    box.exec();
}

} // namespace kestrin

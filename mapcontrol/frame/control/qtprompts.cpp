/*
 * Qt versions of the prompt interfaces: a message box with the matching icon, an open dialog for
 * one existing file, and the CAD feature type selector frmCAD with its chooser. Each call builds
 * its dialog on the stack with the stored parent and runs it modally with exec, so no dialog
 * outlives the call. chooseCadTypes passes the file name to the form and reads its four check
 * boxes only when the form was accepted; otherwise it answers all four false.
 */
#include "qtprompts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace fenmap {

void QtMessageSink::showMessage(const QString& text, MessageIcon icon, const QString& title) {
    QMessageBox box(mParent);
    // An empty title falls back to "fenmap", so the box never shows a blank caption.
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("fenmap") : title);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    // None leaves the box without any icon.
    case MessageIcon::None:
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

std::optional<QString> QtFileChooser::openFile(const QString& title, const QString& filter,
                                               const QString& folder) {
    QFileDialog dialog(mParent, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(qtNameFilters(filter));
    // A rejected dialog and an accepted dialog with no selection both count as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

frmCAD::frmCAD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCAD"));
    setWindowTitle(QStringLiteral("CAD Feature Type Selector"));
    auto* layout = new QVBoxLayout(this);
    auto box = [this, layout](const char* caption, bool checked) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
        // The object name is the caption itself, so each box can be found by its visible text.
        c->setObjectName(QString::fromLatin1(caption));
        c->setChecked(checked);
        layout->addWidget(c);
        return c;
    };
    mPoints = box("Points", false);
    mLines = box("Lines", true);
    mPolygons = box("Polygons", false);
    mText = box("Text", false);
    auto* add = new QPushButton(QStringLiteral("Add layers now"), this);
    add->setObjectName(QStringLiteral("Command1"));
    add->setDefault(true);
    layout->addWidget(add);
    // Only this button accepts the form. Closing the window rejects it, which chooseCadTypes reads
    // as nothing chosen.
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
}

CadFeatureChoice frmCAD::choice() const {
    CadFeatureChoice c;
    c.points = mPoints->isChecked();
    c.lines = mLines->isChecked();
    c.polygons = mPolygons->isChecked();
    c.text = mText->isChecked();
    return c;
}

void frmCAD::done(int result) {
    QDialog::done(result);
    // The file name is cleared after every close, accepted or not; choice() reads only the check
    // boxes.
    cadFileName.clear();
}

CadFeatureChoice QtCadTypeChooser::chooseCadTypes(const QString& cadFileName) {
    frmCAD form(mParent);
    form.cadFileName = cadFileName;
    if (form.exec() != QDialog::Accepted)
        return CadFeatureChoice{false, false, false, false};
    return form.choice();
}

} // namespace fenmap

// The Qt message box and choosers of the control, and the CAD feature type chooser frmCAD.
#include "control/qtprompts.h"

#include "dialogs/forms/recordforms.h"
#include "frame/filedialogrules.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace fenmap {

// Modal box with a single OK button; the call returns only after the box is closed. An empty title
// falls back to "fenmap", and MessageIcon::None leaves the box without an icon.
void QtMessageSink::showMessage(const QString& text, MessageIcon icon, const QString& title) {
    QMessageBox box(mParent);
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
    case MessageIcon::None:
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// `settings` may be null; settings() then creates its own QSettings on first use.
QtFileChooser::QtFileChooser(QWidget* parent, QSettings* settings)
    : mParent(parent), mSettings(settings) {}

QtFileChooser::~QtFileChooser() = default;

// The caller's settings take precedence; otherwise a default-constructed QSettings is made once
// and kept for the chooser's lifetime, so every dialog of this chooser reads and writes one store.
QSettings& QtFileChooser::settings() {
    if (mSettings)
        return *mSettings;
    if (!mOwnSettings)
        mOwnSettings = std::make_unique<QSettings>();
    return *mOwnSettings;
}

namespace {

// Where a dialog of a kind with no folder of its own opens: the planner's documents.
QString fallbackFolder() {
    // writableLocation gives an empty string when no documents folder can be found; the home
    // folder is used then.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

std::optional<QString> QtFileChooser::openFile(const QString& title, const QString& filter,
                                               const QString& folder) {
    // The kind comes from the title and filter, so dialogs with the same title and filter share
    // one remembered folder.
    const QString kind = fileDialogKind(title, filter);
    FileDialogMemory memory(settings());
    QFileDialog dialog(mParent, title, memory.startFolder(kind, folder, fallbackFolder()));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(qtNameFilters(filter));
    // A cancelled dialog, or one accepted with nothing selected, returns nullopt and leaves the
    // remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    // Only an accepted choice moves this kind's remembered folder.
    memory.remember(kind, chosen);
    return chosen;
}

std::optional<QString> QtFileChooser::saveFile(const QString& title, const QString& filter,
                                               const QString& folder) {
    const QString kind = fileDialogKind(title, filter);
    FileDialogMemory memory(settings());
    const QStringList nameFilters = qtNameFilters(filter);
    // The dialog run handed to runSaveDialog, which picks the start folder; it returns the path
    // typed or picked and the index of the chosen entry in nameFilters, -1 when the selected
    // filter is not in that list.
    const SaveDialogRun show = [&](const QString& start) -> std::optional<std::pair<QString, int>> {
        QFileDialog dialog(mParent, title, start);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The replace question is asked for the name with its suffix, below.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(nameFilters);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return std::make_pair(dialog.selectedFiles().first(),
                              static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())));
    };
    // In the replace question No is the default button, so only an explicit Yes lets an existing
    // file be overwritten.
    const std::optional<QString> chosen =
        runSaveDialog(show, filter, memory.startFolder(kind, folder, fallbackFolder()),
                      [this](const QString& question) {
                          return QMessageBox::question(mParent, QStringLiteral("Replace file"),
                                                       question, QMessageBox::Yes | QMessageBox::No,
                                                       QMessageBox::No) == QMessageBox::Yes;
                      });
    // Nothing is remembered when the save was cancelled or refused.
    if (chosen)
        memory.remember(kind, *chosen);
    return chosen;
}

// Colours are packed as 0x00BBGGRR: an initial 0x0000FF80 opens the dialog at red 0x80, green
// 0xFF, blue 0; the top byte is ignored.
std::optional<qint32> QtChoosers::chooseColor(qint32 initial) {
    // Red in the low byte, as the control keeps colours.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, mParent);
    // A cancelled colour dialog returns an invalid QColor, which is read as no choice.
    if (!chosen.isValid())
        return std::nullopt;
    // Packed back in the same layout, so accepting the colour unchanged returns `initial` with its
    // top byte cleared.
    return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

// The tools' list chooser is the form frmArea, their one-line prompt the form frmTrailName,
// each under the caller's caption.
std::optional<int> QtChoosers::chooseItem(const QString& title, const QStringList& items) {
    frmArea chooser(mParent);
    chooser.model().caption = title;
    chooser.model().items = items;
    chooser.fillList();
    // Nothing is chosen unless all three hold: the form was accepted, bool1() is true and the list
    // has a selection (index 0 or more).
    if (chooser.exec() != QDialog::Accepted || !chooser.bool1() || chooser.listIndex() < 0)
        return std::nullopt;
    return chooser.listIndex();
}

std::optional<QString> QtChoosers::askText(const QString& title, const QString& label,
                                           const QString& initial) {
    // The prompt always opens empty, whatever the caller suggests.
    (void)label;
    (void)initial;
    frmTrailName prompt(mParent);
    prompt.setWindowTitle(title);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted prompt returns its text as it stands, an empty string included.
    return prompt.text();
}

// Four check boxes named after their captions, only Lines checked at first, then the default
// button, so Enter accepts the window.
frmCAD::frmCAD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCAD"));
    setWindowTitle(QStringLiteral("CAD Feature Type Selector"));
    auto* layout = new QVBoxLayout(this);
    auto box = [this, layout](const char* caption, bool checked) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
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
    // Only this button accepts; closing the window any other way rejects it.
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

// The base done() runs first; cadFileName is then cleared on every close, accepted or not.
void frmCAD::done(int result) {
    QDialog::done(result);
    cadFileName.clear();
}

// A rejected window yields all four false, the same result as accepting with every box unchecked.
CadFeatureChoice QtCadTypeChooser::chooseCadTypes(const QString& cadFileName) {
    frmCAD form(mParent);
    form.cadFileName = cadFileName;
    if (form.exec() != QDialog::Accepted)
        return CadFeatureChoice{false, false, false, false};
    return form.choice();
}

} // namespace fenmap

// The Qt implementations of the control's prompt interfaces, and the CAD feature type
// chooser frmCAD.
#pragma once

#include "frame/prompts.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QSettings;

namespace fenmap {

class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(QWidget* parent) : mParent(parent) {}
    void showMessage(const QString& text, MessageIcon icon, const QString& title) override;

private:
    QPointer<QWidget> mParent;
};

// The Qt file dialogs. Each opens in the folder last used by a dialog of its kind (kept in
// `settings`, or in the application's default settings when none are given); a save dialog
// adds the default suffix of the chosen filter entry and asks before an existing file is
// replaced (filedialogrules.h).
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent, QSettings* settings = nullptr);
    ~QtFileChooser() override;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& folder) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter,
                                    const QString& folder) override;

private:
    QSettings& settings();
    QPointer<QWidget> mParent;
    QSettings* mSettings;
    std::unique_ptr<QSettings> mOwnSettings;
};

// Colour dialog, list and text prompts of Qt.
class QtChoosers : public ColorChooser, public ChoicePrompt, public TextPrompt {
public:
    explicit QtChoosers(QWidget* parent) : mParent(parent) {}
    std::optional<qint32> chooseColor(qint32 initial) override;
    std::optional<int> chooseItem(const QString& title, const QStringList& items) override;
    std::optional<QString> askText(const QString& title, const QString& label,
                                   const QString& initial) override;

private:
    QPointer<QWidget> mParent;
};

// "CAD Feature Type Selector": four check boxes and "Add layers now", which hides it.
class frmCAD : public QDialog {
    Q_OBJECT
public:
    explicit frmCAD(QWidget* parent = nullptr);
    // The drawing the choice is for; emptied when the window closes.
    QString cadFileName;
    CadFeatureChoice choice() const;

protected:
    void done(int result) override;

private:
    QCheckBox* mPoints;
    QCheckBox* mLines;
    QCheckBox* mPolygons;
    QCheckBox* mText;
};

class QtCadTypeChooser : public CadTypeChooser {
public:
    explicit QtCadTypeChooser(QWidget* parent) : mParent(parent) {}
    // A window closed without "Add layers now" chooses nothing.
    CadFeatureChoice chooseCadTypes(const QString& cadFileName) override;

private:
    QPointer<QWidget> mParent;
};

} // namespace fenmap

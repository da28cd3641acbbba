// The small interfaces through which the control reaches the user: message boxes, file
// choosers and the CAD feature type chooser. The control wires Qt implementations; tests and
// the scripting host wire scripted ones that answer from a queue.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace fenmap {

// Icons of a message box, with the values of the classic message box style flags.
enum class MessageIcon : int {
    None = 0,
    Error = 16, // the critical (stop) icon
    Question = 32,
    Warning = 48, // the exclamation icon
    Information = 64,
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a modal message with one OK button (or the box's default button).
    virtual void showMessage(const QString& text, MessageIcon icon, const QString& title = {}) = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // An open-file dialog. `filter` is in the classic form "Text|pattern;pattern|Text|pattern";
    // the answer is the full file name, or nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QString& filter,
                                            const QString& folder = {}) = 0;
    // A save-file dialog (the file need not exist; replacing one is confirmed by the dialog),
    // same filter form; nullopt when cancelled. Choosers that answer from a queue need not
    // override it: by default the next answer of openFile is taken.
    virtual std::optional<QString> saveFile(const QString& title, const QString& filter,
                                            const QString& folder = {}) {
        return openFile(title, filter, folder);
    }
};

class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // A colour dialog starting at `initial`; colours are RGB values with red in the low byte.
    // nullopt when the user cancelled.
    virtual std::optional<qint32> chooseColor(qint32 initial) = 0;
};

class ChoicePrompt {
public:
    virtual ~ChoicePrompt() = default;
    // A list to choose one entry from; the 0-based position, or nullopt when cancelled.
    virtual std::optional<int> chooseItem(const QString& title, const QStringList& items) = 0;
};

class TextPrompt {
public:
    virtual ~TextPrompt() = default;
    // A one-line text prompt; nullopt when cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& label,
                                           const QString& initial = {}) = 0;
};

// The CAD feature types a drawing is added with (the check boxes of frmCAD).
struct CadFeatureChoice {
    bool points = false;
    bool lines = true; // the chooser starts with only "Lines" checked
    bool polygons = false;
    bool text = false;
};

class CadTypeChooser {
public:
    virtual ~CadTypeChooser() = default;
    // Shows the chooser for the drawing `cadFileName` (file name without folder), modal, and
    // answers the boxes checked when the user pressed "Add layers now".
    virtual CadFeatureChoice chooseCadTypes(const QString& cadFileName) = 0;
};

// Translates a classic filter ("Text|pat;pat|Text|pat") into Qt's name filter list
// ("Text (pat pat)"), for the Qt file dialog.
QStringList qtNameFilters(const QString& classicFilter);

} // namespace fenmap

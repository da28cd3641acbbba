// The questions the output dialogs ask beyond the control's prompts: a Yes/No box (the print
// summary, the unique-values count) and a font dialog (label fonts). The forms wire the Qt
// dialogs; tests answer from a queue.
#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace fenmap {

class YesNoPrompt {
public:
    virtual ~YesNoPrompt() = default;
    // A modal question with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title = {}) = 0;
};

class FontChooser {
public:
    virtual ~FontChooser() = default;
    // A font dialog starting at `initial`; nullopt when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
};

} // namespace fenmap

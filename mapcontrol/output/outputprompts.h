// The questions the output dialogs ask beyond the control's prompts: a Yes/No box (the print
// summary, the unique-values count). The forms wire a Qt message box; tests answer from a
// queue.
#pragma once

#include <QString>

namespace fenmap {

class YesNoPrompt {
public:
    virtual ~YesNoPrompt() = default;
    // A modal question with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title = {}) = 0;
};

} // namespace fenmap

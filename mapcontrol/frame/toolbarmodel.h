// The control's toolbar as data: 35 positions (four of them separators), each with its key,
// pop-up text, descriptive text, enabled and pressed state. The widget toolbar mirrors this
// model; the map tools ask it which key is pressed.
#pragma once

#include <QString>

#include <array>
#include <stdexcept>
#include <vector>

namespace fenmap {

struct ToolButtonDef {
    const char* key;         // empty for a separator
    const char* toolTip;     // pop-up text
    const char* description; // second, descriptive text; may be empty
};

// Position 1 first; separators at 6, 13, 17 and 20.
extern const std::array<ToolButtonDef, 35> kToolButtons;

// Pressing or reading a key that no button carries.
class ToolbarError : public std::runtime_error {
public:
    explicit ToolbarError(const QString& key);
};

class ToolbarModel {
public:
    ToolbarModel();

    static int buttonCount() { return static_cast<int>(kToolButtons.size()); }
    // 1-based position of the button with this key (exact, case-sensitive); 0 when none.
    static int positionOf(const QString& key);
    static QString keyAt(int position); // empty for a separator or out of range
    static bool isSeparator(int position);

    bool enabled(int position) const;
    void setEnabled(int position, bool enabled); // ignored out of range
    void setAllEnabled(bool enabled);
    // Whether the button of `key` is pressed; throws ToolbarError when no button has the key.
    bool pressed(const QString& key) const;
    // Sets the pressed state of the button of `key`; throws ToolbarError for an unknown key.
    void setPressed(const QString& key, bool pressed);
    void releaseAll();
    // Key of the pressed button; empty when none is pressed (`ToolKey`).
    QString pressedKey() const;

private:
    std::vector<bool> mEnabled;
    std::vector<bool> mPressed;
};

} // namespace fenmap

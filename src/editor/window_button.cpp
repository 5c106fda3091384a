// The window's push buttons.
#include "editor/window_button.h"

#include <QPushButton>

namespace mde {

QPushButton* make_button(const QString& text) {
    auto* button = new QPushButton(text);
    button->setAccessibleName(text);
    // Clicking must take the focus (as on Windows and Linux by default, not on macOS): a
    // numeric field then writes the form back before the button's command runs.
    button->setFocusPolicy(Qt::StrongFocus);
    // Return and Enter press a focused button as Space does (outside a dialog Qt leaves them
    // to Space alone).
    button->setAutoDefault(true);
    return button;
}

}  // namespace mde

// The help menu's two windows: the window's keyboard shortcuts and the version information.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace mde {

struct ShortcutHelp {
    QString keys;  // as the platform writes them ("Ctrl+O")
    QString what;  // what they do: the what's-this text of the action or shortcut
};

// Every shortcut of the window, its menu items' and its plain ones', in the order they were
// made; each carries what it does as its what's-this text.
std::vector<ShortcutHelp> shortcuts_of(const QWidget& window);

// The shortcuts in a window of their own beside the main window (one at a time: a second call
// raises it), named "shortcuts_dialog".
void show_shortcuts(QWidget* window);

// The program's name and version, its license and the version of Qt it runs on.
QString about_text();
// That text in a box over the window, named "about_dialog".
void show_about(QWidget* window);

}  // namespace mde

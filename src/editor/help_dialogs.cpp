// The help menu's windows: the list of keyboard shortcuts and the version information.
#include "editor/help_dialogs.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "app_version.h"
#include "editor/window_texts.h"

namespace mde {

namespace {

// Object names that show_shortcuts and show_about give their windows; findChild looks up the
// shortcuts window by this name so that a second call raises the open one instead of opening
// another.
const QString SHORTCUTS_DIALOG = QStringLiteral("shortcuts_dialog");
const QString ABOUT_DIALOG = QStringLiteral("about_dialog");

// Each key sequence is written in the platform's own notation and the sequences are joined with ",
// ", so an action with two shortcuts takes one row, such as "A, B".
QString keys_text(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& k : keys) texts.append(k.toString(QKeySequence::NativeText));
    return texts.join(QStringLiteral(", "));
}

}  // namespace

std::vector<ShortcutHelp> shortcuts_of(const QWidget& window) {
    // The window's own (its menus' too), not those of a dialog open over it.
    const auto owned = [&window](const QObject* object) {
        // Walks up the parent chain from the object: a dialog met before the window excludes it,
        // and reaching null, meaning the object is not under the window at all, also gives false.
        for (; object && object != &window; object = object->parent())
            if (qobject_cast<const QDialog*>(object)) return false;
        return object == &window;
    };
    std::vector<ShortcutHelp> found;
    // findChildren searches recursively, so actions held by the menus are found as well; actions
    // without a shortcut are skipped.
    for (const QAction* action : window.findChildren<QAction*>())
        if (!action->shortcuts().isEmpty() && owned(action))
            found.push_back({keys_text(action->shortcuts()), action->whatsThis()});
    // Those of the whole window before those of one widget (Delete in the list).
    QList<QShortcut*> shortcuts = window.findChildren<QShortcut*>();
    // stable_partition moves the shortcuts parented directly to the window ahead of the rest and
    // keeps the order within each group.
    std::stable_partition(shortcuts.begin(), shortcuts.end(),
                          [&window](const QShortcut* s) { return s->parent() == &window; });
    for (const QShortcut* shortcut : shortcuts)
        if (owned(shortcut)) found.push_back({keys_text(shortcut->keys()), shortcut->whatsThis()});
    return found;
}

void show_shortcuts(QWidget* window) {
    // With WA_DeleteOnClose a closed dialog is destroyed, so this lookup only finds one that is
    // still open; after a close, the list is built again from the current shortcuts.
    if (auto* open = window->findChild<QDialog*>(SHORTCUTS_DIALOG)) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Parenting it to the window is what lets the findChild lookup above find it again.
    auto* dialog = new QDialog(window);
    dialog->setObjectName(SHORTCUTS_DIALOG);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(MENU_SHORTCUTS);
    auto* column = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    int row = 0;
    // One row per shortcut: its keys in bold in the first column, and what it does in the second.
    for (const ShortcutHelp& help : shortcuts_of(*window)) {
        auto* keys = new QLabel(help.keys);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        grid->addWidget(keys, row, 0);
        grid->addWidget(new QLabel(help.what), row, 1);
        ++row;
    }
    column->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role; closing the dialog deletes it through WA_DeleteOnClose.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(buttons);
    // Not modal: show() returns at once and the main window stays usable beside it.
    dialog->show();
}

QString about_text() {
    // The title on a line of its own, then ABOUT_TEXT with the version, the license and the Qt
    // version that qVersion reports at run time filled into its placeholders in that order.
    return APP_TITLE + u'\n' +
           ABOUT_TEXT.arg(QString::fromLatin1(APP_VERSION), QString::fromLatin1(APP_LICENSE),
                          QString::fromLatin1(qVersion()));
}

void show_about(QWidget* window) {
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, MENU_ABOUT, about_text(), QMessageBox::Ok, window);
    box->setObjectName(ABOUT_DIALOG);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text, so nothing in the version or license strings is read as markup.
    box->setTextFormat(Qt::PlainText);
    // The window's icon at 64 by 64 stands in place of a standard icon, since the box was made
    // with NoIcon.
    box->setIconPixmap(window->windowIcon().pixmap(64, 64));
    // Window-modal and not waited for: the event loop goes on under it.
    box->open();
}

}  // namespace mde

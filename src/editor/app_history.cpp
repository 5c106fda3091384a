// The edit menu: undo and redo of the table's steps, each item naming its step, and the form's
// own work settled before the table moves.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/guarded.h"
#include "editor/song_history.h"
#include "editor/song_list_pane.h"
#include "editor/window_texts.h"

namespace mde {

void App::_build_edit_menu() {
    QMenu* edit_menu = menuBar()->addMenu(MENU_EDIT);
    edit_menu->setTearOffEnabled(false);
    act_undo = edit_menu->addAction(MENU_UNDO);
    act_redo = edit_menu->addAction(MENU_REDO);
    // The window's shortcut gives way to a focused text field, which claims the same keys
    // (ShortcutOverride) for its own typing; elsewhere in the window they reach the table.
    act_undo->setShortcuts(QKeySequence::Undo);
    act_redo->setShortcuts(QKeySequence::Redo);
    for (QAction* action : {act_undo, act_redo}) action->setShortcutContext(Qt::WindowShortcut);
    act_undo->setWhatsThis(KEYS_UNDO);
    act_redo->setWhatsThis(KEYS_REDO);
    connect(act_undo, &QAction::triggered, this, guarded_slot(this, &App::cmd_undo));
    connect(act_redo, &QAction::triggered, this, guarded_slot(this, &App::cmd_redo));
    // A step may be pushed while the form is still settling: the stack alone names it then.
    connect(&history_, &SongHistory::changed, this,
            [this] { guarded([this] { _update_history_actions(false); }); });
    // The form's unwritten edits would be the next step: the menu names them when it opens.
    connect(edit_menu, &QMenu::aboutToShow, this,
            [this] { guarded([this] { _update_history_actions(true); }); });
    _update_history_actions(false);
}

void App::_update_history_actions(bool with_form) {
    const std::optional<StepKind> pending = with_form ? entry_pane_->pending_step() : std::nullopt;
    const QUndoStack& stack = history_.stack();
    if (pending) {
        // Undo writes them first and takes them back; redo has nothing left after a new step.
        const Value& song = document_.at(*entry_pane_->_current_index());
        act_undo->setText(MENU_UNDO_STEP.arg(step_name(*pending, song)));
        act_undo->setEnabled(true);
        act_redo->setText(MENU_REDO);
        act_redo->setEnabled(false);
        return;
    }
    act_undo->setText(stack.canUndo() ? MENU_UNDO_STEP.arg(stack.undoText()) : MENU_UNDO);
    act_undo->setEnabled(stack.canUndo());
    act_redo->setText(stack.canRedo() ? MENU_REDO_STEP.arg(stack.redoText()) : MENU_REDO);
    act_redo->setEnabled(stack.canRedo());
}

void App::cmd_undo() { _step_through_history(true); }

void App::cmd_redo() { _step_through_history(false); }

bool App::_settle_form_for_history() {
    if (!entry_pane_->has_edits()) return true;
    if (entry_pane_->target().kind == FormTarget::Stored) {
        // Written as the step undo then takes back: nothing typed is lost, redo brings it back.
        if (const std::optional<QString> refusal = entry_pane_->commit()) {
            dialogs_.error(this, TITLE_ERROR, *refusal);
            return false;
        }
        return true;
    }
    // A new song typed after New: the user decides, as when choosing another row. Added, it is
    // the newest step, which the user has not seen named: the undo stops there.
    const int steps = history_.stack().index();
    if (!entry_pane_->leave(LeaveCause::Chosen) || history_.stack().index() != steps) return false;
    entry_pane_->let_go();  // 破棄
    return true;
}

void App::_step_through_history(bool back) {
    if (!_settle_form_for_history()) return;
    const QUndoStack& stack = history_.stack();
    if (back ? !stack.canUndo() : !stack.canRedo()) return;
    const QString name = back ? stack.undoText() : stack.redoText();
    const std::optional<size_t> pos = back ? history_.undo() : history_.redo();
    // As after the command itself: without a song of its own, the first row is chosen.
    refresh_list();
    if (pos) {
        list_pane_->cancel_first_row();
        list_pane_->show_entry(*pos, true);
        entry_pane_->show_stored(*pos);
    }
    update_next_id_label();
    status((back ? STATUS_UNDONE : STATUS_REDONE).arg(name));
}

}  // namespace mde

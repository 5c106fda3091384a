// Unsaved work: the question before the window closes or another database replaces the open one.
#include <QCloseEvent>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/failure_texts.h"
#include "editor/guarded.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace mde {

bool App::has_unsaved_changes() const { return document_.modified() || entry_pane_->has_edits(); }

bool App::_confirm_unsaved() {
    if (!has_unsaved_changes()) return true;
    switch (dialogs_.ask_save_discard_cancel(this, TITLE_CONFIRM, MSG_UNSAVED_CHANGES)) {
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            return false;
        case SaveChoice::Save:
            break;
    }
    // A failed or cancelled Save keeps the document; so does a new song typed after New,
    // which reached no entry, so the save left it out (the status line says so).
    return cmd_save() && !entry_pane_->has_edits();
}

void App::closeEvent(QCloseEvent* event) {
    bool close = true;
    guarded([&] { close = _confirm_unsaved(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

}  // namespace mde

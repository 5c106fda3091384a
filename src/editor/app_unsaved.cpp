// Unsaved work: the form committed before Save, and the question before the window closes or
// another database replaces the open one.
#include <QCloseEvent>

#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/failure_texts.h"
#include "editor/guarded.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace mde {

bool App::has_unsaved_changes() const { return song_table_.modified() || form_.has_edits(); }

bool App::_commit_form_for_save() {
    // Without a current entry (none chosen, or a new song after New) the entries are saved as
    // they stand.
    if (!form_.current() || song_table_.empty()) return true;
    try {
        form_.write_back(song_table_);
        return true;
    } catch (const std::exception& e) {
        log(LOG_SAVE_FAILED + QString::fromUtf8(e.what()));
        dialogs_.error(this, TITLE_ERROR, MSG_SAVE_FAILED + u'\n' + window_reason(e));
        return false;
    }
}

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
    cmd_save();
    // A failed or cancelled Save keeps the document.
    if (!last_save_written_) return false;
    // A new song typed after New reached no entry, so the save left it out: the window stays.
    if (form_.has_edits()) {
        status(STATUS_NEW_SONG_NOT_ADDED);
        return false;
    }
    return true;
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

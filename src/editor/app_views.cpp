// The window's entry points into its two views: the row chosen, the rebuild of the list, New,
// Save one with the saved row's selection, Delete and Sort by song_id.
#include <QListView>
#include <cstdio>

#include "database/song_id.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/failure_texts.h"
#include "editor/song_filter.h"
#include "editor/song_list_pane.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace mde {

std::optional<size_t> App::_current_index() const { return entry_pane_->_current_index(); }

void App::refresh_list(bool preserve_selection) { list_pane_->refresh_list(preserve_selection); }

void App::_after_rebuild() {
    if (!entry_pane_->holds_work()) return;
    // Neither a search, a sort key nor a command takes the form from what it holds.
    list_pane_->cancel_first_row();
    // The edits stay in the form, unwritten, until the user leaves their song or saves; one
    // that would be refused then is named on the status line now.
    const std::optional<QString> refusal = entry_pane_->check();
    const std::optional<size_t> bound = entry_pane_->_current_index();
    const bool shown = list_pane_->show_entry(bound);
    if (refusal)
        status(*refusal);
    else if (!shown && bound)
        status(STATUS_EDITED_SONG_HIDDEN);
}

void App::on_select(size_t pos, bool automatic) {
    std::fputs((TRACE_ON_SELECT + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
    if (entry_pane_->choose(pos, automatic ? LeaveCause::Automatic : LeaveCause::Chosen)) return;
    // The form stays: so does the selection of its own song.
    list_pane_->show_entry(entry_pane_->_current_index());
}

void App::fill_form(const Value& entry) { entry_pane_->fill_form(entry); }

Object App::collect_form() { return entry_pane_->collect_form(); }

void App::set_field(std::string_view key, const QString& text) {
    entry_pane_->set_field(key, text);
}

void App::cmd_new() { entry_pane_->cmd_new(); }

void App::cmd_save_one() { entry_pane_->cmd_save_one(); }

void App::after_save_refresh_select(std::int64_t song_id) {
    refresh_list();
    const std::vector<size_t>& shown = list_pane_->filtered_indices();
    for (size_t row = 0; row < shown.size(); ++row) {
        if (entry_song_id(document_.at(shown[row]), -1) != song_id) continue;
        // This row wins over the first row the rebuild has scheduled.
        list_pane_->cancel_first_row();
        list_pane_->show_entry(shown[row], true);
        on_select(shown[row], false);
        break;
    }
    update_next_id_label();
}

void App::cmd_delete() {
    const std::optional<size_t> pos = list_pane_->selected_entry();
    if (!pos) return;
    const Value& entry = document_.at(*pos);
    const QString question =
        DELETE_QUESTION.arg(member_text(entry, "song_id"), member_text(entry, "title"));
    if (!dialogs_.ask_yes_no(this, TITLE_CONFIRM, question)) return;
    history_.erase(*pos);
    refresh_list();
    status(STATUS_DELETED);
    update_next_id_label();
}

void App::cmd_sort_by_id() {
    try {
        const WaitCursor busy;
        // The form's song moves with it (the entry pane follows the document).
        history_.sort_by_song_id();
        refresh_list();
        status(STATUS_SORTED);
        log(LOG_SORTED);
    } catch (const std::exception& e) {
        log(LOG_SORT_FAILED + QString::fromUtf8(e.what()));
        dialogs_.error(this, TITLE_ERROR, MSG_SORT_FAILED + u'\n' + window_reason(e));
    }
}

}  // namespace mde

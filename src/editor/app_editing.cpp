// The editing commands: change tracking with dirty marks, New, Save one and Delete.
#include <QListView>
#include <QTimer>

#include "database/key_table.h"
#include "database/merges.h"
#include "database/song_id.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/failure_texts.h"
#include "editor/form_field.h"
#include "editor/song_list_model.h"
#include "editor/window_texts.h"
#include "json/json_value.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

void App::_on_var_changed() {
    if (!_autosave_enabled) return;
    try {
        const std::optional<size_t> pos = selected_entry();
        if (!pos) return;
        song_table_.mark_dirty(entry_song_id(song_table_.at(*pos), 0));
        // The row keeps its selection: the form still belongs to that song, so Save one
        // updates it and moving to another row writes the typed text back into it.
        refresh_list(true);
    } catch (const std::exception& e) {
        log(LOG_TRACKING_FAILED + QString::fromUtf8(e.what()));
    }
}

void App::cmd_new() {
    const std::int64_t next = suggest_next_id(entries());
    for (std::string_view key : KEY_ORDER)
        if (is_form_key(key)) set_field(key, value_text(default_value(key)));
    set_field("song_id", QString::number(next));
    status(STATUS_NEW);
    // The form now holds a song that is not stored: nothing may be written back into the
    // song that was selected.
    _select_row_quietly(-1);
    form_.detach();
    // The new song is typed next, beginning with its title (not into the list's type-ahead).
    field_widget("title")->setFocus(Qt::OtherFocusReason);
}

void App::cmd_save_one() {
    const std::optional<size_t> target = selected_entry();
    Object record;
    try {
        // An update takes only what was edited: untouched fields keep their stored values.
        record = target && target == form_.current() ? form_.collect_edits() : collect_form();
    } catch (const std::exception& e) {
        dialogs_.error(this, TITLE_ERROR, window_reason(e));
        return;
    }
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        if (spec.required && is_blank(field_text(spec.key))) {
            dialogs_.error(this, TITLE_ERROR, MSG_REQUIRED);
            return;
        }
    }
    const std::int64_t song_id = record.find("song_id")
                                     ? EntryForm::record_song_id(record)
                                     : entry_song_id(song_table_.at(*target), -1);
    const SaveOneResult saved = song_table_.save_one(target, record);
    if (saved.kind == SaveOneResult::NumberTaken) {
        dialogs_.error(this, TITLE_ERROR, MSG_EXISTS.arg(QString::number(song_id)));
        return;
    }
    // An added entry is the form's entry from now on.
    if (saved.kind == SaveOneResult::Added) form_.set_current(saved.pos);
    after_save_refresh_select(song_id);
    status(saved.kind == SaveOneResult::Added ? STATUS_ADDED : STATUS_UPDATED);
}

void App::after_save_refresh_select(std::int64_t song_id) {
    refresh_list();
    const std::vector<size_t>& shown = filtered_indices();
    for (size_t row = 0; row < shown.size(); ++row) {
        if (entry_song_id(song_table_.at(shown[row]), -1) != song_id) continue;
        // This row wins over the first row the rebuild has scheduled.
        first_row_timer_->stop();
        _select_row_quietly(int(row));
        listbox->scrollTo(list_model->index(int(row)));
        on_select();
        break;
    }
    update_next_id_label();
}

void App::cmd_delete() {
    const std::optional<size_t> pos = selected_entry();
    if (!pos) return;
    const Value& entry = song_table_.at(*pos);
    const QString question =
        DELETE_QUESTION.arg(member_text(entry, "song_id"), member_text(entry, "title"));
    if (!dialogs_.ask_yes_no(this, TITLE_CONFIRM, question)) return;
    form_.set_current(song_table_.erase(*pos, form_.current()));
    refresh_list();
    status(STATUS_DELETED);
    update_next_id_label();
}

}  // namespace mde

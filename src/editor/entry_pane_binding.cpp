// The form's binding to one target and the one step that leaves it; the commands that change
// the target (New) or store the form (Save one); the change tracking of the text fields.
#include <QLabel>
#include <QScopedValueRollback>
#include <algorithm>

#include "database/key_table.h"
#include "database/merges.h"
#include "database/song_document.h"
#include "database/song_id.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/form_field.h"
#include "editor/song_filter.h"
#include "editor/window_texts.h"
#include "json/errors.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

std::optional<size_t> EntryPane::_current_index() const {
    if (target_.kind != FormTarget::Stored) return std::nullopt;
    return target_.pos;
}

bool EntryPane::leave(LeaveCause cause) {
    switch (target_.kind) {
        case FormTarget::None:
            return true;
        case FormTarget::Draft:
            if (cause == LeaveCause::Automatic) return false;
            if (!form_.has_edits()) return true;
            switch (dialogs_.ask_add_discard_cancel(this, TITLE_CONFIRM, MSG_DRAFT_NOT_ADDED)) {
                case DraftChoice::Add:
                    if (!_save_one(false)) return false;
                    Q_EMIT draft_added();
                    return true;
                case DraftChoice::Discard:
                    return true;
                case DraftChoice::Cancel:
                    return false;
            }
            return false;
        case FormTarget::Stored:
            break;
    }
    // Nothing the user did not ask for takes the form from what is typed.
    if (cause == LeaveCause::Automatic && form_.has_edits()) return false;
    const std::optional<QString> refusal = commit();
    if (!refusal) return true;
    // The edits stay in the form, bound to their song, until they pass.
    dialogs_.error(this, TITLE_ERROR, *refusal);
    return false;
}

std::optional<QString> EntryPane::commit() {
    if (target_.kind != FormTarget::Stored) return std::nullopt;
    try {
        form_.write_back(history_, target_.pos,
                         imported_ ? StepKind::BmsImport : StepKind::WriteBack);
        if (!form_.has_edits()) imported_ = false;
        return std::nullopt;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        log(LOG_AUTOSAVE_FAILED + reason);
        return reason;
    }
}

std::optional<QString> EntryPane::check() const {
    if (target_.kind != FormTarget::Stored) return std::nullopt;
    try {
        form_.collect_edits();
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

std::optional<StepKind> EntryPane::pending_step() const {
    if (target_.kind != FormTarget::Stored || !form_.has_edits()) return std::nullopt;
    return imported_ ? StepKind::BmsImport : StepKind::WriteBack;
}

bool EntryPane::choose(size_t pos, LeaveCause cause) {
    if (target_.kind == FormTarget::Stored && target_.pos == pos) {
        // The program selecting the form's own song keeps what is typed; a user's choice of
        // the same row refills the form from the stored entry.
        if (cause == LeaveCause::Automatic && form_.has_edits()) return true;
        _bind_stored(pos);
        return true;
    }
    if (!leave(cause)) return false;
    _bind_stored(pos);
    return true;
}

void EntryPane::_bind_stored(size_t pos) {
    target_ = {FormTarget::Stored, pos};
    fill_form(document_.at(pos));
}

void EntryPane::_bind_nothing() {
    // Another document: nothing of the form can be written into it, and what it shows
    // until another song fills it is nobody's.
    target_ = {};
    imported_ = false;
    form_.mark_stored();
}

void EntryPane::_follow_inserted(qsizetype inserted) {
    if (target_.kind == FormTarget::Stored && target_.pos >= size_t(inserted)) ++target_.pos;
}

void EntryPane::_follow_removed(qsizetype removed) {
    if (target_.kind != FormTarget::Stored) return;
    if (target_.pos == size_t(removed))
        _bind_nothing();
    else if (target_.pos > size_t(removed))
        --target_.pos;
}

void EntryPane::_follow_reordered(const std::vector<size_t>& moved_to) {
    if (target_.kind == FormTarget::Stored) target_.pos = moved_to.at(target_.pos);
}

// A numeric field's focus-out writes the form into its song, as leaving does, but not when a
// dialog or another window took the focus: a command's own refusal must not store what it
// refused.
void EntryPane::auto_save_current(Qt::FocusReason reason) {
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (target_.kind != FormTarget::Stored || document_.empty()) return;
    commit();
}

void EntryPane::_on_var_changed() {
    if (!_autosave_enabled) return;
    try {
        // Only a stored song is marked; a draft's texts are counted by has_edits.
        if (target_.kind != FormTarget::Stored) return;
        document_.mark_dirty(entry_song_id(document_.at(target_.pos), 0));
    } catch (const std::exception& e) {
        log(LOG_TRACKING_FAILED + QString::fromUtf8(e.what()));
    }
}

void EntryPane::cmd_new() {
    // An edit in the form reaches its song first; a refusal keeps the form where it is.
    if (!leave(LeaveCause::New)) return;
    _start_draft();
    status(STATUS_NEW);
    // The new song is typed next, beginning with its title (not into the list's type-ahead).
    field_widget("title")->setFocus(Qt::OtherFocusReason);
}

void EntryPane::_start_draft() {
    const std::int64_t next = suggest_next_id(document_.entries());
    target_ = {FormTarget::Draft};
    imported_ = false;
    Q_EMIT draft_started();
    {
        const QScopedValueRollback quiet(_autosave_enabled, false);
        for (std::string_view key : KEY_ORDER)
            if (is_form_key(key)) set_field(key, value_text(default_value(key)));
        set_field("song_id", QString::number(next));
    }
    // What New filled in is the draft's start: only what is typed next counts as typed.
    form_.mark_stored();
}

bool EntryPane::cmd_save_one() { return _save_one(true); }

bool EntryPane::_save_one(bool announce) {
    const std::optional<size_t> target = _current_index();
    Object record;
    try {
        // An update takes only what was edited: untouched fields keep their stored values.
        record = target ? form_.collect_edits() : collect_form();
    } catch (const std::exception& e) {
        dialogs_.error(this, TITLE_ERROR, QString::fromUtf8(e.what()));
        return false;
    }
    for (const FormFieldSpec& spec : FORM_FIELDS) {
        if (spec.required && is_blank(field_text(spec.key))) {
            dialogs_.error(this, TITLE_ERROR, MSG_REQUIRED);
            return false;
        }
    }
    const std::int64_t song_id = record.find("song_id") ? EntryForm::record_song_id(record)
                                                        : entry_song_id(document_.at(*target), -1);
    const AddOrUpdateResult saved =
        history_.add_or_update(target, record, target ? StepKind::Update : StepKind::Add);
    if (saved.kind == AddOrUpdateResult::NumberTaken) {
        dialogs_.error(this, TITLE_ERROR, MSG_EXISTS.arg(QString::number(song_id)));
        return false;
    }
    // The stored song is the form's from now on, and holds what the form shows.
    target_ = {FormTarget::Stored, saved.pos};
    imported_ = false;
    form_.mark_stored();
    const bool added = saved.kind == AddOrUpdateResult::Added;
    if (announce) Q_EMIT song_stored(song_id, added);
    status(added ? STATUS_ADDED : STATUS_UPDATED);
    return true;
}

void EntryPane::set_field(std::string_view key, const QString& text) {
    FormField* field = field_widget(key);
    if (field->text() != text) {
        field->setText(text);
    } else if (!is_num_field(key)) {
        _on_var_changed();
    }
    // A long text shows its beginning (setText leaves the cursor at the end).
    field->setCursorPosition(0);
}

QString EntryPane::field_text(std::string_view key) const { return form_.text(key); }

FormField* EntryPane::field_widget(std::string_view key) const { return form_.field(key); }

void EntryPane::fill_form(const Value& entry) {
    const QScopedValueRollback filling(_autosave_enabled, false);
    imported_ = false;
    form_.fill(entry);
}

void EntryPane::clear_form() {
    const QScopedValueRollback quiet(_autosave_enabled, false);
    imported_ = false;
    form_.clear();
}

Object EntryPane::collect_form() const { return form_.collect(); }

void EntryPane::update_next_id_label() {
    // A table whose largest number is the largest integer has no next one; the label says so
    // instead of failing a Load or Delete that has already changed the document.
    try {
        next_id_label->setText(
            NEXT_ID_LABEL.arg(QString::number(suggest_next_id(document_.entries()))));
    } catch (const ConversionError&) {
        next_id_label->setText(NEXT_ID_NONE);
    }
}

}  // namespace mde

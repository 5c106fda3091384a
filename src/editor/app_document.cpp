// The document commands: Open, Load and Save, with the settings file that remembers the path.
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStringList>
#include <utility>

#include "database/backup_list.h"
#include "database/document.h"
#include "database/document_session.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/settings.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "json/json_value.h"
#include "log/log.h"

namespace mde {

namespace {

QString reason_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The window's wording of the session's refusal of unusable entries.
const EntryRefusalTexts WINDOW_REFUSAL_TEXTS = {MSG_ENTRY_NOT_OBJECT, MSG_ENTRY_BAD_ID,
                                                MSG_ENTRY_ID_OUT_OF_RANGE};

}  // namespace

void App::cmd_open() {
    if (!_confirm_unsaved()) return;
    const QString path = dialog_folders_.chose_database(
        dialogs_.open_file(this, OPEN_DIALOG_TITLE,
                           {{FILTER_JSON, FILTER_JSON_PATTERN}, {FILTER_ALL, FILTER_ALL_PATTERN}},
                           dialog_folders_.database_folder(json_path())));
    if (!path.isEmpty()) _open_chosen(path);
}

void App::_open_chosen(const QString& path) {
    try {
        const WaitCursor busy;
        load_json(path);
        remember_last_json(path);
    } catch (const std::exception& e) {
        log(LOG_OPEN_FAILED + reason_of(e));
        dialogs_.error(this, TITLE_ERROR, MSG_LOAD_FAILED + u'\n' + reason_of(e));
    }
}

void App::load_json(const QString& path) {
    // The entry pane lets go of the last document's song when the document is reset.
    document_.open(path, WINDOW_REFUSAL_TEXTS);
    refresh_list();
    // With no row listed no selection refills the form: the last document's song goes now.
    if (list_pane_->filtered_indices().empty()) entry_pane_->clear_form();
    status(STATUS_LOADED);
    if (const auto& repeated = document_.repeated_numbers(); !repeated.empty()) {
        QStringList named;
        for (const std::int64_t n : repeated) {
            if (named.size() == STATUS_REPEATED_NAMED) break;
            named.append(QString::number(n));
        }
        status(STATUS_REPEATED_SONG_IDS.arg(named.join(QStringLiteral(", "))));
    }
    update_next_id_label();
}

void App::cmd_restore_backup() {
    if (!_confirm_unsaved()) return;
    if (json_path().isEmpty()) {
        status(STATUS_NO_TABLE_FOR_BACKUPS);
        return;
    }
    std::vector<BackupSummary> backups;
    {
        const WaitCursor busy;
        for (const BackupFile& file : list_backups(json_path()))
            backups.push_back(summarize_backup(file, &entries(), WINDOW_REFUSAL_TEXTS));
    }
    if (backups.empty()) {
        status(STATUS_NO_BACKUPS);
        return;
    }
    const QString chosen = dialogs_.choose_backup(this, backups);
    if (chosen.isEmpty()) return;
    try {
        const WaitCursor busy;
        load_backup(chosen);
    } catch (const std::exception& e) {
        log(LOG_OPEN_FAILED + reason_of(e));
        dialogs_.error(this, TITLE_ERROR, MSG_LOAD_FAILED + u'\n' + reason_of(e));
    }
}

void App::load_backup(const QString& backup_path) {
    // As after Load: the entry pane lets go of the last content's song when the document is reset.
    document_.take_content_of(backup_path, WINDOW_REFUSAL_TEXTS);
    refresh_list();
    if (list_pane_->filtered_indices().empty()) entry_pane_->clear_form();
    status(STATUS_BACKUP_LOADED.arg(QFileInfo(backup_path).fileName()));
    update_next_id_label();
}

bool App::cmd_save() {
    // The form's edits reach their song first; a draft stays in the form, bound to nothing.
    if (const std::optional<QString> refusal = entry_pane_->commit()) {
        log(LOG_SAVE_FAILED + *refusal);
        status(STATUS_SAVE_FAILED);
        dialogs_.error(this, TITLE_ERROR, MSG_SAVE_FAILED + u'\n' + *refusal);
        return false;
    }
    if (json_path().isEmpty()) {
        const QString chosen = dialog_folders_.chose_database(dialogs_.save_file(
            this, SAVE_DIALOG_TITLE, SAVE_DEFAULT_SUFFIX, {{FILTER_JSON, FILTER_JSON_PATTERN}},
            dialog_folders_.save_proposal(json_path())));
        if (chosen.isEmpty()) return false;
        set_json_path(chosen);
    }
    // Another program's version is replaced only when the user says so (the backup keeps it).
    if (QFileInfo(json_path()).isFile() && document_.session().changed_on_disk() &&
        !dialogs_.ask_yes_no(this, TITLE_CONFIRM, MSG_CHANGED_ON_DISK)) {
        status(STATUS_SAVE_DECLINED);
        return false;
    }
    bool written = false;
    try {
        const WaitCursor busy;
        document_.save(SaveOptions{});
        written = true;
        // The history stays: undoing back to this table leaves nothing unsaved.
        history_.mark_saved();
        // Save moves nothing: the form's song stays selected, the list where it was.
        refresh_list(true);
        status(STATUS_SAVED);
        log(LOG_SAVED + json_path());
    } catch (const std::exception& e) {
        log(LOG_SAVE_FAILED + reason_of(e));
        status(STATUS_SAVE_FAILED);
        dialogs_.error(this, TITLE_ERROR, MSG_SAVE_FAILED + u'\n' + reason_of(e));
    }
    remember_last_json(json_path());
    if (written && entry_pane_->target().kind == FormTarget::Draft && entry_pane_->has_edits())
        status(STATUS_NEW_SONG_NOT_ADDED);
    return written;
}

}  // namespace mde

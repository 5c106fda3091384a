// The document commands: Open, Load and Save, with the settings file that remembers the path.
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QStringList>
#include <utility>

#include "database/backup_list.h"
#include "database/document.h"
#include "database/document_session.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/entry_pane.h"
#include "editor/failure_texts.h"
#include "editor/settings.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "json/json_value.h"
#include "log/log.h"

namespace mde {

namespace {

// The log keeps the core's English; the dialog shows the window's words.
QString reason_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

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
        _open_failed(e);
    }
}

void App::_open_failed(const std::exception& e) {
    log(LOG_OPEN_FAILED + reason_of(e));
    dialogs_.error(this, TITLE_ERROR, MSG_LOAD_FAILED + u'\n' + window_reason(e));
}

void App::load_json(const QString& path) {
    // The entry pane lets go of the last document's song when the document is reset.
    document_.open(path);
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
    // Until the first Save the status line names what it will change of the file's data.
    if (const QString changes = save_preview_text(document_.session().save_preview());
        !changes.isEmpty())
        status(changes);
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
            backups.push_back(summarize_backup(file, &entries()));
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
        _open_failed(e);
    }
}

void App::load_backup(const QString& backup_path) {
    // As after Load: the entry pane lets go of the last content's song when the document is reset.
    document_.take_content_of(backup_path);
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
    // Another program's version is replaced only when the user says so (the backup keeps it),
    // and the old version is lost without a backup only when the user says so. The session asks
    // with the lock let go and compares the file again under it after the answer.
    // The questions come inside the save's wait: the pointer is the user's while they show.
    const auto ask = [this](const QString& question) {
        QGuiApplication::restoreOverrideCursor();
        const bool yes = dialogs_.ask_yes_no(this, TITLE_CONFIRM, question);
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return yes;
    };
    SaveOptions options;
    options.replace_changed = [ask] { return ask(MSG_CHANGED_ON_DISK); };
    options.save_without_backup = [ask](const FileError& why) {
        return ask(MSG_SAVE_WITHOUT_BACKUP.arg(window_reason(why)));
    };
    bool written = false;
    try {
        const WaitCursor busy;
        if (!document_.save(options)) {
            status(STATUS_SAVE_DECLINED);
            return false;
        }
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
        dialogs_.error(this, TITLE_ERROR, MSG_SAVE_FAILED + u'\n' + window_reason(e));
    }
    remember_last_json(json_path());
    if (written && entry_pane_->target().kind == FormTarget::Draft && entry_pane_->has_edits())
        status(STATUS_NEW_SONG_NOT_ADDED);
    return written;
}

}  // namespace mde

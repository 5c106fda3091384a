// The document commands: Open, Load and Save, with the settings file that remembers the path.
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStringList>
#include <utility>

#include "database/document.h"
#include "database/document_session.h"
#include "editor/app.h"
#include "editor/dialogs.h"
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
    if (path.isEmpty()) return;
    try {
        const WaitCursor busy;
        load_json(path);
        remember_last_json(path);
    } catch (const std::exception& e) {
        log(LOG_OPEN_FAILED + reason_of(e));
        dialogs_.error(this, TITLE_ERROR, MSG_LOAD_FAILED + u'\n' + window_reason(e));
    }
}

void App::load_json(const QString& path) {
    song_table_.open(path);
    // The positions now belong to another document: the form must not be written into them.
    form_.set_current(std::nullopt);
    refresh_list();
    // With no row listed no selection refills the form: the last document's song goes now.
    if (filtered_indices().empty()) {
        const QScopedValueRollback quiet(_autosave_enabled, false);
        form_.clear();
    }
    status(STATUS_LOADED);
    if (const auto& repeated = song_table_.repeated_numbers(); !repeated.empty()) {
        QStringList named;
        for (const std::int64_t n : repeated) {
            if (named.size() == STATUS_REPEATED_NAMED) break;
            named.append(QString::number(n));
        }
        status(STATUS_REPEATED_SONG_IDS.arg(named.join(QStringLiteral(", "))));
    }
    // Until the first Save the status line names what it will change of the file's data.
    if (const QString changes = save_preview_text(song_table_.session().save_preview());
        !changes.isEmpty())
        status(changes);
    update_next_id_label();
}

void App::cmd_save() {
    last_save_written_ = false;
    if (!_commit_form_for_save()) return;
    if (json_path().isEmpty()) {
        const QString chosen = dialog_folders_.chose_database(dialogs_.save_file(
            this, SAVE_DIALOG_TITLE, SAVE_DEFAULT_SUFFIX, {{FILTER_JSON, FILTER_JSON_PATTERN}},
            dialog_folders_.save_proposal(json_path())));
        if (chosen.isEmpty()) return;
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
    try {
        const WaitCursor busy;
        if (!song_table_.save(options)) {
            status(STATUS_SAVE_DECLINED);
            return;
        }
        song_table_.clear_dirty();
        refresh_list();
        song_table_.clear_modified();
        last_save_written_ = true;
        status(STATUS_SAVED);
        log(LOG_SAVED + json_path());
    } catch (const std::exception& e) {
        log(LOG_SAVE_FAILED + reason_of(e));
        dialogs_.error(this, TITLE_ERROR, MSG_SAVE_FAILED + u'\n' + window_reason(e));
    }
    remember_last_json(json_path());
}

}  // namespace mde

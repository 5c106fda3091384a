// The document commands: Open, Load and Save, with the settings file that remembers the path.
#include <QFileInfo>
#include <utility>

#include "database/backup.h"
#include "database/document.h"
#include "database/errors.h"
#include "database/json_value.h"
#include "database/settings.h"
#include "database/song_id.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "log/log.h"
#include "text/text.h"

namespace mde {

namespace {

QString reason_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The whole document is checked before it replaces the open one: every later use expects
// objects with a convertible song number, and a half-replaced window cannot be recovered.
void refuse_unusable_entries(const QString& path, const std::vector<Value>& entries) {
    const std::optional<UnusableEntry> bad = find_unusable_entry(entries);
    if (!bad) return;
    const QString position = path + QStringLiteral(": ") + QString::number(bad->position + 1);
    if (bad->not_object) throw FormatError(QString(position + MSG_ENTRY_NOT_OBJECT).toStdString());
    const QString& what = bad->out_of_range ? MSG_ENTRY_ID_OUT_OF_RANGE : MSG_ENTRY_BAD_ID;
    throw FormatError(QString(position + what + text_from_utf8(bad->reason)).toStdString());
}

}  // namespace

void App::cmd_open() {
    const QString path = dialog_folders_.chose_database(
        dialogs_.open_file(this, OPEN_DIALOG_TITLE,
                           {{FILTER_JSON, FILTER_JSON_PATTERN}, {FILTER_ALL, FILTER_ALL_PATTERN}},
                           dialog_folders_.database_folder(json_path)));
    if (path.isEmpty()) return;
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
    Document doc = read_json(path);
    refuse_unusable_entries(path, doc.entries);
    json_path = path;
    // The data version may borrow from the new document's arena, which the table keeps.
    data_ver = std::move(doc.data_ver);
    song_table_.replace_all(std::move(doc.entries), std::move(doc.arena));
    // The positions now belong to another document: the form must not be written into them.
    _current_index.reset();
    refresh_list();
    status(STATUS_LOADED);
    update_next_id_label();
}

void App::cmd_save() {
    if (json_path.isEmpty()) {
        const QString chosen = dialog_folders_.chose_database(dialogs_.save_file(
            this, SAVE_DIALOG_TITLE, SAVE_DEFAULT_SUFFIX, {{FILTER_JSON, FILTER_JSON_PATTERN}},
            dialog_folders_.save_proposal(json_path)));
        if (chosen.isEmpty()) return;
        json_path = chosen;
    }
    try {
        const WaitCursor busy;
        if (QFileInfo::exists(json_path)) backup_json(json_path);
        write_json(json_path, data_ver, entries());
        song_table_.clear_dirty();
        refresh_list();
        verify_json_file(json_path);
        status(STATUS_SAVED);
        log(LOG_SAVED + json_path);
    } catch (const std::exception& e) {
        log(LOG_SAVE_FAILED + reason_of(e));
        dialogs_.error(this, TITLE_ERROR, MSG_SAVE_FAILED + u'\n' + reason_of(e));
    }
    remember_last_json(json_path);
}

}  // namespace mde

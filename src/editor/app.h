// The editor's main window: the file commands and the unsaved-changes question over two views
// of one song document, the song list pane and the entry pane.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "database/song_document.h"
#include "editor/dialog_folders.h"
#include "editor/log_viewer.h"
#include "editor/song_history.h"
#include "editor/song_list_pane.h"
#include "json/json_value.h"

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QWidget;

namespace mde {

class Dialogs;
class EntryPane;

namespace test {
class AppAccess;
}

// Milliseconds from the window's construction to the deferred start-up step.
inline constexpr int STARTUP_DELAY_MS = 200;

class App : public QMainWindow {
    Q_OBJECT
    // Everything but the construction is the window's own: users reach it through the controls
    // and the Dialogs; tests and benchmarks also through this one seam
    // (tests/support/app_access.h).
    friend class test::AppAccess;

public:
    // file: a table to open at start instead of the last one (the command line's FILE).
    explicit App(Dialogs& dialogs, const QString& file = {}, QWidget* parent = nullptr);
    ~App() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Asks before unsaved changes would be lost.
    void closeEvent(QCloseEvent* event) override;

private:
    // Document commands.
    void cmd_open();
    void load_json(const QString& path);  // throws; nothing changes on failure
    // "バックアップから復元...": the unsaved question, the restore dialog, then load_backup.
    void cmd_restore_backup();
    // The backup's table as the open file's unsaved content; throws, nothing changes on failure.
    void load_backup(const QString& backup_path);
    // True when the file was written (the unsaved question closes only then).
    bool cmd_save();
    // Open's steps after the dialog: Load, remember the path, or the error dialog.
    void _open_chosen(const QString& path);
    // A table or backup that could not be opened: the log in the core's English, the dialog in
    // the window's words.
    void _open_failed(const std::exception& e);
    void cmd_sort_by_id();

    // The edit menu (app_history.cpp): undo and redo of the table's steps.
    void _build_edit_menu();
    void cmd_undo();
    void cmd_redo();
    // back: undo, else redo. The form's own work is settled first, as leaving it would.
    void _step_through_history(bool back);
    bool _settle_form_for_history();
    // with_form: the form's unwritten edits count as the next step.
    void _update_history_actions(bool with_form);

    // The desktop's ways (app_desktop.cpp): a .json file dropped onto the window, the help menu,
    // a window that fits a small screen.
    void on_drop_json(const QString& path);
    void _build_help_menu();
    void _fit_to_screen();

    // The views' entry points: each hands the work to the pane that owns it.
    void refresh_list(bool preserve_selection = false);
    // A row was chosen (by the user, or automatically): the form goes there if it may leave.
    void on_select(size_t pos, bool automatic);
    void fill_form(const Value& entry);
    Object collect_form();  // throws Error with the message the user sees
    void cmd_new();
    void cmd_save_one();
    void after_save_refresh_select(std::int64_t song_id);
    void cmd_delete();
    void set_field(std::string_view key, const QString& text);

    // The two steps of the log viewer; the real ones by default, tests watch which ran.
    void set_log_openers(DesktopOpen desktop_open, RunProgram run_program);

    // Entries changed since the last Load or Save, or form texts that reached no entry.
    bool has_unsaved_changes() const;

    void status(const QString& text);
    void update_next_id_label();

    // ---- State ----
    // The document's file and data version live in its session.
    const QString& json_path() const { return document_.session().path(); }  // empty: no file
    void set_json_path(const QString& path) { document_.set_path(path); }
    // May borrow from the session's arena (a data version that is an array or object).
    const Value& data_ver() const { return document_.session().data_ver(); }
    SongDocument& document() { return document_; }
    const std::vector<Value>& entries() const { return document_.entries(); }
    std::optional<size_t> _current_index() const;
    const std::set<std::int64_t>& _dirty_flags() const { return document_.dirty_flags(); }
    QString status_var;

    // ---- Widgets ----
    QAction* act_open = nullptr;
    QAction* act_save = nullptr;
    QAction* act_quit = nullptr;
    QAction* act_undo = nullptr;
    QAction* act_redo = nullptr;
    QAction* act_shortcuts = nullptr;
    QAction* act_about = nullptr;
    QAction* act_restore_backup = nullptr;
    QPushButton* btn_open_json = nullptr;
    QSplitter* paned = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* open_log_btn = nullptr;

    // ---- Construction and the inner steps ----
    void _build_menu();
    void _build_ui();
    void _build_shortcuts();
    void _set_tab_order();
    QWidget* _build_top_bar();
    QWidget* _build_main_area();
    void _build_status_bar();
    void _connect_views();

    // The deferred start-up step and its hooks (the aids are filled in app_aids.cpp).
    void _add_tooltips();
    void _attach_tooltips();
    void _reopen_last_json();
    void _open_log();

    // Before the document is closed or replaced: true when nothing is unsaved or the user
    // saved or discarded it.
    bool _confirm_unsaved();
    // After a rebuild of the rows: what the form holds keeps its song selected, or says that
    // the rows hide it; otherwise the first-row selection goes ahead.
    void _after_rebuild();

    Dialogs& dialogs_;
    QString start_file_;  // empty: the last table is reopened
    DialogFolders dialog_folders_;
    SongDocument document_;
    SongHistory history_{document_};
    SongListPane* list_pane_ = nullptr;
    EntryPane* entry_pane_ = nullptr;
    bool split_ratio_applied_ = false;
    DesktopOpen log_desktop_open_ = open_with_desktop;
    RunProgram log_run_program_ = run_program_and_wait;
};

}  // namespace mde

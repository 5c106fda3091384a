// The editor's main window: it owns the open document, the song list, the form and all commands.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editor/bms_drop.h"
#include "editor/dialog_folders.h"
#include "editor/entry_form.h"
#include "editor/form_fields.h"
#include "editor/log_viewer.h"
#include "editor/song_filter.h"
#include "editor/song_table.h"
#include "json/json_value.h"

class QAction;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QTimer;
class QWidget;

namespace mde {

struct BmsHeader;
class Dialogs;
class FormField;
class SongListModel;

namespace test {
class AppAccess;
}

// Milliseconds from the window's construction to the deferred start-up step, and from a list
// rebuild to the selection of its first row.
inline constexpr int STARTUP_DELAY_MS = 200;
inline constexpr int FIRST_ROW_DELAY_MS = 100;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Document commands.
    void cmd_open();
    void load_json(const QString& path);  // throws; nothing changes on failure
    // "バックアップから復元...": the unsaved question, the restore dialog, then load_backup.
    void cmd_restore_backup();
    // The backup's table as the open file's unsaved content; throws, nothing changes on failure.
    void load_backup(const QString& backup_path);
    void cmd_save();
    // Open's steps after the dialog: Load, remember the path, or the error dialog.
    void _open_chosen(const QString& path);

    // The desktop's ways (app_desktop.cpp): a .json file dropped onto the window, the help menu,
    // a window that fits a small screen.
    void on_drop_json(const QString& path);
    void _build_help_menu();
    void _fit_to_screen();

    // Song list.
    void refresh_list(bool preserve_selection = false);
    void cmd_sort_by_id();

    // Form and selection.
    void on_select();
    void fill_form(const Value& entry);
    Object collect_form();  // throws Error with the message the user sees
    // The write-back of the form into its entry (only that one); a failure is logged.
    void auto_save_current(std::optional<size_t> idx = std::nullopt);

    // Editing commands.
    void _on_var_changed();
    void cmd_new();
    void cmd_save_one();
    void after_save_refresh_select(std::int64_t song_id);
    void cmd_delete();

    // BMS import: the drop box (click or drop) and the hint label (drop).
    void _bms_pick_file();
    void _bms_handle_drop(const QStringList& paths);
    void _bms_apply_file(const QString& path);
    void on_drop_files(const QStringList& paths);
    void apply_bms(const QString& path);
    // The form fields a chart's header fills, written as typing would write them.
    void _set_header_fields(const BmsHeader& header);

    // The two steps of the log viewer; the real ones by default, tests watch which ran.
    void set_log_openers(DesktopOpen desktop_open, RunProgram run_program);

    // Entries changed since the last Load or Save, or form texts that reached no entry.
    bool has_unsaved_changes() const;

    void status(const QString& text);
    void update_next_id_label();

    // The position in entries of the selected row's entry, if a row is selected.
    std::optional<size_t> selected_entry() const;
    int selected_row() const;  // -1 without selection
    // Every program write of a form field goes through here, so a text field reports it to
    // the change tracking even when the text stays the same (setText would stay silent).
    void set_field(std::string_view key, const QString& text);
    QString field_text(std::string_view key) const;
    // The form's field for a key of FORM_FIELDS; throws std::out_of_range for any other key.
    FormField* field_widget(std::string_view key) const;

    // ---- State ----
    // The document's file and data version live in the session (song_table().session()).
    const QString& json_path() const { return song_table_.session().path(); }  // empty: no file
    void set_json_path(const QString& path) { song_table_.set_path(path); }
    // May borrow from the session's arena (a data version that is an array or object).
    const Value& data_ver() const { return song_table_.session().data_ver(); }
    // The entries, their list cache and dirty marks; every change goes through its mutators.
    SongTable& song_table() { return song_table_; }
    const std::vector<Value>& entries() const { return song_table_.entries(); }
    // The position in entries of each list row.
    const std::vector<size_t>& filtered_indices() const;
    std::string sort_key = std::string(DEFAULT_SORT_KEY);
    QString status_var;
    bool _autosave_enabled = true;
    // The entry the form was filled from; the form alone keeps it.
    std::optional<size_t> _current_index() const { return form_.current(); }
    const std::set<std::int64_t>& _dirty_flags() const { return song_table_.dirty_flags(); }

    // ---- Widgets ----
    QAction* act_open = nullptr;
    QAction* act_save = nullptr;
    QAction* act_quit = nullptr;
    QAction* act_shortcuts = nullptr;
    QAction* act_about = nullptr;
    QAction* act_restore_backup = nullptr;
    QComboBox* sort_combo = nullptr;
    QLineEdit* search_var = nullptr;
    QPushButton* btn_open_json = nullptr;
    QSplitter* paned = nullptr;
    QListView* listbox = nullptr;
    SongListModel* list_model = nullptr;
    QWidget* form_frame = nullptr;
    QGridLayout* form_grid = nullptr;
    QPushButton* btn_new = nullptr;
    QPushButton* btn_save_one = nullptr;
    QPushButton* btn_delete = nullptr;
    FileDropLabel* frame_bms_drop = nullptr;
    QPushButton* btn_sort_id = nullptr;
    QPushButton* btn_save_json = nullptr;
    FileDropLabel* dnd_label = nullptr;
    QLabel* next_id_label = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* open_log_btn = nullptr;

    // ---- Construction and the inner steps ----
    void _build_menu();
    void _build_ui();
    void _build_shortcuts();
    void _set_tab_order();
    QWidget* _build_top_bar();
    QWidget* _build_main_area();
    void _build_form();
    QWidget* _build_button_bar();
    void _stack_button_tail(bool stacked);
    void _build_status_bar();
    FormField* _add_labeled_entry(QGridLayout* parent, const FormFieldSpec& spec, int row);

    // The deferred start-up step and its hooks (the aids are filled in app_aids.cpp).
    void _add_tooltips();
    void _attach_tooltips();
    void enable_dnd_if_possible();
    void _reopen_last_json();
    void _open_log();

    // Save's first step: the form into its entry. False (after the error dialog) when the form
    // fails its checks.
    bool _commit_form_for_save();
    // Before the document is closed or replaced: true when nothing is unsaved or the user
    // saved or discarded it.
    bool _confirm_unsaved();
    // After a refused write-back: the selection goes back to the form's own row.
    void _return_to_current_row();

    void _select_first_row();
    // Selects a row without delivering the selection event; -1 clears the selection.
    void _select_row_quietly(int row);
    void _on_list_selection_changed();
    void _on_sort_chosen();

    Dialogs& dialogs_;
    QString start_file_;  // empty: the last table is reopened
    DialogFolders dialog_folders_;
    SongTable song_table_;
    EntryForm form_;
    QTimer* first_row_timer_ = nullptr;
    bool selecting_first_row_ = false;  // the selection event comes from the first-row timer
    bool last_save_written_ = false;    // the last Save wrote the file
    bool selection_event_muted_ = false;
    bool split_ratio_applied_ = false;
    QWidget* button_bar_ = nullptr;
    QBoxLayout* button_tail_ = nullptr;
    int one_row_width_ = 0;  // the button bar's width with every button in one row
    DesktopOpen log_desktop_open_ = open_with_desktop;
    RunProgram log_run_program_ = run_program_and_wait;
};

}  // namespace mde

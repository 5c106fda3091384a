// The editor's main window: it owns the open document, the song list, the form and all commands.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database/json_value.h"
#include "editor/song_filter.h"

class QAction;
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

class Dialogs;
class SongListModel;

// Milliseconds from the window's construction to the deferred start-up step, and from a list
// rebuild to the selection of its first row.
inline constexpr int STARTUP_DELAY_MS = 200;
inline constexpr int FIRST_ROW_DELAY_MS = 100;

class App : public QMainWindow {
    Q_OBJECT

public:
    explicit App(Dialogs& dialogs, QWidget* parent = nullptr);
    ~App() override;

    // Document commands.
    void cmd_open();
    void load_json(const QString& path);  // throws; nothing changes on failure
    void cmd_save();

    // Song list.
    void refresh_list(bool preserve_selection = false);
    void cmd_sort_by_id();

    // The list's selection event.
    void on_select();

    void status(const QString& text);
    void update_next_id_label();

    // The position in entries of the selected row's entry, if a row is selected.
    std::optional<size_t> selected_entry() const;
    int selected_row() const;  // -1 without selection

    // ---- State ----
    QString json_path;  // empty: no file yet
    Value data_ver = Value(32);
    std::vector<Value> entries;
    std::vector<size_t> filtered_indices;
    std::string sort_key = std::string(DEFAULT_SORT_KEY);
    QString status_var;
    bool _autosave_enabled = true;
    std::optional<size_t> _current_index;
    std::set<std::int64_t> _dirty_flags;

    // ---- Widgets ----
    QAction* act_open = nullptr;
    QAction* act_save = nullptr;
    QAction* act_quit = nullptr;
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
    QLabel* frame_bms_drop = nullptr;
    QPushButton* btn_sort_id = nullptr;
    QPushButton* btn_save_json = nullptr;
    QLabel* dnd_label = nullptr;
    QLabel* next_id_label = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* open_log_btn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _build_menu();
    void _build_ui();
    QWidget* _build_top_bar();
    QWidget* _build_main_area();
    QWidget* _build_button_bar();
    void _build_status_bar();

    // The deferred start-up step and its hooks (the aids are filled in app_aids.cpp).
    void _add_tooltips();
    void _attach_tooltips();
    void enable_dnd_if_possible();
    void _reopen_last_json();

    void _select_first_row();
    // Selects a row without delivering the selection event; -1 clears the selection.
    void _select_row_quietly(int row);
    void _on_list_selection_changed();
    void _on_sort_chosen();

    // Every change of entries goes through these, so the list's cache stays true.
    void _replace_entries(std::vector<Value> new_entries);
    void _replace_entry(size_t pos, Value entry);
    void _append_entry(Value entry);
    void _erase_entry(size_t pos);

    Dialogs& dialogs_;
    SongFilter song_filter_;
    QTimer* first_row_timer_ = nullptr;
    bool selection_event_muted_ = false;
    bool split_ratio_applied_ = false;
};

}  // namespace mde

// The song list pane: search field, sort selector, the list with its model and cache, the
// selection, and the delayed selection of the first row after a rebuild.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/song_filter.h"

class QComboBox;
class QLineEdit;
class QListView;
class QTimer;

namespace mde {

class SongDocument;
class SongListModel;

// Milliseconds from a list rebuild to the selection of its first row.
inline constexpr int FIRST_ROW_DELAY_MS = 100;

// A view of the document: it lists, filters, sorts and selects, and changes no entry. A row the
// user picks (click, keys, type-ahead) or the first-row selection is announced by row_chosen;
// the window decides whether the form may go there, and if not the pane shows the form's own
// song again (show_entry). The search field and sort selector are the pane's, laid out by the
// window in its top bar.
class SongListPane : public QWidget {
    Q_OBJECT

public:
    explicit SongListPane(SongDocument& document, QWidget* parent = nullptr);
    ~SongListPane() override;

    QLineEdit* search_field() const { return search_var_; }
    QComboBox* sort_selector() const { return sort_combo_; }
    QListView* view() const { return listbox_; }
    SongListModel* model() const { return list_model_; }
    // The list's cache of the document (song numbers, search texts, sorted orders).
    SongFilter& cache() { return cache_; }

    const std::string& sort_key() const { return sort_key_; }
    // The position in the document of each row.
    const std::vector<size_t>& filtered_indices() const;
    // The position of the selected row's entry, if a row is selected.
    std::optional<size_t> selected_entry() const;
    int selected_row() const;  // -1 without selection

    // Rebuilds the rows from the search text and sort key. Without preserve_selection the
    // rows are set anew and, with rows listed, the first-row selection is scheduled (the
    // window's rebuilt() handler may cancel it); with it the selected entry stays selected
    // and the list where it was scrolled.
    void refresh_list(bool preserve_selection = false);
    // Selects the row of the entry, scrolled into view, without announcing it; nullopt or an
    // entry the rows hide clears the selection. Returns whether the entry is listed.
    bool show_entry(std::optional<size_t> pos, bool scroll = false);
    // Cancels the scheduled first-row selection.
    void cancel_first_row();

Q_SIGNALS:
    // The user picked a row, or the first-row selection did (automatic).
    void row_chosen(size_t pos, bool automatic);
    // The rows were set anew by a rebuild (not by one that preserves the selection).
    void rebuilt();

private:
    void _select_first_row();
    void _select_row_quietly(int row);
    void _on_selection_changed();
    void _on_sort_chosen();

    SongDocument& document_;
    SongFilter cache_;  // before the model, which reads through it
    std::string sort_key_ = std::string(DEFAULT_SORT_KEY);
    QComboBox* sort_combo_ = nullptr;
    QLineEdit* search_var_ = nullptr;
    QListView* listbox_ = nullptr;
    SongListModel* list_model_ = nullptr;
    QTimer* first_row_timer_ = nullptr;
    bool selection_event_muted_ = false;
};

}  // namespace mde

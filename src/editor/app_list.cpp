// The song list: rebuilding the rows, the delayed first-row selection and Sort by song_id.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "database/song_id.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/failure_texts.h"
#include "editor/song_list_model.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "json/json_value.h"
#include "log/log.h"

namespace mde {

// The selection is kept by entry index, not by row, so a search or sort that moves the song still
// finds it; without preserve_selection the first row is chosen later by first_row_timer_ rather
// than now.
void App::refresh_list(bool preserve_selection) {
    const std::optional<size_t> selected = selected_entry();
    const bool keep = preserve_selection && selected.has_value();
    const size_t kept_entry = keep ? *selected : 0;
    std::vector<size_t> rows = song_table_.rebuild(search_var->text(), sort_key);

    // Same rows: the selection stays as it is; a changed dirty mark has repainted its row.
    if (preserve_selection && rows == filtered_indices()) return;
    // Read before set_rows, because replacing the model's rows may move the scroll bar.
    const int scroll = listbox->verticalScrollBar()->value();
    {
        // The model reset changes the selection; muted, it does not reach on_select as if the user
        // had chosen a row.
        const QScopedValueRollback mute(selection_event_muted_, true);
        list_model->set_rows(std::move(rows));
    }
    if (preserve_selection) {
        listbox->verticalScrollBar()->setValue(scroll);
        if (keep) {
            const std::vector<size_t>& shown = filtered_indices();
            auto it = std::find(shown.begin(), shown.end(), kept_entry);
            // The kept entry is looked up among the new rows, e.g. entry 7 in shown [2, 7, 9] is
            // reselected as row 1; if the filter now hides it, nothing is selected.
            if (it != shown.end()) _select_row_quietly(int(it - shown.begin()));
        }
        return;
    }
    // An empty list starts no timer, so no first-row selection is pending.
    if (!filtered_indices().empty()) first_row_timer_->start();
}

const std::vector<size_t>& App::filtered_indices() const { return list_model->rows(); }

// The flag holds only until this function returns, so on_select sees it set; on_select is called
// by hand because the quiet selection sends no event, and an empty list clears the selection
// first.
void App::_select_first_row() {
    const QScopedValueRollback automatic(selecting_first_row_, true);
    _select_row_quietly(filtered_indices().empty() ? -1 : 0);
    on_select();
}

void App::_select_row_quietly(int row) {
    const QScopedValueRollback mute(selection_event_muted_, true);
    QItemSelectionModel* selection = listbox->selectionModel();
    if (row < 0) {
        selection->clearSelection();
        return;
    }
    selection->setCurrentIndex(list_model->index(row), QItemSelectionModel::ClearAndSelect);
}

// Selection changes made while muted are dropped here, so on_select never runs twice for one
// change.
void App::_on_list_selection_changed() {
    if (!selection_event_muted_) on_select();
}

int App::selected_row() const {
    const QModelIndexList rows = listbox->selectionModel()->selectedRows();
    // -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

std::optional<size_t> App::selected_entry() const {
    const int row = selected_row();
    const std::vector<size_t>& shown = filtered_indices();
    // A row outside the shown rows gives no entry rather than reading past the end.
    if (row < 0 || size_t(row) >= shown.size()) return std::nullopt;
    return shown[size_t(row)];
}

void App::_on_sort_chosen() {
    sort_key = sort_combo->currentText().toStdString();
    refresh_list();
}

void App::cmd_sort_by_id() {
    try {
        const WaitCursor busy;
        // moved_to maps each old entry index to its new one, e.g. moved_to[3] == 0 when the
        // current song sorts first.
        const std::vector<size_t> moved_to = song_table_.sort_by_song_id();
        // The current entry moves with its song, so the next write-back still puts the form
        // (and what is being typed into it) into the song it was filled from.
        if (const std::optional<size_t> current = form_.current())
            form_.set_current(moved_to[*current]);
        refresh_list();
        status(STATUS_SORTED);
        log(LOG_SORTED);
    } catch (const std::exception& e) {
        log(LOG_SORT_FAILED + QString::fromUtf8(e.what()));
        dialogs_.error(this, TITLE_ERROR, MSG_SORT_FAILED + u'\n' + window_reason(e));
    }
}

}  // namespace mde

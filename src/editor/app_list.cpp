// The song list: rebuilding the rows, the delayed first-row selection and Sort by song_id.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "database/database.h"
#include "editor/app.h"
#include "editor/dialogs.h"
#include "editor/song_list_model.h"
#include "editor/wait_cursor.h"
#include "editor/window_texts.h"
#include "log/log.h"

namespace mde {

void App::refresh_list(bool preserve_selection) {
    const std::optional<size_t> selected = selected_entry();
    const bool keep = preserve_selection && selected.has_value();
    const size_t kept_entry = keep ? *selected : 0;
    std::vector<size_t> rows = song_filter_.rebuild(search_var->text(), sort_key);

    if (preserve_selection && rows == filtered_indices) {
        // Same rows: only their texts (the dirty marks) change, the selection stays as it is.
        list_model->texts_changed();
        return;
    }
    const int scroll = listbox->verticalScrollBar()->value();
    {
        const QScopedValueRollback mute(selection_event_muted_, true);
        list_model->begin_replace();
        filtered_indices = std::move(rows);
        list_model->end_replace();
    }
    if (preserve_selection) {
        listbox->verticalScrollBar()->setValue(scroll);
        if (keep) {
            auto it = std::find(filtered_indices.begin(), filtered_indices.end(), kept_entry);
            if (it != filtered_indices.end()) _select_row_quietly(int(it - filtered_indices.begin()));
        }
        return;
    }
    if (!filtered_indices.empty()) first_row_timer_->start();
}

void App::_select_first_row() {
    _select_row_quietly(filtered_indices.empty() ? -1 : 0);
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

void App::_on_list_selection_changed() {
    if (!selection_event_muted_) on_select();
}

int App::selected_row() const {
    const QModelIndexList rows = listbox->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

std::optional<size_t> App::selected_entry() const {
    const int row = selected_row();
    if (row < 0 || size_t(row) >= filtered_indices.size()) return std::nullopt;
    return filtered_indices[size_t(row)];
}

void App::_on_sort_chosen() {
    sort_key = sort_combo->currentText().toStdString();
    refresh_list();
}

void App::cmd_sort_by_id() {
    try {
        const WaitCursor busy;
        // Every number is converted before anything moves, so a failure leaves the order as it was.
        std::vector<std::pair<std::int64_t, size_t>> keys;
        keys.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) keys.emplace_back(entry_song_id(entries[i], 0), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Value> sorted;
        sorted.reserve(entries.size());
        std::optional<size_t> moved_current;
        for (size_t to = 0; to < keys.size(); ++to) {
            if (_current_index && keys[to].second == *_current_index) moved_current = to;
            sorted.push_back(std::move(entries[keys[to].second]));
        }
        _replace_entries(std::move(sorted));
        // The current entry moves with its song, so the next write-back still puts the form
        // (and what is being typed into it) into the song it was filled from.
        _current_index = moved_current;
        refresh_list();
        status(STATUS_SORTED);
        log(LOG_SORTED);
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        log(LOG_SORT_FAILED + reason);
        dialogs_.error(this, TITLE_ERROR, MSG_SORT_FAILED + u'\n' + reason);
    }
}

void App::_replace_entries(std::vector<Value> new_entries) {
    entries = std::move(new_entries);
    song_filter_.reset();
}

void App::_replace_entry(size_t pos, Value entry) {
    entries[pos] = std::move(entry);
    song_filter_.entry_changed(pos);
}

void App::_append_entry(Value entry) {
    entries.push_back(std::move(entry));
    song_filter_.entry_inserted(entries.size() - 1);
}

void App::_erase_entry(size_t pos) {
    entries.erase(entries.begin() + std::ptrdiff_t(pos));
    song_filter_.entry_removed(pos);
}

}  // namespace mde

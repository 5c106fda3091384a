// The song list pane: its controls, the rebuild of the rows and the selection.
#include "editor/song_list_pane.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "database/song_document.h"
#include "editor/form_field.h"
#include "editor/guarded.h"
#include "editor/song_list_model.h"
#include "editor/song_list_view.h"
#include "editor/window_texts.h"

namespace mde {

namespace {

// The list's minimum width counted in widths of the digit '0'; the constructor adds the scroll bar
// and both frame edges to it.
constexpr int LIST_MIN_CHARS = 22;

}  // namespace

SongListPane::SongListPane(SongDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), cache_(document) {
    sort_combo_ = new QComboBox(this);
    for (std::string_view key : SORT_KEYS) sort_combo_->addItem(QString::fromLatin1(key));
    sort_combo_->setEditable(false);
    // The combo's items are the SORT_KEYS texts, so this selects the item of the starting key, and
    // _on_sort_chosen can turn currentText() straight back into a key that rebuild accepts.
    sort_combo_->setCurrentText(QString::fromStdString(sort_key_));
    sort_combo_->setMinimumContentsLength(18);
    sort_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sort_combo_->setAccessibleName(LABEL_SORT);
    sort_combo_->setObjectName(QStringLiteral("sort_combo"));

    search_var_ = new QLineEdit(this);
    search_var_->setFixedWidth(line_edit_width(search_var_, 40));
    remove_length_limit(search_var_);
    search_var_->setAccessibleName(LABEL_SEARCH);
    search_var_->setObjectName(QStringLiteral("search_var"));

    // Created without a parent; adding it to the layout below makes the pane its parent.
    listbox_ = new SongListView;
    // The model reads numbers and titles through cache_, the same SongFilter that rebuild fills,
    // so the song numbers of listed rows are already converted when painting.
    list_model_ = new SongListModel(document_, cache_, this);
    listbox_->setModel(list_model_);
    listbox_->setUniformItemSizes(true);
    listbox_->setSelectionMode(QAbstractItemView::SingleSelection);
    listbox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listbox_->setAccessibleName(SONG_LIST_NAME);
    // At the window's minimum size the list keeps room for a row's number and the start of its
    // title; the form's wide fields give way first.
    listbox_->setMinimumWidth(
        LIST_MIN_CHARS * listbox_->fontMetrics().horizontalAdvance(QLatin1Char('0')) +
        listbox_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * listbox_->frameWidth());
    listbox_->setObjectName(QStringLiteral("listbox"));
    list_model_->setObjectName(QStringLiteral("list_model"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(listbox_);
    setFocusProxy(listbox_);

    // Single shot: every start() restarts it, so rebuilds in quick succession, such as fast
    // typing, select the first row only once the delay passes after the last one.
    first_row_timer_ = new QTimer(this);
    first_row_timer_->setSingleShot(true);
    first_row_timer_->setInterval(FIRST_ROW_DELAY_MS);
    connect(first_row_timer_, &QTimer::timeout, this,
            guarded_slot(this, &SongListPane::_select_first_row));
    connect(listbox_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guarded_slot(this, &SongListPane::_on_selection_changed));
    connect(sort_combo_, &QComboBox::activated, this,
            guarded_slot(this, &SongListPane::_on_sort_chosen));
    // Every edit of the search text rebuilds without keeping the selection, which starts the
    // first-row timer again.
    connect(search_var_, &QLineEdit::textChanged, this,
            [this] { guarded([this] { refresh_list(); }); });
}

// Stops the pending first-row selection and cuts the selection model off, so neither calls into
// the pane while its children are being destroyed.
SongListPane::~SongListPane() {
    first_row_timer_->stop();
    listbox_->selectionModel()->disconnect(this);
}

const std::vector<size_t>& SongListPane::filtered_indices() const { return list_model_->rows(); }

void SongListPane::refresh_list(bool preserve_selection) {
    // Read before set_rows, because the model reset loses the selection.
    const std::optional<size_t> selected = selected_entry();
    // May throw (a song number that fails, an unknown key); the rows on screen then stay as they
    // were.
    std::vector<size_t> rows = cache_.rebuild(search_var_->text(), sort_key_);

    // Same rows: the selection stays as it is; a changed dirty mark has repainted its row.
    if (preserve_selection && rows == filtered_indices()) return;
    // A model reset moves the scroll bar; keeping the value lets a preserving refresh leave the
    // view where it was.
    const int scroll = listbox_->verticalScrollBar()->value();
    {
        // Muted so the selection the reset clears does not reach _on_selection_changed as a
        // choice.
        const QScopedValueRollback mute(selection_event_muted_, true);
        list_model_->set_rows(std::move(rows));
    }
    if (preserve_selection) {
        listbox_->verticalScrollBar()->setValue(scroll);
        // Selects the same entry again if it is still listed, and clears the selection otherwise.
        if (selected) show_entry(selected);
        return;
    }
    if (!filtered_indices().empty()) first_row_timer_->start();
    Q_EMIT rebuilt();
}

// Linear search for pos among the shown rows; row -1 clears the selection, and the result tells
// whether the entry is listed.
bool SongListPane::show_entry(std::optional<size_t> pos, bool scroll) {
    const std::vector<size_t>& shown = filtered_indices();
    const auto it = pos ? std::find(shown.begin(), shown.end(), *pos) : shown.end();
    const int row = it == shown.end() ? -1 : int(it - shown.begin());
    _select_row_quietly(row);
    if (row >= 0 && scroll) listbox_->scrollTo(list_model_->index(row));
    return row >= 0;
}

void SongListPane::cancel_first_row() { first_row_timer_->stop(); }

// Checked again because the rows may have changed between the timer's start and its timeout; true
// marks a row chosen automatically, while the user's clicks emit false.
void SongListPane::_select_first_row() {
    if (filtered_indices().empty()) return;
    _select_row_quietly(0);
    Q_EMIT row_chosen(filtered_indices().front(), true);
}

// Changes the selection without emitting row_chosen; the callers emit themselves when they need
// to.
void SongListPane::_select_row_quietly(int row) {
    const QScopedValueRollback mute(selection_event_muted_, true);
    QItemSelectionModel* selection = listbox_->selectionModel();
    if (row < 0) {
        selection->clearSelection();
        return;
    }
    selection->setCurrentIndex(list_model_->index(row), QItemSelectionModel::ClearAndSelect);
}

void SongListPane::_on_selection_changed() {
    if (selection_event_muted_) return;
    const std::optional<size_t> pos = selected_entry();
    if (pos) Q_EMIT row_chosen(*pos, false);
}

int SongListPane::selected_row() const {
    const QModelIndexList rows = listbox_->selectionModel()->selectedRows();
    // Single selection mode, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

std::optional<size_t> SongListPane::selected_entry() const {
    const int row = selected_row();
    const std::vector<size_t>& shown = filtered_indices();
    // Guards against a selection that refers to a row beyond the current rows.
    if (row < 0 || size_t(row) >= shown.size()) return std::nullopt;
    return shown[size_t(row)];
}

void SongListPane::_on_sort_chosen() {
    // A new sort order rebuilds like a new search: the selection is dropped and the first row is
    // chosen again.
    sort_key_ = sort_combo_->currentText().toStdString();
    refresh_list();
}

}  // namespace mde

// Row texts of the song list, computed from the song document when the view asks for them.
#include "editor/song_list_model.h"

#include "database/song_document.h"
#include "editor/song_filter.h"

namespace mde {

SongListModel::SongListModel(const SongDocument& document, SongFilter& filter, QObject* parent)
    : QAbstractListModel(parent), document_(document), filter_(filter) {
    connect(&document_, &SongDocument::entry_replaced, this, &SongListModel::entry_replaced);
    connect(&document_, &SongDocument::dirty_mark_added, this, &SongListModel::dirty_mark_changed);
    connect(&document_, &SongDocument::dirty_mark_removed, this,
            &SongListModel::dirty_mark_changed);
    connect(&document_, &SongDocument::dirty_marks_cleared, this, &SongListModel::all_rows_changed);
    connect(&document_, &SongDocument::repeated_numbers_changed, this,
            &SongListModel::all_rows_changed);
}

int SongListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QString SongListModel::row_text(int row) const {
    const size_t pos = rows_[size_t(row)];
    const std::int64_t number = filter_.song_number(pos);
    QString text = QString::number(number) + QStringLiteral("  ") + filter_.title(pos);
    if (document_.is_dirty(number)) text += DIRTY_MARK;
    if (document_.is_repeated(number)) text += REPEATED_MARK;
    return text;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()) ||
        rows_[size_t(index.row())] >= document_.size())
        return {};
    // Painting must never throw; the rebuild has converted every listed song number, so this
    // only guards against rows that are older than the table's last change.
    try {
        return row_text(index.row());
    } catch (...) {
        return QString();
    }
}

void SongListModel::set_rows(std::vector<size_t> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

template <class Pred>
void SongListModel::rows_changed_where(Pred shows) {
    for (size_t row = 0; row < rows_.size(); ++row) {
        const size_t pos = rows_[row];
        if (pos >= document_.size() || !shows(pos)) continue;
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

void SongListModel::entry_replaced(qsizetype pos) {
    rows_changed_where([pos](size_t row_pos) { return row_pos == size_t(pos); });
}

void SongListModel::dirty_mark_changed(qint64 song_id) {
    // Several entries may share a number: every row showing it gains or loses the mark.
    rows_changed_where([&](size_t pos) {
        try {
            return filter_.song_number(pos) == song_id;
        } catch (...) {
            return false;
        }
    });
}

void SongListModel::all_rows_changed() {
    if (rows_.empty()) return;
    Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {Qt::DisplayRole});
}

}  // namespace mde

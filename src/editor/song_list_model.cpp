// Row texts of the song list, computed from the song table when the view asks for them.
#include "editor/song_list_model.h"

#include "editor/song_table.h"

namespace mde {

SongListModel::SongListModel(SongTable& table, QObject* parent)
    : QAbstractListModel(parent), table_(table) {
    connect(&table_, &SongTable::entry_replaced, this, &SongListModel::entry_replaced);
    connect(&table_, &SongTable::dirty_mark_added, this, &SongListModel::dirty_mark_added);
    connect(&table_, &SongTable::dirty_marks_cleared, this, &SongListModel::all_rows_changed);
    connect(&table_, &SongTable::repeated_numbers_changed, this, &SongListModel::all_rows_changed);
}

int SongListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QString SongListModel::row_text(int row) const {
    const size_t pos = rows_[size_t(row)];
    const std::int64_t number = table_.song_number(pos);
    QString text = QString::number(number) + QStringLiteral("  ") + table_.title(pos);
    if (table_.is_dirty(number)) text += DIRTY_MARK;
    if (table_.is_repeated(number)) text += REPEATED_MARK;
    return text;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()) ||
        rows_[size_t(index.row())] >= table_.size())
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
        if (pos >= table_.size() || !shows(pos)) continue;
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

void SongListModel::entry_replaced(qsizetype pos) {
    rows_changed_where([pos](size_t row_pos) { return row_pos == size_t(pos); });
}

void SongListModel::dirty_mark_added(qint64 song_id) {
    // Several entries may share a number: every row showing it gains the mark.
    rows_changed_where([&](size_t pos) {
        try {
            return table_.song_number(pos) == song_id;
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

// Row texts of the song list, computed from the entries when the view asks for them.
#include "editor/song_list_model.h"

#include "editor/song_filter.h"

namespace mde {

SongListModel::SongListModel(const std::vector<size_t>& rows, SongFilter& filter,
                             const std::set<std::int64_t>& dirty_flags, QObject* parent)
    : QAbstractListModel(parent), rows_(rows), filter_(filter), dirty_flags_(dirty_flags) {}

int SongListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QString SongListModel::row_text(int row) const {
    const size_t pos = rows_[size_t(row)];
    const std::int64_t number = filter_.song_number(pos);
    QString text = QString::number(number) + QStringLiteral("  ") + filter_.title(pos);
    if (dirty_flags_.contains(number)) text += DIRTY_MARK;
    return text;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()) ||
        rows_[size_t(index.row())] >= filter_.size())
        return {};
    // Painting must never throw; the rebuild has converted every listed song number, so this
    // only guards against an entry changed behind the list's back.
    try {
        return row_text(index.row());
    } catch (...) {
        return QString();
    }
}

void SongListModel::texts_changed() {
    if (rows_.empty()) return;
    Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {Qt::DisplayRole});
}

}  // namespace mde

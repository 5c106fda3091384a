// The song list's rows: a view over the window's entries, row positions and dirty marks.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <set>
#include <vector>

namespace mde {

class SongFilter;

inline const QString DIRTY_MARK = QStringLiteral(" ●");

// Reads the window's state at paint time, so a reset costs nothing at any number of rows.
class SongListModel : public QAbstractListModel {
    Q_OBJECT

public:
    SongListModel(const std::vector<size_t>& rows, SongFilter& filter,
                  const std::set<std::int64_t>& dirty_flags, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row text: number, two spaces, title, and the dirty mark.
    QString row_text(int row) const;

    // Call around every change of the row positions.
    void begin_replace() { beginResetModel(); }
    void end_replace() { endResetModel(); }
    // The positions stayed; only the texts (for instance the dirty marks) may differ.
    void texts_changed();

private:
    const std::vector<size_t>& rows_;
    SongFilter& filter_;
    const std::set<std::int64_t>& dirty_flags_;
};

}  // namespace mde

// The song list's rows: positions into the song table, with texts read from it at paint time.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <vector>

namespace mde {

class SongDocument;
class SongFilter;

inline const QString DIRTY_MARK = QStringLiteral(" ●");
// Beside the dirty mark, on the rows of a song number that another entry holds too.
inline const QString REPEATED_MARK = QStringLiteral(" ⚠");

// Owns the row positions; reads the texts at paint time (through the list's cache of the
// document), so a reset costs nothing at any number of rows. Listens to the document's replaced
// entries and dirty marks and repaints only the rows they concern.
class SongListModel : public QAbstractListModel {
    Q_OBJECT

public:
    SongListModel(const SongDocument& document, SongFilter& filter, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row text: number, two spaces, title, the dirty mark and the repeated-number mark.
    QString row_text(int row) const;

    const std::vector<size_t>& rows() const { return rows_; }
    // New row positions: the model resets around the change.
    void set_rows(std::vector<size_t> rows);

private:
    void entry_replaced(qsizetype pos);
    void dirty_mark_changed(qint64 song_id);
    // Emits dataChanged for every row whose entry satisfies shows(pos).
    template <class Pred>
    void rows_changed_where(Pred shows);
    void all_rows_changed();

    const SongDocument& document_;
    SongFilter& filter_;
    std::vector<size_t> rows_;
};

}  // namespace mde

// The song list's view: a single-selection list box that the user can never leave empty.
#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace mde {

// Paints the rows: a title too long for its row is cut with "…" before the dirty mark, which
// stays in sight at the end; rows are tall enough for the accents above capitals (É, Å), which
// reach above the ascent of some Japanese faces.
class SongRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text the row shows in the option's rectangle, before the style's own cut.
    QString shown_text(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// QListView lets a click on the blank area below the last row, Control+click on the selected
// row and Control+Space clear a single selection. Here a click below the rows selects the
// nearest row, as list boxes do, and no user action deselects; only the program (New, Load,
// a rebuild of the rows) leaves the list without a selection.
class SongListView : public QListView {
    Q_OBJECT

public:
    explicit SongListView(QWidget* parent = nullptr);

    // The row a press at this viewport position selects: the row under it, else the nearest
    // one; -1 without rows.
    int row_for_press(const QPoint& pos) const;
    // The text a row shows as painted now.
    QString shown_text(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

}  // namespace mde

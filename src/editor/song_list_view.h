// The song list's view: a single-selection list box that the user can never leave empty.
#pragma once

#include <QListView>

namespace mde {

// QListView lets a click on the blank area below the last row, Control+click on the selected
// row and Control+Space clear a single selection. Here a click below the rows selects the
// nearest row, as list boxes do, and no user action deselects; only the program (New, Load,
// a rebuild of the rows) leaves the list without a selection.
class SongListView : public QListView {
    Q_OBJECT

public:
    using QListView::QListView;

    // The row a press at this viewport position selects: the row under it, else the nearest
    // one; -1 without rows.
    int row_for_press(const QPoint& pos) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

}  // namespace mde

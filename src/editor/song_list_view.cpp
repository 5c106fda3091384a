// The song list's view: presses on blank space pick the nearest row, nothing deselects.
#include "editor/song_list_view.h"

#include <QMouseEvent>

namespace mde {

int SongListView::row_for_press(const QPoint& pos) const {
    if (!model()) return -1;
    const int count = model()->rowCount(rootIndex());
    if (count == 0) return -1;
    const QModelIndex under = indexAt(pos);
    if (under.isValid()) return under.row();
    // Rows run top to bottom across the viewport; beside or beyond them, the row level with
    // the pointer, else the first or the last.
    const QModelIndex level =
        indexAt(QPoint(visualRect(model()->index(0, 0, rootIndex())).center().x(), pos.y()));
    if (level.isValid()) return level.row();
    const QRect first = visualRect(model()->index(0, 0, rootIndex()));
    return pos.y() < first.top() ? 0 : count - 1;
}

void SongListView::mousePressEvent(QMouseEvent* event) {
    if (indexAt(event->position().toPoint()).isValid() || event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const int row = row_for_press(event->position().toPoint());
    if (row < 0) {
        QListView::mousePressEvent(event);
        return;
    }
    // The press is handed on as a press on that row, so the view does everything a click on
    // the row does (focus, current index, selection event).
    const QPoint on_row = visualRect(model()->index(row, 0, rootIndex())).center();
    QMouseEvent moved(event->type(), QPointF(on_row), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    QListView::mousePressEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

QItemSelectionModel::SelectionFlags SongListView::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (selectionMode() != SingleSelection) return command;
    // Control+click and Control+Space ask to deselect the selected row; a list box keeps it.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    if ((command & QItemSelectionModel::Clear) && !index.isValid())
        return QItemSelectionModel::NoUpdate;
    return command;
}

}  // namespace mde

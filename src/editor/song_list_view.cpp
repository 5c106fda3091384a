// The song list's view: presses on blank space pick the nearest row, nothing deselects; rows
// keep their dirty mark when cut.
#include "editor/song_list_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

#include "editor/song_list_model.h"

namespace mde {

namespace {

const QStyle* style_of(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Capitals with marks above and letters that reach furthest below.
const QString TALL_TEXT = QStringLiteral("ÅÉÊÇgjpy");

}  // namespace

QString SongRowDelegate::shown_text(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!opt.text.endsWith(DIRTY_MARK)) return opt.text;
    const QStyle* style = style_of(opt);
    // The width the style lays the text out in: its text rectangle less its text margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const int width =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).width() - 2 * margin;
    const QFontMetrics fm(opt.font);
    if (fm.horizontalAdvance(opt.text) <= width) return opt.text;
    const QString head = opt.text.chopped(DIRTY_MARK.size());
    // Kerning may make the whole a pixel wider than its parts: shrink until it fits.
    for (int budget = width - fm.horizontalAdvance(DIRTY_MARK); budget > 0; --budget) {
        const QString fitted = fm.elidedText(head, Qt::ElideRight, budget) + DIRTY_MARK;
        if (fm.horizontalAdvance(fitted) <= width) return fitted;
    }
    return DIRTY_MARK.trimmed();
}

void SongRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = shown_text(option, index);
    style_of(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

QSize SongRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The style centres a line of the font's height in the row: whatever ink reaches beyond
    // the ascent or descent needs as much room on both sides, and a pixel more on each side
    // keeps it off the selection's edge.
    const QFontMetrics fm(option.font);
    const QRect ink = fm.tightBoundingRect(TALL_TEXT);
    const int over = std::max({0, -(fm.ascent() + ink.top()), ink.bottom() + 1 - fm.descent()});
    size.setHeight(std::max(size.height(), fm.height() + 2 * over + 2));
    return size;
}

SongListView::SongListView(QWidget* parent) : QListView(parent) {
    setItemDelegate(new SongRowDelegate(this));
}

QString SongListView::shown_text(int row) const {
    if (!model()) return {};
    const QModelIndex index = model()->index(row, 0, rootIndex());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<const SongRowDelegate*>(itemDelegate())->shown_text(option, index);
}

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

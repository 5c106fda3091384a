// The status line's label: a long message ends in "…" within the label's width.
#include "editor/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace mde {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shown_text() const {
    // Cuts from the right to the contents width, which leaves out the margins; text() keeps the
    // whole message.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    // Only the width is replaced: margins plus one ellipsis, so the layout may shrink the label to
    // "…" alone.
    size.setWidth(m.left() + m.right() + fontMetrics().horizontalAdvance(QChar(0x2026)));
    return size;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Draws the cut text in place of QLabel's own painting, keeping its alignment, palette and
    // enabled look.
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shown_text(), foregroundRole());
}

}  // namespace mde

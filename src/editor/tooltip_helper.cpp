// Tooltips shown at once while the pointer is over a widget.
#include "editor/tooltip_helper.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QWidget>

namespace mde {

QString level_tooltip(const QString& key) { return key + QString::fromUtf8(LEVEL_TOOLTIP_SUFFIX); }

QFont tooltip_font() {
    const QString family = QString::fromUtf8(TOOLTIP_FONT_FAMILY);
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family)
                                                  : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(TOOLTIP_FONT_POINTS);
    return font;
}

TooltipHelper::TooltipHelper(QWidget* widget, QString text) : widget_(widget), text_(std::move(text)) {
    // A widget has one tooltip: the newest helper takes over from any earlier one.
    const auto earlier = widget->findChildren<TooltipHelper*>(Qt::FindDirectChildrenOnly);
    for (TooltipHelper* old : earlier) {
        old->detach();
        old->deleteLater();
    }
    setParent(widget);
    widget->installEventFilter(this);
}

TooltipHelper::~TooltipHelper() { detach(); }

void TooltipHelper::detach() {
    if (attached_ && widget_) widget_->removeEventFilter(this);
    attached_ = false;
    hide_tip();
}

QPoint TooltipHelper::tip_position() const {
    if (!widget_) return {};
    QPoint pos = widget_->mapToGlobal(QPoint(0, 0)) + TOOLTIP_OFFSET;
    if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
        pos += edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft();
    return pos;
}

bool TooltipHelper::eventFilter(QObject* watched, QEvent* event) {
    if (attached_ && watched == widget_) {
        if (event->type() == QEvent::Enter)
            show_tip();
        else if (event->type() == QEvent::Leave)
            hide_tip();
    }
    return QObject::eventFilter(watched, event);
}

void TooltipHelper::show_tip() {
    if (tip_ || !widget_) return;
    // The window is a child of the widget so it goes with it; it lets the pointer through, or
    // opening it under the pointer would send the widget a Leave and close it again at once.
    auto* tip = new QLabel(text_, widget_,
                           Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setTextFormat(Qt::PlainText);
    tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tip->setFont(tooltip_font());
    // A style sheet, not a QFrame border: QFrame keeps its border in the contents margins, so
    // padding set there would replace the border instead of sitting inside it.
    tip->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: black; border: 1px solid black;"
                                      " padding: %2px %3px; }")
                           .arg(QString::fromLatin1(TOOLTIP_BACKGROUND))
                           .arg(TOOLTIP_PAD_Y)
                           .arg(TOOLTIP_PAD_X));
    tip->adjustSize();
    tip->move(tip_position());
    tip->show();
    tip_ = tip;
}

void TooltipHelper::hide_tip() { delete tip_.data(); }

}  // namespace mde

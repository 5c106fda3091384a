// Tooltips shown at once while the pointer is over a widget.
#include "editor/tooltip_helper.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace mde {

QString level_tooltip(const QString& key) { return key + LEVEL_TOOLTIP_SUFFIX; }

QFont tooltip_font() {
    const QString family = TOOLTIP_FONT_FAMILY;
    // Without it, the window's own font: the platform's may be a monospaced Japanese face.
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QApplication::font();
    font.setPointSize(TOOLTIP_FONT_POINTS);
    return font;
}

TooltipHelper::TooltipHelper(QWidget* widget, QString text)
    : widget_(widget), text_(std::move(text)) {
    // A widget has one tooltip: the newest helper takes over from any earlier one.
    const auto earlier = widget->findChildren<TooltipHelper*>(Qt::FindDirectChildrenOnly);
    for (TooltipHelper* old : earlier) {
        old->detach();
        old->deleteLater();
    }
    setParent(widget);
    widget->installEventFilter(this);
    // Screen readers announce what the pointer would show.
    widget->setAccessibleDescription(text_);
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

QPoint kept_on_screen(QPoint pos, QSize size, const QRect& available) {
    pos.setX(std::max(std::min(pos.x(), available.right() + 1 - size.width()), available.left()));
    pos.setY(std::max(std::min(pos.y(), available.bottom() + 1 - size.height()), available.top()));
    return pos;
}

QPoint placed_beside(QPoint pos, QSize size, const QRect& widget, const QRect& available) {
    // Only where there is room beside the widget; otherwise the tip is just moved inside.
    if (pos.x() + size.width() > available.right() + 1 &&
        widget.left() - size.width() >= available.left())
        pos.setX(widget.left() - size.width());
    if (pos.y() + size.height() > available.bottom() + 1 &&
        widget.top() - size.height() >= available.top())
        pos.setY(widget.top() - size.height());
    return kept_on_screen(pos, size, available);
}

// The tip opens under the pointer when the pointer enters near the corner. The window system
// then reports a Leave of the widget, and later of the tip, although the pointer may still be over
// the widget; closing on such a Leave would reopen the tip on the next Enter, over and over.
bool TooltipHelper::pointer_over_widget() const { return over_widget(QCursor::pos()); }

bool TooltipHelper::over_widget(const QPoint& global) const {
    return widget_ && widget_->isVisible() &&
           widget_->rect().contains(widget_->mapFromGlobal(global));
}

bool TooltipHelper::eventFilter(QObject* watched, QEvent* event) {
    if (!attached_) return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == widget_) {
        switch (type) {
            case QEvent::Enter:
                show_tip();
                break;
            case QEvent::Leave:
                if (!pointer_over_widget()) hide_tip();
                break;
            case QEvent::Hide:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                hide_tip();
                break;
            case QEvent::EnabledChange:
                if (!widget_->isEnabled()) hide_tip();
                break;
            default:
                break;
        }
    } else if (watched == tip_ && type == QEvent::Leave && !pointer_over_widget()) {
        hide_tip();
    }
    if (tip_) watch_application(event, watched);
    return QObject::eventFilter(watched, event);
}

void TooltipHelper::watch_application(QEvent* event, QObject* watched) {
    switch (event->type()) {
        case QEvent::MouseMove:
            // The pointer may have left without a Leave reaching the widget (a dialog came and
            // went, the tip covered the edge): any move off the widget ends the tip.
            if (!over_widget(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
                hide_tip();
            break;
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
        case QEvent::ApplicationDeactivate:
            if (widget_ && !widget_->isActiveWindow()) hide_tip();
            break;
        case QEvent::Show: {
            // A modal dialog covers the window without the widget seeing a Leave.
            auto* shown = qobject_cast<QWidget*>(watched);
            if (shown && shown != tip_ && shown->isWindow() && shown->isModal()) hide_tip();
            break;
        }
        default:
            break;
    }
}

void TooltipHelper::show_tip() {
    if (tip_ || !widget_) return;
    // The window is a child of the widget so it goes with it. It never takes the pointer or the
    // focus: a click on it lands on what lies under it.
    auto* tip = new QLabel(text_, widget_,
                           Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip->setFocusPolicy(Qt::NoFocus);
    tip->setTextFormat(Qt::PlainText);
    tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tip->setFont(tooltip_font());
    // A style sheet, not a QFrame border: QFrame keeps its border in the contents margins, so
    // padding set there would replace the border instead of sitting inside it.
    tip->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: black; border: 1px solid black;"
                       " padding: %2px %3px; }")
            .arg(TOOLTIP_BACKGROUND)
            .arg(TOOLTIP_PAD_Y)
            .arg(TOOLTIP_PAD_X));
    tip->adjustSize();
    // Beside a widget at the screen's right or bottom edge the tip would be cut off there, or
    // cover the widget once moved inside.
    const QPoint pos = tip_position();
    const QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen) screen = widget_->screen();
    const QRect widget(widget_->mapToGlobal(QPoint(0, 0)), widget_->size());
    tip->move(screen ? placed_beside(pos, tip->size(), widget, screen->availableGeometry()) : pos);
    tip->installEventFilter(this);
    tip_ = tip;
    tip->show();
    // Some window systems take the flag only once the native window exists (X11 without a
    // window manager): set it again on the shown window so its input region is empty.
    if (QWindow* handle = tip->windowHandle()) {
        handle->setFlag(Qt::WindowTransparentForInput, false);
        handle->setFlag(Qt::WindowTransparentForInput, true);
    }
    if (!watching_application_) {
        qApp->installEventFilter(this);
        watching_application_ = true;
    }
}

// Hidden at once, deleted once the event at hand is done: the Leave that closes it may be the
// tip's own.
void TooltipHelper::hide_tip() {
    if (watching_application_) {
        qApp->removeEventFilter(this);
        watching_application_ = false;
    }
    if (!tip_) return;
    QLabel* tip = tip_;
    tip_ = nullptr;
    tip->hide();
    tip->deleteLater();
}

}  // namespace mde

// The pointer entering and leaving a widget, as the window system reports it.
#pragma once

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

namespace mde::test {

inline void enter(QWidget* w) {
    QEnterEvent ev(QPointF(2, 2), QPointF(2, 2), QPointF(w->mapToGlobal(QPoint(2, 2))));
    QCoreApplication::sendEvent(w, &ev);
}

inline void leave(QWidget* w) {
    QEvent ev(QEvent::Leave);
    QCoreApplication::sendEvent(w, &ev);
}

}  // namespace mde::test

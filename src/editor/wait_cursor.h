// The wait cursor over the whole application for as long as a long step runs.
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace mde {

// Set on construction, restored on destruction: every way out of the scope, an exception
// included, gives the pointer back. Keep dialogs outside the scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace mde

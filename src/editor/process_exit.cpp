// Ending the process at once after the event loop.
#include "editor/process_exit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace mde {

void end_process_at_once(int status) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && (clipboard->ownsClipboard() || clipboard->ownsSelection())) return;
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace mde

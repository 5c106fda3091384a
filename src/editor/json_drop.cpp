// A .json file dropped onto the window: which path it opens, and the drag caught on its way.
#include "editor/json_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include "editor/bms_drop.h"

namespace mde {

// Only the suffix is checked, in any case, so "Songs.JSON" matches; later .json paths in the same
// drop are ignored.
QString first_json(const QStringList& paths) {
    for (const QString& path : paths)
        if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) return path;
    return {};
}

void JsonDrop::watch(QWidget* window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // A child that accepts drops would take the drag before the window saw it, so those children
    // are filtered too; only widgets that exist at the time of this call are watched.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->acceptDrops() && !qobject_cast<FileDropLabel*>(w)) w->installEventFilter(this);
}

bool JsonDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Without a .json path the event falls through to the base filter, and the widget
            // handles the drag as usual.
            if (first_json(local_paths(drag->mimeData())).isEmpty()) break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = first_json(local_paths(drop->mimeData()));
            if (path.isEmpty()) break;
            drop->acceptProposedAction();
            // Returning true keeps the watched widget from handling the drop itself.
            Q_EMIT json_dropped(path);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mde

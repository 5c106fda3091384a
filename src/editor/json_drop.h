// A .json file dropped onto the window: the path it opens, and the watcher that catches the drop.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace mde {

// The first path ending in ".json" in any case (as the open dialog's filter takes it), in the
// order the desktop handed them over; empty when there is none.
QString first_json(const QStringList& paths);

// Watches the window and the widgets in it that take drops of their own (text fields take a
// dragged file's name as text): a drag carrying a .json file is taken and its drop reported;
// every other drag goes on to the widget as before. The chart drop targets are not watched, so
// they keep their own rules.
class JsonDrop : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Watches window and each widget in it that accepts drops, except the chart targets.
    void watch(QWidget* window);

Q_SIGNALS:
    void json_dropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace mde

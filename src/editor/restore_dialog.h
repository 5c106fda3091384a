// The restore dialog: the backups beside the open table, with what each holds against it.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "database/backup_list.h"

class QPushButton;
class QTreeWidget;

namespace mde {

// One row per backup, newest first: time, size, song count, songs added, removed and changed
// against the open table. A backup that cannot be read shows why and cannot be chosen. The
// list is "backup_list", the button "btn_restore".
class RestoreDialog : public QDialog {
public:
    RestoreDialog(QWidget* parent, const std::vector<BackupSummary>& backups);
    // The chosen backup's path, once accepted; empty otherwise.
    QString chosen() const;

private:
    std::vector<BackupSummary> backups_;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

}  // namespace mde

// The restore dialog: the backups beside the open table, with what each holds against it.
#include "editor/restore_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/dialogs.h"
#include "editor/failure_texts.h"
#include "editor/window_texts.h"

namespace mde {
namespace {

// Column indices in header order; COLUMNS is their count and serves as the loop bound.
enum Column { TIME, SIZE, SONGS, ADDED, REMOVED, CHANGED, COLUMNS };

// The row's backup, by its place in the list given.
constexpr int INDEX_ROLE = Qt::UserRole;

// Uses the locale's digit grouping.
QString count_text(size_t n) { return QLocale().toString(qulonglong(n)); }

QTreeWidgetItem* row_of(const BackupSummary& s, int index) {
    auto* item = new QTreeWidgetItem;
    item->setText(TIME, s.file.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    item->setText(SIZE, QLocale().formattedDataSize(s.file.size));
    // The row's place in backups_, stored on the TIME cell; chosen() reads it back to find the
    // backup.
    item->setData(TIME, INDEX_ROLE, index);
    // Each cell's tooltip is the backup's path, and every column except the time is right-aligned.
    for (int c = TIME; c < COLUMNS; ++c) {
        item->setToolTip(c, s.file.path);
        if (c != TIME) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // With no song count the backup was unreadable: the reason replaces the path in every tooltip,
    // and NoItemFlags makes the row unselectable, so it can neither enable Restore nor be accepted
    // by a double click.
    if (!s.songs) {
        item->setText(SONGS, RESTORE_UNREADABLE);
        // The reason names the backup itself, as the tool's does.
        const QString reason =
            window_reason(s.failure_facts, s.file.path + QStringLiteral(": ") + s.failure);
        for (int c = TIME; c < COLUMNS; ++c) item->setToolTip(c, reason);
        item->setFlags(Qt::NoItemFlags);
        return item;
    }
    item->setText(SONGS, count_text(*s.songs));
    // Songs can be present without changes, and the three change columns are then left blank.
    if (s.changes) {
        item->setText(ADDED, count_text(s.changes->added));
        item->setText(REMOVED, count_text(s.changes->removed));
        item->setText(CHANGED, count_text(s.changes->changed));
    }
    return item;
}

}  // namespace

RestoreDialog::RestoreDialog(QWidget* parent, const std::vector<BackupSummary>& backups)
    : QDialog(parent), backups_(backups) {
    setWindowTitle(RESTORE_TITLE);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(RESTORE_HINT, this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("backup_list"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({RESTORE_COLUMN_TIME, RESTORE_COLUMN_SIZE, RESTORE_COLUMN_SONGS,
                            RESTORE_COLUMN_ADDED, RESTORE_COLUMN_REMOVED, RESTORE_COLUMN_CHANGED});
    // Row i carries index i and is added in the order of the vector.
    for (int i = 0; i < int(backups_.size()); ++i)
        list_->addTopLevelItem(row_of(backups_[size_t(i)], i));
    for (int c = TIME; c < COLUMNS; ++c) list_->resizeColumnToContents(c);
    // The last column keeps the width of its contents instead of filling the rest of the view.
    list_->header()->setStretchLastSection(false);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    restore_ = buttons->addButton(RESTORE_BUTTON, QDialogButtonBox::AcceptRole);
    restore_->setObjectName(QStringLiteral("btn_restore"));
    // Stays disabled until a row is selected; the selection handler below switches it on and off.
    restore_->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { restore_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only enabled rows accept on a double click.
        if (item->flags() & Qt::ItemIsEnabled) accept();
    });
    resize(640, 360);
}

QString RestoreDialog::chosen() const {
    // Cancel or closing the window gives an empty path.
    if (result() != QDialog::Accepted) return {};
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return {};
    // Only the first selected row counts, since the list allows a single selection; at() checks
    // the index against backups_.
    const int index = selected.front()->data(TIME, INDEX_ROLE).toInt();
    return backups_.at(size_t(index)).file.path;
}

QString QtDialogs::choose_backup(QWidget* parent, const std::vector<BackupSummary>& backups) {
    // exec() blocks until the dialog closes, so chosen() reads the final selection while the
    // dialog still exists on the stack.
    RestoreDialog dialog(parent, backups);
    dialog.exec();
    return dialog.chosen();
}

}  // namespace mde

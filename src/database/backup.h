// The timestamped copy of the database that precedes every save.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "fileio/file_error.h"

namespace mde {

// Logged, followed by the backup's path or the reason naming the file.
inline const QString LOG_BACKUP_CREATED = QStringLiteral("[INFO] backup created: ");
inline const QString LOG_BACKUP_FAILED = QStringLiteral("[ERROR] backup failed: ");

// "music_data_backup_" + yyyyMMdd_HHmmss + ".json" in path's directory; from number 2 on,
// "_" + number comes before ".json" (the names used when the earlier ones are taken).
QString backup_path_for(const QString& path, const QDateTime& when, int number = 1);

// Copies the file with its times (to the nanosecond where the system keeps them) and its
// access (owner, group, ACLs, or no wider than the owner's own) to the first free of the names
// above, logs the result; never throws. Nothing that already holds a name (a file, a link) is
// written or replaced. Returns the backup's path, or an empty string when it failed.
QString backup_json(const QString& path);
// The same with the time that names the backup given (tests pin it to one second).
QString backup_json(const QString& path, const QDateTime& when);

// The newest of the backups beside the file at path (by the time and number in their names),
// named as backup_path_for names them; empty when there is none.
QString newest_backup_beside(const QString& path);

// The backup's path, or why none was made (its facts and the logged reason).
struct BackupResult {
    QString path;
    std::optional<FileError> failure;
};
// backup_json with the failure kept for the caller (a save that asks whether to go on).
BackupResult make_backup(const QString& path, const QDateTime& when = QDateTime::currentDateTime());

// The backup before a save that writes the table as a new file and renames it into place.
// Where the table (its final target) is a regular file with a single link and the folder takes
// a hard link at the first free name, the backup is that second name of the old file: its
// bytes, times, mode and identity exactly, with nothing copied. A link is made exclusively (an
// existing name, whatever it is, is passed over, never followed or replaced). Everything else
// (more names already, no hard links there, a link refused) gets backup_json's copy.
struct MadeBackup {
    QString path;         // empty when no backup could be made
    bool linked = false;  // a second name of the table's file, until the table is replaced
    std::optional<FileError> failure;  // why none was made
};
MadeBackup backup_before_replacing(const QString& path);
MadeBackup backup_before_replacing(const QString& path, const QDateTime& when);

// After a save that failed before the table was replaced: a linked backup still shares the
// table's file, and a later in-place rewrite (a table with more than one link) would change it
// too, so it is removed (and logged); the table itself is the unchanged old content. A backup
// that no longer shares it is kept.
void drop_backup_sharing_table(const MadeBackup& backup, const QString& path);

// Logged when a linked backup of a save that failed is removed, followed by its path.
inline const QString LOG_BACKUP_DROPPED =
    QStringLiteral("[INFO] backup removed, as the save failed and the table is unchanged: ");

}  // namespace mde

// The timestamped copy of the database that precedes every save.
#pragma once

#include <QDateTime>
#include <QString>

namespace mde {

// Logged, followed by the backup's path or the reason naming the file.
inline const QString LOG_BACKUP_CREATED = QStringLiteral("[INFO] backup created: ");
inline const QString LOG_BACKUP_FAILED = QStringLiteral("[ERROR] backup failed: ");

// "music_data_backup_" + yyyyMMdd_HHmmss + ".json" in path's directory.
QString backup_path_for(const QString& path, const QDateTime& when);

// Copies the file with its times and permission bits, logs the result; never throws. Returns
// the backup's path, or an empty string when it failed.
QString backup_json(const QString& path);
// The same with the time that names the backup given (tests pin it to one second).
QString backup_json(const QString& path, const QDateTime& when);

}  // namespace mde

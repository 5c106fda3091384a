// The timestamped copy of the database that precedes every save.
#include "database/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "database/errors.h"
#include "database/write_all.h"
#include "log/log.h"

namespace mde {
namespace {

// The reason a backup failed, naming the file concerned; empty when it succeeded.
QString copy_with_metadata(const QString& source_path, const QString& backup_path) {
    const auto failed = [](const QString& file, const QString& reason) -> QString {
        return file + QStringLiteral(": ") + reason;
    };
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) return failed(source_path, source.errorString());
    // Taken before the read, which may itself move the access time.
    const QDateTime accessed = source.fileTime(QFileDevice::FileAccessTime);
    const QDateTime modified = source.fileTime(QFileDevice::FileModificationTime);
    // The "User" bits describe what this process may do (for root: everything), not the
    // file's mode; setting them back would grant the owner rights the original lacks.
    const QFileDevice::Permissions permissions =
        source.permissions() &
        ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // Written beside the target and renamed into place: a failed copy leaves no half backup,
    // and an earlier backup of the same second is replaced only by a complete one.
    QSaveFile backup(backup_path);
    backup.setDirectWriteFallback(false);
    if (!backup.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(backup_path, backup.errorString());
    const auto give_up = [&](const QString& file, const QString& reason) {
        backup.cancelWriting();
        return failed(file, reason);
    };
    // Copied in pieces: a large table is not held a second time in memory during a save.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0) return give_up(source_path, source.errorString());
        if (got == 0) break;
        if (!write_all(backup, chunk.constData(), got))
            return give_up(backup_path, backup.errorString());
    }
    source.close();
    // Flushed here because commit() would not notice a failure of its own final flush.
    if (!backup.flush()) return give_up(backup_path, backup.errorString());
    // Times and permissions go onto the temporary file after its last write (a later write
    // would move the modification time again); the rename keeps them.
    if (!backup.setFileTime(accessed, QFileDevice::FileAccessTime) ||
        !backup.setFileTime(modified, QFileDevice::FileModificationTime) ||
        !backup.setPermissions(permissions))
        return give_up(backup_path, backup.errorString());
    if (!backup.commit()) return failed(backup_path, backup.errorString());
    return {};
}

}  // namespace

QString backup_path_for(const QString& path, const QDateTime& when) {
    const QString name = QStringLiteral("music_data_backup_") +
                         when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".json");
    // A bare file name has its backup named bare too, as the log line then reads best.
    if (!QDir::fromNativeSeparators(path).contains(u'/')) return name;
    return QDir(QFileInfo(path).path()).filePath(name);
}

QString backup_json(const QString& path) { return backup_json(path, QDateTime::currentDateTime()); }

QString backup_json(const QString& path, const QDateTime& when) {
    try {
        const QString backup_path = backup_path_for(path, when);
        const QString reason = copy_with_metadata(path, backup_path);
        if (reason.isEmpty()) {
            log(LOG_BACKUP_CREATED + backup_path);
            return backup_path;
        }
        log(LOG_BACKUP_FAILED + reason);
    } catch (const std::exception& e) {
        log(LOG_BACKUP_FAILED + QString::fromUtf8(e.what()));
    } catch (...) {
        log(LOG_BACKUP_FAILED + path + QStringLiteral(": unknown error"));
    }
    return {};
}

}  // namespace mde

// The timestamped copy of the database that precedes every save.
#include "database/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <optional>
#include <utility>

#include "fileio/exclusive_copy.h"
#include "fileio/file_identity.h"
#include "json/errors.h"
#include "log/log.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mde {
namespace {

#ifdef Q_OS_UNIX
// The file's device and inode, without following a link at the name; nullopt when it is gone.
std::optional<std::pair<dev_t, ino_t>> identity_of(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

// Whether the file a save replaces can take a second name instead of a copy: a regular file
// the save will replace by a new one. One rewritten in place (a second link, another user's
// file in a sticky folder) would change a linked backup with it, so its backup is a copy.
bool linkable(const QString& target) {
    struct stat st {};
    return ::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink == 1 && !rename_refused_in_sticky_folder(target);
}
#endif

}  // namespace

MadeBackup backup_before_replacing(const QString& path) {
    return backup_before_replacing(path, QDateTime::currentDateTime());
}

MadeBackup backup_before_replacing(const QString& path, const QDateTime& when) {
#ifdef Q_OS_UNIX
    const QString target = final_target(path);
    if (linkable(target)) {
        const QByteArray from = QFile::encodeName(target);
        for (int number = 1;; ++number) {
            const QString backup_path = backup_path_for(path, when, number);
            // linkat without AT_SYMLINK_FOLLOW and an existing name refused (EEXIST): nothing
            // at the name is followed or replaced, whatever it is.
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD,
                         QFile::encodeName(backup_path).constData(), 0) == 0) {
                sync_folder_of(backup_path);
                log(LOG_BACKUP_CREATED + backup_path);
                return {backup_path, true, std::nullopt};
            }
            if (errno != EEXIST) break;  // no hard links here: the copy below
        }
    }
#endif
    BackupResult copied = make_backup(path, when);
    return {copied.path, false, std::move(copied.failure)};
}

void drop_backup_sharing_table(const MadeBackup& backup, const QString& path) {
#ifdef Q_OS_UNIX
    if (!backup.linked || backup.path.isEmpty()) return;
    const auto shared = identity_of(backup.path);
    if (!shared || shared != identity_of(final_target(path))) return;
    if (QFile::remove(backup.path)) {
        sync_folder_of(backup.path);
        log(LOG_BACKUP_DROPPED + backup.path);
    }
#else
    Q_UNUSED(backup);
    Q_UNUSED(path);
#endif
}

QString backup_path_for(const QString& path, const QDateTime& when, int number) {
    QString name =
        QStringLiteral("music_data_backup_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    if (number > 1) name += u'_' + QString::number(number);
    name += QStringLiteral(".json");
    // A bare file name has its backup named bare too, as the log line then reads best.
    if (!QDir::fromNativeSeparators(path).contains(u'/')) return name;
    return QDir(QFileInfo(path).path()).filePath(name);
}

QString newest_backup_beside(const QString& path) {
    static const QRegularExpression name(
        QStringLiteral("^music_data_backup_(\\d{8}_\\d{6})(?:_(\\d+))?\\.json$"));
    const QFileInfo table(path);
    QString newest;
    std::pair<QString, int> newest_key;
    const QStringList names = table.dir().entryList({QStringLiteral("music_data_backup_*.json")},
                                                    QDir::Files | QDir::Hidden);
    for (const QString& candidate : names) {
        const QRegularExpressionMatch m = name.match(candidate);
        if (!m.hasMatch()) continue;
        const std::pair<QString, int> key{m.captured(1),
                                          m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
        if (newest.isEmpty() || key > newest_key) {
            newest = candidate;
            newest_key = key;
        }
    }
    if (newest.isEmpty()) return {};
    if (!QDir::fromNativeSeparators(path).contains(u'/')) return newest;
    return QDir(table.path()).filePath(newest);
}

QString backup_json(const QString& path) { return backup_json(path, QDateTime::currentDateTime()); }

QString backup_json(const QString& path, const QDateTime& when) {
    return make_backup(path, when).path;
}

BackupResult make_backup(const QString& path, const QDateTime& when) {
    BackupResult result;
    try {
        // The first free of NAME.json, NAME_2.json, NAME_3.json, ... (the log's rule): a
        // second save in the same second keeps the first one's backup.
        for (int number = 1;; ++number) {
            const QString backup_path = backup_path_for(path, when, number);
            if (name_taken(backup_path)) continue;
            std::optional<FileError> failure = copy_exclusively(path, backup_path);
            if (!failure) {
                log(LOG_BACKUP_CREATED + backup_path);
                result.path = backup_path;
                return result;
            }
            // Another saver took the name in between: the copy goes to the next one.
            if (!name_taken(backup_path)) {
                log(LOG_BACKUP_FAILED + QString::fromUtf8(failure->what()));
                result.failure = std::move(failure);
                break;
            }
        }
    } catch (const std::exception& e) {
        log(LOG_BACKUP_FAILED + QString::fromUtf8(e.what()));
        // A failure that knows its own facts keeps them; any other is worded by its text.
        ErrorFacts facts = facts_of(e);
        if (facts.kind == ErrorKind::Unknown)
            facts = file_facts(ErrorKind::CannotWrite, path, 0, QString::fromUtf8(e.what()));
        result.failure = FileError(QString::fromUtf8(e.what()), std::move(facts));
    } catch (...) {
        const QString reason = path + QStringLiteral(": unknown error");
        log(LOG_BACKUP_FAILED + reason);
        result.failure = FileError(reason, file_facts(ErrorKind::CannotWrite, path));
    }
    return result;
}

}  // namespace mde

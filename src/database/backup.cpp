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
#include "fileio/hard_link.h"
#include "json/errors.h"
#include "log/log.h"

namespace mde {
namespace {

// Whether the file a save replaces can take a second name instead of a copy: a regular file
// the save will replace by a new one. One rewritten in place (a second link, another user's
// file in a sticky folder) would change a linked backup with it, so its backup is a copy.
bool linkable(const QString& target) {
    const std::optional<FileId> id = file_id_of(target);
    return id && id->regular && id->names == 1 && !rename_refused_in_sticky_folder(target);
}

}  // namespace

MadeBackup backup_before_replacing(const QString& path) {
    return backup_before_replacing(path, QDateTime::currentDateTime());
}

MadeBackup backup_before_replacing(const QString& path, const QDateTime& when) {
    const QString target = final_target(path);
    if (linkable(target)) {
        for (int number = 1;; ++number) {
            const QString backup_path = backup_path_for(path, when, number);
            const LinkResult made = link_exclusively(target, backup_path);
            if (made == LinkResult::Made) {
                sync_folder_of(backup_path);
                log(LOG_BACKUP_CREATED + backup_path);
                return {backup_path, true, std::nullopt};
            }
            if (made == LinkResult::Refused) break;  // no hard links here: the copy below
        }
    }
    BackupResult copied = make_backup(path, when);
    return {copied.path, false, std::move(copied.failure)};
}

void drop_backup_sharing_table(const MadeBackup& backup, const QString& path) {
    if (!backup.linked || backup.path.isEmpty()) return;
    const std::optional<FileId> shared = file_id_of(backup.path);
    if (!shared || shared != file_id_of(final_target(path))) return;
    if (QFile::remove(backup.path)) {
        sync_folder_of(backup.path);
        log(LOG_BACKUP_DROPPED + backup.path);
    }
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

// The timestamped copy of the database that precedes every save.
#include "database/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

#include "fileio/exclusive_copy.h"
#include "json/errors.h"
#include "log/log.h"

namespace mde {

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

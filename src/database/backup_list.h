// The backups beside a table: finding them by their exact name, what each holds against the
// table, and removing all but the newest.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "database/document_session.h"
#include "json/errors.h"
#include "json/json_value.h"

namespace mde {

// One file whose whole name is a backup's: "music_data_backup_" + yyyyMMdd_HHmmss, optionally
// "_" + a number from 2 on, ".json".
struct BackupFile {
    QString path;     // as backup_path_for names it: beside the table, bare for a bare table
    QDateTime time;   // the local time of its name (its own times are the old table's)
    int number = 1;   // 1 for the name without a number
    qint64 size = 0;  // bytes
};

// The time and number a backup's name stands for; nullopt when the whole name is not of the
// pattern (a longer or shorter name, other digits, a date that does not exist).
struct BackupName {
    QDateTime time;
    int number = 1;
};
std::optional<BackupName> parse_backup_name(const QString& file_name);

// The backups in the table's folder, newest first (by the name's time, then number): regular
// files only, never a link or a folder of such a name, never the table itself.
std::vector<BackupFile> list_backups(const QString& table_path);

// How a table differs from an earlier one, song by song: songs are matched by song number
// (several entries of one number in their stored order), an entry matched with an unequal one
// is changed.
struct SongChanges {
    size_t added = 0;    // in the later table only
    size_t removed = 0;  // in the earlier table only
    size_t changed = 0;
};
SongChanges compare_songs(const std::vector<Value>& earlier, const std::vector<Value>& later);

// What a backup holds: its song count and the open table's changes since it, or why it cannot
// be read as a table (the refusal a Load would give, worded by texts, without the backup's path).
struct BackupSummary {
    BackupFile file;
    std::optional<size_t> songs;
    std::optional<SongChanges> changes;  // none without a table to compare with
    QString failure;                     // why it is unreadable, in the core's English
    ErrorFacts failure_facts;            // the same for a front end to word
};
// table: the entries to compare with, or null.
BackupSummary summarize_backup(const BackupFile& file, const std::vector<Value>* table);

// Removes all but the newest keep of list_backups(table_path) and returns those removed, in the
// listing's order. A backup that cannot be removed is named in failures (its path and the
// reason) and the others are still removed.
struct PruneResult {
    std::vector<BackupFile> removed;
    std::vector<QString> failures;
};
PruneResult prune_backups(const QString& table_path, size_t keep);

}  // namespace mde

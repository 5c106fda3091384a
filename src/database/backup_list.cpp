// The backups beside a table: finding them by their exact name, what each holds against the
// table, and removing all but the newest.
#include "database/backup_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <unordered_map>

#include "database/song_id.h"
#include "text/text.h"

namespace mde {
namespace {

// ASCII digits only: \d would take any script's digits, which no backup's name holds.
const QRegularExpression BACKUP_NAME(
    QStringLiteral("\\Amusic_data_backup_([0-9]{8}_[0-9]{6})(?:_([1-9][0-9]{0,8}))?\\.json\\z"));

// A regular file, seen without following a link: a link (even to a backup) is someone else's.
bool plain_file(const QFileInfo& info) {
    return !info.isSymLink() && !info.isJunction() && info.isFile();
}

}  // namespace

std::optional<BackupName> parse_backup_name(const QString& file_name) {
    const QRegularExpressionMatch match = BACKUP_NAME.match(file_name);
    if (!match.hasMatch()) return std::nullopt;
    const QString stamp = match.captured(1);
    const QString format = QStringLiteral("yyyyMMdd_HHmmss");
    BackupName name;
    name.time = QDateTime::fromString(stamp, format);
    // A day or hour that does not exist is no time a backup was named after.
    if (!name.time.isValid() || name.time.toString(format) != stamp) return std::nullopt;
    if (match.hasCaptured(2)) {
        name.number = match.captured(2).toInt();
        if (name.number < 2) return std::nullopt;  // the first has no number
    }
    return name;
}

std::vector<BackupFile> list_backups(const QString& table_path) {
    const QFileInfo table(table_path);
    const QString table_canonical = table.canonicalFilePath();
    const bool bare = !QDir::fromNativeSeparators(table_path).contains(u'/');
    const QDir folder(table.path());
    std::vector<BackupFile> out;
    const QFileInfoList found = folder.entryInfoList(
        {QStringLiteral("music_data_backup_*")},
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : found) {
        const std::optional<BackupName> name = parse_backup_name(info.fileName());
        if (!name || !plain_file(info)) continue;
        if (!table_canonical.isEmpty() && info.canonicalFilePath() == table_canonical) continue;
        BackupFile file;
        file.path = bare ? info.fileName() : folder.filePath(info.fileName());
        file.time = name->time;
        file.number = name->number;
        file.size = info.size();
        out.push_back(std::move(file));
    }
    std::sort(out.begin(), out.end(), [](const BackupFile& a, const BackupFile& b) {
        if (a.time != b.time) return a.time > b.time;
        return a.number > b.number;
    });
    return out;
}

SongChanges compare_songs(const std::vector<Value>& earlier, const std::vector<Value>& later) {
    // Per song number, the earlier entries in stored order and how many were matched so far.
    struct Slot {
        std::vector<const Value*> entries;
        size_t matched = 0;
    };
    std::unordered_map<std::int64_t, Slot> by_id;
    by_id.reserve(earlier.size());
    for (const Value& e : earlier) by_id[entry_song_id(e, -1)].entries.push_back(&e);
    SongChanges changes;
    for (const Value& e : later) {
        const auto at = by_id.find(entry_song_id(e, -1));
        if (at == by_id.end() || at->second.matched == at->second.entries.size()) {
            ++changes.added;
            continue;
        }
        if (!(*at->second.entries[at->second.matched++] == e)) ++changes.changed;
    }
    for (const auto& [id, slot] : by_id) changes.removed += slot.entries.size() - slot.matched;
    return changes;
}

BackupSummary summarize_backup(const BackupFile& file, const std::vector<Value>* table) {
    BackupSummary summary;
    summary.file = file;
    try {
        DocumentSession backup;
        backup.open(file.path, {}, {}, false);
        summary.songs = backup.entries().size();
        if (table) summary.changes = compare_songs(backup.entries(), *table);
    } catch (const std::exception& e) {
        summary.songs.reset();
        summary.changes.reset();
        // Said after the backup's name, which the reader's own messages begin with.
        summary.failure = text_from_utf8(e.what());
        summary.failure_facts = facts_of(e);
        const QString named = file.path + QStringLiteral(": ");
        if (summary.failure.startsWith(named)) summary.failure.remove(0, named.size());
    }
    return summary;
}

PruneResult prune_backups(const QString& table_path, size_t keep) {
    PruneResult result;
    const std::vector<BackupFile> all = list_backups(table_path);
    for (size_t i = keep; i < all.size(); ++i) {
        const BackupFile& file = all[i];
        // Looked at again just before: what took the name since the listing is left alone.
        if (!plain_file(QFileInfo(file.path))) continue;
        QFile victim(file.path);
        if (victim.remove())
            result.removed.push_back(file);
        else
            result.failures.push_back(file.path + QStringLiteral(": ") + victim.errorString());
    }
    return result;
}

}  // namespace mde

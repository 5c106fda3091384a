// `music-data backups` (list, compare, prune) and `music-data restore`.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"
#include "database/backup_list.h"
#include "database/document_session.h"
#include "text/text.h"

namespace mde::cli {
namespace {

// Seconds precision; the same form serves the text line and the JSON time member.
std::string shown_time(const BackupFile& file) {
    return file.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// An absent count becomes the JSON literal null.
std::string count_or_null(const std::optional<size_t>& n) {
    return n ? std::to_string(*n) : std::string("null");
}

// Fields are separated by two spaces, e.g. "... 2048 bytes  3 songs  1 added, 0 removed, 2
// changed"; an unreadable backup ends its line with the failure instead of a count.
std::string text_line(const BackupSummary& s) {
    std::string line = s.file.path.toStdString() + "  " + shown_time(s.file) + "  " +
                       std::to_string(s.file.size) + " bytes  ";
    if (!s.songs) return line + "unreadable: " + s.failure.toStdString() + "\n";
    line += std::to_string(*s.songs) + (*s.songs == 1 ? " song" : " songs");
    // The counts are absent when FILE itself could not be read, because list then passes no
    // entries to compare with.
    if (s.changes)
        line += "  " + std::to_string(s.changes->added) + " added, " +
                std::to_string(s.changes->removed) + " removed, " +
                std::to_string(s.changes->changed) + " changed";
    return line + "\n";
}

// Members without the braces, shared by json_line and the lines prune prints.
std::string file_members(const BackupFile& file) {
    return "\"path\": " + json_quote(file.path.toStdString()) +
           ", \"name\": " + json_quote(QFileInfo(file.path).fileName().toStdString()) +
           ", \"time\": " + json_quote(shown_time(file)) +
           ", \"size\": " + std::to_string(file.size);
}

std::string json_line(const BackupSummary& s) {
    // Appended piece by piece: g++ 12 warns falsely about "{" + a string (-Wrestrict).
    std::string line = "{";
    line += file_members(s.file);
    line += ", \"songs\": " + count_or_null(s.songs);
    // Picks one of the three counts through a pointer to member; all three are null together when
    // there are no changes to report.
    const auto part = [&](size_t SongChanges::*member) {
        return s.changes ? std::to_string((*s.changes).*member) : std::string("null");
    };
    line += ", \"added\": " + part(&SongChanges::added) +
            ", \"removed\": " + part(&SongChanges::removed) +
            ", \"changed\": " + part(&SongChanges::changed);
    // error appears only for a backup that could not be read, and then songs is null.
    if (!s.songs) line += ", \"error\": " + json_quote(s.failure.toStdString());
    return line + "}\n";
}

// Every removed backup is printed, one line each, before the failures go to standard error; any
// failure makes the exit status EXIT_FAILED even when other removals happened.
int prune(const QString& path, size_t keep, bool json) {
    const PruneResult result = prune_backups(path, keep);
    for (const BackupFile& file : result.removed) {
        std::string line = json ? "{" : "removed: ";
        line += json ? file_members(file) + ", \"removed\": true}" : file.path.toStdString();
        write_stdout_lines(line + "\n");
    }
    for (const QString& failure : result.failures)
        write_stderr("music-data: " + failure.toStdString() + "\n");
    return result.failures.empty() ? EXIT_OK : EXIT_FAILED;
}

// A table that cannot be opened does not stop the listing: the backups are printed without change
// counts, and the command then fails with the table's error.
int list(const QString& path, bool json) {
    DocumentSession table;
    std::optional<std::string> unread;
    try {
        open_table(table, path);
    } catch (const std::exception& e) {
        unread = e.what();
    }
    for (const BackupFile& file : list_backups(path)) {
        const BackupSummary s = summarize_backup(file, unread ? nullptr : &table.entries());
        write_stdout_lines(json ? json_line(s) : text_line(s));
    }
    if (!unread) return EXIT_OK;
    return fail(path, fill_utf8(TOOL_LISTED_WITHOUT_CHANGES, *unread));
}

}  // namespace

int cmd_backups(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"backups [--json] [--prune KEEP] FILE",
        u"Lists the backups beside FILE (music_data_backup_TIME.json, made before each save),\n"
        u"newest first, one per line: the backup, the time it was made, its size, its song count\n"
        u"and the songs added, removed and changed in FILE since it. With --prune KEEP, removes\n"
        u"all but the newest KEEP backups and lists those removed: only regular files whose\n"
        u"whole name is a backup's, never a link, a folder or FILE itself."};
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("One JSON object per line."));
    const QCommandLineOption prune_option(QStringLiteral("prune"),
                                          QStringLiteral("Remove all but the newest KEEP backups."),
                                          QStringLiteral("KEEP"));
    parser.addOptions({json, prune_option});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song table."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    const QString path = parser.positionalArguments().front();
    if (parser.isSet(prune_option)) {
        const QString keep_text = parser.value(prune_option);
        bool ok = false;
        // toULongLong alone would take a sign or surrounding spaces; the checks below accept only
        // text that starts with a digit and does not end in a space, so "3" passes while "+3", "
        // 3" and "3 " are wrong usage.
        const qulonglong keep = keep_text.toULongLong(&ok);
        // Digits only: "+3" or " 3" would be a guess at what was meant.
        if (!ok || keep_text.isEmpty() || !keep_text.front().isDigit() ||
            keep_text.back().isSpace())
            return usage_error(TOOL_BAD_KEEP.arg(keep_text), SYNTAX);
        return run_on_file(path, [&] { return prune(path, size_t(keep), parser.isSet(json)); });
    }
    return run_on_file(path, [&] { return list(path, parser.isSet(json)); });
}

int cmd_restore(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"restore FILE BACKUP",
        u"Makes FILE hold the table in BACKUP, saved as the editor saves: FILE is locked, a file\n"
        u"another program changed meanwhile is not replaced, and FILE's current content is\n"
        u"backed up first (so another restore undoes this one). A BACKUP the editor could not\n"
        u"open is refused and nothing is written.",
        2, 2};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song table."));
    parser.addPositionalArgument(QStringLiteral("BACKUP"), QStringLiteral("The backup."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    const QString path = parser.positionalArguments().at(0);
    const QString backup = parser.positionalArguments().at(1);
    // The lock is held before BACKUP is read, so it covers the whole span from reading the backup
    // to writing FILE.
    return run_on_file(path, [&] {
        DocumentSession doc;
        doc.hold_lock(path);
        // The table is replaced whatever it holds now: a damaged one is what a restore mends.
        doc.set_path_as_found(path);
        // A BACKUP that fails to open ends the command here, before save_as_editor, so FILE is
        // left as it was.
        try {
            doc.take_content_of(backup);
        } catch (const std::exception& e) {
            return fail(backup, fill_utf8(TOOL_NOTHING_RESTORED, e.what()));
        }
        // false: restore has no --no-backup option, so FILE's current content is backed up first,
        // which lets a later restore undo this one.
        save_as_editor(doc, false);
        return EXIT_OK;
    });
}

}  // namespace mde::cli

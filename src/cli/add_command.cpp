// `music-data add DB CHART_OR_FOLDER...`: one new song per chart, saved as the editor saves.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "bms/bms_header.h"
#include "cli/charts.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"
#include "database/chart_entry.h"
#include "database/document.h"
#include "database/document_session.h"
#include "database/song_document.h"
#include "database/song_id.h"
#include "json/json_value.h"
#include "log/log.h"
#include "text/text.h"

namespace mde::cli {
namespace {

using TitleArtist = std::pair<std::string, std::string>;

// A member that is missing or not a string counts as empty text, so a stored song without an
// artist matches a chart whose header has none, since add also gives such a chart an empty artist.
std::string text_of(const Value* v) {
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// The song numbers of the stored songs by title and artist, the first of each pair.
std::map<TitleArtist, std::int64_t> songs_by_title_artist(const std::vector<Value>& entries) {
    // emplace keeps the first: when several stored songs share a title and artist, the map holds
    // the song_id of the earliest of them in entries, and that is the number a skip message names.
    std::map<TitleArtist, std::int64_t> songs;
    for (const Value& e : entries) {
        const Object& o = e.as_object();
        songs.emplace(TitleArtist{text_of(o.find("title")), text_of(o.find("artist"))},
                      entry_song_id(e));
    }
    return songs;
}

// Reports a skipped chart; the value fail returns is dropped, and the caller goes on with the next
// chart.
void say(const QString& path, const std::string& what) {
    fail(path, what);  // a line naming the chart, on standard error
}

}  // namespace

int cmd_add(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"add DB CHART_OR_FOLDER... [--allow-duplicates] [--dry-run] [--encoding NAME] "
        u"[--no-backup]",
        u"Appends one song per chart to the song table DB, in path order (a folder stands for\n"
        u"every chart below it): song_ids from the next free one upward, title, genre and artist\n"
        u"from the chart, every other key from the default entry. A chart without a title is\n"
        u"skipped, and so is one whose title and artist equal a stored song's unless\n"
        u"--allow-duplicates. DB is then saved as the editor saves it: a timestamped backup\n"
        u"beside it, the canonical file, a verification read; DB is locked (DB.lock) from the "
        u"read\n"
        u"to the save, a DB another program changed meanwhile is not replaced, nor one whose\n"
        u"backup failed (--no-backup: no backup is made). Each added song is printed as one JSON\n"
        u"line once DB is saved. When a chart or folder cannot be read, nothing is written.",
        2, -1};
    QCommandLineParser parser;
    const QCommandLineOption allow_duplicates(
        QStringLiteral("allow-duplicates"),
        QStringLiteral("Add charts whose title and artist a stored song already has."));
    const QCommandLineOption dry_run(QStringLiteral("dry-run"),
                                     QStringLiteral("Print what would be added; write nothing."));
    const QCommandLineOption no_backup = no_backup_option();
    parser.addOptions({allow_duplicates, dry_run, no_backup});
    parser.addPositionalArgument(QStringLiteral("DB"), QStringLiteral("The song table."));
    parser.addPositionalArgument(QStringLiteral("CHART_OR_FOLDER"),
                                 QStringLiteral("Charts, or folders of charts."),
                                 QStringLiteral("CHART_OR_FOLDER..."));
    BmsEncoding encoding = BmsEncoding::ShiftJis;
    // A set value means parsing ended the command (help or wrong usage) with that exit status;
    // encoding stays shift_jis unless the option named another.
    if (const auto stop = parse_command_with_encoding(parser, args, SYNTAX, encoding)) return *stop;
    const QString db = parser.positionalArguments().front();

    return run_on_file(db, [&] {
        // Locked from the read to the save: two adds at once both land, or the second fails.
        DocumentSession doc;
        // A dry run never saves, so it opens the table without taking it for writing, but it still
        // runs check_serializable over the entries as the real run's save path would need.
        if (parser.isSet(dry_run)) {
            open_table(doc, db);
            check_serializable(doc.entries());
        } else {
            open_table_to_write(doc, db);
        }

        QStringList errors;
        // Only the arguments after DB name charts; folders that cannot be listed land in errors,
        // next to the charts that cannot be read.
        const QStringList charts = collect_charts(parser.positionalArguments().mid(1), errors);
        // known grows with each added chart (see the emplace below), so two charts of one run with
        // the same title and artist are caught just like a stored duplicate.
        std::map<TitleArtist, std::int64_t> known = songs_by_title_artist(doc.entries());
        // next_id moves only when a song is added: with 40 free and charts A, B (skipped), C, A
        // gets 40 and C gets 41.
        std::int64_t next_id = suggest_next_id(doc.entries());
        std::string lines;
        size_t added = 0;
        for (const QString& path : charts) {
            // An unreadable chart does not stop the loop, so every bad chart is reported; the run
            // is refused after the loop.
            const BmsReadResult chart = read_chart(path, encoding);
            if (chart.error) {
                errors << *chart.error;
                continue;
            }
            const BmsHeader& h = chart.header;
            if (!h.title) {
                say(path, "no title in the chart; skipped");
                continue;
            }
            const std::string title = h.title->toStdString();
            const std::string genre = h.genre ? h.genre->toStdString() : std::string();
            const std::string artist = h.artist ? h.artist->toStdString() : std::string();
            // Example: stored song 12 is "A" by "B"; a chart with that title and artist finds it,
            // same->second is 12 and the chart is skipped. With --allow-duplicates it is added,
            // but the map keeps 12.
            const auto [same, is_new] = known.emplace(TitleArtist{title, artist}, next_id);
            if (!is_new && !parser.isSet(allow_duplicates)) {
                say(path, "song_id " + std::to_string(same->second) +
                              " has the same title and artist; skipped");
                continue;
            }
            // The window's rule of adding a song: over the defaults, under a number no entry has.
            const AddOrUpdateResult result = add_or_update(
                doc, std::nullopt, entry_from_chart(h, next_id, ChartTitle::TitleOnly));
            // next_id starts at a free number and passes each song added, so any other result
            // means the table and the count disagree, thrown as a logic_error rather than a
            // Refusal.
            if (result.kind != AddOrUpdateResult::Added)
                throw std::logic_error("song_id " + std::to_string(next_id) + " is taken");
            // The line is only kept here; it is printed after the save has succeeded.
            lines += "{\"song_id\": " + std::to_string(next_id) +
                     ", \"path\": " + json_quote(path.toStdString()) +
                     ", \"title\": " + json_quote(title) + ", \"genre\": " + json_quote(genre) +
                     ", \"artist\": " + json_quote(artist) + "}\n";
            ++next_id;
            ++added;
        }
        // One unreadable chart or folder refuses the whole run before the save, so the charts that
        // were read are not added either; each error is logged first.
        if (!errors.isEmpty()) {
            for (const QString& error : errors) log(BMS_PARSE_FAILED + error);
            throw Refusal((errors.size() == 1 ? TOOL_NOTHING_ADDED_ONE : TOOL_NOTHING_ADDED_MANY)
                              .arg(QString::number(errors.size()))
                              .toStdString());
        }
        // The songs are listed once they are in the file (or would be, for a dry run).
        const bool saving = !parser.isSet(dry_run) && added > 0;
        // Nothing is saved on a dry run or when every chart was skipped, so such a run leaves DB
        // untouched and makes no backup.
        if (saving) save_as_editor(doc, parser.isSet(no_backup));
        // When printing fails after a save, DB already holds the songs, so this gets its own exit
        // status instead of a plain failure; without a save the Refusal propagates.
        try {
            write_stdout_lines(lines);
        } catch (const Refusal& e) {
            if (!saving) throw;
            fail(db, TOOL_SAVED_UNREPORTED.arg(QString::fromUtf8(e.what())).toStdString());
            return EXIT_SAVED_UNREPORTED;
        }
        return EXIT_OK;
    });
}

}  // namespace mde::cli

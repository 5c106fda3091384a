// `music-data format` and `next-id`: the editor's open and save, without the window.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"
#include "database/document.h"
#include "database/document_session.h"
#include "database/song_id.h"
#include "json/errors.h"
#include "log/log.h"
#include "text/text.h"

namespace mde::cli {

// Checks the option pairs before any file is read, so a usage error never locks or opens FILE; the
// work itself runs inside run_on_file, which turns any exception thrown there into "music-data:
// FILE: reason" and status 1.
int cmd_format(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"format [--in-place [--no-backup]] FILE",
        u"Writes to standard output the bytes the editor's Save would write for FILE: known keys\n"
        u"in canonical order, unknown keys behind them, four-space layout. With --in-place, saves\n"
        u"FILE as the editor does: a timestamped backup beside it, then the canonical file, then "
        u"a\n"
        u"verification read. FILE is locked (FILE.lock) from the read to the save; a file another\n"
        u"program changed meanwhile is not replaced, nor one whose backup failed (--no-backup:\n"
        u"no backup is made)."};
    QCommandLineParser parser;
    const QCommandLineOption in_place(QStringLiteral("in-place"),
                                      QStringLiteral("Rewrite FILE instead of printing it."));
    const QCommandLineOption no_backup = no_backup_option();
    parser.addOptions({in_place, no_backup});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song table."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    // parse_command has already held the count to exactly one positional argument (the
    // CommandSyntax defaults 1 and 1), so front() always has an element.
    const QString path = parser.positionalArguments().front();
    if (parser.isSet(no_backup) && !parser.isSet(in_place))
        return usage_error(TOOL_NO_BACKUP_ALONE.toString(), SYNTAX);
    // Standard input has no file beside which to take a lock, make a backup or write the new
    // table, so "-" with --in-place is refused as a usage error (status 2).
    if (parser.isSet(in_place) && is_stdin(path))
        return usage_error(TOOL_IN_PLACE_STDIN.toString(), SYNTAX);
    return run_on_file(path, [&] {
        DocumentSession doc;
        if (parser.isSet(in_place)) {
            open_table_to_write(doc, path);
            // no_backup can be true here only when --in-place was also given, as checked above.
            save_as_editor(doc, parser.isSet(no_backup));
            return EXIT_OK;
        }
        open_table(doc, path);
        // Streamed in pieces as they are made: the whole text never sits in memory. The
        // missing-key check runs before the first piece, so a refused file prints nothing.
        try {
            write_document(doc.data_ver(), doc.entries(), LINE_ENDING,
                           [](std::string_view piece) { write_stdout(piece); });
        } catch (const FormatError&) {
            // Turns the writer's bare key error into a Refusal naming the entry, such as "entry
            // 3"; when no entry lacks a key it returns, and the writer's own error is rethrown.
            check_serializable(doc.entries());
            throw;
        }
        return EXIT_OK;
    });
}

// Reads only: the table is opened without the lock, and "-" reads it from standard input.
int cmd_next_id(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"next-id FILE",
        u"Prints the next free song_id: one more than the largest, 1000 for none."};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song table."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    const QString path = parser.positionalArguments().front();
    return run_on_file(path, [&] {
        DocumentSession doc;
        open_table(doc, path);
        // write_stdout_lines turns the '\n' into the platform's line ending and throws Refusal
        // when standard output fails, which run_on_file reports with status 1.
        write_stdout_lines(std::to_string(suggest_next_id(doc.entries())) + "\n");
        return EXIT_OK;
    });
}

}  // namespace mde::cli

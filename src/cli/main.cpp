// Entry point of the music-data tool: dispatches the subcommands, keeps the log on standard error.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app_version.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"
#include "log/log.h"

namespace {

// Printed by write_usage: on standard output with status 0 for help, on standard error with status
// 2 after wrong usage; its line feeds become the platform's line ending.
constexpr const char* USAGE =
    "usage: music-data COMMAND [ARGUMENTS]\n"
    "\n"
    "Checks and normalises a song table (music_data.json) exactly as the editor reads and\n"
    "saves it, and adds songs from BMS and bmson charts.\n"
    "\n"
    "commands:\n"
    "  format FILE             write to standard output the bytes the editor's Save would\n"
    "                          write for FILE: known keys in canonical order, unknown keys\n"
    "                          behind them, four-space layout\n"
    "  format --in-place FILE  save FILE as the editor does: a timestamped backup beside it,\n"
    "                          then the canonical file, then a verification read;\n"
    "                          --no-backup: no backup\n"
    "  check FILE              tell whether the editor can open FILE and save it: prints the\n"
    "                          number of songs, the next free song_id, every song_id used\n"
    "                          by more than one entry (entries counted from 1) and a warning\n"
    "                          for each thing a save would change (--strict: status 1 then)\n"
    "                          --json: the same as one JSON document\n"
    "  next-id FILE            print the next free song_id (one more than the largest)\n"
    "  bms FILE...             print one JSON line per chart (BMS or bmson; a folder stands\n"
    "                          for the charts below it) with the title, genre and artist of\n"
    "                          its header; --encoding shift_jis|utf-8|auto\n"
    "  add DB CHART_OR_FOLDER...\n"
    "                          add one song per chart to DB and save it as the editor does;\n"
    "                          --dry-run, --allow-duplicates, --encoding, --no-backup\n"
    "  backups FILE            list the backups beside FILE, newest first: time, size, song\n"
    "                          count and the songs added, removed and changed in FILE since;\n"
    "                          --json; --prune KEEP removes all but the newest KEEP\n"
    "  restore FILE BACKUP     save BACKUP's table as FILE, as the editor saves (lock, change\n"
    "                          check, a backup of FILE first)\n"
    "  help, --help, -h        show this text; COMMAND --help shows a command's options\n"
    "  --version               show the version\n"
    "\n"
    "A command that rewrites a table locks it (FILE.lock) from its read to its save; it fails\n"
    "naming the holder when another writer keeps the lock, and replaces nothing when the file\n"
    "changed since it was read or its backup failed.\n"
    "\n"
    "FILE - reads the table from standard input (check, format, next-id).\n"
    "\n"
    "exit status: 0 success, 1 failure (the reason on standard error; nothing saved),\n"
    "2 wrong usage, 3 (add) saved, but the report could not be written to standard output.\n"
    "A closed standard output does not end the tool (SIGPIPE is ignored).\n"
    "Messages that would go to app.log go to standard error; the tool writes no log file.\n";

// Log sink set in main: each message becomes one line on standard error.
void write_to_stderr(std::string_view msg) { mde::cli::write_stderr(std::string(msg) + '\n'); }

void write_usage(FILE* stream) {
    const std::string text = mde::cli::with_line_endings(USAGE);
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Returns the process exit status; only the first positional word chooses the command, and every
// later word, dashes included, goes to that command untouched.
int dispatch(const QStringList& arguments) {
    using namespace mde::cli;
    // The tool's own options stand before the command; everything after it is the command's.
    QCommandLineParser parser;
    // Once the command word is seen, later options count as positional, so in `music-data check
    // --json FILE` the --json reaches cmd_check rather than failing here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // -help and -version are read as --help and --version, the same mode parse_command sets for
    // the commands.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // No descriptions: Qt's help text is never shown here; USAGE is printed instead.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    parser.addOptions({help, version});
    const bool parsed = parser.parse(arguments);
    const QStringList words = parser.positionalArguments();
    // Help or version alone succeeds on standard output; with both given, help is checked first
    // and the usage is printed.
    if (parsed && parser.isSet(help) && words.isEmpty()) {
        write_usage(stdout);
        return EXIT_OK;
    }
    if (parsed && parser.isSet(version) && words.isEmpty()) {
        write_stdout_lines(std::string("music-data ") + mde::APP_VERSION + '\n');
        return EXIT_OK;
    }
    // An unknown option before the command, as in `music-data --foo check`, gives Qt's error text,
    // a blank line and the usage, with status 2.
    if (!parsed) {
        write_stderr("music-data: " + parser.errorText().toStdString() + "\n\n");
        write_usage(stderr);
        return EXIT_USAGE;
    }
    // No command word, or --help or --version together with one (`music-data --help check`), is
    // wrong usage; `music-data check --help` instead reaches the command, whose parser shows its
    // own help.
    if (words.isEmpty() || parser.isSet(help) || parser.isSet(version)) {
        write_usage(stderr);
        return EXIT_USAGE;
    }
    const QString& command = words.front();
    const QStringList args = words.mid(1);
    // The help word prints the usage whatever words follow it.
    if (command == QLatin1String("help")) {
        write_usage(stdout);
        return EXIT_OK;
    }
    if (command == QLatin1String("format")) return cmd_format(args);
    if (command == QLatin1String("check")) return cmd_check(args);
    if (command == QLatin1String("next-id")) return cmd_next_id(args);
    if (command == QLatin1String("bms")) return cmd_bms(args);
    if (command == QLatin1String("add")) return cmd_add(args);
    if (command == QLatin1String("backups")) return cmd_backups(args);
    if (command == QLatin1String("restore")) return cmd_restore(args);
    // toStdString gives the command's UTF-8 bytes, so the word is shown as it was typed.
    write_stderr("music-data: unknown command '" + command.toStdString() + "'\n\n");
    write_usage(stderr);
    return EXIT_USAGE;
}

// An argument whose bytes QString cannot carry (a name that is not UTF-8) would name another
// file once decoded: refused before anything is read, with the name's own bytes. Windows passes
// its arguments in UTF-16, which keep every name.
int refuse_names_not_kept(int argc, char** argv) {
#ifndef _WIN32
    // argv[0] is skipped; every other argument, options included, must survive a decode and
    // re-encode by QFile's name codec byte for byte, else the first one that does not is printed
    // with its raw bytes and the tool stops with status 1 before QCoreApplication exists.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QFile::decodeName(raw)) == raw) continue;
        mde::cli::write_stderr("music-data: " + raw.toStdString() + ": " +
                               mde::cli::TOOL_NAME_NOT_KEPT.toString().toStdString() + '\n');
        return mde::cli::EXIT_FAILED;
    }
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
    return mde::cli::EXIT_OK;
}

}  // namespace

// The console is set up first so even the name refusal is written in binary UTF-8, and the log
// sink is set before dispatch so no message of a command goes elsewhere.
int main(int argc, char** argv) {
    mde::cli::prepare_console();
#ifndef _WIN32
    // A reader that goes away (`music-data add ... | head -0`) makes a write fail with EPIPE,
    // which the commands report, instead of ending the tool between its save and its report.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // A nonzero return is EXIT_FAILED; EXIT_OK is 0 and falls through.
    if (const int refused = refuse_names_not_kept(argc, argv)) return refused;
    try {
        QCoreApplication app(argc, argv);
        mde::set_log_sink(write_to_stderr);
        // QCoreApplication::arguments begins with the program's name, which
        // QCommandLineParser::parse skips, as it does the "music-data" that parse_command puts
        // first.
        const int status = dispatch(QCoreApplication::arguments());
        // Pushes out output written with plain fwrite, such as the usage text, before the status
        // is returned.
        std::fflush(stdout);
        return status;
    } catch (const std::exception& e) {
        mde::cli::write_stderr(std::string("music-data: ") + e.what() + '\n');
    } catch (...) {
        mde::cli::write_stderr("music-data: unexpected failure\n");
    }
    return mde::cli::EXIT_FAILED;
}

// What the subcommands share: the editor's Load and Save without the window, and file-naming
// failures.
#include "cli/tool_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "cli/tool_texts.h"
#include "database/song_id.h"
#include "database/song_texts.h"
#include "log/log.h"
#include "text/text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace mde::cli {
void prepare_console() {
#ifdef _WIN32
    // Binary streams: a table read from standard input arrives byte for byte, and every line ending
    // the tool prints is written out by with_line_endings, so the C runtime must not add a CR of
    // its own. The console shows UTF-8 (the tool's only encoding) rather than the ANSI code page.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
}

std::string with_line_endings(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += LINE_ENDING;
        else
            out += text[i];
    }
    return out;
}

void write_stderr(std::string_view text) {
    const std::string bytes = with_line_endings(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

int fail(const QString& path, std::string_view reason) {
    const std::string named = path.toStdString() + ": ";
    write_stderr("music-data: " + (reason.starts_with(named) ? "" : named) + std::string(reason) +
                 "\n");
    return EXIT_FAILED;
}

std::string position(size_t index) { return entry_wording(TOOL_ENTRY, index).toStdString(); }

namespace {

std::string read_stdin() {
    std::string bytes;
    char block[1 << 16];
    errno = 0;
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) bytes.append(block, got);
    if (std::ferror(stdin))
        throw Refusal(std::string("cannot read standard input: ") +
                      (errno ? std::strerror(errno) : "read failed"));
    return bytes;
}

}  // namespace

void open_table(DocumentSession& session, const QString& path,
                const DuplicateKeyHandler& on_duplicate_key,
                const NumberTextHandler& on_number_text) {
    if (is_stdin(path)) {
        session.open_text(read_stdin(), path, on_duplicate_key, on_number_text);
        return;
    }
    session.open(path, on_duplicate_key, on_number_text, false);
}

void open_table_to_write(DocumentSession& session, const QString& path) {
    session.hold_lock(path);
    // Stamped: the save refuses a file another program changed since this read.
    session.open(path);
}

void check_serializable(const std::vector<Value>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (const std::optional<std::string_view> key = missing_known_key(entries[i].as_object()))
            throw Refusal(fill_utf8(TOOL_ENTRY_LACKS_KEY, position(i), *key));
    }
}

void save_as_editor(DocumentSession& session, bool no_backup) {
    SaveOptions options;
    options.backup_required = !no_backup;
    options.no_backup = no_backup;
    options.refuse_if_changed = true;
    try {
        session.save(options);
    } catch (const FormatError&) {
        // The writer names the key only; the entry's position is found on this rare path.
        check_serializable(session.entries());
        throw;
    }
    log(LOG_SAVED + session.path());
}

QCommandLineOption no_backup_option() {
    return QCommandLineOption(
        QStringLiteral("no-backup"),
        QStringLiteral("Replace the table without making a backup of it first."));
}

void write_stdout(std::string_view bytes) {
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (std::fflush(stdout) != 0 || !written)
        throw Refusal(std::string("cannot write to standard output: ") +
                      (errno ? std::strerror(errno) : "write failed"));
}

void write_stdout_lines(std::string_view text) { write_stdout(with_line_endings(text)); }

}  // namespace mde::cli

// What the subcommands share: the editor's Load and Save without the window, and file-naming
// failures.
#include "cli/tool_support.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "database/backup.h"
#include "database/json_reader.h"
#include "database/song_id.h"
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
    // Binary streams: every line ending the tool prints is written out by with_line_endings, so
    // the C runtime must not add a CR of its own. The console shows UTF-8 (the tool's only
    // encoding) rather than the ANSI code page.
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

std::string position(size_t index) { return "entry " + std::to_string(index + 1); }

Document load_document(ParsedJson top) {
    Document doc = document_from_value(std::move(top.value), std::move(top.arena));
    if (const std::optional<UnusableEntry> bad = find_unusable_entry(doc.entries)) {
        if (bad->not_object) throw Refusal(position(bad->position) + " is not an object");
        throw Refusal(position(bad->position) + ": " + bad->reason);
    }
    return doc;
}

Document load_document(const QString& path) { return load_document(read_json_value(path)); }

void check_serializable(const Document& doc) {
    for (size_t i = 0; i < doc.entries.size(); ++i) {
        if (const std::optional<std::string_view> key =
                missing_known_key(doc.entries[i].as_object()))
            throw Refusal(position(i) + " lacks the key '" + std::string(*key) +
                          "', so the editor cannot save this file");
    }
}

void save_as_editor(const QString& path, Document& doc) {
    try {
        if (QFileInfo::exists(path)) backup_json(path);
        write_json(path, doc.data_ver, doc.entries);
    } catch (const FormatError&) {
        // The writer names the key only; the entry's position is found on this rare path.
        check_serializable(doc);
        throw;
    }
    verify_json_file(path);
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

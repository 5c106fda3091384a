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
#endif

namespace mde::cli {
int fail(const QString& path, std::string_view reason) {
    const std::string named = path.toStdString() + ": ";
    const std::string line =
        "music-data: " + (reason.starts_with(named) ? "" : named) + std::string(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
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
        check_replaceable(path);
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
#ifdef _WIN32
    // The bytes already carry the line endings Save writes; text mode would double the CRs.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (std::fflush(stdout) != 0 || !written)
        throw Refusal(std::string("cannot write to standard output: ") +
                      (errno ? std::strerror(errno) : "write failed"));
}

}  // namespace mde::cli

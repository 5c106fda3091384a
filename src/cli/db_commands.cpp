// `music-data format`, `check` and `next-id`: the editor's open and save, without the window.
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/commands.h"
#include "database/database.h"
#include "log/log.h"

namespace mde::cli {
namespace {

// A refusal of this tool's own (as opposed to one of the core's), already worded for the user.
struct Refusal : Error {
    using Error::Error;
};

struct FileArgs {
    QString path;
    bool in_place = false;
};

// One FILE, and --in-place where the command allows it; nullopt (usage printed) otherwise.
std::optional<FileArgs> parse_file_args(const QStringList& args, bool allow_in_place,
                                        const char* usage) {
    FileArgs parsed;
    int paths = 0;
    bool options_done = false;
    for (const QString& arg : args) {
        if (!options_done && arg == QLatin1String("--")) {
            options_done = true;
        } else if (!options_done && allow_in_place && arg == QLatin1String("--in-place")) {
            parsed.in_place = true;
        } else if (!options_done && arg.size() > 1 && arg.startsWith(u'-')) {
            std::fprintf(stderr, "music-data: unknown option '%s'\n",
                         arg.toLocal8Bit().constData());
            paths = -1;
            break;
        } else {
            parsed.path = arg;
            ++paths;
        }
    }
    if (paths != 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    return parsed;
}

// The core's file errors already begin with the path; the others get it here.
int fail(const QString& path, std::string_view reason) {
    const std::string named = path.toStdString() + ": ";
    const std::string line =
        "music-data: " + (reason.starts_with(named) ? "" : named) + std::string(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return EXIT_FAILED;
}

std::string position(size_t index) { return "entry " + std::to_string(index + 1); }

// The document as the editor's Load accepts it: every entry an object whose song_id converts.
Document load_document(const QString& path) {
    Document doc = read_json(path);
    if (const std::optional<UnusableEntry> bad = find_unusable_entry(doc.entries)) {
        if (bad->not_object) throw Refusal(position(bad->position) + " is not an object");
        throw Refusal(position(bad->position) + ": " + bad->reason);
    }
    return doc;
}

// Runs one command's work, turning every failure into the file-naming message and status 1.
template <typename Work>
int run_on_file(const QString& path, Work&& work) {
    try {
        work();
        return EXIT_OK;
    } catch (const std::exception& e) {
        return fail(path, e.what());
    }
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

// The song numbers used by more than one entry, in ascending order, each with its positions.
std::vector<std::pair<std::int64_t, std::vector<size_t>>> duplicate_ids(
    const std::vector<Value>& entries) {
    std::vector<std::pair<std::int64_t, size_t>> ids;
    ids.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) ids.emplace_back(entry_song_id(entries[i]), i);
    std::sort(ids.begin(), ids.end());
    std::vector<std::pair<std::int64_t, std::vector<size_t>>> dups;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i + 1;
        while (j < ids.size() && ids[j].first == ids[i].first) ++j;
        if (j - i > 1) {
            std::vector<size_t> where;
            for (size_t k = i; k < j; ++k) where.push_back(ids[k].second);
            dups.emplace_back(ids[i].first, std::move(where));
        }
        i = j;
    }
    return dups;
}

// Save's refusal, found entry by entry: the same first failure the whole document would give,
// with its position, and without a second copy of the file in memory.
void check_serializable(Document& doc) {
    serialize_document(doc.data_ver, {}, LINE_ENDING);
    std::vector<Value> one(1);
    for (size_t i = 0; i < doc.entries.size(); ++i) {
        std::swap(one[0], doc.entries[i]);
        try {
            serialize_document(Value(), one, LINE_ENDING);
        } catch (const FormatError& e) {
            std::swap(one[0], doc.entries[i]);
            throw Refusal(position(i) + " lacks the key " + e.what() +
                          ", so the editor cannot save this file");
        }
        std::swap(one[0], doc.entries[i]);
    }
}

}  // namespace

int cmd_format(const QStringList& args) {
    const auto parsed = parse_file_args(args, true, "music-data format [--in-place] FILE");
    if (!parsed) return EXIT_USAGE;
    const QString& path = parsed->path;
    return run_on_file(path, [&] {
        Document doc = load_document(path);
        try {
            if (!parsed->in_place) {
                write_stdout(serialize_document(doc.data_ver, doc.entries, LINE_ENDING));
                return;
            }
            if (QFileInfo::exists(path)) backup_json(path);
            write_json(path, doc.data_ver, doc.entries);
        } catch (const FormatError&) {
            // The writer names the key only; the entry's position is found on this rare path.
            check_serializable(doc);
            throw;
        }
        verify_json_file(path);
    });
}

int cmd_check(const QStringList& args) {
    const auto parsed = parse_file_args(args, false, "music-data check FILE");
    if (!parsed) return EXIT_USAGE;
    const QString& path = parsed->path;
    return run_on_file(path, [&] {
        Document doc = load_document(path);
        check_serializable(doc);
        std::string report = "songs: " + std::to_string(doc.entries.size()) + "\n";
        report += "next free song_id: " + std::to_string(suggest_next_id(doc.entries)) + "\n";
        for (const auto& [id, where] : duplicate_ids(doc.entries)) {
            report += "duplicate song_id: " + std::to_string(id) + " (entries ";
            for (size_t k = 0; k < where.size(); ++k) {
                if (k) report += ", ";
                report += std::to_string(where[k] + 1);
            }
            report += ")\n";
        }
        write_stdout(report);
    });
}

int cmd_next_id(const QStringList& args) {
    const auto parsed = parse_file_args(args, false, "music-data next-id FILE");
    if (!parsed) return EXIT_USAGE;
    const QString& path = parsed->path;
    return run_on_file(path, [&] {
        const Document doc = load_document(path);
        write_stdout(std::to_string(suggest_next_id(doc.entries)) + "\n");
    });
}

}  // namespace mde::cli

// `music-data check`: can the editor open and save the file, and what would a save change.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "database/document.h"
#include "database/document_session.h"
#include "database/save_preview.h"
#include "database/song_id.h"
#include "text/text.h"

namespace mde::cli {
namespace {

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

// Where an object stands, for a warning: "entry 3", "entry 3 (at afp_data/2)", "the top level".
std::string object_place(const std::vector<std::string>& path) {
    if (path.empty()) return "the top level";
    const bool in_entry = path.size() >= 2 && path[0] == "data" && !path[1].empty() &&
                          path[1].find_first_not_of("0123456789") == std::string::npos;
    if (in_entry) {
        std::string place = position(std::stoull(path[1]));
        for (size_t i = 2; i < path.size(); ++i) {
            place += i == 2 ? " (at " : "/";
            place += cut_for_message(path[i]);
        }
        return path.size() > 2 ? place + ")" : place;
    }
    std::string place = "the object at ";
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) place += '/';
        place += cut_for_message(path[i]);
    }
    return place;
}

// Where a value stands, for a warning: "entry 3 at bga_delay", "data_ver/0".
std::string value_place(const std::vector<std::string>& path) {
    const bool in_entry = path.size() >= 2 && path[0] == "data" && !path[1].empty() &&
                          path[1].find_first_not_of("0123456789") == std::string::npos;
    std::string place;
    size_t from = 0;
    if (in_entry) {
        place = position(std::stoull(path[1]));
        from = 2;
        if (path.size() > 2) place += " at ";
    } else if (path.empty()) {
        return "the top level";
    }
    for (size_t i = from; i < path.size(); ++i) place += (i > from ? "/" : "") + path[i];
    return place;
}

// The tail of a warning about a number a save writes otherwise.
std::string number_change(const SavePreview::RewrittenNumber& n) {
    if (n.beyond_range) return "is beyond the double range; a save writes it as " + n.written;
    return "has more digits than a double keeps; a save writes it rounded, as " + n.written;
}

const char* stored_as_text(SavePreview::StoredAs stored_as) {
    switch (stored_as) {
        case SavePreview::StoredAs::Text:
            return "is stored as text";
        case SavePreview::StoredAs::Fraction:
            return "is stored as a number with a fraction";
        case SavePreview::StoredAs::TrueOrFalse:
            return "is stored as true or false";
    }
    return "";
}

// Everything a save would change in the document, one line each.
std::vector<std::string> save_changes(const SavePreview& preview) {
    std::vector<std::string> lines;
    for (const std::string& key : preview.dropped_members)
        lines.push_back("warning: the top-level member " + json_quote(cut_for_message(key)) +
                        " is not written by a save");
    for (const SavePreview::RepeatedKey& r : preview.repeated_keys)
        lines.push_back("warning: " + object_place(r.where) + " names the key " +
                        json_quote(cut_for_message(r.key)) +
                        " twice; the later value is kept at the first place");
    for (const SavePreview::RewrittenNumber& n : preview.rewritten_numbers)
        lines.push_back("warning: " + value_place(n.where) + ": the number " + n.text + " " +
                        number_change(n));
    if (const size_t reordered = preview.reordered_entries)
        lines.push_back("warning: a save writes " + std::to_string(reordered) +
                        (reordered == 1 ? " entry" : " entries") +
                        " in another key order (the first is " + position(preview.first_reordered) +
                        ")");
    for (const SavePreview::SongIdForm& f : preview.song_id_forms)
        lines.push_back("warning: " + position(f.entry) + ": song_id " + f.quoted + " " +
                        stored_as_text(f.stored_as) + "; the form writes it back as " +
                        std::to_string(f.written) + " once its song_id is edited");
    return lines;
}

}  // namespace

int cmd_check(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"check [--strict] FILE",
        u"Tells whether the editor can open FILE and save it: prints the number of songs, the "
        u"next\n"
        u"free song_id and every song_id used by more than one entry (entries counted from 1),\n"
        u"then a warning for each thing a save would change: top-level members other than\n"
        u"data_ver and data, keys an object names twice, entries written in another key order,\n"
        u"song_ids stored as text or with a fraction, numbers a save writes otherwise (beyond\n"
        u"the double range, or with more digits than a double keeps)."};
    QCommandLineParser parser;
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("Exit with status 1 when there is a warning."));
    parser.addOption(strict);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song table."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    const QString path = parser.positionalArguments().front();
    return run_on_file(path, [&] {
        DocumentSession doc;
        open_table(doc, path);
        check_serializable(doc.entries());
        std::string report = "songs: " + std::to_string(doc.entries().size()) + "\n";
        report += "next free song_id: " + std::to_string(suggest_next_id(doc.entries())) + "\n";
        for (const auto& [id, where] : duplicate_ids(doc.entries())) {
            report += "duplicate song_id: " + std::to_string(id) + " (entries ";
            for (size_t k = 0; k < where.size(); ++k) {
                if (k) report += ", ";
                report += std::to_string(where[k] + 1);
            }
            report += ")\n";
        }
        const std::vector<std::string> warnings = save_changes(doc.save_preview());
        for (const std::string& line : warnings) report += line + "\n";
        write_stdout_lines(report);
        if (warnings.empty() || !parser.isSet(strict)) return EXIT_OK;
        return fail(path, std::to_string(warnings.size()) +
                              (warnings.size() == 1 ? " warning" : " warnings") + " and --strict");
    });
}

}  // namespace mde::cli

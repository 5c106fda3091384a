// `music-data check`: can the editor open and save the file, and what would a save change.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "database/document.h"
#include "database/json_reader.h"
#include "database/json_value.h"
#include "database/json_writer.h"
#include "database/key_table.h"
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
        for (size_t i = 2; i < path.size(); ++i) place += (i == 2 ? " (at " : "/") + path[i];
        return path.size() > 2 ? place + ")" : place;
    }
    std::string place = "the object at ";
    for (size_t i = 0; i < path.size(); ++i) place += (i ? "/" : "") + path[i];
    return place;
}

// True when the entry's members begin with the forty known keys in canonical order, so a
// save writes it in the order it has.
bool in_canonical_order(const Object& entry) {
    if (entry.size() < KEY_ORDER.size()) return false;
    for (size_t i = 0; i < KEY_ORDER.size(); ++i)
        if (entry[i].key_id() != known_key_id(i)) return false;
    return true;
}

// A song_id the editor reads by the integer rule but its form writes back as a plain integer.
std::optional<std::string> song_id_form(const Value& id) {
    if (id.is_string()) return "is stored as text";
    if (id.is_double()) return "is stored as a number with a fraction";
    if (id.is_bool()) return "is stored as true or false";
    return std::nullopt;
}

// Everything a save would change in the document, one line each.
std::vector<std::string> save_changes(const std::vector<std::string>& top_level_extras,
                                      const std::vector<std::string>& duplicate_keys,
                                      const std::vector<Value>& entries) {
    std::vector<std::string> lines;
    for (const std::string& key : top_level_extras)
        lines.push_back("warning: the top-level member " + json_quote(key) +
                        " is not written by a save");
    lines.insert(lines.end(), duplicate_keys.begin(), duplicate_keys.end());
    size_t reordered = 0, first_reordered = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (in_canonical_order(entries[i].as_object())) continue;
        if (reordered++ == 0) first_reordered = i;
    }
    if (reordered)
        lines.push_back("warning: a save writes " + std::to_string(reordered) +
                        (reordered == 1 ? " entry" : " entries") +
                        " in another key order (the first is " + position(first_reordered) + ")");
    for (size_t i = 0; i < entries.size(); ++i) {
        const Value* id = entries[i].as_object().find("song_id");
        if (!id) continue;
        if (const auto form = song_id_form(*id))
            lines.push_back("warning: " + position(i) + ": song_id " + to_json_text(*id) + " " +
                            *form + "; the form writes it back as " + std::to_string(to_int(*id)) +
                            " once the song is edited");
    }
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
        u"song_ids stored as text or with a fraction."};
    QCommandLineParser parser;
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("Exit with status 1 when there is a warning."));
    parser.addOption(strict);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The song table."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    const QString path = parser.positionalArguments().front();
    return run_on_file(path, [&] {
        std::vector<std::string> duplicate_keys;
        ParsedJson top =
            read_json_value(path, [&](const std::vector<std::string>& where, std::string_view key) {
                duplicate_keys.push_back("warning: " + object_place(where) + " names the key " +
                                         json_quote(key) +
                                         " twice; the later value is kept at the first place");
            });
        std::vector<std::string> extras;
        if (top.value.is_object())
            for (const auto& [key, value] : std::as_const(top.value).as_object())
                if (key.view() != "data_ver" && key.view() != "data") extras.push_back(key.str());
        Document doc = load_document(std::move(top));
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
        const std::vector<std::string> warnings = save_changes(extras, duplicate_keys, doc.entries);
        for (const std::string& line : warnings) report += line + "\n";
        write_stdout_lines(report);
        if (warnings.empty() || !parser.isSet(strict)) return EXIT_OK;
        return fail(path, std::to_string(warnings.size()) +
                              (warnings.size() == 1 ? " warning" : " warnings") + " and --strict");
    });
}

}  // namespace mde::cli

// `music-data check`: can the editor open and save the file, and what would a save change.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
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
#include "database/key_table.h"
#include "database/song_id.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"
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

// A decimal number's value as its significant digits and the decimal exponent of the first:
// "1.50", "15e-1" and "0.0150e2" are all {"15", 0}. Zero has no digits.
std::pair<std::string, long long> decimal_value(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    const size_t e = text.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = text.substr(e + 1);
        const bool negative = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
        constexpr long long CAP = 1LL << 40;  // far beyond any double; no overflow below
        for (const char c : ex) exponent = std::min(exponent * 10 + (c - '0'), CAP);
        if (negative) exponent = -exponent;
        text = text.substr(0, e);
    }
    std::string digits;
    long long point = 0;  // digits before the decimal point
    bool before_point = true;
    for (const char c : text) {
        if (c == '.') {
            before_point = false;
            continue;
        }
        if (digits.empty() && c == '0') {
            if (!before_point) --point;
            continue;
        }
        digits += c;
        if (before_point) ++point;
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return {"", 0};
    return {digits, exponent + point - 1};
}

// What a save does to a number read as a double, if it changes its value: a warning's tail.
std::optional<std::string> number_change(std::string_view text, double read_as) {
    if (std::isinf(read_as))
        return "is beyond the double range; a save writes it as " +
               std::string(read_as < 0 ? "-Infinity" : "Infinity");
    const std::string written = to_json_text(Value(read_as));
    if (decimal_value(text) == decimal_value(written)) return std::nullopt;
    return "has more digits than a double keeps; a save writes it rounded, as " + written;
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
                                      const std::vector<std::string>& changed_numbers,
                                      const std::vector<Value>& entries) {
    std::vector<std::string> lines;
    for (const std::string& key : top_level_extras)
        lines.push_back("warning: the top-level member " + json_quote(cut_for_message(key)) +
                        " is not written by a save");
    lines.insert(lines.end(), duplicate_keys.begin(), duplicate_keys.end());
    lines.insert(lines.end(), changed_numbers.begin(), changed_numbers.end());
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
            lines.push_back("warning: " + position(i) + ": song_id " + value_in_message(*id) + " " +
                            *form + "; the form writes it back as " + std::to_string(to_int(*id)) +
                            " once its song_id is edited");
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
        std::vector<std::string> duplicate_keys;
        std::vector<std::string> changed_numbers;
        DocumentSession doc;
        open_table(
            doc, path,
            [&](const std::vector<std::string>& where, std::string_view key) {
                duplicate_keys.push_back("warning: " + object_place(where) + " names the key " +
                                         json_quote(cut_for_message(key)) +
                                         " twice; the later value is kept at the first place");
            },
            [&](const std::vector<std::string>& where, std::string_view text, double read_as) {
                if (const auto change = number_change(text, read_as))
                    changed_numbers.push_back("warning: " + value_place(where) + ": the number " +
                                              std::string(text) + " " + *change);
            });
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
        const std::vector<std::string> warnings =
            save_changes(doc.dropped_members(), duplicate_keys, changed_numbers, doc.entries());
        for (const std::string& line : warnings) report += line + "\n";
        write_stdout_lines(report);
        if (warnings.empty() || !parser.isSet(strict)) return EXIT_OK;
        return fail(path, std::to_string(warnings.size()) +
                              (warnings.size() == 1 ? " warning" : " warnings") + " and --strict");
    });
}

}  // namespace mde::cli

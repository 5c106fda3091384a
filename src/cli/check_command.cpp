// `music-data check`: can the editor open and save the file, and what would a save change.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/tool_support.h"
#include "cli/tool_texts.h"
#include "database/document.h"
#include "database/document_session.h"
#include "database/save_preview.h"
#include "database/song_id.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "text/text.h"

namespace mde::cli {
namespace {

// A warning: its line as the text report prints it, and its kind with what it names, for --json.
struct Warning {
    // The text report's line; json_report adds it to the facts as message.
    std::string line;
    // kind, set by warning(), plus the members each case adds, such as pointer, entry or key.
    Object facts;
};

Warning warning(std::string line, std::string_view kind) {
    Warning w{std::move(line), Object{}};
    w.facts.set("kind", Value(kind));
    return w;
}

// True for paths like ["data", "3", ...], whose second step is digits only. An empty step is
// refused explicitly, since find_first_not_of finds nothing in it either.
bool names_an_entry(const std::vector<std::string>& path) {
    return path.size() >= 2 && path[0] == "data" && !path[1].empty() &&
           path[1].find_first_not_of("0123456789") == std::string::npos;
}

// Where a warning's object or value stands, for --json: its JSON Pointer and, inside an entry,
// the entry counted from 1 as the text report counts it.
void add_place(Object& facts, const std::vector<std::string>& path) {
    // Builds a JSON Pointer: each step after a '/', with '~' written as "~0" and '/' as "~1".
    // Example: ["data", "2", "a/b"] gives "/data/2/a~1b"; an empty path gives the empty pointer,
    // the whole document.
    std::string pointer;
    for (const std::string& step : path) {
        pointer += '/';
        for (const char c : step) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    facts.set("pointer", Value(pointer));
    // The entry counts from 1 here: step "2" gives entry 3, matching the text report.
    if (names_an_entry(path)) facts.set("entry", Value(std::int64_t(std::stoull(path[1]) + 1)));
}

// Where an object stands, for a warning: "entry 3", "entry 3 (at afp_data/2)", "the top level".
std::string object_place(const std::vector<std::string>& path) {
    // Example: ["data", "2", "afp_data", "1"] gives the entry's position followed by " (at
    // afp_data/1)"; each step is shortened by cut_for_message.
    if (path.empty()) return "the top level";
    if (names_an_entry(path)) {
        std::string place = position(std::stoull(path[1]));
        for (size_t i = 2; i < path.size(); ++i) {
            place += i == 2 ? " (at " : "/";
            place += cut_for_message(path[i]);
        }
        return path.size() > 2 ? place + ")" : place;
    }
    // Outside data the steps are joined by '/', each shortened as above.
    std::string place = "the object at ";
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) place += '/';
        place += cut_for_message(path[i]);
    }
    return place;
}

// Where a value stands, for a warning: "entry 3 at bga_delay", "data_ver/0".
std::string value_place(const std::vector<std::string>& path) {
    // Steps after the entry number are joined by '/', with " at " before the first; a path of only
    // ["data", "2"] gives just the entry's position.
    const bool in_entry = names_an_entry(path);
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

// What a save writes for a number, as the warning's tail says it.
std::string number_change(const SavePreview::RewrittenNumber& n) {
    // beyond_range is tested first; either way, written is what a save puts in the file.
    if (n.beyond_range) return "is beyond the double range; a save writes it as " + n.written;
    return "has more digits than a double keeps; a save writes it rounded, as " + n.written;
}

// How a song_id is stored, as the warning says it and as --json names it.
std::pair<const char*, const char*> stored_as_words(SavePreview::StoredAs stored_as) {
    // The first word is for the text line, the second for the JSON stored_as member; a value
    // outside the three cases gives two empty strings.
    switch (stored_as) {
        case SavePreview::StoredAs::Text:
            return {"is stored as text", "text"};
        case SavePreview::StoredAs::Fraction:
            return {"is stored as a number with a fraction", "fraction"};
        case SavePreview::StoredAs::TrueOrFalse:
            return {"is stored as true or false", "boolean"};
    }
    return {"", ""};
}

// Everything a save would change in the document (the core's save preview), one warning each.
std::vector<Warning> save_changes(const SavePreview& preview) {
    // Warnings come in a fixed order: dropped top-level members, repeated keys, rewritten numbers,
    // one key-order warning, then song_id forms; the text and JSON reports both keep it.
    std::vector<Warning> warnings;
    for (const std::string& key : preview.dropped_members) {
        Warning w = warning("the top-level member " + json_quote(cut_for_message(key)) +
                                " is not written by a save",
                            "top_level_member");
        w.facts.set("member", Value(key));
        warnings.push_back(std::move(w));
    }
    // r.where is the object that names the key twice, so object_place, not value_place, says where
    // it is.
    for (const SavePreview::RepeatedKey& r : preview.repeated_keys) {
        Warning w =
            warning(object_place(r.where) + " names the key " + json_quote(cut_for_message(r.key)) +
                        " twice; the later value is kept at the first place",
                    "duplicate_key");
        add_place(w.facts, r.where);
        w.facts.set("key", Value(r.key));
        warnings.push_back(std::move(w));
    }
    for (const SavePreview::RewrittenNumber& n : preview.rewritten_numbers) {
        Warning w =
            warning(value_place(n.where) + ": the number " + n.text + " " + number_change(n),
                    "number_changed");
        add_place(w.facts, n.where);
        w.facts.set("number", Value(n.text));
        w.facts.set("written", Value(n.written));
        warnings.push_back(std::move(w));
    }
    // One warning covers all reordered entries, and a count of zero gives none; first_reordered
    // counts from 0, so the JSON adds 1 as elsewhere.
    if (const size_t reordered = preview.reordered_entries) {
        Warning w = warning("a save writes " + std::to_string(reordered) +
                                (reordered == 1 ? " entry" : " entries") +
                                " in another key order (the first is " +
                                position(preview.first_reordered) + ")",
                            "key_order");
        w.facts.set("entries", Value(std::int64_t(reordered)));
        w.facts.set("first_entry", Value(std::int64_t(preview.first_reordered + 1)));
        warnings.push_back(std::move(w));
    }
    // One warning per listed form: stored is the value as the file holds it, written the integer
    // the form puts back once that song_id is edited.
    for (const SavePreview::SongIdForm& f : preview.song_id_forms) {
        const auto [said, named] = stored_as_words(f.stored_as);
        Warning w = warning(position(f.entry) + ": song_id " + f.quoted + " " + said +
                                "; the form writes it back as " + std::to_string(f.written) +
                                " once its song_id is edited",
                            "song_id_form");
        w.facts.set("entry", Value(std::int64_t(f.entry + 1)));
        w.facts.set("song_id", f.stored);
        w.facts.set("stored_as", Value(named));
        w.facts.set("written", Value(f.written));
        warnings.push_back(std::move(w));
    }
    return warnings;
}

// "2, 4": entries counted from 1.
std::string entry_list(const std::vector<size_t>& positions) {
    std::string list;
    for (size_t k = 0; k < positions.size(); ++k) {
        if (k) list += ", ";
        list += std::to_string(positions[k] + 1);
    }
    return list;
}

// JSON has neither NaN nor Infinity: in the report such a number is null (a warning names it
// when a save would write it otherwise).
void null_non_finite(Value& value) {
    // Recurses through arrays and objects; only a double that is NaN or infinite becomes null.
    if (value.is_double() && !std::isfinite(value.as_double())) {
        value = Value();
    } else if (value.is_array()) {
        for (Value& element : value.as_array()) null_non_finite(element);
    } else if (value.is_object()) {
        for (auto& member : value.as_object()) null_non_finite(member.value());
    }
}

// check --json: one document with what the text report says, each part by name.
std::string json_report(const QString& path, const DocumentSession& doc, std::int64_t next_id,
                        const std::vector<DuplicateSongId>& duplicates,
                        const std::vector<Warning>& warnings) {
    Object report;
    report.set("path", Value(path.toStdString()));
    report.set("songs", Value(std::int64_t(doc.entries().size())));
    report.set("next_free_song_id", Value(next_id));
    // data_ver is copied before non-finite numbers are nulled, so the document keeps its own
    // values.
    Value data_ver = doc.data_ver();
    null_non_finite(data_ver);
    report.set("data_ver", std::move(data_ver));
    Array repeated;
    // Positions become 1-based, as in the text report's "entries 2, 4".
    for (const DuplicateSongId& d : duplicates) {
        Array entries;
        for (const size_t at : d.positions) entries.push_back(Value(std::int64_t(at + 1)));
        repeated.push_back(
            Value(Object{{"song_id", Value(d.song_id)}, {"entries", Value(entries)}}));
    }
    report.set("duplicate_song_ids", Value(std::move(repeated)));
    Array listed;
    // facts is copied because warnings is const; message is added to the copy.
    for (const Warning& w : warnings) {
        Object facts = w.facts;
        facts.set("message", Value(w.line));
        listed.push_back(Value(std::move(facts)));
    }
    report.set("warnings", Value(std::move(listed)));
    // The whole report is one JSON text followed by a newline.
    return to_json_text(Value(std::move(report))) + "\n";
}

}  // namespace

int cmd_check(const QStringList& args) {
    static constexpr CommandSyntax SYNTAX = {
        u"check [--strict] [--json] FILE",
        u"Tells whether the editor can open FILE and save it: prints the number of songs, the "
        u"next\n"
        u"free song_id and every song_id used by more than one entry (entries counted from 1),\n"
        u"then a warning for each thing a save would change: top-level members other than\n"
        u"data_ver and data, keys an object names twice, entries written in another key order,\n"
        u"song_ids stored as text or with a fraction, numbers a save writes otherwise (beyond\n"
        u"the double range, or with more digits than a double keeps).\n"
        u"With --json the same is printed as one JSON document. FILE - reads the table from\n"
        u"standard input."};
    QCommandLineParser parser;
    const QCommandLineOption strict(
        QStringLiteral("strict"),
        QStringLiteral("Exit with status 1 when there is a warning or a duplicate song_id."));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print one JSON document: path, songs, next free song_id, data_ver, "
                       "duplicate song_ids, warnings."));
    parser.addOptions({strict, json});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The song table; - for standard input."));
    if (const auto stop = parse_command(parser, args, SYNTAX)) return *stop;
    const QString path = parser.positionalArguments().front();
    return run_on_file(path, [&] {
        DocumentSession doc;
        // Opening and check_serializable both run before anything is printed, so a report is only
        // written for a table that passed them.
        open_table(doc, path);
        check_serializable(doc.entries());
        const std::int64_t next_id = suggest_next_id(doc.entries());
        const std::vector<DuplicateSongId> duplicates = duplicate_song_ids(doc.entries());
        // save_preview lists what a save would change; nothing is saved here.
        const std::vector<Warning> warnings = save_changes(doc.save_preview());
        if (parser.isSet(json)) {
            write_stdout_lines(json_report(path, doc, next_id, duplicates, warnings));
        } else {
            std::string report = "songs: " + std::to_string(doc.entries().size()) + "\n";
            report += "next free song_id: " + std::to_string(next_id) + "\n";
            for (const DuplicateSongId& d : duplicates)
                report += "duplicate song_id: " + std::to_string(d.song_id) + " (entries " +
                          entry_list(d.positions) + ")\n";
            for (const Warning& w : warnings) report += "warning: " + w.line + "\n";
            write_stdout_lines(report);
        }
        // Without --strict, duplicates and warnings are only reported and the exit status is
        // EXIT_OK.
        if (!parser.isSet(strict)) return EXIT_OK;
        // Under --strict each duplicate song_id is also named on standard error; the values these
        // calls return are dropped, so the warnings can still decide the status below.
        for (const DuplicateSongId& d : duplicates)
            fail(path, fill_utf8(TOOL_DUPLICATE_SONG_ID, std::to_string(d.song_id),
                                 entry_list(d.positions)));
        // Warnings come first: e.g. 2 duplicates and 1 warning give two duplicate lines, then "1
        // warning and --strict" with fail's status; duplicates alone give EXIT_FAILED.
        if (!warnings.empty())
            return fail(path, std::to_string(warnings.size()) +
                                  (warnings.size() == 1 ? " warning" : " warnings") +
                                  " and --strict");
        return duplicates.empty() ? EXIT_OK : EXIT_FAILED;
    });
}

}  // namespace mde::cli

// The entry form's state and its one write-back rule: the twenty fields, the texts they were
// filled with, the entry they belong to, and what of them may reach that entry.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/form_fields.h"
#include "json/json_value.h"

namespace mde {

class FormField;
class SongHistory;
enum class StepKind;

// The fields are widgets of the entry pane; the form holds them in the order of FORM_FIELDS and
// decides what their texts mean for the entries. A field counts as edited when its text differs
// from the text the form was last filled with (or last wrote back), or when the user typed into
// a field whose key the entry lacks (typing the default it shows mends the entry): only edited
// fields reach an entry, so an untouched field keeps its stored value exactly (a text "１８２８",
// a fraction, true, null, a missing key). Which entry the texts belong to is the pane's binding.
class EntryForm {
public:
    void attach(size_t index, FormField* field) { fields_.at(index) = field; }
    const std::array<FormField*, FORM_FIELDS.size()>& fields() const { return fields_; }
    // The field for a key of FORM_FIELDS; throws std::out_of_range for any other key.
    FormField* field(std::string_view key) const;
    QString text(std::string_view key) const;

    // Shows the entry (missing keys as their defaults) and takes its texts as the unedited ones.
    // The caller keeps the change tracking quiet meanwhile.
    void fill(const Value& entry);
    // Empties every field; the empty texts are the unedited ones.
    void clear();
    // Something typed (or imported) that has reached no entry yet.
    bool has_edits() const;

    // The collected record: all forty keys, the fields read and checked, hidden keys with their
    // defaults; throws Error with the message the user sees.
    Object collect() const;
    // The record an update merges into a stored entry: the hidden keys' defaults and only the
    // edited fields, read and checked; throws Error.
    Object collect_edits() const;

    // Writes the edited fields into the entry at pos (merge_preserve_unknown), one step of
    // kind in the history, and logs the "[AUTO]" line; with nothing edited the entry stays as
    // it is (the line is still logged).
    // Throws Error when an edited field fails its check or an edited song_id is another
    // entry's: the entry and the form's texts stay as they were.
    void write_back(SongHistory& history, size_t pos, StepKind kind);
    // Takes the texts shown now as the unedited ones (after they have been stored, or for a
    // new song's defaults).
    void mark_stored();

    // The song number a record names (the song-id rule); -1 when it carries none.
    static std::int64_t record_song_id(const Object& record);

private:
    // The hidden keys' defaults and the fields (all, or the edited ones) in canonical order.
    Object collect_record(bool edited_only) const;
    bool edited(size_t index) const;
    Value read_field(size_t index) const;  // throws Error
    std::int64_t read_number(size_t index) const;

    std::array<FormField*, FORM_FIELDS.size()> fields_{};
    std::array<QString, FORM_FIELDS.size()> filled_{};
    // The entry the form was filled from lacks the field's key.
    std::array<bool, FORM_FIELDS.size()> absent_{};
};

}  // namespace mde

// What a save of a table changes besides the edits, found while it is read: one fact each, worded
// by the front ends (the tool's check in English, the window's status line in Japanese).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_value.h"

namespace mde {

struct SavePreview {
    // An object naming a key twice: the later value is kept at the first place.
    struct RepeatedKey {
        std::vector<std::string> where;  // the object's path from the top (keys and positions)
        std::string key;
    };
    // A number a save writes with another value.
    struct RewrittenNumber {
        std::vector<std::string> where;
        std::string text;     // as the file holds it
        std::string written;  // as a save writes it
        bool beyond_range;    // beyond the double range (written as Infinity or -Infinity)
    };
    // A song_id the form writes back as a plain integer once it is edited.
    enum class StoredAs { Text, Fraction, TrueOrFalse };
    struct SongIdForm {
        size_t entry;        // counted from 0
        std::string quoted;  // as a message quotes it
        Value stored;        // as the file holds it
        StoredAs stored_as;
        std::int64_t written;
    };

    std::vector<std::string> dropped_members;  // top-level members other than data_ver and data
    std::vector<RepeatedKey> repeated_keys;
    std::vector<RewrittenNumber> rewritten_numbers;
    size_t reordered_entries = 0;  // entries written in the canonical key order instead
    size_t first_reordered = 0;
    std::vector<SongIdForm> song_id_forms;

    // Whether a save loses something of the file's data: a top-level member or a number's value.
    bool loses_data() const { return !dropped_members.empty() || !rewritten_numbers.empty(); }
    bool empty() const {
        return !loses_data() && repeated_keys.empty() && reordered_entries == 0 &&
               song_id_forms.empty();
    }
};

// What a save writes for a number read as read_as from text, when it changes its value.
std::optional<SavePreview::RewrittenNumber> rewritten_number(std::string_view text, double read_as);

// The parts found from the entries themselves (key order, song_id forms); entries must be
// objects whose song_id converts (as an opened session's are).
void preview_entries(const std::vector<Value>& entries, SavePreview& preview);

}  // namespace mde

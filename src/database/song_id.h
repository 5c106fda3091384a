// The song-id integer rule and what is built on it: the next free number, the lookup by number.
#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/errors.h"
#include "json/json_value.h"

namespace mde {

// A stored value or a typed text that is not an integer by the song-id rule.
struct ConversionError : Error {
    using Error::Error;
};
// A number, or a text that spells one, beyond the 64-bit range.
struct OutOfRangeError : ConversionError {
    using ConversionError::ConversionError;
};

// The text rule: surrounding white space dropped, optional sign, Unicode decimal digits with
// single underscores between them. nullopt when the text does not convert.
std::optional<std::int64_t> parse_int_text(QStringView text);

// A stored value as a message quotes it: scalars as the file writes them (cut by
// cut_for_message, a text inside its quotation marks), containers by kind.
std::string value_in_message(const Value& value);

// The song-id integer rule for a stored value; throws ConversionError.
std::int64_t to_int(const Value& value);

// The song number of an entry; a missing song_id counts as missing_value.
std::int64_t entry_song_id(const Value& entry, std::int64_t missing_value = 0);

// The first entry the editor cannot work with, if any: one that is not an object, or whose
// song_id fails the rule (reason says why). Load refuses such a document as a whole.
struct UnusableEntry {
    size_t position = 0;  // counted from 0
    bool not_object = false;
    bool out_of_range = false;  // an integer (or a number) beyond the 64-bit range
    std::string reason;
    std::string value;  // the song_id as a message quotes it
};
std::optional<UnusableEntry> find_unusable_entry(const std::vector<Value>& entries);

// One more than the largest song number, 1000 without entries; throws ConversionError.
std::int64_t suggest_next_id(const std::vector<Value>& entries);

// Positions of all entries whose song number (missing = -1) equals song_id, in stored order;
// throws ConversionError.
std::vector<size_t> find_song_id(const std::vector<Value>& entries, std::int64_t song_id);

// A song number that more than one entry holds, with their positions (counted from 0, in
// stored order).
struct DuplicateSongId {
    std::int64_t song_id = 0;
    std::vector<size_t> positions;
    friend bool operator==(const DuplicateSongId&, const DuplicateSongId&) = default;
};
// Every repeated song number (missing = 0), in ascending order; throws ConversionError.
std::vector<DuplicateSongId> duplicate_song_ids(const std::vector<Value>& entries);

}  // namespace mde

// Complete song entries for tests, built from the default entry.
#pragma once

#include <cstdint>
#include <string>

#include "database/key_table.h"
#include "json/json_value.h"

namespace mde::test {

// A complete entry (all forty keys) with the given number, title and artist; genre and
// bga_filename filled so that Save one accepts it unchanged.
inline Value song(std::int64_t id, const std::string& title, const std::string& artist = "art") {
    Object e = DEFAULT_ENTRY;
    e.set("song_id", Value(id));
    e.set("title", Value(title));
    e.set("genre", Value("genre"));
    e.set("artist", Value(artist));
    e.set("bga_filename", Value("bga"));
    return Value(std::move(e));
}

}  // namespace mde::test

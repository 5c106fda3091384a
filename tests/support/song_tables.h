// Song tables for the save tests: deterministic, with the text and keys that make saving work.
#pragma once

#include <string>
#include <vector>

#include "database/key_table.h"
#include "json/json_value.h"

namespace mde::test {

// A table of `count` songs with Japanese text, an unknown key and the odd double, so that
// every save has real escaping, ordering and number work to do.
inline std::vector<Value> make_songs(size_t count, const std::string& tag = "") {
    static const char* const WORDS[] = {"夜桜", "Star", "幻想\t曲", "\"引用\"", "ドリーム", "Ω"};
    std::vector<Value> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Object e = DEFAULT_ENTRY;
        e.set("song_id", Value(std::int64_t(1000 + i)));
        e.set("title", Value(std::string(WORDS[i % 6]) + WORDS[(i / 6) % 6] + tag));
        e.set("artist", Value("アーティスト" + std::to_string(i % 97)));
        e.set("genre", Value("ジャンル"));
        e.set("SPN_level", Value(int(i % 12)));
        e.set("bga_filename", Value(std::to_string(1000 + i) + "_bga"));
        if (i % 10 == 0) e.set("comment", Value(Object{{"rate", Value(0.5 + double(i))}}));
        entries.emplace_back(std::move(e));
    }
    return entries;
}

}  // namespace mde::test

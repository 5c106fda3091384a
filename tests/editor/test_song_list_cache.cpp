// The song list's cache follows its document: whatever the document's changes, the cached list
// equals one computed afresh from the entries. No widgets: it runs under a QCoreApplication.
#include <gtest/gtest.h>

#include <random>

#include "database/song_document.h"
#include "database/song_id.h"
#include "editor/song_filter.h"
#include "support/songs.h"

namespace mde {
namespace {

using test::song;

// "t3": built without operator+ on a literal, which GCC 12 warns about (-Wrestrict).
std::string word(char prefix, unsigned n) {
    std::string s = std::to_string(n);
    s.insert(s.begin(), prefix);
    return s;
}

// Whatever the mutators do, the cached list equals one computed afresh from the entries.
TEST(SongListCache, FollowsEveryChangeOfTheDocument) {
    std::mt19937 rng(11);
    SongDocument table;
    SongFilter cache(table);
    std::vector<Value> start;
    for (int i = 0; i < 12; ++i)
        start.push_back(song(100 + i % 5, word('t', unsigned(i % 7)), "a"));
    table.replace_all(start);
    const char* keys[] = {"song_id_asc", "title_desc", "artist_asc"};
    for (int step = 0; step < 300; ++step) {
        // Warm the caches first, so that every mutation has presorted orders to keep true.
        for (const char* key : keys) cache.rebuild(u"", key);
        const std::int64_t id = std::int64_t(rng() % 9);
        const std::string title = word('t', unsigned(rng() % 7));
        switch (rng() % 5) {
            case 0:
                table.append(song(id, title));
                break;
            case 1:
                if (!table.empty()) table.erase(rng() % table.size());
                break;
            case 2:
                if (!table.empty()) table.replace(rng() % table.size(), song(id, title));
                break;
            case 3:
                if (!table.empty())
                    table.write_back(rng() % table.size(), song(id, title).as_object());
                break;
            case 4:
                table.sort_by_song_id();
                break;
        }
        for (const char* key : keys) {
            SongFilter fresh(table.entries());
            for (const char16_t* search : {u"", u"t3", u"10"})
                ASSERT_EQ(cache.rebuild(search, key), fresh.rebuild(search, key)) << step << key;
        }
    }
}

}  // namespace
}  // namespace mde

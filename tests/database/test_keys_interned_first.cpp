// Keys interned before the song part interns its own (a settings file read first, a test): the
// known keys then have other ids, and the canonical-order test and a save still answer right.
// A program of its own, so that its keys are the first the process interns.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "database/document.h"
#include "database/key_table.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"

namespace mde {
namespace {

// Before every other initialisation of the process, the song part's included: keys of another
// use, with a few known keys among them out of their canonical order.
const std::initializer_list<const char*> FIRST_KEYS = {"last_json", "afp_data", "zz",
                                                       "title",     "song_id",  "volume"};
struct InternFirst {
    InternFirst() {
        for (const char* key : FIRST_KEYS) static_cast<void>(Key(key));
    }
};
[[gnu::init_priority(101)]] const InternFirst intern_first;

// An entry as the editor writes it, with a key of its own after the known ones.
Object canonical_entry(std::int64_t song_id) {
    Object e = DEFAULT_ENTRY;
    e.set("song_id", Value(song_id));
    e.set("zz", Value("mine"));
    return e;
}

// The same members in another order: the foreign key first, the known keys backwards.
Object scrambled(const Object& entry) {
    Object out;
    out.set("zz", *entry.find("zz"));
    for (size_t i = KEY_ORDER.size(); i-- > 0;) out.set(KEY_ORDER[i], *entry.find(KEY_ORDER[i]));
    return out;
}

TEST(KeysInternedFirst, TheKnownKeysHaveOtherIdsAndAreStillKnown) {
    // The case this program is for: otherwise it shows nothing.
    ASSERT_EQ(Key("last_json").id(), 1u);
    ASSERT_NE(Key(KEY_ORDER[0]).id(), 1u);
    for (size_t i = 0; i < KEY_ORDER.size(); ++i) {
        EXPECT_EQ(known_key_id(i), Key(KEY_ORDER[i]).id()) << KEY_ORDER[i];
        EXPECT_TRUE(is_known_key_id(Key(KEY_ORDER[i]).id())) << KEY_ORDER[i];
    }
    for (const char* other : {"last_json", "zz", "", "interned later"})
        EXPECT_FALSE(is_known_key_id(Key(other).id())) << other;
    EXPECT_FALSE(is_known_key_id(Key::MAX_KEYS - 1));
}

TEST(KeysInternedFirst, TheCanonicalOrderTestAnswersRight) {
    const Object entry = canonical_entry(1000);
    EXPECT_TRUE(in_canonical_order(entry));
    EXPECT_TRUE(in_canonical_order(DEFAULT_ENTRY));
    EXPECT_FALSE(in_canonical_order(scrambled(entry)));
    Object swapped;  // two neighbours exchanged
    for (size_t i = 0; i < KEY_ORDER.size(); ++i) {
        const size_t from = i == 1 ? 2 : i == 2 ? 1 : i;
        swapped.set(KEY_ORDER[from], *entry.find(KEY_ORDER[from]));
    }
    EXPECT_FALSE(in_canonical_order(swapped));
    Object foreign_in_place = entry;  // forty members, one of them not a known key
    foreign_in_place.erase("volume");
    foreign_in_place.set("last_json", Value(1));
    EXPECT_FALSE(in_canonical_order(foreign_in_place));
    EXPECT_EQ(missing_known_key(foreign_in_place), std::optional<std::string_view>("volume"));
    EXPECT_EQ(missing_known_key(scrambled(entry)), std::nullopt);
}

TEST(KeysInternedFirst, ASaveWritesTheKnownKeysInCanonicalOrderAndReadsBackTheSame) {
    const Object entry = canonical_entry(1000);
    const std::string saved =
        serialize_document(Value(32), {Value(scrambled(entry)), Value(entry)}, "\n");
    // The canonical layout of the same document, written as any value is.
    const Value expected(Object{{"data_ver", Value(32)}, {"data", Value(Array{entry, entry})}});
    EXPECT_EQ(saved, to_json_text(expected));
    const Document back = parse_document(saved);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_TRUE(in_canonical_order(back.entries[0].as_object()));
    EXPECT_EQ(serialize_document(back.data_ver, back.entries, "\n"), saved);

    Object lacks_title = scrambled(entry);
    lacks_title.erase("title");
    try {
        serialize_document(Value(32), {Value(entry), Value(lacks_title)}, "\n");
        ADD_FAILURE() << "an entry without title was written";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "song entry 2 (song_id 1000) lacks the key 'title'");
    }
}

}  // namespace
}  // namespace mde

// Merging a collected form record into a new or a stored entry, and a chart's header into a new
// one.
#include <gtest/gtest.h>

#include "database/chart_entry.h"
#include "database/key_table.h"
#include "database/merges.h"
#include "json/json_value.h"

namespace mde {
namespace {

// Collects the keys in iteration order, so the comparisons below check order as well as
// membership.
std::vector<std::string> keys_of(const Object& o) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : o) keys.push_back(key.str());
    return keys;
}

// KEY_ORDER copied as std::string, to compare directly with keys_of.
std::vector<std::string> canonical_keys() { return {KEY_ORDER.begin(), KEY_ORDER.end()}; }

// What the form collects: its fields with the user's values, the hidden fields at default.
Object collected_record() {
    // Starting from DEFAULT_ENTRY gives the record every known key in canonical order before five
    // form fields are overwritten.
    Object record = DEFAULT_ENTRY;
    record.set("song_id", Value(1234));
    record.set("title", Value("新曲"));
    record.set("artist", Value("作者"));
    record.set("SPA_level", Value(12));
    record.set("volume", Value(80));
    return record;
}

// The record already holds every known key in canonical order. Merging with defaults must
// therefore leave both the key order and every value unchanged.
TEST(MergeWithDefaults, GivesTheRecordsValuesInCanonicalOrder) {
    const Object record = collected_record();
    const Object entry = merge_with_defaults(record);
    EXPECT_EQ(keys_of(entry), canonical_keys());
    EXPECT_EQ(entry, record);
}

// The input has two known keys out of order and one unknown key. The known keys keep their given
// values, including splittable_diff 0. Absent known keys take defaults such as volume 100 and ten
// empty strings for afp_data. "extra" is appended after all the canonical keys.
TEST(MergeWithDefaults, FillsMissingKeysWithDefaultsAndAppendsOthers) {
    const Object entry = merge_with_defaults(
        Object{{"extra", Value(1)}, {"title", Value("x")}, {"splittable_diff", Value(0)}});
    std::vector<std::string> expected = canonical_keys();
    expected.push_back("extra");
    EXPECT_EQ(keys_of(entry), expected);
    EXPECT_EQ(*entry.find("title"), Value("x"));
    EXPECT_EQ(*entry.find("splittable_diff"), Value(0));
    EXPECT_EQ(*entry.find("volume"), Value(100));
    EXPECT_EQ(*entry.find("afp_data"), Value(Array(10, Value(""))));
}

// Changing the merged entry's afp_data must leave DEFAULT_ENTRY's own array unchanged. The result
// must hold its own array, not one shared with the defaults.
TEST(MergeWithDefaults, SharesNothingWithTheDefaultEntry) {
    Object entry = merge_with_defaults(Object{});
    entry.find("afp_data")->as_array()[0] = Value("changed");
    EXPECT_EQ(*DEFAULT_ENTRY.find("afp_data"), Value(Array(10, Value(""))));
}

// A stored entry as files hold them: an unknown key between artist and texture_title,
// hidden fields that differ from their defaults, another unknown key at the end.
Object stored_entry() {
    // The entry is built in KEY_ORDER with "comment" inserted right after artist. set on an
    // existing key then changes only the value, not the place.
    Object old;
    for (std::string_view key : KEY_ORDER) {
        old.set(key, default_value(key));
        if (key == "artist") old.set("comment", Value("keep me"));
    }
    old.set("song_id", Value(1234));
    old.set("title", Value("旧曲"));
    old.set("texture_title", Value(7));
    old.set("SPB_ident", Value(50));
    old.set("afp_flag", Value(1));
    old.set("afp_data", Value(Array(10, Value("a"))));
    old.set("tail", Value(Object{{"nested", Value(true)}}));
    return old;
}

TEST(MergePreserveUnknown, KeepsStoredPlacesUnknownKeysAndHiddenValues) {
    const Object old = stored_entry();
    const Object before = old;
    const Object merged = merge_preserve_unknown(old, collected_record());

    EXPECT_EQ(keys_of(merged), keys_of(old));
    // artist is the fifth known key, so the unknown key inserted after it sits at index 5.
    EXPECT_EQ(keys_of(merged)[5], "comment");
    EXPECT_EQ(*merged.find("comment"), Value("keep me"));
    EXPECT_EQ(*merged.find("tail"), Value(Object{{"nested", Value(true)}}));
    // form fields take the record's values
    EXPECT_EQ(*merged.find("title"), Value("新曲"));
    EXPECT_EQ(*merged.find("artist"), Value("作者"));
    EXPECT_EQ(*merged.find("SPA_level"), Value(12));
    EXPECT_EQ(*merged.find("volume"), Value(80));
    // hidden fields keep what was stored, not the record's defaults
    EXPECT_EQ(*merged.find("texture_title"), Value(7));
    EXPECT_EQ(*merged.find("SPB_ident"), Value(50));
    EXPECT_EQ(*merged.find("afp_flag"), Value(1));
    EXPECT_EQ(*merged.find("afp_data"), Value(Array(10, Value("a"))));

    // The stored entry passed in must come out unchanged.
    EXPECT_EQ(old, before);
}

// Four known keys are erased from the stored entry. The merge keeps the stored order and appends
// the missing keys at the end in canonical order. Their values come from the record: 80 for
// volume, and for the hidden afp fields their defaults.
TEST(MergePreserveUnknown, AppendsKeysTheStoredEntryLackedInCanonicalOrder) {
    Object old = stored_entry();
    old.erase("afp_data");
    old.erase("afp_flag");
    old.erase("volume");
    old.erase("texture_list");
    const Object merged = merge_preserve_unknown(old, collected_record());

    std::vector<std::string> expected = keys_of(old);
    for (const char* key : {"texture_list", "volume", "afp_flag", "afp_data"})
        expected.push_back(key);
    EXPECT_EQ(keys_of(merged), expected);
    EXPECT_EQ(*merged.find("volume"), Value(80));
    EXPECT_EQ(*merged.find("afp_flag"), Value(0));
    EXPECT_EQ(*merged.find("afp_data"), Value(Array(10, Value(""))));
}

// A record key outside KEY_ORDER is dropped, whereas merge_with_defaults appends unknown keys of
// its input.
TEST(MergePreserveUnknown, IgnoresRecordKeysOutsideTheKeyOrder) {
    Object record = collected_record();
    record.set("stray", Value(1));
    const Object merged = merge_preserve_unknown(stored_entry(), record);
    EXPECT_FALSE(merged.contains("stray"));
}

}  // namespace
}  // namespace mde

namespace mde {
namespace {

// One chart-to-song rule for the window's import and the tool's add; what differs is where the
// title goes besides title.
TEST(EntryFromChart, TheTitleParameterIsTheOnlyDifference) {
    // The full header supplies a title, a genre and an artist. title_only leaves the other two as
    // nullopt.
    const BmsHeader full{QStringLiteral("曲"), QStringLiteral("ジャンル"), QStringLiteral("人")};
    const BmsHeader title_only{QStringLiteral("曲"), std::nullopt, std::nullopt};
    const struct {
        const char* name;
        BmsHeader header;
        ChartTitle title;
        Object fields;
    } cases[] = {
        {"tool", full, ChartTitle::TitleOnly,
         Object{{"title", Value("曲")}, {"genre", Value("ジャンル")}, {"artist", Value("人")}}},
        {"window", full, ChartTitle::AlsoTitleAscii,
         Object{{"title", Value("曲")},
                {"title_ascii", Value("曲")},
                {"genre", Value("ジャンル")},
                {"artist", Value("人")}}},
        {"only a title", title_only, ChartTitle::AlsoTitleAscii,
         Object{{"title", Value("曲")}, {"title_ascii", Value("曲")}}},
        {"nothing found", BmsHeader{}, ChartTitle::TitleOnly, Object{}},
    };
    // chart_fields must return only the fields the header supplied, and title_ascii only under
    // AlsoTitleAscii. entry_from_chart must equal DEFAULT_ENTRY with song_id 1234 and those fields
    // set over it, so an empty header gives just the defaults and the id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chart_fields(c.header, c.title), c.fields);
        Object expected = DEFAULT_ENTRY;
        expected.set("song_id", Value(1234));
        for (const auto& [key, value] : c.fields) expected.set(key, value);
        EXPECT_EQ(entry_from_chart(c.header, 1234, c.title), expected);
    }
}

}  // namespace
}  // namespace mde

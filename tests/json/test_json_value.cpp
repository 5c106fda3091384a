// The value model's members: a key and a value in one 16-byte slot, the key staying with its place.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"

namespace mde {
namespace {

Object sample() { return Object{{"a", 1}, {"b", "two"}, {"c", Array{3, 4}}}; }

std::string keys_of(const Object& o) {
    std::string keys;
    for (const auto& [key, value] : o) {
        keys.append(key.view());
        keys += ';';
    }
    return keys;
}

TEST(ObjectMember, AValueMovedOrCopiedIntoAMemberKeepsThatMembersKey) {
    Object o = sample();
    *o.find("a") = std::move(*o.find("c"));  // the array leaves c, c stays named c
    EXPECT_EQ(keys_of(o), "a;b;c;");
    EXPECT_EQ(*o.find("a"), Value(Array{3, 4}));
    EXPECT_TRUE(o.find("c")->is_null());
    *o.find("c") = *o.find("b");
    EXPECT_EQ(keys_of(o), "a;b;c;");
    EXPECT_EQ(*o.find("c"), Value("two"));

    // Taken out of a member and put elsewhere, a value has the key it is put under.
    Value taken = std::move(*o.find("b"));
    Object other;
    other.append(Key("z"), std::move(taken));
    EXPECT_EQ(keys_of(other), "z;");
    EXPECT_EQ(*other.find("z"), Value("two"));
    EXPECT_EQ(other.find("b"), nullptr);
}

TEST(ObjectMember, KeysFollowTheirValuesThroughCopiesGrowthAndErasure) {
    Object o = sample();
    for (int i = 0; i < 50; ++i)
        o.set(Key(std::string(1, 'k').append(std::to_string(i))), i);  // the run grows
    EXPECT_TRUE(o.erase("b"));
    EXPECT_EQ(*o.find("k49"), Value(49));
    EXPECT_EQ(*o.find("c"), Value(Array{3, 4}));
    EXPECT_EQ(o[1].key().str(), "c");
    const Object copy = o;
    EXPECT_EQ(copy, o);
    EXPECT_EQ(keys_of(copy), keys_of(o));

    // Read from a text, members live in the reader's arena; editing one copies it out whole.
    Value read = parse_json(R"({"x": {"p": 1, "q": [2]}, "y": "z"})");
    Object& x = read.as_object().find("x")->as_object();
    x.set("p", "one");
    x.set("r", nullptr);
    EXPECT_EQ(to_json_text(read, 0, ""), R"({"x": {"p": "one","q": [2],"r": null},"y": "z"})");
}

TEST(ObjectMember, EqualityComparesKeysInOrder) {
    EXPECT_EQ(sample(), sample());
    EXPECT_FALSE(sample() == (Object{{"a", 1}, {"c", Array{3, 4}}, {"b", "two"}}));
    EXPECT_FALSE(sample() == (Object{{"a", 1}, {"b", "two"}, {"d", Array{3, 4}}}));
}

}  // namespace
}  // namespace mde

// The known keys' ids in a program where the song part interns them first, as at start.
#include <gtest/gtest.h>

#include <string>

#include "database/key_table.h"
#include "json/json_value.h"

namespace mde {
namespace {

TEST(Keys, KnownKeysHaveTheirCanonicalIds) {
    for (size_t i = 0; i < KEY_ORDER.size(); ++i) {
        EXPECT_EQ(Key(KEY_ORDER[i]).id(), known_key_id(i));
        EXPECT_TRUE(is_known_key_id(known_key_id(i)));
        // Where nothing was interned before the song part's start, as in this program.
        EXPECT_EQ(known_key_id(i), i + 1) << KEY_ORDER[i];
    }
    EXPECT_EQ(Key().str(), "");
    EXPECT_FALSE(is_known_key_id(Key("not a song key").id()));
    EXPECT_EQ(Key("not a song key"), Key(std::string("not a song ") + "key"));
}

}  // namespace
}  // namespace mde

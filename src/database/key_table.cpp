// The default entry, built once on first use.
#include "database/key_table.h"

#include <algorithm>

namespace mde {
namespace {

const Object& build_default_entry() {
    static const Object entry = [] {
        Object e;
        e.reserve(KEY_ORDER.size());
        for (std::string_view key : KEY_ORDER) {
            if (std::find(TEXT_KEYS.begin(), TEXT_KEYS.end(), key) != TEXT_KEYS.end())
                e.append(Key(key), Value(std::string()));
            else if (key == "splittable_diff")
                e.append(Key(key), Value(1));
            else if (key == "volume")
                e.append(Key(key), Value(100));
            else if (key.ends_with("_ident"))
                e.append(Key(key), Value(48));
            else if (key == "afp_data")
                e.append(Key(key), Value(Array(10, Value(std::string()))));
            else
                e.append(Key(key), Value(0));
        }
        return e;
    }();
    return entry;
}

}  // namespace

const Object& DEFAULT_ENTRY = build_default_entry();

bool is_form_key(std::string_view key) {
    return std::find(FORM_KEYS.begin(), FORM_KEYS.end(), key) != FORM_KEYS.end();
}

const Value& default_value(std::string_view key) {
    static const Value none;
    const Value* v = build_default_entry().find(key);
    return v ? *v : none;
}

}  // namespace mde

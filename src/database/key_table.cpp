// The known keys' ids and the default entry, built once on first use.
#include "database/key_table.h"

#include <algorithm>
#include <string>

namespace mde {
namespace {

Value default_of(const KeySpec& spec) {
    switch (spec.kind) {
        case KeyDefault::Text:
            return Value(std::string());
        case KeyDefault::TenTexts:
            return Value(Array(10, Value(std::string())));
        case KeyDefault::Integer:
            break;
    }
    return Value(spec.number);
}

const Object& build_default_entry() {
    static const Object entry = [] {
        // The known keys first: built at start, before any table is read, the entry is what
        // gives them their ids.
        known_key_ids();
        Object e;
        e.reserve(KEY_TABLE.size());
        for (const KeySpec& spec : KEY_TABLE) e.append(Key(spec.name), default_of(spec));
        return e;
    }();
    return entry;
}

}  // namespace

KnownKeyIds::KnownKeyIds() {
    std::uint32_t largest = 0;
    for (size_t i = 0; i < KEY_TABLE.size(); ++i) {
        ids_[i] = Key(KEY_TABLE[i].name).id();
        largest = std::max(largest, ids_[i]);
    }
    positions_.assign(size_t(largest) + 1, 0);
    for (size_t i = 0; i < KEY_TABLE.size(); ++i) positions_[ids_[i]] = std::uint8_t(i + 1);
}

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

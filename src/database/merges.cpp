// The two merges that turn a collected form record into a stored entry.
#include "database/merges.h"

#include "database/key_table.h"
#include "json/json_value.h"

namespace mde {

Object merge_with_defaults(const Object& record) {
    Object entry = DEFAULT_ENTRY;
    for (const auto& [key, value] : record) entry.set(key, value);
    return entry;
}

// Hidden fields keep what the stored entry holds: the form never showed them, and the record
// only carries their defaults, so taking the record's would silently reset them.
Object merge_preserve_unknown(const Object& old, const Object& record) {
    Object merged = old;
    for (std::string_view name : KEY_ORDER) {
        const Key key(name);
        const Value* incoming = record.find(key);
        // A record always holds the forty keys; one that does not leaves the key as stored.
        if (!incoming) continue;
        Value* stored = merged.find(key);
        if (!stored)
            merged.append(key, *incoming);
        else if (is_form_key(name))
            *stored = *incoming;
    }
    return merged;
}

}  // namespace mde

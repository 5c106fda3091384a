// The two merges that turn a collected form record into a stored entry.
#pragma once

#include "json/json_value.h"

namespace mde {

// A new entry: the default entry with the record's values laid over it.
Object merge_with_defaults(const Object& record);

// The stored entry with the record merged in: every stored key keeps its place, form fields
// take the record's values, hidden fields keep the stored values, missing known keys are
// appended with the record's values.
Object merge_preserve_unknown(const Object& old, const Object& record);

}  // namespace mde

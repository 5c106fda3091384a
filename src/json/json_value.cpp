// Key interning and the non-trivial members of the ordered JSON value model.
#include "json/json_value.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace mde {

namespace {
// is_transparent, with std::equal_to<> in the map, lets find take a string_view, so looking up an
// existing key builds no std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Ids by text, and texts by id. Node-based map: element addresses stay valid as it grows, so
// the names can point into it. Never freed: keys are used until the process ends.
struct KeyPool {
    std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> ids;
    // Indexed by id; each points at a key string inside ids.
    std::vector<const std::string*> names;

    // Callers add only texts not yet present. The limit keeps ids below MAX_KEYS, inside 24 bits;
    // the empty key holds id 0, hence MAX_KEYS - 1 in the message. A new id is the count of names
    // before it: the first key after the empty one gets 1.
    std::uint32_t add(std::string_view text) {
        if (names.size() >= Key::MAX_KEYS)
            throw std::length_error("more than " + std::to_string(Key::MAX_KEYS - 1) +
                                    " different object keys");
        const auto it = ids.emplace(std::string(text), std::uint32_t(names.size())).first;
        names.push_back(&it->first);
        return it->second;
    }
};

KeyPool& key_pool() {
    // Made once on first use and never deleted; the empty key goes in first so it takes id 0, a
    // default Key's id.
    static KeyPool* pool = [] {
        auto* p = new KeyPool;
        p->add("");
        return p;
    }();
    return *pool;
}
}  // namespace

// Looks up before adding, so each text keeps one id for the life of the process.
std::uint32_t Key::intern(std::string_view text) {
    KeyPool& pool = key_pool();
    const auto it = pool.ids.find(text);
    return it != pool.ids.end() ? it->second : pool.add(text);
}

// id must be 0 or one intern handed out; it is not range-checked.
const std::string& Key::name(std::uint32_t id) { return *key_pool().names[id]; }

// push_back copies each value, and a copied Value is an owned deep copy, so the array borrows
// nothing.
Array::Array(std::initializer_list<Value> values) {
    reserve(values.size());
    for (const Value& v : values) push_back(v);
}

Array::Array(size_t n, const Value& value) {
    reserve(n);
    for (size_t i = 0; i < n; ++i) push_back(value);
}

Array::Array(const std::vector<Value>& values) {
    reserve(values.size());
    for (const Value& v : values) push_back(v);
}

bool operator==(const Array& a, const Array& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// Through set, a key named twice keeps its first place with the later value: {{"a",1},{"a",2}}
// gives one member a = 2.
Object::Object(std::initializer_list<std::pair<std::string_view, Value>> members) {
    members_.reserve(members.size());
    for (const auto& [k, v] : members) set(k, v);
}

// Linear scan comparing texts; the first match wins. The Key overloads compare ids only.
const Value* Object::find(std::string_view key) const {
    for (const auto& m : members_)
        if (m.key().view() == key) return &m.value();
    return nullptr;
}

Value* Object::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

const Value* Object::find(const Key& key) const {
    for (const auto& m : members_)
        if (m.key_id() == key.id()) return &m.value();
    return nullptr;
}

Value* Object::find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

void Object::set(std::string_view key, Value value) { set(Key(key), std::move(value)); }

// Assigning through the pointer keeps the member's key, as Value's move assignment keeps its own
// key bits.
void Object::set(const Key& key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    members_.emplace_back(key, std::move(value));
}

// Appending a key already present leaves two members; find returns the first.
void Object::append(const Key& key, Value value) { members_.emplace_back(key, std::move(value)); }

// erase_at copies a borrowed run to the heap first, then shifts later members down, keeping order.
bool Object::erase(std::string_view key) {
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].key().view() == key) {
            members_.erase_at(i);
            return true;
        }
    }
    return false;
}

// Order matters: {"a":1,"b":2} and {"b":2,"a":1} are unequal. Ids stand for texts, as each text
// has one id.
bool operator==(const Object& a, const Object& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key_id() != b[i].key_id() || !(a[i].value() == b[i].value())) return false;
    return true;
}

Value::Value(Tag tag, std::string_view owned_text)
    : head_(head_of(tag)), len_(std::uint32_t(owned_text.size())) {
    // An empty text points at a literal without OWNED, so release frees nothing.
    if (owned_text.empty()) {
        u_.text = "";
        return;
    }
    // Exactly len_ bytes, no terminator; reads go through text().
    char* copy = new char[owned_text.size()];
    std::memcpy(copy, owned_text.data(), owned_text.size());
    u_.text = copy;
    head_ |= OWNED;
}

// The head keeps only the tag, dropping owned and key bits, and the payload is copied bitwise;
// texts, arrays and objects then get storage of their own. The move assignment for texts frees
// nothing, as OWNED is not yet set.
Value::Value(const Value& other) : head_(other.head_ & TAG_BITS), len_(other.len_), u_(other.u_) {
    switch (tag()) {
        case Tag::Big:
        case Tag::String:
            *this = Value(tag(), other.text());
            break;
        case Tag::Array:
            u_.array = new mde::Array(*other.u_.array), head_ |= OWNED;
            break;
        case Tag::Object:
            u_.object = new mde::Object(*other.u_.object), head_ |= OWNED;
            break;
        default:
            break;
    }
}

void Value::wrong_type() { throw std::logic_error("JSON value accessed as the wrong type"); }

void Value::make_owned() {
    // Reached only after expect(Array) or expect(Object). A borrowed run is copied, not freed: the
    // arena still owns it.
    if (owned()) return;
    if (tag() == Tag::Array)
        u_.array = new mde::Array(*u_.array);
    else
        u_.object = new mde::Object(*u_.object);
    head_ |= OWNED;
}

mde::Array& Value::as_array() {
    expect(Tag::Array);
    make_owned();
    return *u_.array;
}

mde::Object& Value::as_object() {
    expect(Tag::Object);
    make_owned();
    return *u_.object;
}

// Int only when the whole text parses in range: "9223372036854775807" fits; "9223372036854775808"
// is out of range and kept as Big digits. "-0" becomes the int64 0.
Value Value::integer_from_text(std::string_view text) {
    std::int64_t n = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && ptr == last) return Value(n);
    return Value(Tag::Big, text);
}

Value::Type Value::type() const {
    switch (tag()) {
        case Tag::Null:
            return Type::Null;
        case Tag::Bool:
            return Type::Bool;
        case Tag::Int:
        case Tag::Big:
            return Type::Integer;
        case Tag::Double:
            return Type::Double;
        case Tag::String:
            return Type::String;
        case Tag::Array:
            return Type::Array;
        default:
            return Type::Object;
    }
}

std::string Value::integer_text() const {
    if (is_bigint()) return std::string(as_bigint());
    return std::to_string(as_int64());
}

bool operator==(const Value& a, const Value& b) {
    // Tags must match, so int64 5 and double 5.0 differ; ownership and key bits are not compared.
    // For doubles, 0.0 equals -0.0.
    if (a.tag() != b.tag()) return false;
    switch (a.tag()) {
        case Value::Tag::Null:
            return true;
        case Value::Tag::Bool:
            return a.u_.b == b.u_.b;
        case Value::Tag::Int:
            return a.u_.i == b.u_.i;
        case Value::Tag::Double: {
            const double x = a.u_.d, y = b.u_.d;
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Value::Tag::Big:
        case Value::Tag::String:
            return a.text() == b.text();
        case Value::Tag::Array:
            return *a.u_.array == *b.u_.array;
        case Value::Tag::Object:
            return *a.u_.object == *b.u_.object;
    }
    return false;
}

}  // namespace mde

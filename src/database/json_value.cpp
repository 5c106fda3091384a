// Key interning and the non-trivial members of the ordered JSON value model.
#include "database/json_value.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace mde {

namespace {
// Transparent hashing, paired with std::equal_to<> in the pool, lets find() take a string_view
// without building a std::string for every lookup.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
}  // namespace

// Each distinct text is stored once and numbered in first-seen order. A new entry gets the pool's
// size before insertion, so the first three distinct keys get 0, 1 and 2. The returned reference
// stays valid for the program's life.
const Key::Entry& Key::intern(std::string_view text) {
    // Node-based map: element addresses stay valid as it grows. Documents are only read and
    // written on one thread at a time (the window's event loop, or one test).
    static auto* pool = new std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>>();
    auto it = pool->find(text);
    // The insert happens only after the lookup fails, so an id is never handed out twice.
    if (it == pool->end()) it = pool->emplace(std::string(text), std::uint32_t(pool->size())).first;
    return *it;
}

// The Array constructors reserve the final size first, then copy each value in order.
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

// Size is compared first, so arrays of different lengths are unequal without looking at any
// element.
bool operator==(const Array& a, const Array& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// Going through set() means a key repeated in the list keeps its first position and its last
// value: {"a",1},{"b",2},{"a",3} gives a:3, b:2.
Object::Object(std::initializer_list<std::pair<std::string_view, Value>> members) {
    members_.reserve(members.size());
    for (const auto& [k, v] : members) set(k, v);
}

// This is a linear scan that compares text and returns the first match, or null when the key is
// absent.
const Value* Object::find(std::string_view key) const {
    for (const auto& m : members_)
        if (m.first.view() == key) return &m.second;
    return nullptr;
}

// Casting away const is sound here because *this is non-const in this overload.
Value* Object::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

const Value* Object::find(const Key& key) const {
    for (const auto& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

Value* Object::find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

void Object::set(std::string_view key, Value value) { set(Key(key), std::move(value)); }

// An existing key is overwritten where it stands; only a new key is added at the end.
void Object::set(const Key& key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    members_.emplace_back(key, std::move(value));
}

// No lookup is done, so the caller must know the key is absent. Otherwise the object holds the key
// twice.
void Object::append(const Key& key, Value value) { members_.emplace_back(key, std::move(value)); }

// Only the first member with this text is removed; the result is false when none matches.
bool Object::erase(std::string_view key) {
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].first.view() == key) {
            members_.erase_at(i);
            return true;
        }
    }
    return false;
}

// The comparison is order-sensitive: the same members in a different order compare unequal.
bool operator==(const Object& a, const Object& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].first == b[i].first) || !(a[i].second == b[i].second)) return false;
    return true;
}

// Empty text points at a literal and leaves owned_ false, so nothing is allocated. Non-empty text
// is copied byte for byte with no terminator, and len_ holds its length.
Value::Value(Tag tag, std::string_view owned_text) : tag_(tag), len_(std::uint32_t(owned_text.size())) {
    if (owned_text.empty()) {
        u_.text = "";
        return;
    }
    char* copy = new char[owned_text.size()];
    std::memcpy(copy, owned_text.data(), owned_text.size());
    u_.text = copy;
    owned_ = true;
}

// The bitwise copy is replaced for owning tags. Text gets its own buffer, and arrays and objects
// are copied deeply, so the two values never share storage.
Value::Value(const Value& other) : tag_(other.tag_), len_(other.len_), u_(other.u_) {
    switch (tag_) {
        case Tag::Big:
        case Tag::String: *this = Value(tag_, other.text()); break;
        case Tag::Array: u_.array = new mde::Array(*other.u_.array), owned_ = true; break;
        case Tag::Object: u_.object = new mde::Object(*other.u_.object), owned_ = true; break;
        default: break;
    }
}

void Value::wrong_type() { throw std::logic_error("JSON value accessed as the wrong type"); }

// A container not owned by this value is copied before a mutable reference escapes, so writes
// never reach the original.
void Value::make_owned() {
    if (owned_) return;
    if (tag_ == Tag::Array) u_.array = new mde::Array(*u_.array);
    else u_.object = new mde::Object(*u_.object);
    owned_ = true;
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

// Text that overflows int64 is kept verbatim as Big. For example, 9223372036854775808 is one past
// the int64 maximum, so from_chars fails and the digits are kept.
Value Value::integer_from_text(std::string_view text) {
    std::int64_t n = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && ptr == last) return Value(n);
    return Value(Tag::Big, text);
}

Value::Type Value::type() const {
    switch (tag_) {
        case Tag::Null: return Type::Null;
        case Tag::Bool: return Type::Bool;
        case Tag::Int:
        case Tag::Big: return Type::Integer;
        case Tag::Double: return Type::Double;
        case Tag::String: return Type::String;
        case Tag::Array: return Type::Array;
        default: return Type::Object;
    }
}

std::string Value::integer_text() const {
    if (is_bigint()) return std::string(as_bigint());
    return std::to_string(as_int64());
}

// Tags must match, so Int 1 and Double 1.0 differ. NaN equals NaN here so that a value compares
// equal to itself.
bool operator==(const Value& a, const Value& b) {
    if (a.tag_ != b.tag_) return false;
    switch (a.tag_) {
        case Value::Tag::Null: return true;
        case Value::Tag::Bool: return a.u_.b == b.u_.b;
        case Value::Tag::Int: return a.u_.i == b.u_.i;
        case Value::Tag::Double: {
            const double x = a.u_.d, y = b.u_.d;
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Value::Tag::Big:
        case Value::Tag::String: return a.text() == b.text();
        case Value::Tag::Array: return *a.u_.array == *b.u_.array;
        case Value::Tag::Object: return *a.u_.object == *b.u_.object;
    }
    return false;
}

}  // namespace mde

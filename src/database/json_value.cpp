// Key interning and the non-trivial members of the ordered JSON value model.
#include "database/json_value.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace mde {

namespace {
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
}  // namespace

const Key::Entry& Key::intern(std::string_view text) {
    // Node-based map: element addresses stay valid as it grows. Documents are only read and
    // written on one thread at a time (the window's event loop, or one test).
    static auto* pool = new std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>>();
    auto it = pool->find(text);
    if (it == pool->end()) it = pool->emplace(std::string(text), std::uint32_t(pool->size())).first;
    return *it;
}

Object::Object(std::initializer_list<std::pair<std::string_view, Value>> members) {
    members_.reserve(members.size());
    for (const auto& [k, v] : members) set(k, v);
}

const Value* Object::find(std::string_view key) const {
    for (const auto& m : members_)
        if (m.first.view() == key) return &m.second;
    return nullptr;
}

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

void Object::set(const Key& key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    members_.emplace_back(key, std::move(value));
}

void Object::append(const Key& key, Value value) { members_.emplace_back(key, std::move(value)); }

bool Object::erase(std::string_view key) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (it->first.view() == key) {
            members_.erase(it);
            return true;
        }
    }
    return false;
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

Value Value::integer_from_text(std::string_view text) {
    std::int64_t n = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && ptr == last) return Value(n);
    return Value(BigInt{std::string(text)});
}

Value::Type Value::type() const {
    switch (v_.index()) {
        case 0: return Type::Null;
        case 1: return Type::Bool;
        case 2:
        case 3: return Type::Integer;
        case 4: return Type::Double;
        case 5: return Type::String;
        case 6: return Type::Array;
        default: return Type::Object;
    }
}

std::string Value::integer_text() const {
    if (is_bigint()) return as_bigint().digits;
    return std::to_string(as_int64());
}

bool operator==(const Value& a, const Value& b) {
    if (a.is_double() && b.is_double()) {
        const double x = a.as_double(), y = b.as_double();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a.v_ == b.v_;
}

}  // namespace mde

// Ordered JSON value model: member order kept at every level, integers exact at any length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mde {

// Object keys are interned: a table of thousands of songs repeats the same forty names, and a
// key is then one pointer. Comparing two keys compares pointers.
class Key {
public:
    Key() : entry_(&intern("")) {}
    explicit Key(std::string_view text) : entry_(&intern(text)) {}
    const std::string& str() const { return entry_->first; }
    std::string_view view() const { return entry_->first; }
    // Small sequential number of the key in the intern table (the known keys come first), so
    // a reader can keep a bit per key instead of searching.
    std::uint32_t id() const { return entry_->second; }
    friend bool operator==(const Key& a, const Key& b) { return a.entry_ == b.entry_; }

private:
    using Entry = std::pair<const std::string, std::uint32_t>;
    static const Entry& intern(std::string_view text);
    const Entry* entry_;
};

// An integer too long for 64 bits, kept as its decimal text ("-" and digits) so it is written
// back exactly as read.
struct BigInt {
    std::string digits;
    friend bool operator==(const BigInt&, const BigInt&) = default;
};

class Value;
using Array = std::vector<Value>;

class Object {
public:
    using Member = std::pair<Key, Value>;
    using iterator = std::vector<Member>::iterator;
    using const_iterator = std::vector<Member>::const_iterator;

    Object() = default;
    Object(std::initializer_list<std::pair<std::string_view, Value>> members);

    // nullptr when the key is absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    const Value* find(const Key& key) const;
    Value* find(const Key& key);
    bool contains(std::string_view key) const;

    // Replaces the value in place when the key exists, appends otherwise.
    void set(std::string_view key, Value value);
    void set(const Key& key, Value value);
    // Appends without looking for an existing member (the caller knows it is new).
    void append(const Key& key, Value value);
    bool erase(std::string_view key);

    size_t size() const;
    bool empty() const;
    void reserve(size_t n);
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    const Member& operator[](size_t i) const;
    Member& operator[](size_t i);

    // Equal when the same members stand in the same order with equal values.
    friend bool operator==(const Object& a, const Object& b);

private:
    std::vector<Member> members_;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(BigInt b) : v_(std::move(b)) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(mde::Array a) : v_(std::move(a)) {}
    Value(mde::Object o) : v_(std::move(o)) {}

    // An integer from its decimal text (optional "-", then digits): int64 when it fits,
    // BigInt otherwise.
    static Value integer_from_text(std::string_view text);

    Type type() const;
    bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
    bool is_bool() const { return std::holds_alternative<bool>(v_); }
    bool is_integer() const { return is_int64() || is_bigint(); }
    bool is_int64() const { return std::holds_alternative<std::int64_t>(v_); }
    bool is_bigint() const { return std::holds_alternative<BigInt>(v_); }
    bool is_double() const { return std::holds_alternative<double>(v_); }
    bool is_number() const { return is_integer() || is_double(); }
    bool is_string() const { return std::holds_alternative<std::string>(v_); }
    bool is_array() const { return std::holds_alternative<mde::Array>(v_); }
    bool is_object() const { return std::holds_alternative<mde::Object>(v_); }

    // Accessors expect the matching type (checked by the variant; a mismatch throws
    // std::bad_variant_access).
    bool as_bool() const { return std::get<bool>(v_); }
    std::int64_t as_int64() const { return std::get<std::int64_t>(v_); }
    const BigInt& as_bigint() const { return std::get<BigInt>(v_); }
    double as_double() const { return std::get<double>(v_); }
    const std::string& as_string() const { return std::get<std::string>(v_); }
    std::string& as_string() { return std::get<std::string>(v_); }
    const mde::Array& as_array() const { return std::get<mde::Array>(v_); }
    mde::Array& as_array() { return std::get<mde::Array>(v_); }
    const mde::Object& as_object() const { return std::get<mde::Object>(v_); }
    mde::Object& as_object() { return std::get<mde::Object>(v_); }

    // Integer text of an integer value (int64 or BigInt), e.g. for display and writing.
    std::string integer_text() const;

    // Structural equality; doubles compare by value (NaN equals NaN so documents compare
    // as the same text would).
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::int64_t, BigInt, double, std::string, mde::Array,
                 mde::Object>
        v_;
};

// Object's small members, defined once Value is complete.
inline bool Object::contains(std::string_view key) const { return find(key) != nullptr; }
inline size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline void Object::reserve(size_t n) { members_.reserve(n); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline const Object::Member& Object::operator[](size_t i) const { return members_[i]; }
inline Object::Member& Object::operator[](size_t i) { return members_[i]; }

}  // namespace mde

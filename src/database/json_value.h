// Ordered JSON value model: member order kept at every level, integers exact at any length.
//
// A value is 16 bytes: a tag and a payload. Numbers and booleans live in the payload; texts,
// arrays and objects point at storage that is either
//  - borrowed: laid out by the reader in a document's Arena (see arena.h) and never freed one
//    by one; the arena goes when the document goes, or
//  - owned: on the heap, made by code that builds or edits values (form records, merges,
//    settings, tests).
// Editing approach: the arena is read-only history. Asking for a borrowed text, array or object
// as something mutable (`as_object()` on a non-const value) first turns that one value into an
// owned deep copy, and an entry the window replaces is simply an owned value in the entries'
// slot. Nothing is written into the arena after the read, so no arena space is wasted by
// editing: an edited entry costs its heap copy (about 2 KB) while the untouched original stays
// in the arena until the next Load; a session's waste is therefore bounded by the number of
// entries edited, never more than one copy per entry slot.
// Copying a value always yields an owned deep copy, so a copy stays valid after the document
// that it came from is gone; moves keep the representation.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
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
class Arena;

// A run of elements: owned (heap, freed with the run) or borrowed (arena storage, never freed).
template <typename T>
class Run {
public:
    using iterator = T*;
    using const_iterator = const T*;

    Run() = default;
    Run(const Run& other) { assign_copy(other.data_, other.size_); }
    Run(Run&& other) noexcept { steal(other); }
    Run& operator=(const Run& other) {
        if (this != &other) {
            Run copy(other);
            release();
            steal(copy);
        }
        return *this;
    }
    Run& operator=(Run&& other) noexcept {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    ~Run() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n > capacity_) grow(n);
    }
    void push_back(T element) {
        if (size_ == capacity_) grow(size_ < 4 ? 4 : size_ * 2);
        new (data_ + size_) T(std::move(element));
        ++size_;
    }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) grow(size_ < 4 ? 4 : size_ * 2);
        T* slot = new (data_ + size_) T(std::forward<Args>(args)...);
        ++size_;
        return *slot;
    }
    void erase_at(size_t i) {
        own();
        for (size_t j = i; j + 1 < size_; ++j) data_[j] = std::move(data_[j + 1]);
        data_[size_ - 1].~T();
        --size_;
    }

    // Points the run at arena storage holding n constructed elements.
    void borrow(T* data, size_t n) {
        release();
        data_ = data;
        size_ = std::uint32_t(n);
        capacity_ = 0;
    }
    bool borrowed() const { return capacity_ == 0 && size_ != 0; }

private:
    void own() {
        if (borrowed()) grow(size_);
    }
    void grow(size_t n) {
        T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
        const bool was_borrowed = borrowed();
        for (size_t i = 0; i < size_; ++i) {
            if (was_borrowed) new (fresh + i) T(data_[i]);  // deep copy out of the arena
            else {
                new (fresh + i) T(std::move(data_[i]));
                data_[i].~T();
            }
        }
        if (!was_borrowed) ::operator delete(data_);
        data_ = fresh;
        capacity_ = std::uint32_t(n);
    }
    void assign_copy(const T* src, size_t n) {
        if (n == 0) return;
        data_ = static_cast<T*>(::operator new(n * sizeof(T)));
        for (size_t i = 0; i < n; ++i) new (data_ + i) T(src[i]);
        size_ = capacity_ = std::uint32_t(n);
    }
    void steal(Run& other) {
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    void release() {
        if (capacity_ != 0) {
            for (size_t i = 0; i < size_; ++i) data_[i].~T();
            ::operator delete(data_);
        }
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

class Array : public Run<Value> {
public:
    Array() = default;
    Array(std::initializer_list<Value> values);
    Array(size_t n, const Value& value);
    explicit Array(const std::vector<Value>& values);
    friend bool operator==(const Array& a, const Array& b);
};

class Object {
public:
    using Member = std::pair<Key, Value>;
    using iterator = Member*;
    using const_iterator = const Member*;

    Object() = default;
    Object(std::initializer_list<std::pair<std::string_view, Value>> members);

    // nullptr when the key is absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    const Value* find(const Key& key) const;
    Value* find(const Key& key);
    bool contains(std::string_view key) const;
    bool contains(const Key& key) const;

    // Replaces the value in place when the key exists, appends otherwise.
    void set(std::string_view key, Value value);
    void set(const Key& key, Value value);
    // Appends without looking for an existing member (the caller knows it is new).
    void append(const Key& key, Value value);
    bool erase(std::string_view key);

    size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    void reserve(size_t n) { members_.reserve(n); }
    iterator begin() { return members_.begin(); }
    iterator end() { return members_.end(); }
    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }
    const Member& operator[](size_t i) const { return members_[i]; }
    Member& operator[](size_t i) { return members_[i]; }

    // Points the object at n members laid out in an arena (the reader's use).
    void borrow(Member* members, size_t n) { members_.borrow(members, n); }

    // Equal when the same members stand in the same order with equal values.
    friend bool operator==(const Object& a, const Object& b);

private:
    Run<Member> members_;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool b) : tag_(Tag::Bool) { u_.b = b; }
    Value(int i) : tag_(Tag::Int) { u_.i = i; }
    Value(std::int64_t i) : tag_(Tag::Int) { u_.i = i; }
    Value(const BigInt& b) : Value(Tag::Big, b.digits) {}
    Value(double d) : tag_(Tag::Double) { u_.d = d; }
    Value(const std::string& s) : Value(Tag::String, s) {}
    Value(std::string_view s) : Value(Tag::String, s) {}
    Value(const char* s) : Value(Tag::String, std::string_view(s)) {}
    Value(mde::Array a) : tag_(Tag::Array), owned_(true) { u_.array = new mde::Array(std::move(a)); }
    Value(mde::Object o) : tag_(Tag::Object), owned_(true) { u_.object = new mde::Object(std::move(o)); }

    Value(const Value& other);
    Value(Value&& other) noexcept : tag_(other.tag_), owned_(other.owned_), len_(other.len_), u_(other.u_) {
        other.tag_ = Tag::Null;
        other.owned_ = false;
    }
    Value& operator=(const Value& other) {
        if (this != &other) *this = Value(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            release();
            tag_ = other.tag_;
            owned_ = other.owned_;
            len_ = other.len_;
            u_ = other.u_;
            other.tag_ = Tag::Null;
            other.owned_ = false;
        }
        return *this;
    }
    ~Value() { release(); }

    // An integer from its decimal text (optional "-", then digits): int64 when it fits,
    // BigInt otherwise (owned text).
    static Value integer_from_text(std::string_view text);

    // Values whose storage is already in an arena (the reader's use): nothing is copied.
    static Value borrowed_string(const char* text, size_t len) { return Value(Tag::String, text, len); }
    static Value borrowed_bigint(const char* text, size_t len) { return Value(Tag::Big, text, len); }
    static Value borrowed_array(mde::Array* a) { return Value(Tag::Array, a); }
    static Value borrowed_object(mde::Object* o) { return Value(Tag::Object, o); }

    Type type() const;
    bool is_null() const { return tag_ == Tag::Null; }
    bool is_bool() const { return tag_ == Tag::Bool; }
    bool is_integer() const { return is_int64() || is_bigint(); }
    bool is_int64() const { return tag_ == Tag::Int; }
    bool is_bigint() const { return tag_ == Tag::Big; }
    bool is_double() const { return tag_ == Tag::Double; }
    bool is_number() const { return is_integer() || is_double(); }
    bool is_string() const { return tag_ == Tag::String; }
    bool is_array() const { return tag_ == Tag::Array; }
    bool is_object() const { return tag_ == Tag::Object; }

    // Accessors expect the matching type; a mismatch throws std::logic_error.
    bool as_bool() const { return expect(Tag::Bool).u_.b; }
    std::int64_t as_int64() const { return expect(Tag::Int).u_.i; }
    // The decimal text of a big integer.
    std::string_view as_bigint() const { return expect(Tag::Big).text(); }
    double as_double() const { return expect(Tag::Double).u_.d; }
    std::string_view as_string() const { return expect(Tag::String).text(); }
    const mde::Array& as_array() const { return *expect(Tag::Array).u_.array; }
    const mde::Object& as_object() const { return *expect(Tag::Object).u_.object; }
    // Mutable access: a value borrowed from a document's arena becomes an owned copy first.
    mde::Array& as_array();
    mde::Object& as_object();

    // Integer text of an integer value (int64 or BigInt), e.g. for display and writing.
    std::string integer_text() const;

    // Structural equality; doubles compare by value (NaN equals NaN so documents compare
    // as the same text would).
    friend bool operator==(const Value& a, const Value& b);

private:
    enum class Tag : std::uint8_t { Null, Bool, Int, Big, Double, String, Array, Object };

    Value(Tag tag, std::string_view owned_text);
    Value(Tag tag, const char* text, size_t len) : tag_(tag), len_(std::uint32_t(len)) { u_.text = text; }
    Value(Tag tag, void* storage) : tag_(tag) { u_.storage = storage; }

    const Value& expect(Tag tag) const {
        if (tag_ != tag) wrong_type();
        return *this;
    }
    [[noreturn]] static void wrong_type();
    std::string_view text() const { return {u_.text, len_}; }
    void make_owned();
    void release() noexcept {
        if (!owned_) return;
        switch (tag_) {
            case Tag::Big:
            case Tag::String: delete[] u_.text; break;
            case Tag::Array: delete u_.array; break;
            case Tag::Object: delete u_.object; break;
            default: break;
        }
        owned_ = false;
    }

    Tag tag_ = Tag::Null;
    bool owned_ = false;
    std::uint32_t len_ = 0;  // text length of String and Big
    union Payload {
        bool b;
        std::int64_t i;
        double d;
        const char* text;
        mde::Array* array;
        mde::Object* object;
        void* storage;
    } u_{};
};

static_assert(sizeof(Value) == 16, "a value is a tag and a payload");

inline bool Object::contains(std::string_view key) const { return find(key) != nullptr; }
inline bool Object::contains(const Key& key) const { return find(key) != nullptr; }

}  // namespace mde

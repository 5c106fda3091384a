// Ordered JSON value model: member order kept at every level, integers exact at any length.
//
// A value is 16 bytes: a 32-bit head, a 32-bit length and an 8-byte payload.
//   head bits 0-2   the tag (null, bool, int64, big integer, double, text, array, object)
//   head bit 3      owned: the text, array or object is on the heap and freed with the value
//   head bits 8-31  the key id when the value is an object member, 0 otherwise
//   length          the byte length of a text or a big integer's digits
//   payload         bool, int64, double, or a pointer to text, array or object storage
// An object member is therefore one value, 16 bytes, with its key in the head; an object of 40
// members is 640 contiguous bytes. The key id belongs to the member's place, not to the value:
// assigning or moving a value into a member keeps the member's key, and a value copied or moved
// out of a member carries no key.
//
// Texts, arrays and objects point at storage that is either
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
#include <tuple>
#include <utility>
#include <vector>

namespace mde {

// Object keys are interned: a table of thousands of objects repeats the same few names, and a
// key is then a small number (id 0 is the empty key; the others are numbered in the order they
// are first interned). Comparing two keys compares numbers. The table lives as long as the process
// and is used from one thread at a time (the window's event loop, or one test).
class Key {
public:
    // Ids fit the 24 bits a member's head has for them.
    static constexpr std::uint32_t MAX_KEYS = std::uint32_t(1) << 24;

    Key() = default;  // the empty key
    // Throws std::length_error when the table already holds MAX_KEYS keys.
    explicit Key(std::string_view text) : id_(intern(text)) {}
    static Key from_id(std::uint32_t id) {
        Key k;
        k.id_ = id;
        return k;
    }
    const std::string& str() const { return name(id_); }
    std::string_view view() const { return name(id_); }
    std::uint32_t id() const { return id_; }
    friend bool operator==(Key a, Key b) { return a.id_ == b.id_; }

private:
    static std::uint32_t intern(std::string_view text);
    static const std::string& name(std::uint32_t id);
    std::uint32_t id_ = 0;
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
            if (was_borrowed)
                new (fresh + i) T(data_[i]);  // deep copy out of the arena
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
    class Member;  // a key and a value in 16 bytes, defined below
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
    Value(bool b) : head_(head_of(Tag::Bool)) { u_.b = b; }
    Value(int i) : head_(head_of(Tag::Int)) { u_.i = i; }
    Value(std::int64_t i) : head_(head_of(Tag::Int)) { u_.i = i; }
    Value(const BigInt& b) : Value(Tag::Big, b.digits) {}
    Value(double d) : head_(head_of(Tag::Double)) { u_.d = d; }
    Value(const std::string& s) : Value(Tag::String, s) {}
    Value(std::string_view s) : Value(Tag::String, s) {}
    Value(const char* s) : Value(Tag::String, std::string_view(s)) {}
    Value(mde::Array a) : head_(head_of(Tag::Array) | OWNED) {
        u_.array = new mde::Array(std::move(a));
    }
    Value(mde::Object o) : head_(head_of(Tag::Object) | OWNED) {
        u_.object = new mde::Object(std::move(o));
    }

    // Copies and moves carry the content only: the key bits stay with the place (see above).
    Value(const Value& other);
    Value(Value&& other) noexcept : head_(other.head_ & CONTENT), len_(other.len_), u_(other.u_) {
        other.head_ &= KEY_BITS;
    }
    Value& operator=(const Value& other) {
        if (this != &other) *this = Value(other);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            release();
            head_ = (head_ & KEY_BITS) | (other.head_ & CONTENT);
            len_ = other.len_;
            u_ = other.u_;
            other.head_ &= KEY_BITS;
        }
        return *this;
    }
    ~Value() { release(); }

    // An integer from its decimal text (optional "-", then digits): int64 when it fits,
    // BigInt otherwise (owned text).
    static Value integer_from_text(std::string_view text);

    // Values whose storage is already in an arena (the reader's use): nothing is copied.
    static Value borrowed_string(const char* text, size_t len) {
        return Value(Tag::String, text, len);
    }
    static Value borrowed_bigint(const char* text, size_t len) {
        return Value(Tag::Big, text, len);
    }
    static Value borrowed_array(mde::Array* a) { return Value(Tag::Array, a); }
    static Value borrowed_object(mde::Object* o) { return Value(Tag::Object, o); }

    Type type() const;
    bool is_null() const { return tag() == Tag::Null; }
    bool is_bool() const { return tag() == Tag::Bool; }
    bool is_integer() const { return is_int64() || is_bigint(); }
    bool is_int64() const { return tag() == Tag::Int; }
    bool is_bigint() const { return tag() == Tag::Big; }
    bool is_double() const { return tag() == Tag::Double; }
    bool is_number() const { return is_integer() || is_double(); }
    bool is_string() const { return tag() == Tag::String; }
    bool is_array() const { return tag() == Tag::Array; }
    bool is_object() const { return tag() == Tag::Object; }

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
    friend class Object::Member;
    enum class Tag : std::uint8_t { Null, Bool, Int, Big, Double, String, Array, Object };
    static constexpr std::uint32_t TAG_BITS = 0x7, OWNED = 0x8, CONTENT = 0xFF, KEY_SHIFT = 8;
    static constexpr std::uint32_t KEY_BITS = ~CONTENT;
    static constexpr std::uint32_t head_of(Tag tag) { return std::uint32_t(tag); }

    Value(Tag tag, std::string_view owned_text);
    Value(Tag tag, const char* text, size_t len) : head_(head_of(tag)), len_(std::uint32_t(len)) {
        u_.text = text;
    }
    Value(Tag tag, void* storage) : head_(head_of(tag)) { u_.storage = storage; }

    Tag tag() const { return Tag(head_ & TAG_BITS); }
    bool owned() const { return (head_ & OWNED) != 0; }
    std::uint32_t key_id() const { return head_ >> KEY_SHIFT; }
    void set_key_id(std::uint32_t id) { head_ = (head_ & CONTENT) | (id << KEY_SHIFT); }

    const Value& expect(Tag tag) const {
        if (this->tag() != tag) wrong_type();
        return *this;
    }
    [[noreturn]] static void wrong_type();
    std::string_view text() const { return {u_.text, len_}; }
    void make_owned();
    void release() noexcept {
        if (!owned()) return;
        switch (tag()) {
            case Tag::Big:
            case Tag::String:
                delete[] u_.text;
                break;
            case Tag::Array:
                delete u_.array;
                break;
            case Tag::Object:
                delete u_.object;
                break;
            default:
                break;
        }
        head_ &= ~OWNED;
    }

    std::uint32_t head_ = 0;  // null, no key
    std::uint32_t len_ = 0;   // text length of String and Big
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

static_assert(sizeof(Value) == 16, "a value is a head, a length and a payload");

// An object member: its value, with the key id in the value's head.
class Object::Member {
public:
    Member(Key key, Value value) : value_(std::move(value)) { value_.set_key_id(key.id()); }
    Member(const Member& other) : value_(other.value_) { value_.set_key_id(other.value_.key_id()); }
    Member(Member&& other) noexcept : value_(std::move(other.value_)) {
        value_.set_key_id(other.value_.key_id());
    }
    Member& operator=(const Member& other) {
        value_ = other.value_;
        value_.set_key_id(other.value_.key_id());
        return *this;
    }
    Member& operator=(Member&& other) noexcept {
        value_ = std::move(other.value_);
        value_.set_key_id(other.value_.key_id());
        return *this;
    }

    Key key() const { return Key::from_id(value_.key_id()); }
    std::uint32_t key_id() const { return value_.key_id(); }
    const Value& value() const { return value_; }
    Value& value() { return value_; }

    // `for (const auto& [key, value] : object)`
    template <size_t I>
    decltype(auto) get() const {
        if constexpr (I == 0)
            return key();
        else
            return static_cast<const Value&>(value_);
    }
    template <size_t I>
    decltype(auto) get() {
        if constexpr (I == 0)
            return key();
        else
            return static_cast<Value&>(value_);
    }

private:
    Value value_;
};

static_assert(sizeof(Object::Member) == 16, "a member is a value with its key in the head");

inline bool Object::contains(std::string_view key) const { return find(key) != nullptr; }
inline bool Object::contains(const Key& key) const { return find(key) != nullptr; }

}  // namespace mde

template <>
struct std::tuple_size<mde::Object::Member> : std::integral_constant<size_t, 2> {};
template <>
struct std::tuple_element<0, mde::Object::Member> {
    using type = mde::Key;
};
template <>
struct std::tuple_element<1, mde::Object::Member> {
    using type = mde::Value;
};

// The canonical writer: the one layout every saved database and settings file has.
#include "json/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "database/document.h"
#include "database/key_table.h"
#include "json/errors.h"
#include "json/json_value.h"
#include "text/text.h"

namespace mde {
namespace {

class Writer {
public:
    Writer(std::string& out, int indent, std::string_view eol)
        : out_(out), indent_(size_t(indent)), eol_(eol) {}

    void value(const Value& v, size_t depth) {
        switch (v.type()) {
            case Value::Type::Null:
                out_ += "null";
                break;
            case Value::Type::Bool:
                out_ += v.as_bool() ? "true" : "false";
                break;
            case Value::Type::Integer:
                integer(v);
                break;
            case Value::Type::Double:
                append_double(out_, v.as_double());
                break;
            case Value::Type::String:
                string(v.as_string());
                break;
            case Value::Type::Array:
                array(v.as_array(), depth);
                break;
            case Value::Type::Object:
                object(v.as_object(), depth);
                break;
        }
    }

    // The line ending, then the indentation of depth.
    void newline(size_t depth) {
        out_ += eol_;
        out_.append(depth * indent_, ' ');
    }

    // Opens an object that has members (an empty one is written "{}" whole).
    void object_begin() { out_ += '{'; }
    void object_end(size_t depth) {
        newline(depth);
        out_ += '}';
    }
    void member_line(std::string_view key, const Value& v, size_t depth, bool& first) {
        if (!first) out_ += ',';
        first = false;
        newline(depth);
        string(key);
        out_ += ": ";
        value(v, depth);
    }
    // The same with the key already written out as `"key": `.
    void quoted_member_line(std::string_view quoted_key, const Value& v, size_t depth,
                            bool& first) {
        if (!first) out_ += ',';
        first = false;
        newline(depth);
        out_ += quoted_key;
        value(v, depth);
    }

    void string(std::string_view s) { append_json_string(out_, s); }

    static void append_double(std::string& out, double d) {
        if (std::isnan(d)) {
            out += "NaN";
            return;
        }
        if (std::isinf(d)) {
            out += d < 0 ? "-Infinity" : "Infinity";
            return;
        }
        // Shortest digits that read back to the same double, laid out as Python's repr:
        // positional for decimal exponents -4..15, exponent form otherwise.
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        std::string_view sci(buf, size_t(res.ptr - buf));
        if (sci[0] == '-') {
            out += '-';
            sci.remove_prefix(1);
        }
        const size_t e = sci.find('e');
        std::string digits;
        for (char c : sci.substr(0, e))
            if (c != '.') digits += c;
        int exponent = 0;
        std::string_view ex = sci.substr(e + 1);
        if (ex[0] == '+') ex.remove_prefix(1);
        std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

        if (exponent < -4 || exponent >= 16) {
            out += digits[0];
            if (digits.size() > 1) {
                out += '.';
                out.append(digits, 1);
            }
            char exp_buf[16];
            std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+',
                          std::abs(exponent));
            out += exp_buf;
        } else if (exponent < 0) {
            out += "0.";
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t int_digits = size_t(exponent) + 1;
            if (digits.size() <= int_digits) {
                out += digits;
                out.append(int_digits - digits.size(), '0');
                out += ".0";
            } else {
                out.append(digits, 0, int_digits);
                out += '.';
                out.append(digits, int_digits);
            }
        }
    }

private:
    void integer(const Value& v) {
        if (v.is_bigint()) {
            out_ += v.as_bigint();
            return;
        }
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, v.as_int64());
        out_.append(buf, size_t(res.ptr - buf));
    }

    void object(const Object& o, size_t depth) {
        if (o.empty()) {
            out_ += "{}";
            return;
        }
        object_begin();
        bool first = true;
        for (const auto& [k, member] : o) member_line(k.view(), member, depth + 1, first);
        object_end(depth);
    }

    void array(const Array& a, size_t depth) {
        if (a.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const Value& element : a) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            value(element, depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    std::string& out_;
    size_t indent_;
    std::string_view eol_;
};

// The forty known keys, interned once, so matching an entry's keys is pointer comparison.
const std::array<Key, KEY_ORDER.size()>& known_keys() {
    static const auto keys = [] {
        std::array<Key, KEY_ORDER.size()> k;
        for (size_t i = 0; i < KEY_ORDER.size(); ++i) k[i] = Key(KEY_ORDER[i]);
        return k;
    }();
    return keys;
}

// `"key": ` of each known key by id (they need no escapes): most keys a save writes.
const std::array<std::string, KEY_ORDER.size() + 1>& quoted_known_keys() {
    static const auto quoted = [] {
        std::array<std::string, KEY_ORDER.size() + 1> q;
        for (size_t i = 0; i < KEY_ORDER.size(); ++i)
            q[known_key_id(i)] = '"' + std::string(KEY_ORDER[i]) + "\": ";
        return q;
    }();
    return quoted;
}

// One entry: the known keys in canonical order, then the others in the entry's own order.
void write_entry(Writer& w, const Object& entry, size_t depth) {
    const auto& known = known_keys();
    w.object_begin();
    bool first = true;
    const auto& quoted = quoted_known_keys();
    if (in_canonical_order(entry)) {
        for (const auto& [k, v] : entry) {
            if (is_known_key_id(k.id()))
                w.quoted_member_line(quoted[k.id()], v, depth + 1, first);
            else
                w.member_line(k.view(), v, depth + 1, first);
        }
    } else {
        for (const Key& k : known)
            w.quoted_member_line(quoted[k.id()], *entry.find(k), depth + 1, first);
        for (const auto& [k, v] : entry)
            if (!is_known_key_id(k.id())) w.member_line(k.view(), v, depth + 1, first);
    }
    w.object_end(depth);
}

}  // namespace

void throw_if_unsaveable(const std::vector<Value>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].is_object())
            throw FormatError("song entry " + std::to_string(i + 1) + " is not an object");
        if (const std::optional<std::string_view> key = missing_known_key(entries[i].as_object()))
            throw FormatError("'" + std::string(*key) + "'");
    }
}

std::optional<std::string_view> missing_known_key(const Object& entry) {
    if (in_canonical_order(entry)) return std::nullopt;
    for (const Key& k : known_keys())
        if (!entry.contains(k)) return k.view();
    return std::nullopt;
}

std::string to_json_text(const Value& value, int indent, std::string_view line_ending) {
    std::string out;
    Writer(out, indent, line_ending).value(value, 0);
    return out;
}

void write_document(const Value& data_ver, const std::vector<Value>& entries,
                    std::string_view line_ending, const ChunkSink& sink) {
    throw_if_unsaveable(entries);
    // Pieces of about a megabyte: few system calls, and never the whole text in memory.
    constexpr size_t CHUNK = size_t(1) << 20;
    std::string out;
    out.reserve(CHUNK + 64 * 1024);
    Writer w(out, CANONICAL_INDENT, line_ending);
    w.object_begin();
    bool first = true;
    w.member_line("data_ver", data_ver, 1, first);
    out += ',';
    w.newline(1);
    out += "\"data\": ";
    if (entries.empty()) {
        out += "[]";
    } else {
        out += '[';
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i) out += ',';
            w.newline(2);
            write_entry(w, entries[i].as_object(), 2);
            if (out.size() >= CHUNK) {
                sink(out);
                out.clear();
            }
        }
        w.newline(1);
        out += ']';
    }
    w.object_end(0);
    sink(out);
}

std::string serialize_document(const Value& data_ver, const std::vector<Value>& entries,
                               std::string_view line_ending) {
    std::string out;
    write_document(data_ver, entries, line_ending, [&](std::string_view piece) { out += piece; });
    return out;
}

}  // namespace mde

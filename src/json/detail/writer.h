// The canonical layout's writer, for the writers of whole values and of documents. Internal:
// only the writers include it.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json_value.h"
#include "text/text.h"

// Internal linkage on purpose: each writer's file has its own copy, and the compiler may fold
// the steps into their callers, as it did when both writers shared one file.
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

}  // namespace
}  // namespace mde
